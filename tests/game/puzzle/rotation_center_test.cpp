#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/game_state.h"
#include "game/player_settings.h"
#include "game/puzzle/rotation_center.h"
#include "platform/core/file_system.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "temp_folder.h"
#include "vector_import/reader/global_settings.h"

namespace {

const char* PICTURE =
    "<svg><polygon points='0,0 40,0 0,30' fill='#ff0000'/><polygon points='40,0 40,30 0,30' fill='#00ff00'/>"
    "<polygon points='50,10 90,10 70,60' fill='#0000ff'/></svg>";

// Hands out the values it is given, in turn, and records the ranges asked for.
class FixedRandom : public RandomSource {
public:
    std::vector<float> values;
    std::vector<std::pair<float, float>> asked;
    size_t next = 0;
    float Range(float min, float max) override {
        asked.emplace_back(min, max);
        return values.empty() ? min : values[next++ % values.size()];
    }
};

class Ender : public PuzzleEndListener {
public:
    int ended = 0;
    void GameEnd() override { ++ended; }
};

class RotationCenterTest : public ::testing::Test {
protected:
    RotationCenter* center = nullptr;
    FixedRandom* random = nullptr;
    Ender ender;
    static constexpr double DT = 0.02;
    // The player's settings (the turning speed) come from a store of the test's own.
    TempFolder data;

