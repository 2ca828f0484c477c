/*
 * Builds the settings screen from its layout file and puts the settings controller on the element
 * named Panel; a step that fails returns false before the music starts.
 */
#include "screens/settings/settings_screen.h"

#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screens/settings/settings_controller.h"

bool SettingsScreen::Build(std::string& error) {
    SceneObject* root = UiLayout::Instantiate("settings_screen.json", nullptr, error);
    if (!root) return false;
    root->AddComponent<CanvasScaleController>();
    SceneObject* panel = UiLayout::Find(root, "Panel");
    if (!panel) {
        error = UiLayout::PathOf("settings_screen.json") + ": no element \"Panel\"";
        return false;
    }
    auto* settings = panel->AddComponent<SettingsController>();
    // The button is optional. The lambda captures nothing and reads backScreen at the click, so a
    // value set after Build still counts.
    if (auto* back = UiLayout::Find<Button>(root, "Back"))
        back->AddListener([] { ScreenKit::LoadScreenBehindCover(backScreen); });
    if (!ScreenKit::Install(root, error)) return false;
    settings->StartBackgroundMusic();
    return true;
}
