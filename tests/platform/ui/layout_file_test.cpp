/*
 * Writes small JSON layouts to a temporary assets folder, builds scene objects from them and
 * checks either the resulting tree or the error text. The fixture points the assets folder at its
 * own folder and catches log lines for one test, then puts both settings back. UiLayout caches
 * what it has read, so the cache is emptied around each test and between the bad layouts. Elements
 * are looked up by a path of names that starts below the root, and UiSystem::Layout runs before
 * rectangles are read or touches are sent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_sprites.h"
#include "temp_folder.h"
#include "ui_fixture.h"

namespace {

class LayoutFileTest : public UiTest {
protected:
    // The old assets folder is saved before it is replaced, because TearDown has nothing else to
    // restore it from. The temporary folder is a member, so it exists before this runs and
    // outlasts TearDown.
    void SetUp() override {
        UiTest::SetUp();
        previousAssets = FileSystem::AssetsFolder();
        FileSystem::SetAssetsFolder(folder.path.string());
        std::filesystem::create_directories(folder.path / "ui");
        UiLayout::ClearCache();
        // SetSink hands back the sink it replaces. The line arrives as a view, so it is copied
        // into an owned string that the test can read later.
        previousSink = Log::SetSink([this](Log::Severity, std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        // The sink captures this, so it has to be taken out before the fixture is destroyed.
        Log::SetSink(previousSink);
        FileSystem::SetAssetsFolder(previousAssets);
        UiLayout::ClearCache();
        UiTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { folder.Write("ui/" + name, text); }

    TempFolder folder;
    std::string previousAssets;
    Log::Sink previousSink;
    std::vector<std::string> logged;
};

// Used both as a template and as a whole layout. Its colour, its two values and its Label text are
// what the tests look for afterwards.
const char* CELL = R"({"name": "Cell", "size": [300, 120],
  "image": {"color": "#336699"}, "button": {}, "values": {"distance": 620, "duration": 0.25},
  "children": [{"name": "Label", "anchor": "stretch", "text": {"text": "Cell", "size": 30, "align": "center"}}]})";

TEST_F(LayoutFileTest, AScreenWithComponentsReferencesAndEditorValues) {
    Write("cell.json", CELL);
    Write("screen.json", R"({"name": "Menu", "canvas": {},
      "values": {"speed": 2.5, "title": "Pictures"},
      "children": [
        {"name": "List", "anchor": "stretch", "size": [-100, -200], "mask": {},
         "scrollView": {"content": "Content", "horizontal": false, "deceleration": 0.2},
         "children": [{"name": "Content", "anchor": "stretchTop", "size": [0, 2000],
                       "children": [{"template": "cell.json", "name": "First", "pos": [0, -100], "anchor": "top",
                                     "values": {"distance": 350}}]}]},
        {"name": "Sound", "pos": [0, 800], "size": [120, 60], "toggle": {"isOn": true, "checkmark": "Check"},
         "children": [{"name": "Check", "size": [40, 40], "image": {}}]}]})");
    std::string error;
    SceneObject* root = UiLayout::Instantiate("screen.json", nullptr, error);
    ASSERT_TRUE(root) << error;
    UiSystem::Instance().Layout();
    auto* scroll = UiLayout::Find<ScrollView>(root, "List");
    ASSERT_TRUE(scroll);
    // The layout names the content element by a string; by the time Instantiate returns, it has
    // become a pointer to that element's RectTransform.
    EXPECT_EQ(scroll->content, RectTransform::Of(UiLayout::Find(root, "List/Content")));
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.2f);
    // List stretches over the 1080 x 1920 canvas with a size of -100, -200, so it comes out as
    // 1080 - 100 = 980 by 1920 - 200 = 1720.
    EXPECT_EQ(RectTransform::Of(UiLayout::Find(root, "List"))->rect().size, glm::vec2(980, 1720));
    auto* label = UiLayout::Find<Text>(root, "List/Content/First/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "Cell");
    EXPECT_EQ(label->style.align, TextAlign::Center);
    EXPECT_EQ(UiLayout::Find<Toggle>(root, "Sound")->checkmark, UiLayout::Find(root, "Sound/Check"));
    EXPECT_EQ(root->GetComponent<EditorValues>()->values["title"], "Pictures");
    // An element's own values win over its template's, key by key.
    EXPECT_EQ(UiLayout::Find<EditorValues>(root, "List/Content/First")->values,
              nlohmann::json::parse(R"({"distance": 350, "duration": 0.25})"));
    // First gives no image of its own, so the colour comes from the template: the last pair of
    // #336699 is 0x99, or 153 / 255 = 0.6.
    const glm::vec4 blue = UiLayout::Find<Image>(root, "List/Content/First")->color;
    EXPECT_NEAR(blue.b, 0x99 / 255.0f, 1e-6);
}

TEST_F(LayoutFileTest, ATemplateInstantiatedTwiceGivesIndependentCopies) {
    Write("cell.json", CELL);
    SceneObject* canvas = MakeCanvas();
    std::string error;
    SceneObject* a = UiLayout::Instantiate("cell.json", canvas, error);
    SceneObject* b = UiLayout::Instantiate("cell.json", canvas, error);
    ASSERT_TRUE(a && b) << error;
    ASSERT_NE(a, b);
    int clicksA = 0, clicksB = 0;
    a->GetComponent<Button>()->AddListener([&] { ++clicksA; });
    b->GetComponent<Button>()->AddListener([&] { ++clicksB; });
    // Changes one copy's text and the other's position, so state shared between the two would show
    // up in the checks below.
    UiLayout::Find<Text>(a, "Label")->text = "changed";
    RectTransform::Of(b)->SetAnchoredPosition({0, 400});
    UiSystem::Instance().Layout();
    EXPECT_EQ(UiLayout::Find<Text>(b, "Label")->text, "Cell");
    EXPECT_EQ(RectTransform::Of(a)->anchoredPosition(), glm::vec2(0, 0));
    // With b moved up 400, its 120-unit-high box covers 1300 to 1420 pixels while a's covers 900
    // to 1020, so a tap at 1360 falls on b and misses a.
    Tap({540, 960 + 400});
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);
    EXPECT_NE(a->GetComponent<Image>(), b->GetComponent<Image>());
}

// text is a std::string because the nesting case is put together at run time; the other two fields
// point at literals.
struct BadCase {
    const char* caption;
    std::string text;
    const char* expected;  // part of the message, after the file's name
};

TEST_F(LayoutFileTest, BadLayoutsAreRefusedWithTheFileAndTheElement) {
    Write("broken_cell.json", R"({"name": "Cell", "imgae": {}})");
    // Built from the inside out: each pass wraps the text so far in one more parent, which gives
    // 201 levels against a limit of 100.
    std::string deep = R"({"name": "E"})";
    for (int i = 0; i < 200; ++i) deep = R"({"name": "E", "children": [)" + deep + "]}";
    // expected holds just a part of the message, so the upper limit of count, for one, is left
    // open. An element is named by its path from the root, as in Root/Play, and a fault inside a
    // template is reported under the template's own file. The layout that includes itself has no
    // end, so it is the nesting limit that stops it.
    const BadCase cases[] = {
        {"elements nested past the limit", deep, "nested deeper than 100"},
        {"a burst too big to play", R"({"name": "Root", "particles": {"count": 100000000}})",
         "Root: field \"count\" wants 0 to"},
        {"not JSON", R"({"name": "Root", "children": [)", "bad.json: not valid JSON"},
        {"a number past a double", R"({"name": "Root", "opacity": 3666666666e666})", "bad.json: not valid JSON"},
        {"a count past an int", R"({"name": "Root", "particles": {"count": 1e12}})",
         "Root: field \"count\" has an unexpected value"},
        {"unknown component", R"({"name": "Root", "children": [{"name": "Play", "buton": {}}]})",
         "bad.json: Root/Play: unknown field \"buton\""},
        {"unknown field of a component",
         R"({"name": "Root", "children": [{"name": "Title", "text": {"colour": "#fff"}}]})",
         "bad.json: Root/Title: unknown field \"colour\""},
        {"a value of the wrong kind", R"({"name": "Root", "size": "big"})",
         "bad.json: Root: field \"size\" has an unexpected value"},
        {"a bad colour", R"({"name": "Root", "image": {"color": "#12"}})", "bad.json: Root: field \"color\" wants"},
        {"a missing template", R"({"name": "Root", "children": [{"template": "nowhere.json"}]})", "nowhere.json"},
        {"a fault inside a template names the template",
         R"({"name": "Root", "children": [{"template": "broken_cell.json"}]})",
         "broken_cell.json: Cell: unknown field \"imgae\""},
        {"a reference to a missing element", R"({"name": "Root", "scrollView": {"content": "Content"}})",
         "bad.json: Root: no element \"Content\""},
        {"a template that includes itself", R"({"name": "Root", "children": [{"template": "bad.json"}]})",
         "nested deeper than"},
    };
    for (const BadCase& c : cases) {
        Write("bad.json", c.text);
        // The cases share the name bad.json, so a cached copy from the pass before would hide the
        // new text.
        UiLayout::ClearCache();
        const size_t before = Scene::Current().ObjectCount();
        std::string error;
        SceneObject* root = UiLayout::Instantiate("bad.json", nullptr, error);
        EXPECT_FALSE(root) << c.caption;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.caption << ": " << error;
        // Lets pending destruction take effect first, so objects made before the fault was found
        // and then destroyed do not count as left over.
        Scene::Current().FlushDestroyed();
        EXPECT_EQ(Scene::Current().ObjectCount(), before) << c.caption << ": nothing of it stays";
    }
}

TEST_F(LayoutFileTest, AMissingSpriteDrawsAPlaceholderAndIsLoggedOnce) {
    Write("icons.json", R"({"name": "Icons", "canvas": {}, "children": [
        {"name": "A", "image": {"sprite": "no_such_icon"}}, {"name": "B", "image": {"sprite": "no_such_icon"}}]})");
    std::string error;
    SceneObject* root = UiLayout::Instantiate("icons.json", nullptr, error);
    ASSERT_TRUE(root) << error;
    const auto placeholder = UiSprites::Instance().Placeholder();
    EXPECT_EQ(UiLayout::Find<Image>(root, "A")->sprite, placeholder);
    EXPECT_EQ(UiLayout::Find<Image>(root, "B")->sprite, placeholder);
    // The line has to name both the sprite and the first element that asked for it; B uses the
    // same sprite and adds no line.
    const auto mentions = std::count_if(logged.begin(), logged.end(), [](const std::string& l) {
        return l.find("no_such_icon") != std::string::npos && l.find("Icons/A") != std::string::npos;
    });
    EXPECT_EQ(mentions, 1);
    // logged has gathered lines since SetUp, so this also shows that nothing else was logged along
    // the way.
    EXPECT_EQ(logged.size(), 1u) << "once for the file, not once per element";
}

}  // namespace
