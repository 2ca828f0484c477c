#pragma once

#include <glm/vec4.hpp>
#include <string>

class SceneObject;

// What every screen carries beside its own layout: the app's sound manager, the dialog panel, the
// touch-blocking cover over everything and the way back.
struct ScreenKit {
    // Under the screen's canvas; false (and why) when a file does not read.
    static bool Install(SceneObject* canvas, std::string& error);
    // Fades the cover in, then loads screen `index` once it is opaque.
    static void LoadScreenBehindCover(int index);
    // Loads screen `index` at the end of this frame, behind a cover its caller has already faded in.
    static void LoadScreenNow(int index);

    // The interface's accent for a swatch index (PlayerSettings::AccentIndex): the game's own blue
    // for the default swatch and any index out of range.
    static glm::vec4 Accent(int index);
    // Every graphic under `root` (inactive ones too) tinted `from` takes `to`, its opacity kept.
    static void TintAccent(SceneObject* root, glm::vec4 from, glm::vec4 to);
};
