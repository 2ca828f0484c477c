/*
 * Tests the settings screen through its real object tree: taps and slider moves go in, and the
 * checks read the stored keys, the drawn sprites and colours, and the recorded sounds. Most tests
 * start with Open(), then use Restart() or Kill() and Open() again to prove what reached the
 * store's file. The store, the Engine and statics such as Text::sizeScale and Screen::dpi are
 * shared by the whole process, so tests that change such statics put them back. One separate test
 * runs the sound tool and compares its output with the committed files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/services/progress_transfer.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_sprites.h"
#include "run_tool.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/settings/settings_controller.h"
#include "screens/settings/settings_screen.h"
#include "screens_fixture.h"

namespace {

class SettingsSoundTest : public ScreensTest {
protected:
    // The settings screen as the game builds it: the panel, the dialogs, the cover, the sounds.
    SettingsController* Open() {
        // The builder captures this, so its result and message land in the fixture's built and
        // error when LoadScreen runs it. Registering on each call lets a test open the screen
        // again after an Engine reset.
        Engine::Instance().RegisterScreen(SettingsScreen::INDEX, [this] { built = SettingsScreen::Build(error); });
        Engine::Instance().LoadScreen(SettingsScreen::INDEX);
        EXPECT_TRUE(built) << error;
        Run(0.5);  // the cover has faded out
        // The pointer belongs to the screen just loaded. A test that goes through Restart() or
        // Kill() takes a new one from the next Open().
        return SettingsController::instance;
    }
    // Needs an open screen, since the path is looked up under the live controller's object.
    SceneObject* Switch(const std::string& row) const {
        return UiLayout::Find(SettingsController::instance->gameObject, "Rows/" + row + "/Switch");
    }
    // Reads what the player sees, the sprite on the switch, and neither the stored key nor the
    // controller's flag. A switch that stores its value but fails to redraw is caught here.
    bool ShowsOn(const std::string& row) const {
        return Switch(row)->GetComponent<Image>()->sprite == SettingsController::instance->buttonEnable;
    }
    // The app closes: the store reaches its file, the next start reads only that file.
    void Restart() {
        // Save comes before the reset and Reload after it, so the next Open() can't be answered
        // from values left in memory.
        SettingsStore::Save();
        Engine::Instance().Reset();
        SettingsStore::Reload();
    }

    // The system kills the app: nothing is saved at exit, the next start reads only the file.
    void Kill() {
        // With no Save here, a value found after Reload must have been written to the file when it
        // was changed.
        Engine::Instance().Reset();
        SettingsStore::Reload();
    }

    // The text of the toast on screen, if one is.
    std::string ToastText() const {
        // The search starts at the top of the tree, because the toast is looked up from the root
        // and not under the panel.
        SceneObject* top = SettingsController::instance->gameObject;
        while (top->parent()) top = top->parent();
        const Text* title = UiLayout::Find<Text>(top, "Toast/Title");
        return title ? title->text : std::string("(no toast)");
    }
    // The panel scrolls: its last rows come into view at its end.
    void ScrollToEnd() {
        // Tests call this before they tap rows low in the panel, such as Contact, ReducedMotion or
        // Import.
        SettingsController::instance->gameObject->GetComponent<ScrollView>()->SetNormalizedPosition({0, 0});
        Run(0.1);
    }

    bool built = false;
    std::string error;
};

TEST_F(SettingsSoundTest, AFreshInstallReadsTheDefaultsAndShowsThem) {
    SettingsController* s = Open();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsEnableMusic() && s->IsEnableSound() && s->IsShowNumber() && s->IsAutoSwitch() &&
                s->IsEnablePromotion());
    EXPECT_FALSE(s->IsHideColored());
    // Indices count from zero, so 2 is the swatch named Color3 in the picker, the one drawn with
    // the pattern sprite instead of the circle.
    EXPECT_EQ(s->GetSelectedColorIndex(), 2);
    EXPECT_TRUE(ShowsOn("Music"));
    EXPECT_FALSE(ShowsOn("HideColored"));
    EXPECT_EQ(s->buttonHighlight->sprite, s->pattern);
    EXPECT_FALSE(SettingsStore::HasKey(SettingsController::SETTING_ENABLE_MUSIC)) << "reading writes nothing";
    EXPECT_TRUE(audio->musicPlaying) << "the screen starts the music";
}

TEST_F(SettingsSoundTest, AFlippedSwitchIsInTheStoreAfterARestart) {
    // Rows and keys are parallel arrays: entry i of one must name the same setting as entry i of
    // the other.
    const char* rows[] = {"Music", "Sound", "ShowNumber", "AutoSwitch", "HideColored", "Promotion"};
    const char* keys[] = {SettingsController::SETTING_ENABLE_MUSIC, SettingsController::SETTING_ENABLE_SOUND,
                          SettingsController::SETTING_SHOW_NUMBER,  SettingsController::SETTING_AUTO_SWITCH,
                          SettingsController::SETTING_HIDE_COLORED, SettingsController::SETTING_ENABLE_PROMOTION};
    for (int i = 0; i < 6; ++i) {
        // Each round starts from an empty store, so the check on the other five keys isn't
        // disturbed by earlier rounds.
        SettingsStore::DeleteAll();
        Open();
        const bool before = ShowsOn(rows[i]);
        Tap(Switch(rows[i]));
        // The fallback of -1 tells a missing key from a stored 0. Music starts on, so its flip
        // must store 0; HideColored starts off, so its flip must store 1.
        EXPECT_EQ(SettingsStore::GetInt(keys[i], -1), before ? 0 : 1) << rows[i];
        EXPECT_NE(ShowsOn(rows[i]), before) << rows[i];
        Restart();
        Open();
        EXPECT_NE(ShowsOn(rows[i]), before) << rows[i] << " after a restart";
        for (int other = 0; other < 6; ++other) {
            if (other != i) {
                EXPECT_FALSE(SettingsStore::HasKey(keys[other])) << rows[other] << " untouched";
            }
        }
        Restart();
    }
}

// A backgrounded app is killed, not closed: every flip and the swatch are on disk already.
TEST_F(SettingsSoundTest, AFlipSurvivesTheProcessBeingKilled) {
    // Each row is flipped twice with a kill after each flip, so both directions are proved to
    // reach the file and the row ends where it began.
    for (const char* row : {"Music", "Sound", "ShowNumber", "AutoSwitch", "HideColored", "Promotion"}) {
        SCOPED_TRACE(row);
        Open();
        const bool before = ShowsOn(row);
        Tap(Switch(row));
        Kill();
        Open();
        EXPECT_NE(ShowsOn(row), before) << "after the kill";
        Tap(Switch(row));
        Kill();
        Open();
        EXPECT_EQ(ShowsOn(row), before) << "flipped back, after another kill";
        Kill();
    }
    // The default index is 2, so picking Color1 is a real change, and it must come back as index
    // 0.
    SettingsController* s = Open();
    Tap(UiLayout::Find(s->gameObject, "Rows/Color/Highlight"));
    Tap(UiLayout::Find(s->gameObject, "Picker/Color1"));
    Kill();
    s = Open();
    EXPECT_EQ(s->GetSelectedColorIndex(), 0);
    EXPECT_EQ(s->buttonHighlight->color, s->color1);
}

TEST_F(SettingsSoundTest, AStoredValueOtherThanOneReadsOffAndStaysUntilFlipped) {
    // The odd values go in before Open(), so the controller meets them on its first read, as it
    // would with an old or damaged file.
    SettingsStore::SetInt(SettingsController::SETTING_ENABLE_PROMOTION, 5);
    SettingsStore::SetInt(SettingsController::SETTING_SHOW_NUMBER, -1);
    SettingsStore::SetInt(SettingsController::SETTING_SELECTED_COLOR, 7);
    SettingsController* s = Open();
    EXPECT_FALSE(s->IsEnablePromotion());
    EXPECT_FALSE(s->IsShowNumber());
    EXPECT_FALSE(ShowsOn("Promotion"));
    EXPECT_EQ(s->GetSelectedColor(), s->color1) << "a swatch out of range shows the first colour";
    EXPECT_EQ(s->buttonHighlight->sprite, s->circle);
    // A second of frames gives the screen time to write a corrected value back; the 5 must still
    // be there afterwards.
    Run(1);
    EXPECT_EQ(SettingsStore::GetInt(SettingsController::SETTING_ENABLE_PROMOTION), 5);
    Tap(Switch("Promotion"));
    // The flip works from the state shown, not from the stored number: 5 reads as off, so one tap
    // stores 1.
    EXPECT_EQ(SettingsStore::GetInt(SettingsController::SETTING_ENABLE_PROMOTION), 1);
    EXPECT_EQ(SettingsStore::GetInt(SettingsController::SETTING_SHOW_NUMBER), -1);
}

TEST_F(SettingsSoundTest, ThePickerShowsTheCheckOfTheSelectedSwatchAndWritesOnlyAChange) {
    SettingsController* s = Open();
    Tap(UiLayout::Find(s->gameObject, "Rows/Color/Highlight"));
    ASSERT_TRUE(s->panelSelectColor->activeInHierarchy());
    EXPECT_TRUE(s->check3->activeSelf && !s->check1->activeSelf && !s->check2->activeSelf);
    EXPECT_EQ(s->buttonColor1->color, s->color1);
    EXPECT_EQ(s->buttonColor3->sprite, s->pattern);
    Tap(UiLayout::Find(s->gameObject, "Picker/Color3"));
    EXPECT_FALSE(s->panelSelectColor->activeSelf);
    // Index 2 was only a default and was never stored, so a missing key proves that picking it
    // again closed the picker without a write.
    EXPECT_FALSE(SettingsStore::HasKey(SettingsController::SETTING_SELECTED_COLOR)) << "the same swatch writes nothing";
    Tap(UiLayout::Find(s->gameObject, "Rows/Color/Highlight"));
    Tap(UiLayout::Find(s->gameObject, "Picker/Color2"));
    EXPECT_EQ(SettingsStore::GetInt(SettingsController::SETTING_SELECTED_COLOR), 1);
    EXPECT_EQ(s->buttonHighlight->sprite, s->circle);
    EXPECT_EQ(s->buttonHighlight->color, s->color2);
    Tap(UiLayout::Find(s->gameObject, "Rows/Color/Highlight"));
    EXPECT_TRUE(s->check2->activeSelf && !s->check3->activeSelf);
    Tap(UiLayout::Find(s->gameObject, "Picker/Cancel"));
    // Cancel must also take away the panel that blocks touches, or the rows underneath would stay
    // out of reach.
    EXPECT_FALSE(s->panelSelectColor->activeSelf || s->panelBlockTouch->activeSelf);
}

TEST_F(SettingsSoundTest, TheContactButtonOpensTheAddressThroughThePlatform) {
    SettingsController* s = Open();
    ScrollToEnd();
    Tap(UiLayout::Find(s->gameObject, "Rows/Contact"));
    // This check is fatal because the next line indexes the first entry.
    ASSERT_EQ(opened->opened.size(), 1u);
    EXPECT_EQ(opened->opened[0], s->contactUsUrl);
}

TEST_F(SettingsSoundTest, SoundOffPlaysNoEffectAndTheMusicFollowsOnlyTheMusicSwitch) {
    SettingsController* s = Open();
    // Opening the screen already started the music, so the record is emptied to let the counts
    // below begin at zero.
    audio->played.clear();
    Tap(Switch("Sound"));
    EXPECT_EQ(Effects("button_click"), 1) << "turning sound off still clicks";
    ASSERT_FALSE(s->enableSound);
    Tap(Switch("ShowNumber"));
    SoundManager::PlayMusicWin(2);
    SoundManager::PlayMusicOpenImage();
    // Still the one click from turning sound off: the tap on ShowNumber added none.
    EXPECT_EQ(Effects("button_click"), 1);
    EXPECT_EQ(Effects("win") + Effects("open_image"), 0);
    EXPECT_TRUE(audio->musicPlaying) << "sound off leaves the music";
    Tap(Switch("Music"));
    EXPECT_FALSE(audio->musicPlaying);
    Tap(Switch("Music"));
    EXPECT_TRUE(audio->musicPlaying);
    EXPECT_EQ(audio->played.back().clip, "background_loop");
    Tap(Switch("Sound"));
    EXPECT_EQ(Effects("button_click"), 1) << "turning sound on does not click";
    SoundManager::PlayMusicWin(2);
    ASSERT_EQ(Effects("win"), 1);
    // The argument of PlayMusicWin multiplies the manager's effect volume, so 2 must give twice
    // that volume.
    EXPECT_FLOAT_EQ(audio->played.back().volume, 2 * SoundManager::instance->effectVolume);
}

TEST_F(SettingsSoundTest, WithoutASettingsPanelEffectsPlayAndASecondManagerLeavesTheFirst) {
    // Kept apart from the fixture's own error, which Open() fills.
    std::string error;
    SoundManager* first = SoundManager::Create(error);
    ASSERT_TRUE(first) << error;
    Run(DT);
    // The point of this part is that no settings controller exists, so effects have no switch to
    // ask and must play.
    ASSERT_FALSE(SettingsController::instance);
    SoundManager::PlayButtonClicked();
    EXPECT_EQ(Effects("button_click"), 1);
    SoundManager::PlayBackgroundMusic();
    Open();
    EXPECT_EQ(SoundManager::instance, first) << "the screen's own manager removed itself";
    int musicStarts = 0;
    // The flag counts as 0 or 1, so the sum is the number of music starts: one from
    // PlayBackgroundMusic() above and one from Open().
    for (const auto& p : audio->played) musicStarts += p.music;
    EXPECT_EQ(musicStarts, 2) << "the settings screen restarts it, nothing else";
    // Loading the screen again builds another manager; the first must survive the change of screen
    // and stay the instance.
    Engine::Instance().LoadScreen(SettingsScreen::INDEX);
    Run(DT);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_TRUE(audio->musicPlaying);
}

TEST_F(SettingsSoundTest, ATabletLaysTheCanvasOut1536UnitsWide) {
    struct Case {
        int w, h;
        // Physical width alone doesn't decide the result: 1536 pixels at 264 dpi is about 5.8
        // inches and gives 1536 units, while 1080 at 160 is 6.75 inches and gives 1080.
        float dpi, width;
    } cases[] = {{1536, 2048, 264, 1536}, {1200, 1920, 240, 1080}, {1080, 2340, 160, 1080}};
    for (const Case& c : cases) {
        Screen::width = c.w;
        Screen::height = c.h;
        Screen::dpi = c.dpi;
        Open();
        const Canvas* canvas = Scene::Current().Find("SettingsScreen")->GetComponent<Canvas>();
        EXPECT_EQ(canvas->ReferenceWidth(), c.width) << c.w << "x" << c.h;
        // Each case needs a screen built from scratch under its own Screen values.
        Engine::Instance().Reset();
    }
    Screen::dpi = 160;
}

// The sounds in assets/sounds/ are the synthesiser's output, byte for byte, and the loop has no seam.
TEST(SoundToolTest, TheSynthesiserRendersTheCommittedSoundsAndALoopWithoutAClick) {
    // Needs python3 on the path. The tool writes to a temporary folder, so the committed sounds
    // are never overwritten.
    TempFolder out;
    const RunResult run = RunTool(
        "python3", Quote(std::string(SHARDLUME_SOURCE) + "/tools/make_sounds.py") + " " + Quote(out.path.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"button_click.wav", "open_image.wav", "win.wav", "background_loop.wav"}) {
        EXPECT_EQ(FileSystem::ReadAllBytes((out.path / name).string()),
                  FileSystem::ReadAllBytes(std::string(SHARDLUME_ASSETS) + "/sounds/" + name))
            << name << " differs from what the tool makes: run tools/make_sounds.py";
    }
    const std::vector<uint8_t> wav = FileSystem::ReadAllBytes((out.path / "background_loop.wav").string());
    // 22050 * 2 * 4 is 176400 bytes, or 88200 samples of two bytes after the 44-byte header. The
    // check is fatal because front() and back() below need a filled vector.
    ASSERT_GT(wav.size(), 44u + 22050 * 2 * 4) << "several seconds";
    std::vector<int> s;
    // Samples are 16-bit, low byte first: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF gives 65535,
    // which the cast turns into -1. Storing them as int keeps the differences below from
    // overflowing.
    for (size_t i = 44; i + 1 < wav.size(); i += 2) s.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    // When the loop repeats, the last sample is followed by the first, so that jump is measured
    // against the largest one between neighbours.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << "the wrap is no bigger a step than any inside";
    EXPECT_LT(largestStep, 4000) << "a calm loop";
}

}  // namespace

namespace {

// The controls to taste: each switch and slider is stored, and what it acts on follows.
TEST_F(SettingsSoundTest, ReducedMotionAndLargerTextHoldOnTheNextScreen) {
    SettingsController* s = Open();
    // Checked before the switch is touched, so the short fade seen later is known to come from the
    // setting.
    EXPECT_GT(PanelBlockTouchController::FadeTime(), PlayerSettings::SHORT_FADE_SECONDS);
    EXPECT_EQ(Text::sizeScale, 1.0f);
    ScrollToEnd();
    Tap(Switch("ReducedMotion"));
    Tap(Switch("LargerText"));
    EXPECT_TRUE(s->reducedMotion && s->largerText);
    EXPECT_EQ(Text::sizeScale, PlayerSettings::LARGER_TEXT_SCALE) << "at once";
    Restart();
    // The scale is a static that a new screen could inherit, so it's set to 1 by hand; only a read
    // of the store can raise it again.
    Text::sizeScale = 1;
    Open();
    EXPECT_EQ(SettingsStore::GetInt(PlayerSettings::REDUCED_MOTION), 1);
    EXPECT_EQ(Text::sizeScale, PlayerSettings::LARGER_TEXT_SCALE) << "from the store, on a new screen";
    EXPECT_LE(PanelBlockTouchController::FadeTime(), PlayerSettings::SHORT_FADE_SECONDS) << "short fades";
    // Besides testing the way back, this leaves the shared scale at 1 for the tests that follow.
    Tap(Switch("LargerText"));
    EXPECT_EQ(Text::sizeScale, 1.0f);
}

TEST_F(SettingsSoundTest, VolumeSlidersScaleTheSoundAndZeroIsSilence) {
    SettingsController* s = Open();
    Slider* music = UiLayout::Find<Slider>(s->gameObject, "Rows/MusicVolume/Slider");
    Slider* effects = UiLayout::Find<Slider>(s->gameObject, "Rows/SoundVolume/Slider");
    ASSERT_TRUE(music && effects);
    EXPECT_EQ(effects->value(), 100);
    // A drag moves the slider frame by frame; the value is stored once the pointer is up.
    Pointer::Queue({Pointer::EventKind::Down, {1, 1}});
    // One frame lets the press register before the slider moves, so the change counts as made
    // during a drag.
    Engine::Instance().Step(DT);
    effects->SetValue(40);
    Run(0.1);
    EXPECT_FALSE(SettingsStore::HasKey(PlayerSettings::EFFECTS_VOLUME)) << "not while held";
    Pointer::Queue({Pointer::EventKind::Up, {1, 1}});
    Run(0.1);
    EXPECT_EQ(SettingsStore::GetInt(PlayerSettings::EFFECTS_VOLUME), 40);
    EXPECT_EQ(UiLayout::Find<Text>(s->gameObject, "Rows/SoundVolume/Value")->text, "40%");
    audio->played.clear();
    SoundManager::PlayMusicWin(1);
    ASSERT_EQ(Effects("win"), 1);
    // The stored value is a percentage: 40 becomes a factor of 0.4 on the manager's effect volume.
    EXPECT_FLOAT_EQ(audio->played.back().volume, 0.4f * SoundManager::instance->effectVolume);

    // No pointer is held now, so these values take effect within the next few frames.
    effects->SetValue(0);
    music->SetValue(50);
    Run(0.1);
    SoundManager::PlayMusicWin(1);
    // The one counted is the win played at 40 percent; this second call added nothing.
    EXPECT_EQ(Effects("win"), 1) << "effects at 0 play nothing, as the switch off";
    EXPECT_TRUE(audio->musicPlaying);
    // The silent win left no record, so the last entry is the music, at 50 percent of its own
    // volume.
    EXPECT_FLOAT_EQ(audio->played.back().volume, 0.5f * SoundManager::instance->musicVolume);
    music->SetValue(0);
    Run(0.1);
    EXPECT_FALSE(audio->musicPlaying) << "music at 0 is the music off";
}

TEST_F(SettingsSoundTest, TheSwatchSetsTheAccentOfThisScreenAndTheNext) {
    SettingsController* s = Open();
    Image* exportButton = UiLayout::Find<Image>(s->gameObject, "Rows/Export");
    ASSERT_TRUE(exportButton);
    EXPECT_EQ(exportButton->color, ScreenKit::Accent(PlayerSettings::DEFAULT_ACCENT_INDEX));
    Tap(UiLayout::Find(s->gameObject, "Rows/Color/Highlight"));
    Tap(UiLayout::Find(s->gameObject, "Picker/Color2"));
    EXPECT_EQ(exportButton->color, ScreenKit::Accent(1));
    // Guards the check above: if both accents were the same colour, it would pass without any
    // change.
    EXPECT_NE(ScreenKit::Accent(1), ScreenKit::Accent(PlayerSettings::DEFAULT_ACCENT_INDEX));
    Restart();
    s = Open();
    EXPECT_EQ(UiLayout::Find<Image>(s->gameObject, "Rows/Export")->color, ScreenKit::Accent(1));
    EXPECT_EQ(UiLayout::Find<Image>(s->gameObject, "Rows/MusicVolume/Slider/Fill")->color, ScreenKit::Accent(1));
    // A template made later (a category of the menu's bar) takes it as it is built.
    std::string error;
    // The chip is made after the screen has taken its accent, so it shows that templates are
    // coloured when instantiated and not just by the swatch's tap.
    SceneObject* chip = UiLayout::Instantiate("main_menu_category.json", s->gameObject, error);
    ASSERT_TRUE(chip) << error;
    EXPECT_EQ(UiLayout::Find<Image>(chip, "Highlight")->color, ScreenKit::Accent(1));
}

// Export and Import of the panel: the file goes where the panel says, and comes back merged.
TEST_F(SettingsSoundTest, ExportAndImportGoThroughTheFileThePanelNames) {
    // Set before Open() so the panel shows this path, and placed in the test's data folder to keep
    // the export out of the real one. It's a static, so the end of the test clears it.
    ProgressTransfer::defaultFolder = (data.path / "documents").string();
    SettingsController* s = Open();
    ScrollToEnd();
    const std::string file = ProgressTransfer::DefaultPath();
    EXPECT_EQ(UiLayout::Find<Text>(s->gameObject, "Rows/Where")->text, "Progress file: " + file);
    Tap(UiLayout::Find(s->gameObject, "Rows/Import"));
    Run(0.1);
    EXPECT_NE(ToastText().find("Nothing was changed"), std::string::npos) << "no file yet: " << ToastText();

    // Moves one setting off its default, so the exported file holds something that the later
    // import can visibly restore.
    Tap(Switch("HideColored"));
    Tap(UiLayout::Find(s->gameObject, "Rows/Export"));
    ASSERT_TRUE(FileSystem::Exists(file));
    Run(5);  // the import's toast has gone
    EXPECT_NE(ToastText().find(file), std::string::npos) << ToastText();
    // This install forgets the switch; the import brings it back and the panel shows it.
    SettingsStore::DeleteKey(SettingsController::SETTING_HIDE_COLORED);
    Restart();
    s = Open();
    ScrollToEnd();
    ASSERT_FALSE(ShowsOn("HideColored"));
    Tap(UiLayout::Find(s->gameObject, "Rows/Import"));
    // Checked straight after the tap: the import must refresh the open panel as well as the
    // controller's flag, without a reload.
    EXPECT_TRUE(ShowsOn("HideColored"));
    EXPECT_TRUE(s->IsHideColored());
    ProgressTransfer::defaultFolder.clear();
}

}  // namespace
