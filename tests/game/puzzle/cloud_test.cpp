// The cloud's holders facing the camera, and the cloud taken down when the picture is solved.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/puzzle/rotation_center.h"
#include "platform/runtime/engine.h"
#include "vector_import/reader/global_settings.h"

namespace {

const char* PICTURE =
    "<svg><polygon points='0,0 40,0 0,30' fill='#ff0000'/><polygon points='40,0 40,30 0,30' fill='#00ff00'/>"
    "<polygon points='50,10 90,10 70,60' fill='#0000ff'/></svg>";

bool SameBits(glm::quat a, glm::quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class CloudTest : public ::testing::Test {
protected:
    SceneObject* camera = nullptr;

    void SetUp() override {
        Engine::Instance().Reset();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        GlobalGameState::ResetForTests();
        camera = Scene::Current().CreateObject("camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>();
    }
    void TearDown() override {
        Engine::Instance().Reset();
        GlobalGameState::ResetForTests();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Step(0.02);
    }
};

// Holders under parents turned in different ways, and one at the top: each gets exactly the rotation
// it would get on its own, frame after frame, while the camera and the parents turn.
TEST_F(CloudTest, EveryHolderFacesTheCameraWhateverItsParent) {
    Scene& scene = Scene::Current();
    SceneObject* a = scene.CreateObject("a");
    a->SetLocalEulerAngles({30, 40, 50});
    SceneObject* b = scene.CreateObject("b");
    b->SetLocalEulerAngles({-70, 10, 200});
    SceneObject* nested = scene.CreateObject("nested", a);
    nested->SetLocalEulerAngles({0, 90, 0});
    std::vector<SceneObject*> holders;
    for (SceneObject* parent : {a, a, b, nested, b, static_cast<SceneObject*>(nullptr), a}) {
        SceneObject* holder = scene.CreateObject("holder", parent);
        holder->AddComponent<LookAtCamera>();
        holders.push_back(holder);
    }
    for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        for (SceneObject* holder : holders) {
            SceneObject* alone = scene.CreateObject("alone", holder->parent());
            alone->SetForward(camera->forward(), glm::vec3(0, 1, 0));
            EXPECT_TRUE(SameBits(holder->localRotation, alone->localRotation)) << "frame " << frame;
            scene.Destroy(alone);
        }
        camera->SetLocalEulerAngles({5.0f * frame, -8.0f * frame, 0});
        a->RotateAround(glm::vec3(0), glm::vec3(0, 1, 0), 17);
    }
}

// The built cloud is kept as data: its holders take no part in the update phase, yet each faces the
// camera exactly as its LookAtCamera would, frame after frame, while the camera and the root turn.
TEST_F(CloudTest, TheBuiltCloudsHoldersFaceTheCameraWithoutUpdatesOfTheirOwn) {
    Scene& scene = Scene::Current();
    SceneObject* root = scene.CreateObject("root");
    auto* center = root->AddComponent<RotationCenter>();
    center->SplitTutorialImage(PICTURE, 0);
    Frames(3);
    ASSERT_EQ(center->meshCount(), 3);
    ASSERT_NE(center->cloud, nullptr);
    EXPECT_EQ(center->cloud->size(), 3u);
    for (int frame = 0; frame < 3; ++frame) {
        camera->SetLocalEulerAngles({4.0f * frame, -6.0f * frame, 0});
        root->RotateAround(glm::vec3(0), glm::vec3(0, 1, 0), 11);
        Frames(1);
        SceneObject* alone = scene.CreateObject("alone", root);
        alone->SetForward(camera->forward(), glm::vec3(0, 1, 0));
        for (SceneObject* holder : root->children()) {
            if (holder == alone) continue;
            EXPECT_TRUE(SameBits(holder->localRotation, alone->localRotation)) << "frame " << frame;
            const auto* facing = holder->GetComponent<LookAtCamera>();
            ASSERT_NE(facing, nullptr);
            EXPECT_EQ(facing->mainCamera, nullptr) << "its own Update never ran";
        }
        scene.Destroy(alone);
    }
}

TEST_F(CloudTest, HoldersOutliveTheCamera) {
    SceneObject* holder = Scene::Current().CreateObject("holder");
    holder->AddComponent<LookAtCamera>();
    camera->SetLocalEulerAngles({0, 30, 0});
    Frames(1);
    const glm::quat facing = holder->localRotation;
    Scene::Current().Destroy(camera);
    Frames(3);  // the camera the holder took is gone: the holder stays as it was
    EXPECT_TRUE(SameBits(holder->localRotation, facing));
}

// Solving takes every holder down but the flat picture, wherever the picture stands among the root's
// children; what goes keeps its world placement as it leaves and is freed at the end of the frame.
TEST_F(CloudTest, DestroyPartsKeepsTheFlatPictureOnly) {
    struct Case {
        const char* name;
        // Makes the root's children before the cloud is built; returns the flat picture's object (or none).
        std::function<SceneObject*(SceneObject* root)> layout;
        std::vector<std::string> kept;
        size_t objectsGone;  // three holders with their pieces, and any other child but the picture's
    };
    const Case cases[] = {
        {"picture first",
         [](SceneObject* root) { return Scene::Current().CreateObject("picture", root); },
         {"picture"},
         6},
        {"picture after another child",
         [](SceneObject* root) {
             Scene::Current().CreateObject("earlier", root);
             return Scene::Current().CreateObject("picture", root);
         },
         {"picture"},
         7},
        {"picture below a child of the root",
         [](SceneObject* root) {
             SceneObject* frame = Scene::Current().CreateObject("frame", root);
             return Scene::Current().CreateObject("picture", frame);
         },
         {"frame"},
         6},
        {"no picture", [](SceneObject*) { return nullptr; }, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Scene& scene = Scene::Current();
        SceneObject* root = scene.CreateObject("root");
        SceneObject* picture = c.layout(root);
        auto* center = root->AddComponent<RotationCenter>();
        if (picture) center->imageSR = picture->AddComponent<SpriteRenderer>();
        center->SplitTutorialImage(PICTURE, 0);  // a quarter turn and more about the vertical axis
        Frames(3);
        ASSERT_EQ(center->meshCount(), 3);
        const size_t before = scene.ObjectCount();
        SceneObject* holder = root->children().back();
        ASSERT_EQ(holder->name, "holder");
        const glm::vec3 placed = holder->position();

        center->DestroyParts();
        std::vector<std::string> names;
        for (const SceneObject* child : root->children()) names.push_back(child->name);
        EXPECT_EQ(names, c.kept);
        EXPECT_TRUE(holder->destroyed());
        EXPECT_EQ(holder->parent(), nullptr);
        EXPECT_NEAR(glm::distance(holder->position(), placed), 0.0f, 1e-5f);
        EXPECT_EQ(root->rotation(), glm::quat(1, 0, 0, 0));
        Frames(1);
        EXPECT_EQ(scene.ObjectCount(), before - c.objectsGone);
    }
}

}  // namespace
