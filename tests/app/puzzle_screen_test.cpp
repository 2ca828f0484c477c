#include <gtest/gtest.h>

#include "app/puzzle_screen.h"
#include "game/puzzle/rotation_center.h"
#include "platform/core/screen.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/scene/scene.h"
#include "temp_folder.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"

namespace {

class PuzzleScreenTest : public ::testing::Test {
protected:
    TempFolder folder;
    void SetUp() override {
        Engine::Instance().Reset();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        // A picture twice as tall as it is wide.
        PuzzleScreen::pictures = {folder
                                      .Write("tall.svg",
                                             "<svg><polygon points='0,0 100,0 0,200' fill='#ff0000'/>"
                                             "<polygon points='100,0 100,200 0,200' fill='#00ff00'/></svg>")
                                      .string()};
        PuzzleScreen::current = 0;
        Engine::Instance().RegisterScreen(0, PuzzleScreen::Build);
    }
    void TearDown() override {
        Engine::Instance().Reset();
        Screen::width = 540;
        Screen::height = 960;
    }
    static float CameraDistance() { return -Scene::Current().Find("Main Camera")->localPosition.z; }
    static float FreshDistance(int width, int height) {
        Screen::width = width;
        Screen::height = height;
        Engine::Instance().LoadScreen(0);
        Engine::Instance().Step(0.02);
        return CameraDistance();
    }
};

// Whatever shape the screen takes while the picture is up, the camera ends where a screen built
// at that shape would have put it.
TEST_F(PuzzleScreenTest, AResizedScreenIsFramedAgain) {
    const struct { int width, height; } shapes[] = {{540, 960}, {1600, 400}, {300, 2000}, {1024, 1024}};
    for (const auto& shape : shapes) {
        const float fresh = FreshDistance(shape.width, shape.height);
        FreshDistance(540, 960);
        Screen::width = shape.width;
        Screen::height = shape.height;
        Engine::Instance().Step(0.02);
        EXPECT_FLOAT_EQ(CameraDistance(), fresh) << shape.width << "x" << shape.height;
    }
    // A wide screen is framed by the picture's height, a narrow one by its width: they differ.
    EXPECT_NE(FreshDistance(1600, 400), FreshDistance(300, 2000));
}

// The screen imports once and hands the pieces it drew flat to the cloud: the cloud is made of
// exactly the pieces given, not of a second reading of the document.
TEST_F(PuzzleScreenTest, TheCloudIsBuiltFromThePiecesItIsGiven) {
    Engine::Instance().LoadScreen(0);
    Engine::Instance().Step(0.02);
    auto* center = Scene::Current().Find("RotationCenter")->GetComponent<RotationCenter>();
    EXPECT_EQ(center->meshCount(), 2);

    // Pieces whose colour no document has: the renderers show that colour.
    std::shared_ptr<Meshform::Mesh> bounds;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh("<svg><polygon points='0,0 10,0 0,10' fill='#000000'/></svg>", bounds, pieces);
    ASSERT_TRUE(pieces && pieces->size() == 1);
    for (auto& c : (*pieces)[0].TriangleMesh->colors) c = {1, 2, 3, 255};
    SceneObject* other = Scene::Current().CreateObject("Other");
    auto* fresh = other->AddComponent<RotationCenter>();
    fresh->SplitPieces(std::move(*pieces));
    Engine::Instance().Step(0.02);
    ASSERT_EQ(fresh->meshCount(), 1);
    ASSERT_EQ(other->children().size(), 1u);
    const auto* renderer = other->children()[0]->children()[0]->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    for (const auto& c : renderer->colors) EXPECT_EQ(c.r * 100 + c.g * 10 + c.b, 123);
}

}  // namespace
