#include "screen_kit/screen_kit.h"

#include "platform/runtime/engine.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/back_navigation.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"

namespace {

// Set when a screen left behind the cover: the next one fades it out. The first screen of the
// process has nothing to come out from and starts clear.
bool leftBehindCover = false;

// Waits out the cover's fade before the screen goes: a screen load ends every task of this screen.
class CoveredLoad : public Component {
public:
    int index = 0;
    void Start() override { StartCoroutine(Run()); }

private:
    Task Run() {
        PanelBlockTouchController::AnimateFadeIn();
        co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
        leftBehindCover = true;
        Engine::Instance().LoadScreen(index);
    }
};

}  // namespace

bool ScreenKit::Install(SceneObject* canvas, std::string& error) {
    if (!SoundManager::Create(error)) return false;
    if (!DialogManager::Create(canvas, error)) return false;
    SceneObject* cover = UiLayout::Instantiate("cover.json", canvas, error);
    if (!cover) return false;
    cover->AddComponent<PanelBlockTouchController>();
    if (leftBehindCover)
        PanelBlockTouchController::AnimateFadeOut();
    else if (auto* group = cover->GetComponent<UiGroup>())
        group->Hide();
    leftBehindCover = false;
    canvas->AddComponent<BackNavigation>();
    return true;
}

void ScreenKit::LoadScreenBehindCover(int index) {
    SceneObject* o = Scene::Current().CreateObject("CoveredLoad");
    o->AddComponent<CoveredLoad>()->index = index;
}

void ScreenKit::LoadScreenNow(int index) {
    leftBehindCover = true;
    Engine::Instance().LoadScreen(index);
}
