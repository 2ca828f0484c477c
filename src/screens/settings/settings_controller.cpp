/*
 * Runs the settings panel: it loads the stored preferences into fields, wires the layout's
 * switches, sliders and colour picker to them, and writes each change back to the settings store.
 * Awake reads the store and binds the elements, and Start then paints the switches from the
 * fields, so the binding has to come first. A switch is saved on its click, while a slider's value
 * waits in its level until Update sees the pointer released. The static getters answer from the
 * live panel when there is one and from the store otherwise, so other code may ask at any time.
 */
#include "screens/settings/settings_controller.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "game/services/progress_transfer.h"
#include "platform/core/log.h"
#include "platform/core/settings_store.h"
#include "platform/input/pointer.h"
#include "platform/os/open_url.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_sprites.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"

namespace {

constexpr float TOAST_SECONDS = 4;

// Only a stored 1 counts as on; any other number reads as off. `absent` is the value assumed when
// the key was never written, so 1 makes a switch start on and 0 makes it start off.
bool StoredSwitch(const char* key, int absent) { return SettingsStore::GetInt(key, absent) == 1; }

// Accepts "#rrggbb" or "#rrggbbaa". An empty or missing value gives the fallback silently, a
// malformed one gives it with a warning. The length test comes first, so `s[0]` is never read from
// an empty string.
glm::vec4 HexColor(const nlohmann::json& values, const char* key, glm::vec4 fallback) {
    const std::string s = values.value(key, std::string());
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        if (!s.empty()) Log::Warning(std::string("settings panel: ") + key + " is not a colour: " + s);
        return fallback;
    }
    const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    // Six digits gain an opaque alpha byte so both forms unpack alike: "#ff8000" becomes
    // 0xff8000ff, which gives red 1, green 128/255, blue 0, alpha 1.
    const unsigned long rgba = s.size() == 7 ? (v << 8) | 0xff : v;
    return {((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f, ((rgba >> 8) & 0xff) / 255.0f,
            (rgba & 0xff) / 255.0f};
}

// Scale of the nearest canvas, looking at the object itself first and then up its parents; 1 when
// there is none.
float PixelsPerUnit(const SceneObject* o) {
    for (; o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>()) return c->Scale();
    }
    return 1;
}

}  // namespace

// The defaults in these four getters must match those in ReadStored, or an answer would change
// merely because the panel was opened.
bool SettingsController::HideColoredNow() {
    return instance ? instance->hideColored : StoredSwitch(SETTING_HIDE_COLORED, 0);
}

bool SettingsController::ShowNumberNow() {
    return instance ? instance->showNumber : StoredSwitch(SETTING_SHOW_NUMBER, 1);
}

bool SettingsController::AutoSwitchNow() {
    return instance ? instance->autoSwitch : StoredSwitch(SETTING_AUTO_SWITCH, 1);
}

bool SettingsController::PromotionNow() {
    return instance ? instance->enablePromotion : StoredSwitch(SETTING_ENABLE_PROMOTION, 1);
}

// With promotion on, the whole list is copied; with it off, only the game-data pages remain, in
// their original order. The result may be empty.
std::vector<PageItem> SettingsController::PagesShown(const std::vector<PageItem>& pages) {
    if (PromotionNow()) return pages;
    std::vector<PageItem> pictures;
    for (const PageItem& p : pages)
        if (p.ItemKind == PageItem::PAGE_ITEM_KIND_GAME_DATA) pictures.push_back(p);
    return pictures;
}

// Overwrites every switch field and the colour index from the store, but neither redraws anything
// nor touches the sliders. Import calls it again, so it must stay repeatable.
void SettingsController::ReadStored() {
    enableMusic = StoredSwitch(SETTING_ENABLE_MUSIC, 1);
    enableSound = StoredSwitch(SETTING_ENABLE_SOUND, 1);
    hideColored = StoredSwitch(SETTING_HIDE_COLORED, 0);
    showNumber = StoredSwitch(SETTING_SHOW_NUMBER, 1);
    autoSwitch = StoredSwitch(SETTING_AUTO_SWITCH, 1);
    enablePromotion = StoredSwitch(SETTING_ENABLE_PROMOTION, 1);
    selectedColorIndex = SettingsStore::GetInt(SETTING_SELECTED_COLOR, 2);
    reducedMotion = StoredSwitch(PlayerSettings::REDUCED_MOTION, 0);
    largerText = StoredSwitch(PlayerSettings::LARGER_TEXT, 0);
}

