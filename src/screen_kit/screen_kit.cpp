#include "screen_kit/screen_kit.h"

#include "game/player_settings.h"
#include "platform/runtime/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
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
    // The player's look: the accent colour and the text size hold on every screen from its first frame.
    Text::sizeScale = PlayerSettings::LargerText() ? PlayerSettings::LARGER_TEXT_SCALE : 1.0f;
    TintAccent(canvas, Accent(PlayerSettings::DEFAULT_ACCENT_INDEX), Accent(PlayerSettings::AccentIndex()));
    UiLayout::onBuilt = [](SceneObject* built) {
        TintAccent(built, Accent(PlayerSettings::DEFAULT_ACCENT_INDEX), Accent(PlayerSettings::AccentIndex()));
    };
    return true;
}

glm::vec4 ScreenKit::Accent(int index) {
    // The swatches of the settings panel's picker (assets/ui/settings_panel.json).
    static constexpr glm::vec4 ACCENTS[] = {{0x2f / 255.0f, 0xb8 / 255.0f, 0x9a / 255.0f, 1},
                                            {0xff / 255.0f, 0x6b / 255.0f, 0x8b / 255.0f, 1}};
    if (index == 0 || index == 1) return ACCENTS[index];
    return {0x4f / 255.0f, 0x7c / 255.0f, 0xff / 255.0f, 1};
}

void ScreenKit::TintAccent(SceneObject* root, glm::vec4 from, glm::vec4 to) {
    if (!root || from == to) return;
    const auto near = [](float a, float b) { return a > b - 0.5f / 255 && a < b + 0.5f / 255; };
    for (const auto& c : root->Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || dynamic_cast<Text*>(g)) continue;
        if (near(g->color.r, from.r) && near(g->color.g, from.g) && near(g->color.b, from.b))
            g->color = {to.r, to.g, to.b, g->color.a};
    }
    for (SceneObject* child : root->children()) TintAccent(child, from, to);
}

void ScreenKit::LoadScreenBehindCover(int index) {
    SceneObject* o = Scene::Current().CreateObject("CoveredLoad");
    o->AddComponent<CoveredLoad>()->index = index;
}

void ScreenKit::LoadScreenNow(int index) {
    leftBehindCover = true;
    Engine::Instance().LoadScreen(index);
}