    void SetUp() override {
        FileSystem::SetFolders((data.path / "data").string(), (data.path / "cache").string());
        SettingsStore::Reload();
        Engine::Instance().Reset();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        GlobalGameState::ResetForTests();
        auto source = std::make_unique<FixedRandom>();
        random = source.get();
        Random::Set(std::move(source));
        Screen::width = 540;
        Screen::height = 960;
        Scene& scene = Scene::Current();
        SceneObject* camera = scene.CreateObject("camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>();
        SceneObject* root = scene.CreateObject("root");
        SceneObject* picture = scene.CreateObject("picture", root);
        picture->AddComponent<SpriteMask>();
        center = root->AddComponent<RotationCenter>();
        center->imageSR = picture->AddComponent<SpriteRenderer>();
        RotationCenter::gameController = &ender;
        RotationCenter::tutController = &ender;
    }
    void TearDown() override {
        RotationCenter::gameController = RotationCenter::tutController = nullptr;
        Random::Set(nullptr);
        Engine::Instance().Reset();
        GlobalGameState::ResetForTests();
        SettingsStore::Reload();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Step(DT);
    }
    glm::quat Rotation() const { return center->gameObject->rotation(); }
    // Steps until the cloud is live (control running).
    void UntilLive() {
        for (int i = 0; i < 200 && !(center->started && center->canRotate); ++i) Frames(1);
        ASSERT_TRUE(center->started && center->canRotate);
    }
};

TEST_F(RotationCenterTest, AtTheIdentityEveryPieceIsAtItsPlaceWhateverTheDepth) {
    random->values = {-1.0f, 1.0f, 0.37f};
    center->SplitTutorialImage(PICTURE, 3);  // no turn: the identity
    Frames(3);
    ASSERT_EQ(center->meshCount(), 3);
    const auto& children = center->gameObject->children();
    ASSERT_EQ(children.size(), 4u);         // the picture, then one holder per triangle
    EXPECT_FALSE(children[0]->activeSelf);  // the flat picture is hidden
    for (size_t i = 1; i < children.size(); ++i) {
        const SceneObject* holder = children[i];
        const SceneObject* piece = holder->children().at(0);
        const MeshRenderer* mesh = piece->GetComponent<MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        for (const glm::vec3& v : mesh->vertices) {
            const glm::vec3 drawn = piece->TransformPoint(v);
            EXPECT_NEAR(drawn.x, v.x, 1e-5);
            EXPECT_NEAR(drawn.y, v.y, 1e-5);
            EXPECT_NEAR(drawn.z, 0, 1e-5);
        }
        EXPECT_NE(holder->position().z, 0.0f);  // but each holder sits at its depth
    }
    EXPECT_FLOAT_EQ(children[1]->position().z, -1.0f);
    EXPECT_FLOAT_EQ(children[2]->position().z, 1.0f);
}

TEST_F(RotationCenterTest, DepthsAndStartAnglesAreDrawnInTheirRanges) {
    random->values = {0.5f, -0.5f, 0.25f, 360.0f, -360.0f, 12.0f};
    center->SplitImage(PICTURE);
    Frames(2);
    // The start angles are drawn in the order a, b, c.
    const glm::quat expected = RotationCenter::Euler({360, -360, 12});
    EXPECT_NEAR(std::fabs(glm::dot(center->gameObject->localRotation, expected)), 1.0f, 1e-3);
    ASSERT_GE(random->asked.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(random->asked[i], std::make_pair(-1.0f, 1.0f));
    for (int i = 3; i < 6; ++i) EXPECT_EQ(random->asked[i], std::make_pair(-360.0f, 360.0f));
}

TEST_F(RotationCenterTest, ThePlayInEndsExactlyOnItsTurn) {
    random->values = {0.1f, 0.2f, 0.3f, 30.0f, 40.0f, 50.0f};
    center->SplitImage(PICTURE);
    Frames(2);  // built and turned to its start (30, 40, 50)
    const glm::quat start = RotationCenter::Euler({30, 40, 50});
    const glm::quat expected = RotationCenter::Euler({270, -270, 90}) * start;
    // Frames of 0.3 s: the last one overshoots the second. Control is given right after the play-in.
    for (int i = 0; i < 8 && !center->canRotate; ++i) Engine::Instance().Step(0.3);
    ASSERT_TRUE(center->canRotate);
    const glm::quat end = center->gameObject->localRotation;
    EXPECT_EQ(end.w, expected.w);
    EXPECT_EQ(end.x, expected.x);
    EXPECT_EQ(end.y, expected.y);
    EXPECT_EQ(end.z, expected.z);
    for (int i = 0; i < 4 && !center->started; ++i) Engine::Instance().Step(0.3);
    EXPECT_TRUE(center->started);
}

TEST_F(RotationCenterTest, TutorialOrientations) {
    const struct {
        int index;
        glm::vec3 euler;
    } cases[] = {{0, {0, 115, 0}}, {1, {-90, 0, 0}}, {2, {40, -75, -25}}};
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    for (const auto& c : cases) {
        center->DestroyParts();
        center->SplitTutorialImage(PICTURE, c.index);
        Frames(2);
        const glm::quat q = Rotation(), e = RotationCenter::Euler(c.euler);
        EXPECT_NEAR(std::fabs(glm::dot(q, e)), 1.0f, 1e-5) << c.index;
        UntilLive();
    }
    // Any other index leaves the identity: the first control frame takes control away.
    center->DestroyParts();
    center->SplitTutorialImage(PICTURE, 3);
    UntilLive();
    Frames(1);
    EXPECT_FALSE(center->canRotate);
    for (int i = 0; i < 5 && center->started; ++i) Frames(1);
    EXPECT_FALSE(center->started);
    EXPECT_EQ(ender.ended, 1);
    EXPECT_EQ(center->gameObject->children().size(), 1u);  // only the flat picture is left
    EXPECT_TRUE(center->gameObject->children()[0]->activeSelf);
}

TEST_F(RotationCenterTest, PressDragAndCoast) {
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    center->SplitTutorialImage(PICTURE, 0);
    UntilLive();
    constexpr double HZ60 = 1.0 / 60;
    const glm::quat before = Rotation();
    Pointer::Queue({Pointer::EventKind::Down, {270, 480}});
    Engine::Instance().Step(HZ60);
    EXPECT_EQ(Rotation(), before) << "a press alone never turns";
    EXPECT_EQ(center->targetRotX, 0.0f);

    // At 60 frames a second a drag frame is Lerp(amount, target, smooth) * dt.
    Pointer::Queue({Pointer::EventKind::Move, {370, 480}});
    Engine::Instance().Step(HZ60);
    const float expectedX =
        (0 + (-center->rotationSpeed * 100 / 540.0f - 0) * center->smooth) * static_cast<float>(HZ60);
    EXPECT_NEAR(center->targetRotX, expectedX, 1e-5 * std::fabs(expectedX));
    EXPECT_NE(Rotation(), before);
    // Held still: the amount shrinks by (1 - smooth) and is multiplied by dt again.
    Engine::Instance().Step(HZ60);
    const float held = expectedX * (1 - center->smooth) * static_cast<float>(HZ60);
    EXPECT_NEAR(center->targetRotX, held, 1e-4 * std::fabs(held));

    // Released: the turn amount shrinks by (1 - inertia) a frame, with no frame time in it.
    Pointer::Queue({Pointer::EventKind::Move, {470, 480}});
    Engine::Instance().Step(HZ60);
    const float last = center->targetRotX;
    Pointer::Queue({Pointer::EventKind::Up, {470, 480}});
    Engine::Instance().Step(HZ60);
    const float first = center->targetRotX;
    EXPECT_NEAR(first, last * (1 - center->inertia), 1e-5 * std::fabs(last));
    Engine::Instance().Step(HZ60);
    EXPECT_NEAR(center->targetRotX, first * (1 - center->inertia), 1e-5 * std::fabs(first));
}

// The same swipe (distance and duration), then the same time coasting, turns the cloud by the same
// angle whatever the frame rate; a stalled frame does not fling it.
TEST_F(RotationCenterTest, ASwipeTurnsByItsDistanceAtEveryFrameRate) {
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    const auto turned = [&](double hz, double stall) {
        center->DestroyParts();
        center->SplitTutorialImage(PICTURE, 0);  // 115 degrees about the vertical axis
        UntilLive();
        const float start = RotationCenter::AngleToIdentity(Rotation());
        Engine& engine = Engine::Instance();
        Pointer::Queue({Pointer::EventKind::Down, {100, 480}});
        engine.Step(1 / hz);
        const int frames = static_cast<int>(std::lround(0.5 * hz));  // 200 pixels in half a second
        for (int i = 1; i <= frames; ++i) {
            Pointer::Queue({Pointer::EventKind::Move, {100 + 200.0f * i / frames, 480}});
            engine.Step(1 / hz);
        }
        Pointer::Queue({Pointer::EventKind::Up, {300, 480}});
        engine.Step(stall > 0 ? stall : 1 / hz);
        for (int i = 0; i < static_cast<int>(2 * hz); ++i) engine.Step(1 / hz);
        EXPECT_TRUE(center->canRotate) << "the test swipe must not solve the picture";
        return start - RotationCenter::AngleToIdentity(Rotation());
    };
    const float at60 = turned(60, 0);
    EXPECT_GT(at60, 30.0f);
    for (double hz : {30.0, 50.0, 90.0, 120.0, 144.0}) EXPECT_NEAR(turned(hz, 0), at60, 0.01f * at60) << hz << " Hz";
    // A two-second frame right at the release coasts no further than a tenth of a second would.
    EXPECT_LT(turned(60, 2.0), at60 * 1.01f);
}

TEST_F(RotationCenterTest, TheAngleTestFiresWhileCoastingButTheComponentTestDoesNot) {
    center->SplitTutorialImage(PICTURE, 3);
    UntilLive();
    // 11 degrees about y: above the 10-degree angle test, below the 0.09 component margin? No:
    // sin(5.5 deg) = 0.0958, above it; 9.5 degrees gives 0.0828, below the margin and the angle.
    center->gameObject->SetRotation(glm::angleAxis(glm::radians(9.5f), glm::vec3(0, 1, 0)));
    center->canRotate = true;
    Frames(1);  // coasting: the angle test takes control
    EXPECT_FALSE(center->canRotate);

    center->DestroyParts();
    center->SplitTutorialImage(PICTURE, 3);
    UntilLive();
    // 12 degrees about (1, 1, 0): angle above 10, each component 0.074 below the margin.
    const glm::quat q = glm::angleAxis(glm::radians(12.0f), glm::normalize(glm::vec3(1, 1, 0)));
    center->gameObject->SetRotation(q);
    center->canRotate = true;
    Frames(1);  // coasting: the component test does not run
    EXPECT_TRUE(center->canRotate);
    Pointer::Queue({Pointer::EventKind::Down, {100, 100}});
    Frames(1);  // the press frame: no test either
    EXPECT_TRUE(center->canRotate);
    Frames(1);  // held: the component test runs
    EXPECT_FALSE(center->canRotate);
}

TEST_F(RotationCenterTest, AnglesAndDeltas) {
    EXPECT_EQ(RotationCenter::AngleToIdentity(glm::quat(-1, 0, 0, 0)), 0.0f);  // w = -1 is home
    EXPECT_LT(RotationCenter::AngleToIdentity(glm::normalize(glm::quat(-0.9999999f, 0.0001f, 0, 0))), 0.1f);
    EXPECT_EQ(RotationCenter::AngleToIdentity(glm::quat(1, 0, 0, 0)), 0.0f);
    EXPECT_NEAR(RotationCenter::AngleToIdentity(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1))), 30, 1e-3);
    const glm::quat q = glm::normalize(glm::quat(0.5f, -0.3f, 0.2f, 0.7f));
    center->gameObject->SetRotation(q);
    const float a = center->GetDeltaAngle();
    center->gameObject->SetRotation(-q);
    EXPECT_FLOAT_EQ(center->GetDeltaAngle(), a);
}

TEST_F(RotationCenterTest, ASkipDuringThePlayInIsOverridden) {
    random->values = {0.1f, 0.2f, 0.3f, 30.0f, 40.0f, 50.0f};
    center->SplitImage(PICTURE);
    Frames(5);
    center->SkipPuzzle();
    UntilLive();  // the build sets canRotate after the play-in
    EXPECT_TRUE(center->canRotate);
}

TEST_F(RotationCenterTest, AScriptedDragBringsTutorialZeroHome) {
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    center->rotationSpeed = 20000;
    center->SplitTutorialImage(PICTURE, 0);  // 115 degrees about the vertical axis
    UntilLive();
    std::string error;
    // A long horizontal swipe to the right, in small steps, then a release.
    std::string text = std::to_string(Engine::Instance().frameCount() + 1) + " down 100 480\n";
    for (int i = 1; i <= 200; ++i) {
        text +=
            std::to_string(Engine::Instance().frameCount() + 1 + i) + " move " + std::to_string(100 + i * 3) + " 480\n";
    }
    text += std::to_string(Engine::Instance().frameCount() + 202) + " up 700 480\n";
    const auto script = PointerScript::Parse(text, error);
    ASSERT_TRUE(script) << error;
    Engine::Instance().SetPointerScript(*script);
    for (int i = 0; i < 600 && center->started; ++i) Frames(1);
    EXPECT_FALSE(center->started) << "the cloud never came home: " << RotationCenter::AngleToIdentity(Rotation());
    EXPECT_EQ(ender.ended, 1);
    EXPECT_EQ(Rotation(), glm::quat(1, 0, 0, 0));
}

// The turning speed scales a swipe and a key press alike; a key press turns as a short swipe that
// way does, its flick coasting out.
TEST_F(RotationCenterTest, KeysTurnAsASwipeDoesAndTheTurningSpeedScalesBoth) {
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    const auto turned = [&](int sensitivity, bool byKey, const char* key = "Right") {
        SettingsStore::SetInt(PlayerSettings::TURN_SENSITIVITY, sensitivity);
        center->DestroyParts();
        center->SplitTutorialImage(PICTURE, 0);  // 115 degrees about the vertical axis
        UntilLive();
        const glm::quat start = Rotation();
        if (byKey) {
            Keyboard::Queue(key);
            Frames(1);
        } else {
            Pointer::Queue({Pointer::EventKind::Down, {100, 480}});
            Frames(1);
            for (int i = 1; i <= 10; ++i) {
                Pointer::Queue({Pointer::EventKind::Move, {100 + 6.0f * i, 480}});
                Frames(1);
            }
            Pointer::Queue({Pointer::EventKind::Up, {160, 480}});
            Frames(1);
        }
        Frames(100);
        // Signed: about the vertical axis, towards the solution for a right swipe.
        return RotationCenter::AngleToIdentity(start) - RotationCenter::AngleToIdentity(Rotation());
    };
    const float swipe = turned(100, false), key = turned(100, true);
    EXPECT_GT(swipe, 5.0f);
    EXPECT_NEAR(key, 10.0f, 0.5f) << "a press turns ten degrees";
    EXPECT_NEAR(turned(200, false), 2 * swipe, 0.05f * swipe);
    EXPECT_NEAR(turned(200, true), 2 * key, 0.05f * key);
    EXPECT_NEAR(turned(100, true, "D"), key, 0.01f) << "D is Right";
    EXPECT_NEAR(turned(100, true, "Left"), -key, 0.5f) << "the other way";
    EXPECT_NEAR(turned(100, true, "Q"), 0, 0.01f) << "other keys do not turn";
}

// A resume point builds the cloud it was taken of: its depths and its turn, no random draw and no
// play-in; one of another cloud (a different count of pieces) is passed over for a new one.
TEST_F(RotationCenterTest, AResumePointBuildsItsCloudAtItsTurn) {
    random->values = {0.5f, -0.5f, 0.25f, 100.0f, 20.0f, 30.0f};
    const glm::quat turn = glm::normalize(glm::quat(0.8f, 0.2f, -0.4f, 0.1f));
    ResumePoint point;
    point.rotation = {turn.w, turn.x, turn.y, turn.z};
    point.depths = {0.75f, -0.25f, 0.125f};
    center->resumeFrom = point;
    center->SplitImage(PICTURE);
    UntilLive();
    EXPECT_TRUE(center->resumed);
    EXPECT_TRUE(random->asked.empty()) << "nothing drawn";
    EXPECT_NEAR(std::fabs(glm::dot(center->gameObject->localRotation, turn)), 1.0f, 1e-6);
    const ResumePoint again = center->Snapshot();
    EXPECT_EQ(again.depths, point.depths);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(again.rotation[i], point.rotation[i], 1e-6) << i;
    EXPECT_FALSE(center->resumeFrom) << "used once";

    center->DestroyParts();
    point.depths.pop_back();
    center->resumeFrom = point;
    center->SplitImage(PICTURE);
    UntilLive();
    EXPECT_FALSE(center->resumed);
    EXPECT_EQ(center->Snapshot().depths, (std::vector<float>{0.5f, -0.5f, 0.25f})) << "a new cloud";
}

}  // namespace
