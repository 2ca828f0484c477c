#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "catalogue/records.h"
#include "game/player_settings.h"
#include "platform/scene/scene.h"

class Image;
class Slider;
class Sprite;
class Text;

// The player's switches and the settings panel that shows them. Each switch lives in the settings
// store; a flip writes it at once, and the store puts it in its file there and then. Other
// screens read `instance->enableSound` and `instance->hideColored`.
class SettingsController : public Component {
public:
    static inline SettingsController* instance = nullptr;

    static constexpr const char* SETTING_ENABLE_MUSIC = "setting_enable_music";
    static constexpr const char* SETTING_ENABLE_SOUND = "setting_enable_sound";
    static constexpr const char* SETTING_HIDE_COLORED = "setting_hide_colored";
    static constexpr const char* SETTING_SHOW_NUMBER = "setting_show_number";
    static constexpr const char* SETTING_AUTO_SWITCH = "setting_auto_switch";
    static constexpr const char* SETTING_ENABLE_PROMOTION = "setting_enable_promotion";
    static constexpr const char* SETTING_SELECTED_COLOR = PlayerSettings::ACCENT_INDEX;
    static constexpr const char* PLAYER_MUSIC_VOLUME = PlayerSettings::MUSIC_VOLUME;
    static constexpr const char* PLAYER_EFFECTS_VOLUME = PlayerSettings::EFFECTS_VOLUME;
    static constexpr const char* PLAYER_TURN_SENSITIVITY = PlayerSettings::TURN_SENSITIVITY;

    bool enableMusic = true;
    bool enableSound = true;
    bool hideColored = false;
    bool showNumber = true;
    bool autoSwitch = true;
    bool enablePromotion = true;
    int selectedColorIndex = 2;
    bool reducedMotion = false;
    bool largerText = false;

    Image* buttonEnableMusic = nullptr;
    Image* buttonEnableSound = nullptr;
    Image* buttonShowNumber = nullptr;
    Image* buttonAutoSwitch = nullptr;
    Image* buttonHideColored = nullptr;
    Image* buttonPromotion = nullptr;
    Image* buttonReducedMotion = nullptr;
    Image* buttonLargerText = nullptr;
    // The music, effects and turning sliders: a value is stored once the slider is let go.
    struct Level {
        const char* key;
        int absent;
        Slider* slider = nullptr;
        Text* shown = nullptr;
        int unsaved = -1;
    };
    Level levels[3] = {{PLAYER_MUSIC_VOLUME, 100}, {PLAYER_EFFECTS_VOLUME, 100}, {PLAYER_TURN_SENSITIVITY, 100}};
    // Says where the progress file is written and read.
    Text* whereText = nullptr;
    std::shared_ptr<Sprite> buttonEnable, buttonDisable;
    bool updateUIOnLoad = true;
    std::string contactUsUrl;
    SceneObject* panelSelectColor = nullptr;
    SceneObject* panelBlockTouch = nullptr;
    Image* buttonColor1 = nullptr;
    Image* buttonColor2 = nullptr;
    Image* buttonColor3 = nullptr;
    SceneObject* check1 = nullptr;
    SceneObject* check2 = nullptr;
    SceneObject* check3 = nullptr;
    glm::vec4 color1{1, 1, 1, 1}, color2{1, 1, 1, 1}, color3{1, 1, 1, 1};
    std::shared_ptr<Sprite> circle, pattern;
    Image* buttonHighlight = nullptr;
    glm::vec4 selectedColor{1, 1, 1, 1};
    bool isFirstLoad = true;

    // The hide-finished switch for a list on any screen: the panel's while one lives, else read
    // from the store by the panel's own rule.
    static bool HideColoredNow();
    // The same for the other switches the game acts on.
    static bool ShowNumberNow();
    static bool AutoSwitchNow();
    static bool PromotionNow();
    // The top page's cards as the switch has them: with "News and offers" off, only the pictures.
    static std::vector<PageItem> PagesShown(const std::vector<PageItem>& pages);
    // Told when "News and offers" is flipped (the menu's carousel behind the panel follows at once).
    static inline std::function<void()> onPromotionChanged;

    bool IsEnableSound() const { return enableSound; }
    bool IsEnableMusic() const { return enableMusic; }
    bool IsShowNumber() const { return showNumber; }
    bool IsAutoSwitch() const { return autoSwitch; }
    bool IsHideColored() const { return hideColored; }
    bool IsEnablePromotion() const { return enablePromotion; }
    int GetSelectedColorIndex() const { return selectedColorIndex; }
    glm::vec4 GetSelectedColor() const { return selectedColor; }

    void StartBackgroundMusic();

    // The click of a switch comes from its button (every button clicks before its listeners run),
    // so it follows the sound switch as it stood before the flip.
    void OnButtonEnableSoundClicked();
    void OnButtonEnableMusicClicked();
    void OnButtonShowNumberClicked();
    void OnButtonAutoSwitchClicked();
    void OnButtonHideColoredClicked();
    void OnButtonPromotionClicked();
    void OnButtonSelectColorClicked();
    void OnButtonColorClicked(int index);
    void OnButtonCancelSelectColorClick();
    void OnButtonContactUsClicked();
    void OnButtonReducedMotionClicked();
    void OnButtonLargerTextClicked();
    // The progress file at ProgressTransfer::DefaultPath(); a toast says how it went and where.
    void OnButtonExportClicked();
    void OnButtonImportClicked();

    // Reads the switches (a stored value other than 1 is off); the panel's elements and editor
    // values come from the element it sits on (assets/ui/settings_panel.json).
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Flip(bool& field, const char* key, Image* button);
    void ShowSwitch(Image* button, bool on) const;
    void RefreshHighlight();
    void BindLevels(SceneObject* root);
    void ReadStored();
};
