#pragma once

#include "platform/scene/scene.h"
#include "platform/ui/pointer_handlers.h"

class RectTransform;

// The UI's input step, once a frame before the components' updates: replays the frame's pointer
// events against the last layout, then the wheel (to what is under the pointer) and the keys (to
// the focused canvas). A press on an element that takes touches is marked as taken, so the 3-D
// scene's controls leave it alone.
class UiEvents {
public:
    // Movement, in pixels at 160 dots per inch, before a press becomes a drag.
    static inline float dragThreshold = 10.0f;

    static void Route();
    // Ends the current drag: no further drag or end events for this gesture.
    static void CancelDrag();
    // The press is on this element, the pointer is still over it and no drag took it: the
    // pressed look of a button.
    static bool IsPressed(const SceneObject* object);
    static bool Dragging();
    static float ThresholdPixels();
    // An element goes away: the gesture forgets it.
    static void Forget(const RectTransform* rt);
    static void Reset();
};