void SettingsController::Awake() {
    instance = this;
    // The field's address is handed over rather than its value, so the field must outlive that
    // use; OnDestroy withdraws it.
    SoundManager::SetSoundSwitch(&enableSound);
    ReadStored();

    SceneObject* root = gameObject;
    // The fallback is an empty object, not a null value, because `value()` throws on JSON that is
    // not an object.
    const nlohmann::json values =
        root->GetComponent<EditorValues>() ? root->GetComponent<EditorValues>()->values : nlohmann::json::object();
    const float ppu = PixelsPerUnit(root);
    // A key that is absent or empty gives a null sprite without asking the sprite store.
    auto sprite = [&](const char* key) -> std::shared_ptr<Sprite> {
        const std::string name = values.value(key, std::string());
        return name.empty() ? nullptr : UiSprites::Instance().Get(name, ppu);
    };
    buttonEnable = sprite("buttonEnable");
    buttonDisable = sprite("buttonDisable");
    circle = sprite("circle");
    pattern = sprite("pattern");
    updateUIOnLoad = values.value("updateUIOnLoad", updateUIOnLoad);
    contactUsUrl = values.value("contactUsUrl", contactUsUrl);
    color1 = HexColor(values, "color1", color1);
    color2 = HexColor(values, "color2", color2);
    color3 = HexColor(values, "color3", color3);

    // Ties each row's name in the layout to the image field it fills and the handler it calls. A
    // new switch needs an entry here, a line in ReadStored and one in Start.
    struct Row {
        const char* name;
        Image** image;
        void (SettingsController::*clicked)();
    } rows[] = {{"Music", &buttonEnableMusic, &SettingsController::OnButtonEnableMusicClicked},
                {"Sound", &buttonEnableSound, &SettingsController::OnButtonEnableSoundClicked},
                {"ShowNumber", &buttonShowNumber, &SettingsController::OnButtonShowNumberClicked},
                {"AutoSwitch", &buttonAutoSwitch, &SettingsController::OnButtonAutoSwitchClicked},
                {"HideColored", &buttonHideColored, &SettingsController::OnButtonHideColoredClicked},
                {"Promotion", &buttonPromotion, &SettingsController::OnButtonPromotionClicked},
                {"ReducedMotion", &buttonReducedMotion, &SettingsController::OnButtonReducedMotionClicked},
                {"LargerText", &buttonLargerText, &SettingsController::OnButtonLargerTextClicked}};
    for (const Row& r : rows) {
        SceneObject* button = UiLayout::Find(root, std::string("Rows/") + r.name + "/Switch");
        // A layout may leave a row out: its image field is then not assigned here and no handler
        // is attached.
        if (!button) continue;
        *r.image = button->GetComponent<Image>();
        // The member pointer is copied into the lambda because `rows` is gone once Awake returns.
        if (auto* b = button->GetComponent<Button>()) b->AddListener([this, f = r.clicked] { (this->*f)(); });
    }
    // Attaches a click handler by path; a path without a button is skipped silently.
    auto on = [&](const std::string& path, std::function<void()> f) {
        if (auto* b = UiLayout::Find<Button>(root, path)) b->AddListener(std::move(f));
    };
    buttonHighlight = UiLayout::Find<Image>(root, "Rows/Color/Highlight");
    on("Rows/Color/Highlight", [this] { OnButtonSelectColorClicked(); });
    on("Rows/Contact", [this] { OnButtonContactUsClicked(); });
    on("Rows/Export", [this] { OnButtonExportClicked(); });
    on("Rows/Import", [this] { OnButtonImportClicked(); });
    whereText = UiLayout::Find<Text>(root, "Rows/Where");
    if (whereText) whereText->text = "Progress file: " + ProgressTransfer::DefaultPath();
    BindLevels(root);
    panelBlockTouch = UiLayout::Find(root, "PickerBlock");
    panelSelectColor = UiLayout::Find(root, "Picker");
    on("PickerBlock", [this] { OnButtonCancelSelectColorClick(); });
    on("Picker/Cancel", [this] { OnButtonCancelSelectColorClick(); });
    Image** swatches[] = {&buttonColor1, &buttonColor2, &buttonColor3};
    SceneObject** checks[] = {&check1, &check2, &check3};
    // Layout names count from 1 and colour indices from 0: "Picker/Color3" reports index 2, the
    // patterned swatch.
    for (int i = 0; i < 3; ++i) {
        const std::string path = "Picker/Color" + std::to_string(i + 1);
        *swatches[i] = UiLayout::Find<Image>(root, path);
        *checks[i] = UiLayout::Find(root, path + "/Check");
        on(path, [this, i] { OnButtonColorClicked(i); });
    }
}

