/*
 * Slides a button up from its hidden place when asked and plays its press animation on touch down.
 * AnimateDisplay works out the step and the end height, Update advances until that height is
 * reached, and HideButton puts the button back.
 */
#include "screens/game_screen/function_button.h"

#include "platform/anim/animator.h"
#include "platform/ui/controls.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/editor_value.h"

void FunctionButton::Awake() {
    distance = ValueOf(gameObject, "distance", distance);
    duration = ValueOf(gameObject, "duration", duration);
    if (auto* button = gameObject->GetComponent<Button>()) button->onPress = [this] { OnTouchDown(); };
}

void FunctionButton::UpdateDistance(int32_t newDistance) {
    distance = newDistance;
    // Before the first show the frame count is -1 and there is no step to correct; AnimateDisplay
    // works it out from the new distance.
    if (totalFrameCount > 0) moveStep = static_cast<float>(distance) / static_cast<float>(totalFrameCount);
    maxPositionY = gameObject->localPosition.y + static_cast<float>(distance);
}

void FunctionButton::AnimateDisplay() {
    // The hidden place is the one before the first slide: a second show starts from there too.
    if (!placeSaved) {
        saveInitPosition = gameObject->localPosition;
        placeSaved = true;
    }
    gameObject->localPosition = saveInitPosition;
    totalFrameCount = FramesFor(duration);
    // The defaults at 60 frames a second give 15 frames of 20 units each.
    moveStep = static_cast<float>(distance) / static_cast<float>(totalFrameCount);
    maxPositionY = gameObject->localPosition.y + static_cast<float>(distance);
    startAnimateDisplay = true;
}

void FunctionButton::HideButton() {
    startAnimateDisplay = false;
    // Until a first show has saved the place, the saved position is only the zero default, and
    // restoring it would move the button to the origin.
    if (placeSaved) gameObject->localPosition = saveInitPosition;
}

void FunctionButton::OnTouchDown() {
    if (auto* animator = gameObject->GetComponent<Animator>()) animator->Play("FunctionButton");
}

void FunctionButton::Update() {
    if (!startAnimateDisplay) return;
    const float y = gameObject->localPosition.y + moveStep;
    // The last step is cut to the exact end height, so rounding in the steps cannot leave the
    // button too high.
    if (y >= maxPositionY) {
        gameObject->localPosition.y = maxPositionY;
        startAnimateDisplay = false;
    } else {
        gameObject->localPosition.y = y;
    }
}
