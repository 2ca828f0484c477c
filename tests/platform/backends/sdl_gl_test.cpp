/*
 * Drives the desktop backend end to end: scenes are built from code, run for a fixed number of
 * frames in a real window, and judged by the pixels read back, the draw-call count, the input
 * state or the exit status. A test fills the options, opens the backend, adds objects to the
 * current scene, calls Run and then ReadPixels, and closes it again. Run may be called repeatedly,
 * which lets a test change meshes or push SDL events between frames. Engine and scene are reached
 * through statics, so the fixture resets them around each of its tests. The argument tests at the
 * end need no window.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/backends/sdl_gl/desktop_backend.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"

namespace {

// Makes an opaque 8 x 8 sprite of a single colour: 64 pixels at 8 pixels per unit give a square
// with a side of one unit, so an object's localScale is directly the sprite's size in units.
std::shared_ptr<Sprite> Solid(uint8_t r, uint8_t g, uint8_t b) {
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 8;
    for (int i = 0; i < 64; ++i) texture->pixels.insert(texture->pixels.end(), {r, g, b, 255});
    // With clamping and point sampling no neighbouring or wrapped texel is blended in, so the
    // tests can compare colours exactly.
    texture->wrapMode = TextureWrapMode::Clamp;
    texture->filterMode = FilterMode::Point;
    auto sprite = Sprite::Create(texture);
    sprite->pixelsPerUnit = 8;  // one unit a side
    return sprite;
}

// Room for one mesh: every mesh of this kind takes the address of the last one freed.
alignas(std::max_align_t) unsigned char meshSlot[sizeof(MeshRenderer) + 64];

// A mesh whose storage is the static slot instead of the heap, so that a new mesh can be made to
// appear where an old one was. The slot holds one object: the previous mesh must be destroyed
// before the next is created, or the two would overlap.
class SameAddressMesh : public MeshRenderer {
public:
    static void* operator new(size_t size) {
        // The slot has 64 bytes to spare over MeshRenderer; a larger request fails loudly instead
        // of writing past the end.
        if (size > sizeof meshSlot) throw std::bad_alloc();
        return meshSlot;
    }
    // The slot is static storage, so there is nothing to give back; the next operator new simply
    // hands it out again.
    static void operator delete(void*) {}
};

// Adds a triangle of one flat colour to the object, with one colour and one uv per vertex. It
// leaves batch alone: callers that want the triangle drawn as part of a cloud set it on the
// returned mesh. With sameAddress the component lives in meshSlot, so only one such mesh may exist
// at a time.
MeshRenderer* Triangle(SceneObject* o, glm::vec3 a, glm::vec3 b, glm::vec3 c, MeshRenderer::Rgba8 colour,
                       bool sameAddress = false) {
    MeshRenderer* mesh = sameAddress ? o->AddComponent<SameAddressMesh>() : o->AddComponent<MeshRenderer>();
    mesh->vertices = {a, b, c};
    mesh->triangles = {0, 1, 2};
    mesh->colors = {colour, colour, colour};
    mesh->uv = {{0, 0}, {0, 0}, {0, 0}};
    return mesh;
}

// Starts each test from a reset engine and leaves none of its objects to the next one. SetUp runs
// once per test, so tests that loop over cases call Reset themselves before each case.
class SdlGlTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Instance().Reset(); }
    void TearDown() override { Engine::Instance().Reset(); }
};

// 200 x 200 pixels, camera 10 units in front of the picture plane with a 60-degree view:
// one unit is 17.32 pixels, the world origin is the image centre.
glm::ivec2 PixelOf(float x, float y) {
    // Half the picture's height at distance 10 is 10 * tan(30°) = 5.77 units, so 200 pixels cover
    // 11.55 units. Image rows count downwards, hence the minus for y: (2.5, 2.5) becomes pixel
    // (143, 56).
    const float perUnit = 200.0f / (2 * 10 * std::tan(glm::radians(30.0f)));
    return {static_cast<int>(100 + x * perUnit), static_cast<int>(100 - y * perUnit)};
}

// Puts every kind of renderer in one picture, each in its own area, and probes single points
// inside and outside the shapes.
TEST_F(SdlGlTest, RendersMeshesCloudsSpritesAndMasks) {
    DesktopBackend backend;
    DesktopBackend::Options options;
    options.width = options.height = 200;
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    options.maxFrames = 2;
    // The second frame is also the last, so the screenshot and the later ReadPixels must show the
    // same picture.
    options.screenshotFrame = 2;
    options.screenshotPath = ::testing::TempDir() + "shardlume-sdl-gl-test.png";
    std::string error;
    ASSERT_TRUE(backend.Open(options, error)) << error;

    Scene& scene = Scene::Current();
    SceneObject* camera = scene.CreateObject("camera");
    camera->localPosition = {0, 0, -10};
    camera->AddComponent<Camera>();
    // The long side runs along x + y = -2. The probe (-3.5, -0.5) sums to -4 and lies inside;
    // (-1.2, 1.5) sums to 0.3 and lies outside, though it is within reach of the triangle's
    // height.
    Triangle(scene.CreateObject("red"), {-4, -1, 0}, {-1, -1, 0}, {-4, 2, 0}, {255, 0, 0, 255});
    // A cloud of three pieces, each at its holder's place.
    SceneObject* root = scene.CreateObject("root");
    for (int i = 0; i < 3; ++i) {
        SceneObject* holder = scene.CreateObject("holder", root);
        // The holders stand at x = -3, -2 and -1. The probes at (-3.2, -3.7) and (-1.2, -3.7) hit
        // the first and the last piece, each 0.2 left of and below its holder, so a cloud drawn
        // with a single holder's place would fail.
        holder->localPosition = {-3.0f + i, -3.5f, 0};
        Triangle(scene.CreateObject("piece", holder), {-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0},
                 {255, 255, 0, 255})
            ->batch = 7;
    }
    SceneObject* green = scene.CreateObject("green");
    green->localPosition = {2.5f, 2.5f, 0};
    // Centred on its position, the square covers 1.75 to 3.25 on both axes.
    green->localScale = {1.5f, 1.5f, 1};
    green->AddComponent<SpriteRenderer>()->sprite = Solid(0, 255, 0);
    SceneObject* blue = scene.CreateObject("blue");
    blue->localPosition = {2.5f, -2.5f, 0};
    blue->localScale = {1.5f, 1.5f, 1};
    auto* masked = blue->AddComponent<SpriteRenderer>();
    masked->sprite = Solid(0, 0, 255);
    masked->maskInteraction = MaskInteraction::VisibleInsideMask;
    SceneObject* mask = scene.CreateObject("mask");
    mask->localPosition = {2.125f, -2.5f, 0};
    // The mask spans x from 1.75 to 2.5, which is the left half of the blue square (1.75 to 3.25).
    // That is why x = 2.1 shows blue and x = 2.9 shows the black background.
    mask->localScale = {0.75f, 1.5f, 1};
    mask->AddComponent<SpriteMask>()->sprite = Solid(255, 255, 255);

    backend.Run();
    const Texture image = backend.ReadPixels();
    ASSERT_EQ(image.width, 200);
    const auto at = [&](float x, float y) {
        const glm::ivec2 p = PixelOf(x, y);
        const uint8_t* c = image.Pixel(p.x, p.y);
        return std::vector<int>{c[0], c[1], c[2]};
    };
    EXPECT_EQ(at(-3.5f, -0.5f), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(-1.2f, 1.5f), (std::vector<int>{0, 0, 0}));  // beside the triangle's long side
    EXPECT_EQ(at(-3.2f, -3.7f), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(at(-1.2f, -3.7f), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(at(2.5f, 2.5f), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(at(2.1f, -2.5f), (std::vector<int>{0, 0, 255}));  // inside the mask
    EXPECT_EQ(at(2.9f, -2.5f), (std::vector<int>{0, 0, 0}));    // outside it
    // One mesh, one cloud, one mask, two sprites: five calls, whatever the number of pieces.
    EXPECT_EQ(backend.DrawCalls(), 5);
    // The screenshot of frame 2 holds the same picture.
    Texture shot;
    // PNG is lossless, so the decoded file can be compared byte for byte with the pixels read from
    // the backend.
    ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(options.screenshotPath), shot, error)) << error;
    EXPECT_EQ(shot.pixels, image.pixels);
    backend.Close();
}

// A parent's opacity reaches every renderer below it: a mesh, a cloud and a sprite under a half-faded
// parent are drawn at half their colour over the black background.
TEST_F(SdlGlTest, OpacityIsInheritedByEveryRenderer) {
    DesktopBackend backend;
    DesktopBackend::Options options;
    options.width = options.height = 200;
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    options.maxFrames = 2;
    std::string error;
    ASSERT_TRUE(backend.Open(options, error)) << error;
    Scene& scene = Scene::Current();
    SceneObject* camera = scene.CreateObject("camera");
    camera->localPosition = {0, 0, -10};
    camera->AddComponent<Camera>();
    SceneObject* faded = scene.CreateObject("faded");
    // Only this topmost object is faded, and nothing is drawn by it. The renderers hang two or
    // more levels below, so the factor has to be carried down through the opaque group.
    faded->opacity = 0.5f;
    SceneObject* group = scene.CreateObject("group", faded);  // opaque itself: the parent's counts
    Triangle(scene.CreateObject("red", group), {-4, -1, 0}, {-1, -1, 0}, {-4, 2, 0}, {255, 0, 0, 255});
    for (int i = 0; i < 2; ++i) {
        SceneObject* holder = scene.CreateObject("holder", group);
        holder->localPosition = {-3.0f + i, -3.5f, 0};
        Triangle(scene.CreateObject("piece", holder), {-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0},
                 {255, 255, 0, 255})
            ->batch = 3;
    }
    SceneObject* green = scene.CreateObject("green", group);
    green->localPosition = {2.5f, 2.5f, 0};
    green->localScale = {1.5f, 1.5f, 1};
    green->AddComponent<SpriteRenderer>()->sprite = Solid(0, 255, 0);
    backend.Run();
    const Texture image = backend.ReadPixels();
    const auto at = [&](float x, float y) {
        const glm::ivec2 p = PixelOf(x, y);
        const uint8_t* c = image.Pixel(p.x, p.y);
        return std::vector<int>{c[0], c[1], c[2]};
    };
    // Half of 255, within rounding; channels the colour has not stay black.
    const auto halfOf = [&](float x, float y, std::vector<int> full) {
        const std::vector<int> c = at(x, y);
        // Half of 255 is 127.5, so 126 to 129 pass. A channel that is 0 in the full colour may
        // reach 2 at most, which catches a blend that lets in anything but black.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(c[i], full[i] / 2.0, 2.0) << x << "," << y << " channel " << i;
    };
    halfOf(-3.5f, -0.5f, {255, 0, 0});    // the mesh
    halfOf(-3.2f, -3.7f, {255, 255, 0});  // the cloud
    halfOf(2.5f, 2.5f, {0, 255, 0});      // the sprite
    backend.Close();
}

// What the renderer made from a mesh follows the mesh: edited and marked, set anew, or replaced by
// another mesh at the same address, in a cloud and on its own.
TEST_F(SdlGlTest, ChangedMeshesAreDrawnAsTheyAreNow) {
    const MeshRenderer::Rgba8 yellow{255, 255, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    // Rewrites the colour array directly, which is why the cases using it call MarkChanged
    // afterwards. The count of 3 matches the triangle's vertices.
    const auto paint = [](MeshRenderer* mesh, MeshRenderer::Rgba8 colour) { mesh->colors.assign(3, colour); };
    // Borrowed pointers to the meshes of the current case; the scene objects hold the components
    // themselves. Filled anew for each case before its change is applied.
    struct Scene3 {
        MeshRenderer* left;    // cloud piece at (-2, 0)
        MeshRenderer* right;   // cloud piece at (2, 0), at the shared address
        MeshRenderer* single;  // on its own at (0, 2.5)
    };
    // The change runs between two frames. The point is then read from the second one, so a picture
    // still made from the old mesh shows yellow or black there.
    struct Case {
        const char* name;
        std::function<void(Scene3&)> change;
        glm::vec2 at;  // a point of the changed triangle
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"cloud piece recoloured and marked",
         [&](Scene3& s) {
             paint(s.left, blue);
             s.left->MarkChanged();
         },
         {-2.2f, -0.2f},
         {0, 0, 255}},
        {"cloud piece set anew",
         [&](Scene3& s) {
             // The same triangle moved up by 2 units and recoloured. The probe at (-2.2, 1.8) was
             // empty before, so both the new vertices and the new colours must have arrived. No
             // MarkChanged follows: SetMesh has to be enough.
             s.left->SetMesh({{-0.4f, 1.6f, 0}, {0.4f, 1.6f, 0}, {-0.4f, 2.4f, 0}}, {0, 1, 2}, {green, green, green},
                             {{0, 0}, {0, 0}, {0, 0}});
         },
         {-2.2f, 1.8f},
         {0, 255, 0}},
        {"cloud piece replaced by a new mesh at the same address",
         [&](Scene3& s) {
             SceneObject* piece = s.right->gameObject;
             Scene::Current().Destroy(s.right);
             // The old mesh must be gone before Triangle builds the next one in the same slot, so
             // the pending destruction is carried out here and not left to the next frame.
             Scene::Current().FlushDestroyed();
             MeshRenderer* fresh = Triangle(piece, {-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0}, blue, true);
             // Joins the new mesh to the batch of the left piece, as the old one was.
             fresh->batch = 3;
             // The case proves something only if the address is the same, since a mesh at a new
             // address could not be mistaken for the old one. A failure here leaves just the
             // lambda, not the test.
             ASSERT_EQ(fresh, s.right) << "the fixture must reuse the address";
         },
         {1.8f, -0.2f},
         {0, 0, 255}},
        {"single mesh recoloured and marked",
         [&](Scene3& s) {
             paint(s.single, blue);
             s.single->MarkChanged();
         },
         {-0.2f, 2.3f},
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Instance().Reset();
        DesktopBackend backend;
        DesktopBackend::Options options;
        options.width = options.height = 200;
        options.vsync = false;
        options.fixedDeltaTime = 1.0 / 60;
        // One frame per Run, so the two calls below are exactly one frame before the change and
        // one after it.
        options.maxFrames = 1;
        std::string error;
        ASSERT_TRUE(backend.Open(options, error)) << error;
        Scene& scene = Scene::Current();
        SceneObject* camera = scene.CreateObject("camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>();
        SceneObject* root = scene.CreateObject("root");
        Scene3 s{};
        for (int i = 0; i < 2; ++i) {
            SceneObject* holder = scene.CreateObject("holder", root);
            holder->localPosition = {i ? 2.0f : -2.0f, 0, 0};
            // Only the right piece (i == 1) takes the shared slot; the left one and the single
            // mesh come from the heap.
            MeshRenderer* piece = Triangle(scene.CreateObject("piece", holder), {-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0},
                                           {-0.4f, 0.4f, 0}, yellow, i == 1);
            piece->batch = 3;
            (i ? s.right : s.left) = piece;
        }
        SceneObject* single = scene.CreateObject("single");
        single->localPosition = {0, 2.5f, 0};
        s.single = Triangle(single, {-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0}, yellow);
        // This frame draws everything in yellow and lets the renderer make its data from the old
        // meshes. Without it the second frame would be the first to see the meshes, and nothing
        // stale could show.
        backend.Run();
        c.change(s);
        backend.Run();
        const Texture image = backend.ReadPixels();
        const glm::ivec2 p = PixelOf(c.at.x, c.at.y);
        const uint8_t* colour = image.Pixel(p.x, p.y);
        EXPECT_EQ((std::vector<int>{colour[0], colour[1], colour[2]}), c.expected);
        backend.Close();
    }
}

// A cloud whose pieces are not all turned alike is drawn with each piece's whole transform, whichever
// piece is the first to differ.
TEST_F(SdlGlTest, CloudPiecesTurnedApartAreEachInTheirPlace) {
    // A half turn about the viewing axis maps (x, y) to (-x, -y): the triangle stays in the
    // picture plane and its right-angled corner moves from (-0.4, -0.4) to (0.4, 0.4).
    const glm::quat halfTurn = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1));
    const struct {
        const char* name;
        // The table varies where the first difference occurs, including none at all and a turn
        // common to all pieces, so a shortcut for equal rotations is tested on both sides.
        std::vector<bool> turned;  // of the pieces at x = -2, 0, 2
    } cases[] = {{"all alike", {false, false, false}},
                 {"the last turned", {false, false, true}},
                 {"the first turned", {true, false, false}},
                 {"all turned", {true, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Instance().Reset();
        DesktopBackend backend;
        DesktopBackend::Options options;
        options.width = options.height = 200;
        options.vsync = false;
        options.fixedDeltaTime = 1.0 / 60;
        options.maxFrames = 1;
        std::string error;
        ASSERT_TRUE(backend.Open(options, error)) << error;
        Scene& scene = Scene::Current();
        SceneObject* camera = scene.CreateObject("camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>();
        SceneObject* root = scene.CreateObject("root");
        for (int i = 0; i < 3; ++i) {
            SceneObject* holder = scene.CreateObject("holder", root);
            holder->localPosition = {-2.0f + 2 * i, 0, 0};
            if (c.turned[i]) holder->localRotation = halfTurn;
            // The corner of the right angle at the lower left; turned, at the upper right.
            Triangle(scene.CreateObject("piece", holder), {-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0},
                     {255, 255, 0, 255})
                ->batch = 2;
        }
        backend.Run();
        backend.Run();  // and again, with the buffers made
        const Texture image = backend.ReadPixels();
        for (int i = 0; i < 3; ++i) {
            const float x = -2.0f + 2 * i;
            const auto at = [&](float dx, float dy) {
                const glm::ivec2 p = PixelOf(x + dx, dy);
                // The red channel is enough: the pieces are yellow, with red at 255, and the
                // background is black.
                return image.Pixel(p.x, p.y)[0];
            };
            // The two probes lie on opposite sides of the long side, which passes through the
            // holder's place. An unturned piece covers only the lower left one and a turned piece
            // only the upper right one, so each probe pair tells the rotation of its piece.
            EXPECT_EQ(at(-0.25f, -0.25f), c.turned[i] ? 0 : 255) << "piece " << i;
            EXPECT_EQ(at(0.25f, 0.25f), c.turned[i] ? 255 : 0) << "piece " << i;
        }
        // Pieces turned apart still share one call. Two frames have been drawn by now, so the
        // count is that of a single frame and not a running total.
        EXPECT_EQ(backend.DrawCalls(), 1);
        backend.Close();
    }
}

// Width and height differ here, so that swapped axes or a flip by the wrong size would give wrong
// positions.
TEST_F(SdlGlTest, MouseAndTouchDriveThePrimaryPointer) {
    DesktopBackend backend;
    DesktopBackend::Options options;
    options.width = 100;
    options.height = 200;
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    options.maxFrames = 1;
    std::string error;
    ASSERT_TRUE(backend.Open(options, error)) << error;
    // Queues a mouse event as SDL would report it, with y counted from the top of the window.
    // SDL_Event is a union, so a motion gets its coordinates through its own member as well.
    const auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        }
        SDL_PushEvent(&e);
    };
    // Let the window settle, then drop what the window system reported on its own.
    backend.Run();
    // Pumping first moves what the window system still holds into SDL's queue, where the flush can
    // drop it. Pointer::Reset then clears whatever the settling frame has already taken in, so the
    // real mouse cannot disturb the checks.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Pointer::Reset();
    push(SDL_MOUSEBUTTONDOWN, 10, 150);
    backend.Run();
    EXPECT_TRUE(Pointer::pressedThisFrame());
    // The window is 200 high, so y = 150 from the top is 200 - 150 = 50 from the bottom.
    EXPECT_EQ(Pointer::position(), glm::vec2(10, 50));  // origin at the bottom left
    push(SDL_MOUSEMOTION, 20, 140);
    backend.Run();
    EXPECT_TRUE(Pointer::held());
    // The press is reported for one frame only, while held lasts until the button goes up.
    EXPECT_FALSE(Pointer::pressedThisFrame());
    EXPECT_EQ(Pointer::position(), glm::vec2(20, 60));
    push(SDL_MOUSEBUTTONUP, 20, 140);
    backend.Run();
    EXPECT_FALSE(Pointer::held());

    // A second finger is ignored while the first is down.
    const auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    // Touch coordinates are fractions of the window: (0.5, 0.5) of 100 x 200 is (50, 100), and the
    // flip leaves that y at 100. The second finger would give (90, 20) if it were followed.
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
    backend.Run();
    EXPECT_TRUE(Pointer::pressedThisFrame());
    EXPECT_EQ(Pointer::position(), glm::vec2(50, 100));
    finger(SDL_FINGERUP, 2, 0.9f, 0.9f);
    backend.Run();
    // Lifting the finger that was ignored must not release the pointer, which belongs to finger 1.
    EXPECT_TRUE(Pointer::held());
    finger(SDL_FINGERUP, 1, 0.5f, 0.25f);
    backend.Run();
    EXPECT_FALSE(Pointer::held());
    // The lift carries a position too, and the pointer takes it: 0.25 * 200 = 50 from the top is
    // 150 from the bottom.
    EXPECT_EQ(Pointer::position(), glm::vec2(50, 150));
    backend.Close();
}

// Escape, a phone keyboard's back key and the mouse's back button are the platform's back; other
// keys and buttons are not. Keys still reach the UI by name.
TEST_F(SdlGlTest, EscapeAndTheMouseBackButtonAreBack) {
    DesktopBackend backend;
    DesktopBackend::Options options;
    options.width = options.height = 64;
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    options.maxFrames = 1;
    std::string error;
    ASSERT_TRUE(backend.Open(options, error)) << error;
    backend.Run();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Only the key symbol and the repeat flag are filled in. Repeat marks the events sent while a
    // key stays down; these must not ask for back again.
    const auto key = [](SDL_Keycode code, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    };
    const auto button = [](Uint8 which) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = which;
        SDL_PushEvent(&e);
    };
    // The event is pushed by a function so that each case queues it right before its own frame and
    // not while the table is built.
    struct Case {
        const char* caption;
        std::function<void()> push;
        bool back;
    };
    const Case cases[] = {
        {"Escape", [&] { key(SDLK_ESCAPE); }, true},
        {"Escape held down", [&] { key(SDLK_ESCAPE, true); }, false},
        {"the back key", [&] { key(SDLK_AC_BACK); }, true},
        {"another key", [&] { key(SDLK_a); }, false},
        {"the mouse's back button", [&] { button(SDL_BUTTON_X1); }, true},
        {"the forward button", [&] { button(SDL_BUTTON_X2); }, false},
        {"the left button", [&] { button(SDL_BUTTON_LEFT); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        c.push();
        backend.Run();
        EXPECT_EQ(BackRequest::pending(), c.back);
        // A second frame without new events: the request must have lapsed by itself, or one press
        // would go back twice.
        backend.Run();
        EXPECT_FALSE(BackRequest::pending()) << "for one frame";
    }
    key(SDLK_ESCAPE);
    backend.Run();
    // Escape is both the back request and an ordinary key for the UI. The list holds just this
    // frame's key, with nothing left from the cases above.
    EXPECT_EQ(Keyboard::keysThisFrame(), std::vector<std::string>{"Escape"});
    backend.Close();
}

// The game's own quit ends the run after that frame, as closing the window does.
TEST_F(SdlGlTest, TheGamesQuitEndsTheRun) {
    // Counts its updates and asks to quit during the third, so the counter afterwards shows
    // whether the run went on for another frame.
    struct QuitAtFrame : Component {
        int frames = 0;
        void Update() override {
            if (++frames == 3) Engine::Instance().Quit();
        }
    };
    // Created before the backend is opened, so this also relies on Open keeping the objects
    // already in the scene.
    auto* quitter = Scene::Current().CreateObject("Quitter")->AddComponent<QuitAtFrame>();
    DesktopBackend backend;
    DesktopBackend::Options options;
    options.width = options.height = 64;
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    // Only a limit to keep the test finite should the quit be missed; the expected 3 frames lie
    // well below it.
    options.maxFrames = 100;
    std::string error;
    ASSERT_TRUE(backend.Open(options, error)) << error;
    EXPECT_EQ(backend.Run(), 0);
    EXPECT_EQ(quitter->frames, 3);
    backend.Close();
}

// The renderer's world matrices are the scene's own, however it walks the objects and however the
// objects share their rotations; and both are what translation * rotation * scale matrices multiplied
// down from the top give.
TEST_F(SdlGlTest, WorldMatricesAreTheScenesOwn) {
    Scene& scene = Scene::Current();
    // A fixed seed makes the tree and the shuffled order the same on each run with the same
    // standard library, so a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-3, 3);
    // Normalised, as a quaternion stands for a pure rotation only at unit length. Most of the
    // holders get exactly this value, so any reuse of a rotation already worked out is exercised.
    const glm::quat shared = glm::normalize(glm::quat(0.3f, -0.5f, 0.2f, 0.7f));
    std::vector<SceneObject*> objects;
    SceneObject* root = scene.CreateObject("root");
    root->SetLocalEulerAngles({20, -35, 60});
    objects.push_back(root);
    for (int i = 0; i < 60; ++i) {
        // Holders sharing one rotation, others of their own, some scaled unevenly, some under others.
        SceneObject* parent = i % 5 == 4 ? objects[random() % objects.size()] : root;
        // Every fifth holder hangs under a random earlier object, which may itself be a holder or
        // a piece; the others hang directly under the root.
        SceneObject* o = scene.CreateObject("o", parent);
        o->localPosition = {any(random), any(random), any(random)};
        o->localRotation =
            i % 3 ? shared : glm::normalize(glm::quat(any(random), any(random), any(random), any(random)));
        // Uneven and mirrored in z, for i = 0, 7, 14 and so on. Under such a parent the order of
        // rotation and scale matters, so a wrongly ordered product shows up.
        if (i % 7 == 0) o->localScale = {0.5f, 2, -1.5f};
        objects.push_back(o);
        // A child with its local transform untouched: its world matrix must equal its holder's.
        objects.push_back(scene.CreateObject("piece", o));
    }
    SceneObject* deep = root;
    for (int i = 0; i < 40; ++i) {  // deeper than the renderer keeps
        deep = scene.CreateObject("deep", deep);
        deep->localPosition = {0.1f, 0, 0};
        deep->SetLocalEulerAngles({0, 3, 1});
        objects.push_back(deep);
    }
    // As the matrices were made before: full products of translation, rotation and scale matrices.
    std::function<glm::mat4(const SceneObject*)> byFormula = [&](const SceneObject* o) {
        // Applied to a point from right to left: scale first, then rotate, then move. The parent's
        // matrix goes on the left in the next line, so the chain ends with the topmost object.
        const glm::mat4 local = glm::translate(glm::mat4(1), o->localPosition) * glm::mat4_cast(o->localRotation) *
                                glm::scale(glm::mat4(1), o->localScale);
        return o->parent() ? byFormula(o->parent()) * local : local;
    };
    // Kept across the frames on purpose: anything remembered from one frame must not survive the
    // changes made before the next BeginFrame.
    WorldMatrices worlds;
    for (int frame = 0; frame < 3; ++frame) {
        worlds.BeginFrame();
        std::vector<SceneObject*> order = objects;
        // The first and last frames visit parents before their children, in order of creation. The
        // shuffled one may ask for a child first, and the result must not depend on that.
        if (frame == 1) std::shuffle(order.begin(), order.end(), random);
        for (const SceneObject* o : order) {
            const glm::mat4 world = worlds.Of(*o);
            const glm::mat4 scene = o->localToWorldMatrix();
            // Compared exactly, without a tolerance: both ways must do the same floating-point
            // arithmetic, not merely come close.
            EXPECT_EQ(world, scene) << "frame " << frame;
            EXPECT_EQ(world, byFormula(o)) << "frame " << frame;  // only the products by zero are left out
        }
        // Turning the root changes every world matrix, since all objects hang below it. Index 3 is
        // the holder made for i = 1 (root, holder, piece, holder), so its own matrix and those
        // below it change once more.
        root->RotateAround(glm::vec3(0), glm::vec3(0, 1, 0), 10);
        objects[3]->localPosition.x += 1;
    }
}

// Flags the backend does not know are passed on in rest, in their order and without the program
// name, for the caller to interpret.
TEST(DesktopArgumentsTest, SharedFlags) {
    const char* argv[] = {"shardlume", "--screenshot", "out.png", "--frames", "30",     "--script",
                          "drag.txt",  "--size",       "300x400", "--puzzle", "cat.svg"};
    DesktopBackend::Options options;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(DesktopBackend::ParseArguments(11, const_cast<char**>(argv), options, rest, error)) << error;
    EXPECT_EQ(options.screenshotPath, "out.png");
    // No --screenshot-frame was given, so the screenshot falls on the last frame, the 30 of
    // --frames.
    EXPECT_EQ(options.screenshotFrame, 30);
    EXPECT_EQ(options.maxFrames, 30);
    EXPECT_EQ(options.pointerScriptPath, "drag.txt");
    EXPECT_EQ(options.width, 300);
    EXPECT_EQ(rest, (std::vector<std::string>{"--puzzle", "cat.svg"}));
    const char* bad[] = {"shardlume", "--frames", "zero"};
    // A value that is not a number fails the whole parse.
    EXPECT_FALSE(DesktopBackend::ParseArguments(3, const_cast<char**>(bad), options, rest, error));
}

// A screenshot that could never be taken or written is refused before a window opens.
TEST(DesktopArgumentsTest, ScreenshotsThatCannotBeTakenAreRefused) {
    // gtest's temporary directory ends with a separator, so file names can be appended directly,
    // and the bare path serves as the case of a folder given as the file.
    const std::string folder = ::testing::TempDir();
    struct Case {
        std::vector<std::string> arguments;
        const char* refusal;  // nullptr: accepted
    };
    // Frames count from 1, so frame 10 of 10 is accepted and 11 is not. The limit appears before
    // and after the screenshot frame, so the two can be compared only once all arguments are read.
    const Case cases[] = {
        {{"--frames", "10", "--screenshot", folder + "a.png"}, nullptr},
        {{"--frames", "10", "--screenshot-frame", "10", "--screenshot", folder + "a.png"}, nullptr},
        {{"--screenshot", folder + "a.png", "--screenshot-frame", "500"}, nullptr},  // no frame limit
        {{"--frames", "10", "--screenshot-frame", "11", "--screenshot", folder + "a.png"},
         "--screenshot-frame 11 lies beyond --frames 10"},
        {{"--screenshot-frame", "30", "--frames", "2", "--screenshot", folder + "a.png"},
         "--screenshot-frame 30 lies beyond --frames 2"},
        {{"--screenshot", folder + "no-such-folder/a.png"}, "no folder"},
        {{"--screenshot", folder}, "is a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> text = {"shardlume"};
        text.insert(text.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        // argv needs writable, null-terminated strings. The pointers lead into the strings of
        // text, which therefore must not grow or change until the parse is done.
        for (std::string& a : text) argv.push_back(a.data());
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        DesktopBackend::Options options;
        std::vector<std::string> rest;
        std::string error;
        const bool accepted =
            DesktopBackend::ParseArguments(static_cast<int>(argv.size()), argv.data(), options, rest, error);
        if (!c.refusal) {
            EXPECT_TRUE(accepted) << error;
        } else {
            EXPECT_FALSE(accepted);
            // The refusal is only part of the message, so the wording around it may change freely.
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// The exit status tells whether the screenshot asked for was written.
TEST_F(SdlGlTest, RunFailsWhenTheScreenshotIsNotWritten) {
    // Sets the options directly, because ParseArguments would refuse the missing folder and the
    // frame beyond the limit. Here the failure has to come out of Run itself, after the window has
    // opened.
    const std::string folder = ::testing::TempDir();
    struct Case {
        const char* what;
        std::string path;
        long long frame;
        int status;
    };
    const Case cases[] = {
        {"written", folder + "shardlume-run-status.png", 2, 0},
        {"its folder is gone", folder + "shardlume-gone/shot.png", 2, 1},
        {"the run ends first", folder + "shardlume-late.png", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Instance().Reset();
        DesktopBackend backend;
        DesktopBackend::Options options;
        options.width = options.height = 64;
        options.vsync = false;
        options.fixedDeltaTime = 1.0 / 60;
        // Three frames: a screenshot at frame 2 is reached with one frame still to go, while one
        // at frame 5 never comes due.
        options.maxFrames = 3;
        options.screenshotFrame = c.frame;
        options.screenshotPath = c.path;
        // A picture left by an earlier run of the tests would make the file seem written, so it is
        // removed first.
        FileSystem::Delete(c.path);
        std::string error;
        ASSERT_TRUE(backend.Open(options, error)) << error;
        EXPECT_EQ(backend.Run(), c.status);
        // Status and file must agree both ways: 0 with the file there, 1 with no file at that
        // path.
        EXPECT_EQ(FileSystem::Exists(c.path), c.status == 0);
        backend.Close();
    }
}

}  // namespace