// Import also calls this to repaint after re-reading the store. With `updateUIOnLoad` off, the
// images stay as the layout set them until a click.
void SettingsController::Start() {
    if (!updateUIOnLoad) return;
    ShowSwitch(buttonEnableMusic, enableMusic);
    ShowSwitch(buttonEnableSound, enableSound);
    ShowSwitch(buttonShowNumber, showNumber);
    ShowSwitch(buttonAutoSwitch, autoSwitch);
    ShowSwitch(buttonHideColored, hideColored);
    ShowSwitch(buttonPromotion, enablePromotion);
    ShowSwitch(buttonReducedMotion, reducedMotion);
    ShowSwitch(buttonLargerText, largerText);
    RefreshHighlight();
}

// The paths pair with `levels` by position, so both must keep the same order. A row without a
// slider is skipped, and one without a value label still works.
void SettingsController::BindLevels(SceneObject* root) {
    const char* rows[] = {"Rows/MusicVolume", "Rows/SoundVolume", "Rows/Sensitivity"};
    for (int i = 0; i < 3; ++i) {
        Level& level = levels[i];
        level.slider = UiLayout::Find<Slider>(root, std::string(rows[i]) + "/Slider");
        level.shown = UiLayout::Find<Text>(root, std::string(rows[i]) + "/Value");
        if (!level.slider) continue;
        const int stored = SettingsStore::GetInt(level.key, level.absent);
        // The stored value is set before the change handler is attached, so loading it does not
        // mark the level as unsaved.
        level.slider->SetValue(static_cast<float>(stored), false);
        const auto show = [&level](int value) {
            if (level.shown) level.shown->text = std::to_string(value) + "%";
        };
        // Read back from the slider rather than from `stored`, so the label agrees with what the
        // slider actually holds.
        show(static_cast<int>(level.slider->value()));
        // `level` is captured by reference and refers to an element of this controller's `levels`,
        // so the handler must not run after the controller is gone. It rounds to the nearest whole
        // number: 49.6 is kept and shown as 50%.
        level.slider->onValueChanged = [&level, show](float v) {
            level.unsaved = static_cast<int>(std::lround(v));
            show(level.unsaved);
        };
    }
}

void SettingsController::Update() {
    // A drag moves a slider every frame: its value is written once the pointer is let go.
    if (Pointer::held()) return;
    for (Level& level : levels) {
        // A negative value means nothing is waiting, so a slider's range must not go below zero or
        // its changes would never be written. Dragging from 40 to 70 passes through many values
        // but stores only 70.
        if (level.unsaved < 0) continue;
        SettingsStore::SetInt(level.key, level.unsaved);
        level.unsaved = -1;
        // By their text: a key's literal may live at more than one address.
        const std::string_view key = level.key;
        // Runs after the new volume is stored, so whatever reads the setting on starting the music
        // finds the new number.
        if (key == PLAYER_MUSIC_VOLUME || key == PLAYER_EFFECTS_VOLUME) StartBackgroundMusic();
    }
}

void SettingsController::OnDestroy() {
    // If a newer controller has already taken over `instance`, the old one's end must not clear it
    // or withdraw the newer one's sound switch.
    if (instance != this) return;
    instance = nullptr;
    SoundManager::SetSoundSwitch(nullptr);
}

void SettingsController::ShowSwitch(Image* button, bool on) const {
    if (button) button->sprite = on ? buttonEnable : buttonDisable;
}

// Shared by all the switches: turns the field over, stores it as 1 or 0, then repaints. `key` and
// `button` must belong to `field`, or the panel would show one setting and save another.
void SettingsController::Flip(bool& field, const char* key, Image* button) {
    field = !field;
    SettingsStore::SetInt(key, field ? 1 : 0);
    ShowSwitch(button, field);
}

// Does nothing while music is switched off, so moving a volume slider cannot start it.
void SettingsController::StartBackgroundMusic() {
    if (enableMusic) SoundManager::PlayBackgroundMusic();
}

void SettingsController::OnButtonEnableSoundClicked() { Flip(enableSound, SETTING_ENABLE_SOUND, buttonEnableSound); }

void SettingsController::OnButtonEnableMusicClicked() {
    Flip(enableMusic, SETTING_ENABLE_MUSIC, buttonEnableMusic);
    if (enableMusic)
        SoundManager::PlayBackgroundMusic();
    else
        SoundManager::StopBackgroundMusic();
}

void SettingsController::OnButtonShowNumberClicked() { Flip(showNumber, SETTING_SHOW_NUMBER, buttonShowNumber); }

void SettingsController::OnButtonAutoSwitchClicked() { Flip(autoSwitch, SETTING_AUTO_SWITCH, buttonAutoSwitch); }

void SettingsController::OnButtonHideColoredClicked() { Flip(hideColored, SETTING_HIDE_COLORED, buttonHideColored); }

