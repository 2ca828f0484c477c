#include "screens/game_screen/tut_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "screens_fixture.h"
#include "vector_import/reader/global_settings.h"

namespace {

// The tutorial screen on the headless backend with its real layout, pictures and thumbnails; screen 0
// is a marker standing in for the menu.
class TutorialScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        menuOpened = 0;
        Engine::Instance().RegisterScreen(0, [this] {
            ++menuOpened;
            modeAtMenu = GlobalGameState::gameMode;
            keyAtMenu = SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0);
        });
        Engine::Instance().RegisterScreen(TutorialScreen::INDEX, [] {
            std::string error;
            ASSERT_TRUE(TutorialScreen::Build(error)) << error;
        });
    }
    void TearDown() override {
        ScreensTest::TearDown();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
    }

    // What the menu does on a first launch.
    void Open() {
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        Engine::Instance().LoadScreen(TutorialScreen::INDEX);
        Engine::Instance().Step(DT);
        ASSERT_TRUE(Tut());
        UntilLoaded();
    }
    void UntilLoaded() {
        for (int i = 0; i < 500 && !(Tut()->loaded && Tut()->rotationCenter->started); ++i) Engine::Instance().Step(DT);
        ASSERT_TRUE(Tut()->loaded && Tut()->rotationCenter->started) << "picture " << Tut()->tutIndex;
        Run(1);  // the cover's fade and the guide animation's delay
    }
    static TutController* Tut() { return TutController::instance; }
    static SceneObject* Ui(const std::string& path) {
        return UiLayout::Find(Scene::Current().Find("TutorialScreen"), path);
    }
    static bool FinishedShown() {
        auto* g = UiLayout::Find<UiGroup>(Scene::Current().Find("TutorialScreen"), "Finished");
        return g && g->alpha() > 0.99f && g->interactive;
    }
    static bool Active(SceneObject* o) { return o && o->activeInHierarchy(); }
    // The hand's path on screen, from its animation file: start and end of the "Swipe" position tween
    // in canvas units, y up.
    static std::pair<glm::vec2, glm::vec2> GuideSwipe(int index) {
        static const char* FILES[] = {"horizontal", "vertical", "diagonal"};
        const auto doc = nlohmann::json::parse(
            FileSystem::ReadAllText(std::string(SHARDLUME_ASSETS) + "/ui/anim/tutorial_" + FILES[index] + ".json"));
        for (const auto& state : doc.at("states"))
            if (state.at("name") == "Swipe")
                for (const auto& t : state.at("clip").at("tweens"))
                    if (t.at("property") == "position")
                        return {{t["from"][0].get<float>(), t["from"][1].get<float>()},
                                {t["to"][0].get<float>(), t["to"][1].get<float>()}};
        ADD_FAILURE() << "no swipe in the animation of picture " << index;
        return {};
    }
    // A finger drag along the guide's direction, in small steps over `pixels`, then a release; runs
    // until the cloud is home or the time runs out.
    void Drag(glm::vec2 direction, float pixels) {
        const glm::vec2 d = glm::normalize(direction);
        // Pointer positions have their origin at the bottom left: y up, as the canvas's units.
        const glm::vec2 step = d * 3.0f;
        glm::vec2 at = glm::vec2(Screen::width, Screen::height) * 0.5f - step * (pixels / 6.0f);
        Pointer::Queue({Pointer::EventKind::Down, at});
        Engine::Instance().Step(DT);
        for (int i = 0; i < static_cast<int>(pixels / 3); ++i) {
            at += step;
            Pointer::Queue({Pointer::EventKind::Move, at});
            Engine::Instance().Step(DT);
        }
        Pointer::Queue({Pointer::EventKind::Up, at});
        Engine::Instance().Step(DT);
    }
    static bool Solved() { return !Tut()->rotationCenter->started && !Tut()->rotationCenter->canRotate; }

    // The game's layouts and the tutorial's pictures in a temp assets folder, with the tutorial's layout
    // to change.
    nlohmann::json CopyAssets() {
        assets = data.path / "assets";
        std::filesystem::create_directories(assets);
        std::filesystem::copy(SHARDLUME_ASSETS "/ui", assets / "ui", std::filesystem::copy_options::recursive);
        std::filesystem::copy(SHARDLUME_ASSETS "/sounds", assets / "sounds");
        std::filesystem::copy(SHARDLUME_ASSETS "/tutorial", assets / "tutorial",
                              std::filesystem::copy_options::recursive);
        FileSystem::SetAssetsFolder(assets.string());
        return nlohmann::json::parse(FileSystem::ReadAllText((assets / "ui/tutorial_screen.json").string()));
    }
    void WriteLayout(const nlohmann::json& layout) {
        FileSystem::WriteAllText((assets / "ui/tutorial_screen.json").string(), layout.dump());
        UiLayout::ClearCache();
    }

    std::filesystem::path assets;
    int menuOpened = 0;
    GlobalGameState::GameMode modeAtMenu = GlobalGameState::GameMode::Tutorial;
    int keyAtMenu = -1;
};

