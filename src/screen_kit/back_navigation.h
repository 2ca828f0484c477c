#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

class Button;

// The platform's back on one screen (a phone's back, the desktop's Escape and the mouse's back
// button). It goes to what lies on top: the screen's back button while a tap could reach it, then
// the top dialog, then the screen's own answer. Nothing of the screen hears it while other UI
// covers the whole screen (a rewarded video: it has its own back) or while the cover is up.
class BackNavigation : public Component {
public:
    static inline BackNavigation* instance = nullptr;

    // The screen's back control, clicked by back whenever a tap on it would land.
    Button* backButton = nullptr;
    // What back does when nothing above takes it; none: nothing.
    std::function<void()> onBack;
    // The buttons Enter and Space take, the first a tap could reach (a finished panel's next); an
    // open dialog's action comes before them.
    std::vector<Button*> defaultButtons;
    static bool IsDefaultKey(const std::string& keyName) {
        return keyName == "Return" || keyName == "Space" || keyName == "Keypad Enter";
    }

    // Whether a tap at the button's centre would land in it: shown, usable, nothing over it.
    static bool Reachable(const Button* button);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool CoveredByOtherUi() const;
    void TakeDefaultKey(bool covered);
    bool coveredLastFrame = false;
};
