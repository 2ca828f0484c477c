// A cloud kept as data draws what its members' objects say, whatever is done to them, and hands the
// members back to the scene's own walks when they leave it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backends/sdl_gl/render_list.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/scene/piece_cloud.h"

namespace {

// Counts its frames; the cloud's facing takes the place of its Update.
class Facing : public Component {
public:
    // Stays at 0 while the cloud faces the holder, so any other count shows that the scene ran
    // this Update itself.
    int updates = 0;
    void Update() override { ++updates; }
};

// Set on each mesh, given to Gather and used as the key into the render list's clouds, so the
// three have to agree.
constexpr int BATCH = 4;

// Holds a turned root with four holder and piece pairs, and compares what the render list draws
// with the matrices the scene computes. The members are public because the edit functions in the
// case table reach them through a PieceCloudTest reference, which protected access from a derived
// test would not allow.
class PieceCloudTest : public ::testing::Test {
public:
    SceneObject* root = nullptr;
    PieceCloud* cloud = nullptr;
    std::vector<SceneObject*> holders;
    RenderList list;

    void SetUp() override {
        // SetUp is also called by hand in the case loop, so it starts from an empty engine. It
        // appends to holders without clearing it; a caller that repeats it must clear the vector.
        Engine::Instance().Reset();
        Scene& scene = Scene::Current();
        SceneObject* camera = scene.CreateObject("camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>();
        root = scene.CreateObject("root");
        root->SetLocalEulerAngles({10, 20, 30});
        for (int i = 0; i < 4; ++i) {
            SceneObject* holder = scene.CreateObject("holder", root);
            holder->AddComponent<Facing>();
            holder->SetPosition({i * 0.5f, -i * 0.25f, i * 0.1f - 0.2f});
            SceneObject* piece = scene.CreateObject("piece", holder);
            piece->SetPosition(glm::vec3(0));
            piece->SetRotation(glm::quat(1, 0, 0, 0));
            auto* mesh = piece->AddComponent<MeshRenderer>();
            // The reds are 0, 60, 120 and 180, so a vertex tells which piece it came from. Five
            // holders would still fit a byte; a sixth would give 300 and wrap.
            const auto shade = static_cast<uint8_t>(60 * i);
            mesh->SetMesh({{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, {0, 1, 2},
                          {{shade, 0, 0, 255}, {shade, 0, 0, 255}, {shade, 0, 0, 255}}, {{0, 0}, {0, 0}, {0, 0}});
            mesh->batch = BATCH;
            holders.push_back(holder);
        }
        cloud = root->AddComponent<PieceCloud>();
        // Gathering comes last, once the holders, pieces and batch numbers are in place. The
        // predicate picks the facing component by its type.
        cloud->Gather(BATCH, [](const Component& c) { return dynamic_cast<const Facing*>(&c) != nullptr; });
    }
    void TearDown() override { Engine::Instance().Reset(); }

    // The pieces the cloud draws, in order, each with its world matrix as the scene works it out.
    void ExpectDrawn(const std::vector<SceneObject*>& shown) {
        // The list is built anew on each call, so the comparison takes in whatever was edited
        // since the previous one.
        list.Build(Scene::Current());
        if (shown.empty()) {
            // An entry may stay in the map after its cloud stops being drawn; a frame number other
            // than the list's tells that this build left it out.
            EXPECT_TRUE(list.pieceClouds.empty() || list.pieceClouds.begin()->second->frame != list.frame);
            return;
        }
        // A failed ASSERT here returns from this helper alone; the calling test goes on.
        ASSERT_EQ(list.pieceClouds.size(), 1u);
        const RenderList::Cloud& drawn = *list.pieceClouds.begin()->second;
        ASSERT_EQ(drawn.count, shown.size());
        // Without vertex data at hand, the stored count is compared instead. Each mesh has three
        // vertices, so four pieces make 12.
        ASSERT_EQ(drawn.vertices.empty() ? drawn.vertexCount : static_cast<int>(drawn.vertices.size()),
                  static_cast<int>(3 * shown.size()));
        for (size_t k = 0; k < shown.size(); ++k) {
            const SceneObject* piece = shown[k]->children()[0];
            const glm::mat4 expected = piece->localToWorldMatrix();
            // With shared columns the axes are common and just the translation differs by piece.
            // Otherwise each piece has its own sixteen floats, piece 2 starting at matrices[32].
            glm::mat4 world = drawn.columns;
            if (drawn.sharedColumns) {
                world[3] = drawn.translations[k];
            } else {
                // glm keeps a matrix column after column, so a flat copy fills it in the right
                // order.
                for (int f = 0; f < 16; ++f) (&world[0][0])[f] = drawn.matrices[k * 16 + f];
            }
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) EXPECT_NEAR(world[c][r], expected[c][r], 1e-5f) << "piece " << k;
            }
            // The vertices of the k-th piece carry its colour and its index.
            if (!drawn.vertices.empty()) {
                const RenderVertex& v = drawn.vertices[3 * k];
                EXPECT_EQ(v.r, piece->GetComponent<MeshRenderer>()->colors[0].r);
                EXPECT_EQ(v.piece, static_cast<float>(k));
            }
        }
    }
};

TEST_F(PieceCloudTest, DrawsWhatItsMembersSayWhateverIsDoneToThem) {
    // The edit gets the fixture as an argument because the loop rebuilds the scene for each case;
    // pointers captured when the table was made would be stale by then.
    struct Case {
        const char* name;
        std::function<void(PieceCloudTest&)> edit;
        std::vector<int> shown;  // holders, by index
    };
    const Case cases[] = {
        {"as built", [](PieceCloudTest&) {}, {0, 1, 2, 3}},
        {"root turned",
         [](PieceCloudTest& t) {
             t.root->RotateAround(glm::vec3(0), {0, 1, 0}, 40);
         },
         {0, 1, 2, 3}},
        {"holders faced",
         [](PieceCloudTest& t) {
             t.cloud->FaceCamera(Camera::main->gameObject);
             // Nothing moves between the two calls, and the drawn matrices must still match the
             // objects afterwards.
             t.cloud->FaceCamera(Camera::main->gameObject);
         },
         {0, 1, 2, 3}},
        {"holder moved",
         [](PieceCloudTest& t) {
             t.holders[2]->SetPosition({3, 3, 3});
         },
         {0, 1, 2, 3}},
        {"piece turned on its own",
         [](PieceCloudTest& t) {
             // One set of shared axes can no longer describe all four pieces, so this passes only
             // if the turned one gets axes of its own.
             t.holders[1]->children()[0]->SetLocalEulerAngles({0, 0, 45});
         },
         {0, 1, 2, 3}},
        {"holder destroyed",
         [](PieceCloudTest&) { Scene::Current().Destroy(Scene::Current().Find("holder")); },
         {1, 2, 3}},
        {"piece hidden by its field, then told",
         [](PieceCloudTest& t) {
             t.holders[3]->children()[0]->activeSelf = false;
             t.cloud->Refresh();
         },
         {0, 1, 2}},
        {"mesh disabled, then told",
         [](PieceCloudTest& t) {
             t.holders[0]->children()[0]->GetComponent<MeshRenderer>()->enabled = false;
             t.cloud->Refresh();
         },
         {1, 2, 3}},
        {"mesh removed",
         [](PieceCloudTest& t) { Scene::Current().Destroy(t.holders[1]->children()[0]->GetComponent<MeshRenderer>()); },
         {0, 2, 3}},
        {"root hidden", [](PieceCloudTest& t) { t.root->activeSelf = false; }, {}},
        {"root destroyed", [](PieceCloudTest& t) { Scene::Current().Destroy(t.root); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest runs SetUp and TearDown once a test, not once a case, so the loop does it. The old
        // holder pointers go too, as their scene has been reset.
        TearDown();
        holders.clear();
        // A new list drops the entries of the previous case's cloud, which would upset the size
        // check in ExpectDrawn.
        list = RenderList();
        SetUp();
        // Drawing the untouched scene first means the edit meets a list that already holds this
        // cloud.
        ExpectDrawn(holders);
        c.edit(*this);
        Engine::Instance().Step(1.0 / 60);  // what was destroyed is freed
        std::vector<SceneObject*> shown;
        // After the step, holders may contain pointers to freed objects; only the indices named by
        // the case are followed.
        for (int i : c.shown) shown.push_back(holders[i]);
        ExpectDrawn(shown);
    }
}

TEST_F(PieceCloudTest, MeshEditsAreDrawnAfterMarkChanged) {
    ExpectDrawn(holders);
    MeshRenderer* mesh = holders[2]->children()[0]->GetComponent<MeshRenderer>();
    // This writes the field directly, after the first build has taken in the old colour;
    // MarkChanged announces it.
    mesh->colors[0].r = 7;
    mesh->MarkChanged();
    list.Build(Scene::Current());
    const RenderList::Cloud& drawn = *list.pieceClouds.begin()->second;
    ASSERT_TRUE(drawn.toUpload);
    // Vertex 6 is the first of the third piece, at three vertices a piece; its red was 120 before.
    EXPECT_EQ(drawn.vertices[6].r, 7);
}

// The holders leave the update phase (the cloud faces them) and the meshes the renderer's walk; one
// that leaves the cloud comes back to both.
TEST_F(PieceCloudTest, AMemberThatLeavesComesBackToTheScenesWalks) {
    Engine::Instance().Step(1.0 / 60);
    for (SceneObject* holder : holders) EXPECT_EQ(holder->GetComponent<Facing>()->updates, 0);
    list.Build(Scene::Current());
    // These are the batches of the renderer's own walk, apart from pieceClouds; an entry with a
    // count of 0 draws nothing.
    EXPECT_TRUE(list.clouds.empty() || list.clouds.begin()->second->count == 0);

    holders[1]->SetParent(nullptr, true);
    Engine::Instance().Step(1.0 / 60);
    Engine::Instance().Step(1.0 / 60);
    // Two steps give two updates, so the holder is back in the update phase from the first step
    // after it left.
    EXPECT_EQ(holders[1]->GetComponent<Facing>()->updates, 2);
    EXPECT_EQ(holders[0]->GetComponent<Facing>()->updates, 0);
    list.Build(Scene::Current());
    // This is asserted before the lookup below, since operator[] would add an empty entry for a
    // missing key.
    ASSERT_EQ(list.clouds.count(BATCH), 1u);
    EXPECT_EQ(list.clouds[BATCH]->count, 1u);
    ExpectDrawn({holders[0], holders[2], holders[3]});

    // Gathered again: it is a member once more.
    holders[1]->SetParent(root, true);
    cloud->Gather(BATCH, [](const Component& c) { return dynamic_cast<const Facing*>(&c) != nullptr; });
    Engine::Instance().Step(1.0 / 60);
    EXPECT_EQ(holders[1]->GetComponent<Facing>()->updates, 2);
    ExpectDrawn({holders[0], holders[2], holders[3], holders[1]});
}

// Facing turns every holder as SetForward under the root would.
TEST_F(PieceCloudTest, FacingTurnsEveryHolderAsSetForwardWould) {
    SceneObject* camera = Camera::main->gameObject;
    for (glm::vec3 angles : {glm::vec3(0), glm::vec3(15, -30, 5), glm::vec3(-40, 70, 0)}) {
        camera->SetLocalEulerAngles(angles);
        // The turns add up over the loop: the root has gone 25, 50 and then 75 degrees further.
        root->RotateAround(glm::vec3(0), {1, 0, 0}, 25);
        cloud->FaceCamera(camera);
        SceneObject* alone = Scene::Current().CreateObject("alone", root);
        // The reference object has the same parent as the holders, so the local rotations can be
        // compared directly.
        alone->SetForward(camera->forward(), glm::vec3(0, 1, 0));
        for (SceneObject* holder : holders) {
            // The comparison is exact, without a tolerance: facing has to give the very same
            // floats as SetForward.
            EXPECT_EQ(holder->localRotation.x, alone->localRotation.x);
            EXPECT_EQ(holder->localRotation.y, alone->localRotation.y);
            EXPECT_EQ(holder->localRotation.z, alone->localRotation.z);
            EXPECT_EQ(holder->localRotation.w, alone->localRotation.w);
        }
        Scene::Current().Destroy(alone);
        ExpectDrawn(holders);
    }
}

}  // namespace