// Each picture: its guide text and its own hand until the first press; presses alone (taps all
// over the cloud) never solve it; a drag along the hand's path does, and only the next button
// follows. The third next ends the tutorial: the key is 1 and the mode normal before the menu opens.
TEST_F(TutorialScreenTest, EachPictureIsSolvedByTheSwipeItsGuideShowsAndByNoPressAlone) {
    const char* guides[] = {GlobalConstant::ROTATE_HORIZONTAL, GlobalConstant::ROTATE_VERTICAL,
                            GlobalConstant::ROTATE_DIAGONALLY};
    Open();
    ASSERT_EQ(Tut()->tutorialSVGAssets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_EQ(Tut()->tutIndex, i);
        EXPECT_FALSE(GlobalGameState::pickedItem);
        EXPECT_EQ(UiLayout::Find<Text>(Ui("Guide"), "Panel/Text")->text, guides[i]);
        EXPECT_TRUE(Active(Ui("Guide")));
        EXPECT_TRUE(Active(Ui("TopBar/Skip")));
        for (int j = 0; j < 3; ++j) {
            SceneObject* hand = Tut()->tutorialAnimations[j];
            EXPECT_EQ(Active(hand), j == i) << "hand " << j;
            if (j == i) {
                EXPECT_EQ(hand->GetComponent<Animator>()->CurrentState(), "Swipe");
            }
        }
        // The flat picture waiting under the cloud is this picture's thumbnail.
        EXPECT_EQ(Tut()->rotationCenter->imageSR->sprite, Tut()->tutorialThumbs[i]);

        for (glm::vec2 at : {glm::vec2(270, 480), glm::vec2(150, 300), glm::vec2(400, 700), glm::vec2(270, 480)}) {
            Pointer::Queue({Pointer::EventKind::Down, at});
            Run(0.3);
            Pointer::Queue({Pointer::EventKind::Up, at});
            Run(0.3);
        }
        Run(1);
        EXPECT_TRUE(Tut()->rotationCenter->canRotate) << "a press alone solved the picture";
        EXPECT_TRUE(Tut()->gamePlaying);
        EXPECT_FALSE(FinishedShown());
        // The first press took the guide and the hand away for good.
        EXPECT_FALSE(Active(Ui("Guide")));
        EXPECT_FALSE(Active(Tut()->tutorialAnimations[i]));

        const auto [from, to] = GuideSwipe(i);
        Drag(to - from, 800);
        for (int k = 0; k < 300 && !FinishedShown(); ++k) Engine::Instance().Step(DT);
        ASSERT_TRUE(FinishedShown()) << "the guide's swipe did not solve the picture";
        EXPECT_TRUE(Solved());
        EXPECT_FALSE(Tut()->gamePlaying);
        EXPECT_FALSE(Active(Ui("TopBar/Skip")));
        EXPECT_TRUE(Tut()->rotationCenter->imageSR->gameObject->activeSelf);
        Run(0.5);  // the next button's slide
        EXPECT_EQ(SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0), 0);
        EXPECT_EQ(menuOpened, 0);
        Tap(Ui("Finished/Next"));
        if (i < 2) UntilLoaded();
    }
    Run(1.5);
    EXPECT_EQ(menuOpened, 1);
    EXPECT_EQ(keyAtMenu, 1);
    EXPECT_EQ(modeAtMenu, GlobalGameState::GameMode::Normal);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0), 1) << "the key was not saved";
    // Nothing of the game's progress was written on the way.
    EXPECT_FALSE(GlobalGameState::newGameFinished);
}

