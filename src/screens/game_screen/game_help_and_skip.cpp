// The help and skip of the game screen, each paid by a rewarded video.
#include "screens/game_screen/game_controller.h"

#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "platform/ui/controls.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"

namespace {

// The object is made active before its fade starts, and stays shown without a fade if it has no
// FadeAnimationScript.
void FadeIn(SceneObject* o) {
    if (!o) return;
    o->activeSelf = true;
    if (auto* fade = o->GetComponent<FadeAnimationScript>()) fade->FadeIn();
}

void FadeOut(SceneObject* o) {
    if (auto* fade = o ? o->GetComponent<FadeAnimationScript>() : nullptr) fade->FadeOut();
}

}  // namespace

// The guide fades after 4 seconds and the help button comes at 7. The puzzle may end during either
// wait, so play is checked again after each.
Task GameController::AsyncShowHelpButton() {
    co_await Wait::Seconds(4);
    if (!gamePlaying) co_return;
    FadeOut(GuideContainer);
    co_await Wait::Seconds(3);
    if (!gamePlaying) co_return;
    SetShown(buttonHelp, true);
    FadeIn(buttonHelp);
}

// `flag` is one of the global requests. While it is set, further clicks for the same reward are
// ignored; it is taken back when no ad is available, so the player can try again.
void GameController::AskReward(bool& flag) {
    if (!gamePlaying || flag) return;
    flag = true;
    const auto placement =
        AdManager::instance ? AdManager::instance->AdAvailable(AdManager::ADKIND_REWARD) : std::nullopt;
    if (!placement) {
        flag = false;
        DialogManager::ShowToast(GlobalConstant::ErrorRewardAdNotAvailable, 2);
        return;
    }
    // The answer may come after this screen has gone.
    GameController* self = this;
    AdManager::instance->ShowRewardAd(*placement, [self](bool result) {
        if (instance == self) {
            self->OnReward(result);
        } else {
            // The requests are global and outlive the screen; left set, they would block help and
            // skip in the next game.
            GlobalGameState::requestHelp = GlobalGameState::requestSkip = false;
        }
    });
}

void GameController::OnHelpButtonClicked() { AskReward(GlobalGameState::requestHelp); }

void GameController::OnSkipButtonClicked() { AskReward(GlobalGameState::requestSkip); }

// The answer doesn't say what it was for, so the set request decides, help first. An ad without a
// reward clears both.
void GameController::OnReward(bool result) {
    if (result && GlobalGameState::requestHelp) {
        SetShown(GuideContainer, false);
        SetShown(buttonHelp, false);
        SetShown(buttonSkip, true);
        SetShown(progressBar ? progressBar->gameObject : nullptr, true);
        GlobalGameState::requestHelp = false;
    } else if (result && GlobalGameState::requestSkip) {
        if (rotationCenter) rotationCenter->SkipPuzzle();
        GlobalGameState::requestSkip = false;
    } else {
        GlobalGameState::requestHelp = GlobalGameState::requestSkip = false;
    }
}