void SettingsController::OnButtonPromotionClicked() {
    Flip(enablePromotion, SETTING_ENABLE_PROMOTION, buttonPromotion);
    // Called after the flip, so a listener that asks PagesShown already gets the list for the new
    // choice.
    if (onPromotionChanged) onPromotionChanged();
}

void SettingsController::OnButtonReducedMotionClicked() {
    Flip(reducedMotion, PlayerSettings::REDUCED_MOTION, buttonReducedMotion);
}

void SettingsController::OnButtonLargerTextClicked() {
    Flip(largerText, PlayerSettings::LARGER_TEXT, buttonLargerText);
    // The scale is static, shared by all texts and not just this panel's; switching off puts it
    // back to 1.
    Text::sizeScale = largerText ? PlayerSettings::LARGER_TEXT_SCALE : 1.0f;
}

// The toast carries the export's own message, whether it succeeded or not.
void SettingsController::OnButtonExportClicked() {
    DialogManager::ShowToast(ProgressTransfer::ExportTo(ProgressTransfer::DefaultPath()).message, TOAST_SECONDS);
}

void SettingsController::OnButtonImportClicked() {
    const ProgressTransfer::Result result = ProgressTransfer::ImportFrom(ProgressTransfer::DefaultPath());
    // The fields are copies of the store, so they must be re-read after an import; otherwise the
    // next click would turn over an outdated value and save it over the imported one. A failed
    // import leaves them alone.
    if (result.ok) {
        // The switches as the import left them.
        ReadStored();
        Start();
    }
    DialogManager::ShowToast(result.message, TOAST_SECONDS);
}

void SettingsController::OnButtonSelectColorClicked() {
    if (panelSelectColor) panelSelectColor->activeSelf = true;
    if (panelBlockTouch) panelBlockTouch->activeSelf = true;
    // The swatches are dressed on the first opening only; their sprites and colours do not change
    // afterwards.
    if (isFirstLoad) {
        if (buttonColor1) {
            buttonColor1->sprite = circle;
            buttonColor1->color = color1;
        }
        if (buttonColor2) {
            buttonColor2->sprite = circle;
            buttonColor2->color = color2;
        }
        if (buttonColor3) {
            buttonColor3->sprite = pattern;
            // White leaves the pattern's own colours untinted.
            buttonColor3->color = {1, 1, 1, 1};
        }
        isFirstLoad = false;
    }
    // All the marks are cleared first, so a mark from an earlier choice cannot stay beside the
    // current one. An index other than 1 or 2 marks the first swatch.
    for (SceneObject* c : {check1, check2, check3}) {
        if (c) c->activeSelf = false;
    }
    SceneObject* shown = selectedColorIndex == 2 ? check3 : selectedColorIndex == 1 ? check2 : check1;
    if (shown) shown->activeSelf = true;
}

// The picker closes even when the current colour is picked again; nothing is stored or tinted in
// that case.
void SettingsController::OnButtonColorClicked(int index) {
    OnButtonCancelSelectColorClick();
    if (index == selectedColorIndex) return;
    // Taken before the index changes, because the tinting below needs both the old accent and the
    // new one.
    const glm::vec4 before = ScreenKit::Accent(selectedColorIndex);
    selectedColorIndex = index;
    SettingsStore::SetInt(SETTING_SELECTED_COLOR, index);
    RefreshHighlight();
    // Climbs to the topmost object so the new accent reaches the whole tree, not only the panel.
    SceneObject* top = gameObject;
    while (top->parent()) top = top->parent();
    ScreenKit::TintAccent(top, before, ScreenKit::Accent(index));
}

void SettingsController::OnButtonCancelSelectColorClick() {
    if (panelSelectColor) panelSelectColor->activeSelf = false;
    if (panelBlockTouch) panelBlockTouch->activeSelf = false;
}

void SettingsController::RefreshHighlight() {
    // Set before the highlight check, so `selectedColor` is right even in a layout without that
    // image. For index 2 it holds `color3`, although the highlight itself shows the pattern in
    // white.
    selectedColor = selectedColorIndex == 2 ? color3 : selectedColorIndex == 1 ? color2 : color1;
    if (!buttonHighlight) return;
    // An index out of range shows the first colour, as the check marks do.
    if (selectedColorIndex != 2) {
        buttonHighlight->sprite = circle;
        buttonHighlight->color = selectedColor;
    } else {
        buttonHighlight->sprite = pattern;
        buttonHighlight->color = {1, 1, 1, 1};
    }
}

// The address comes from the editor values, or stays at the field's default when they have none. A
// failure to open it is only logged; the player sees no message.
void SettingsController::OnButtonContactUsClicked() {
    if (!Application::OpenURL(contactUsUrl))
        Log::Warning("settings: the contact address was not opened: " + contactUsUrl);
}