// The process dies after the first picture (the store reopened from disk): the tutorial is not
// complete, the next launch starts again from the first picture, and what was stored before stays.
TEST_F(TutorialScreenTest, AKillBetweenPicturesStartsAgainFromTheFirstAndLosesNothingElse) {
    SettingsStore::SetInt("music", 0);
    SettingsStore::SetString("REQUEST_DRAW_THUMB", "17");
    SettingsStore::Save();
    Open();
    Tap(Ui("TopBar/Skip"));  // free: no video, the cloud eases home at once
    for (int k = 0; k < 300 && !FinishedShown(); ++k) Engine::Instance().Step(DT);
    ASSERT_TRUE(FinishedShown());
    Tap(Ui("Finished/Next"));
    UntilLoaded();
    ASSERT_EQ(Tut()->tutIndex, 1);

    // The kill: the engine goes without its screens ending, the store is read back from its file.
    Engine::Instance().Reset();
    SettingsStore::Reload();
    GlobalGameState::ResetForTests();
    EXPECT_FALSE(SettingsStore::HasKey(GlobalConstant::TUT_COMPLETED_KEY));
    EXPECT_EQ(SettingsStore::GetInt("music", 1), 0);
    EXPECT_EQ(SettingsStore::GetString("REQUEST_DRAW_THUMB"), "17");

    SetUp();
    Open();
    EXPECT_EQ(Tut()->tutIndex, 0);
    EXPECT_EQ(UiLayout::Find<Text>(Ui("Guide"), "Panel/Text")->text, std::string(GlobalConstant::ROTATE_HORIZONTAL));
    EXPECT_TRUE(Active(Tut()->tutorialAnimations[0]));
    EXPECT_EQ(SettingsStore::GetInt("music", 1), 0);
}

// The screen refuses assets that cannot carry the tutorial through, with the file and the reason.
TEST_F(TutorialScreenTest, BrokenTutorialAssetsAreRefusedWhenTheScreenLoads) {
    struct Case {
        const char* caption;
        const char* svgs;
        const char* thumbs;
        const char* message;
    };
    const Case cases[] = {
        {"fewer thumbnails than pictures", R"(["tutorial/horizontal.svg", "tutorial/vertical.svg"])",
         R"(["tutorial/horizontal.png"])", "\"tutorialThumbs\" lists 1 thumbnails for 2 pictures"},
        {"no thumbnails at all", R"(["tutorial/horizontal.svg"])", "[]", "it must be at least as long"},
        {"a thumbnail that is not there", R"(["tutorial/horizontal.svg"])", R"(["tutorial/gone.png"])",
         "thumbnail \"tutorial/gone.png\" is missing"},
        {"a thumbnail that is no picture", R"(["tutorial/horizontal.svg"])", R"(["tutorial/horizontal.svg"])",
         "is missing or no picture"},
        {"no pictures", "[]", "[]", "\"tutorialSVGAssets\" lists no picture"},
    };
    auto layout = CopyAssets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        layout["values"]["tutorialSVGAssets"] = nlohmann::json::parse(c.svgs);
        layout["values"]["tutorialThumbs"] = nlohmann::json::parse(c.thumbs);
        WriteLayout(layout);
        Engine::Instance().Reset();
        std::string error;
        EXPECT_FALSE(TutorialScreen::Build(error));
        EXPECT_NE(error.find("tutorial_screen.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A picture past the third has no turn of its own: it starts home, so it is solved at once, keeps the
// guide text it found and has no hand; the tutorial ends after it, not before.
TEST_F(TutorialScreenTest, AFourthPictureStartsHomeAndIsSolvedAtOnce) {
    auto layout = CopyAssets();
    layout["values"]["tutorialSVGAssets"].push_back("tutorial/horizontal.svg");
    layout["values"]["tutorialThumbs"].push_back("tutorial/horizontal.png");
    WriteLayout(layout);
    Open();
    Tut()->tutIndex = 2;  // as if on the third picture, pressed once
    Tut()->HideRotateGuide();
    Tap(Ui("TopBar/Skip"));
    for (int k = 0; k < 300 && !FinishedShown(); ++k) Engine::Instance().Step(DT);
    ASSERT_TRUE(FinishedShown());
    Run(0.5);
    Tap(Ui("Finished/Next"));
    Run(0.6);  // the panel goes behind the cover
    ASSERT_FALSE(FinishedShown());
    for (int k = 0; k < 500 && !FinishedShown(); ++k) Engine::Instance().Step(DT);
    ASSERT_TRUE(FinishedShown()) << "the fourth picture was not solved without a swipe";
    EXPECT_EQ(Tut()->tutIndex, 3);
    EXPECT_EQ(UiLayout::Find<Text>(Ui("Guide"), "Panel/Text")->text, std::string(GlobalConstant::ROTATE_HORIZONTAL));
    for (SceneObject* hand : Tut()->tutorialAnimations) EXPECT_FALSE(Active(hand));
    EXPECT_EQ(menuOpened, 0);
    EXPECT_EQ(SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0), 0);
    Run(0.5);
    Tap(Ui("Finished/Next"));
    Run(1.5);
    EXPECT_EQ(menuOpened, 1);
    EXPECT_EQ(keyAtMenu, 1);
}

}  // namespace
