/*
 * Shows a screen of UI widgets, many of which report their use in a status line and the log. Build
 * instantiates the layout and adds the controller, whose Awake finds the widgets by path, hooks up
 * their callbacks and fills the list and the pager from numbers kept in the layout. Build reads
 * the controller's error right after adding it, so it relies on Awake having run by then. Update
 * animates the spinner and the fading group from the engine's time.
 */
#include "app/ui_gallery.h"

#include <cmath>
#include <string>

#include "game/game_state.h"
#include "platform/core/log.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/particles.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screens/settings/settings_screen.h"

namespace {

// Wires the gallery's widgets to each other and fills its list and pager.
class GalleryController : public Component {
public:
    // Set by Awake when a row or a card cannot be instantiated; Build then passes it on and fails.
    std::string error;

    void Awake() override {
        SceneObject* root = gameObject;
        status = UiLayout::Find<Text>(root, "Status");
        const nlohmann::json& values = root->GetComponent<EditorValues>()->values;
        // The layout's own numbers win; the ones given here apply to keys it leaves out.
        const int rows = values.value("rows", 1000), pages = values.value("pages", 5);
        const float rowHeight = values.value("rowHeight", 110.0f), pageWidth = values.value("pageWidth", 680.0f);

        burst = UiLayout::Find<ParticleBurst>(root, "Buttons/Play/Burst");
        On("Buttons/Play", [this] {
            if (burst) burst->Play();
            Say("Play clicked");
        });
        On("Buttons/Star", [this] { Say("Star clicked"); });
        On("Buttons/Heart", [this] { Say("Heart clicked"); });
        for (const char* name : {"Sound", "Music"}) {
            if (auto* t = UiLayout::Find<Toggle>(root, std::string("Switches/") + name)) {
                // The captured name points to a string literal, so it stays valid after the loop
                // has ended.
                t->onValueChanged = [this, name](bool on) { Say(std::string(name) + (on ? " on" : " off")); };
            }
        }
        if (auto* slider = UiLayout::Find<Slider>(root, "Volume/Slider")) {
            auto* value = UiLayout::Find<Text>(root, "Volume/Value");
            slider->onValueChanged = [value](float v) {
                // The cast drops the fraction, so 42.9 is shown as 42.
                if (value) value->text = std::to_string(static_cast<int>(v));
            };
        }
        On("DialogButtons/Toast", [] { DialogManager::ShowToast(GlobalConstant::ErrorRewardAdNotAvailable, 2); });
        On("DialogButtons/Progress", [this] { StartCoroutine(ShowProgressForAWhile()); });
        On("DialogButtons/Error", [this] {
            DialogManager::ShowErrorDialog(GlobalConstant::ERROR_LOAD_GAME_DATA, "Retry",
                                           [this] { Say("Retry clicked"); });
        });
        On("DialogButtons/Replay", [this] { DialogManager::ShowReplayDialog([this] { Say("Replay clicked"); }); });
        On("DialogButtons/RateUs", [] { DialogManager::ShowRateUsDialog("https://shardlume.example/store"); });
        On("DialogButtons/Settings", [] { ScreenKit::LoadScreenBehindCover(SettingsScreen::INDEX); });
        spinner = UiLayout::Find<Image>(root, "Switches/Spinner");
        fading = UiLayout::Find<UiGroup>(root, "Switches/Fading");

        SceneObject* content = UiLayout::Find(root, "List/Content");
        list = UiLayout::Find<ScrollView>(root, "List");
        // A row that fails leaves its reason in error, which ends this loop and also keeps the
        // pager's loop from starting. A layout without the content object simply gets no rows.
        for (int i = 0; content && i < rows && error.empty(); ++i) {
            SceneObject* row = UiLayout::Instantiate("gallery_row.json", content, error);
            if (!row) break;
            row->name = "Row" + std::to_string(i + 1);
            // Rows go downwards in fixed steps below a margin of 10: at a height of 110, the row
            // with index 2 sits at -230.
            RectTransform::Of(row)->SetAnchoredPosition({0, -10 - rowHeight * i});
            UiLayout::Find<Text>(row, "Label")->text = "Row " + std::to_string(i + 1) + " of " + std::to_string(rows);
            row->GetComponent<Button>()->AddListener([this, i] { Say("Row " + std::to_string(i + 1) + " clicked"); });
        }
        // The content is sized for the full number of rows, so that scrolling can reach the last:
        // 1000 rows of 110 make 110010.
        if (content) RectTransform::Of(content)->sizeDelta.y = 10 + rowHeight * rows;
        SceneObject* pager = UiLayout::Find(root, "Pager/Row");
        for (int i = 0; pager && i < pages && error.empty(); ++i) {
            SceneObject* card = UiLayout::Instantiate("gallery_card.json", pager, error);
            if (!card) break;
            card->name = "Page" + std::to_string(i + 1);
            RectTransform::Of(card)->SetAnchoredPosition({40 + pageWidth * i, 0});
            UiLayout::Find<Text>(card, "Title")->text = "Page " + std::to_string(i + 1) + " / " + std::to_string(pages);
        }
        // This comes to the left margin of 40 plus the pages: five of 680 make 3440, the right
        // edge of the last card's step.
        if (pager) RectTransform::Of(pager)->sizeDelta.x = 80 + pageWidth * pages - 40;
        root->GetComponent<Canvas>()->onKey = [this](const std::string& key) {
            Say("Key " + key);
            // The arrow keys are passed on as wheel movement of three, negative for Down, so the
            // list scrolls without a pointer.
            if (list && (key == "Down" || key == "Up")) list->OnWheel({0, key == "Down" ? -3.0f : 3.0f});
        };
    }

    void Update() override {
        const float t = static_cast<float>(Engine::Instance().time());
        if (spinner) {
            // The sine is first mapped to 0 to 1 and then to 0.15 to 0.85, so the arc is never
            // empty or a full ring.
            spinner->fillAmount = 0.15f + 0.7f * (0.5f + 0.5f * std::sin(t * 2.0f));
            // At 240 degrees a second a turn takes 1.5 seconds; the remainder keeps the angle
            // within one turn.
            spinner->fillStartDegrees = 90 - std::fmod(t * 240.0f, 360.0f);
        }
        if (fading) fading->SetAlpha(0.5f + 0.5f * std::cos(t * 1.5f));
    }

private:
    // A coroutine, so that frames go on during the two seconds between opening and closing the
    // dialog.
    Task ShowProgressForAWhile() {
        DialogManager::ShowProgressDialog();
        co_await Wait::Seconds(2);
        DialogManager::CloseProgressDialog();
    }
    void On(const std::string& path, std::function<void()> f) {
        // A path without a button is skipped silently, so a button taken out of the layout does
        // not stop the rest from being wired.
        if (auto* b = UiLayout::Find<Button>(gameObject, path)) b->AddListener(std::move(f));
    }
    void Say(const std::string& s) {
        // The log line is written even when the layout has no status text.
        if (status) status->text = s;
        Log::Info("gallery: " + s);
    }
    Text* status = nullptr;
    ParticleBurst* burst = nullptr;
    Image* spinner = nullptr;
    UiGroup* fading = nullptr;
    ScrollView* list = nullptr;
};

}  // namespace

bool UiGallery::Build(std::string& error) {
    SceneObject* root = UiLayout::Instantiate("gallery.json", nullptr, error);
    if (!root) return false;
    auto* controller = root->AddComponent<GalleryController>();
    if (!controller->error.empty()) {
        error = controller->error;
        return false;
    }
    SettingsScreen::backScreen = 0;
    return ScreenKit::Install(root, error);
}
