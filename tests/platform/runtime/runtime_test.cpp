/*
 * Tests the frame loop, scene and coroutine scheduler together by stepping the engine by hand.
 * Most tests let small components and tasks append lines to a shared trace, tagged with the frame
 * number, and compare the whole list, so both the order within a frame and the frame itself are
 * pinned. The others compare transforms, copies and component lists directly. The engine is a
 * single shared instance: it must be reset before a test builds its objects, and the first frame
 * after a reset is number 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/runtime/engine.h"
#include "platform/runtime/scheduler.h"
#include "platform/scene/components.h"
#include "platform/scene/scene.h"

namespace {

// Shared by all the helpers below, including tasks and destructors that have no access to the
// fixture. Tests compare it whole, so an extra line fails as surely as a missing one.
std::vector<std::string> trace;

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before the clear, because ending leftover components and tasks can itself
        // write to the trace.
        Engine::Instance().Reset();
        trace.clear();
    }
    void TearDown() override { Engine::Instance().Reset(); }
    static void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Engine::Instance().Step(dt);
    }
    static std::string FrameTag() { return std::to_string(Engine::Instance().frameCount()); }
};

// Logs its steps with the frame they ran in.
class Recorder : public Component {
public:
    std::string tag;
    explicit Recorder(std::string tag) : tag(std::move(tag)) {}
    void Start() override { trace.push_back(tag + " start@" + FrameTag()); }
    void Update() override { trace.push_back(tag + " update@" + FrameTag()); }
    void OnDestroy() override { trace.push_back(tag + " destroy@" + FrameTag()); }
    // Static and public so that coroutines and the other components can tag their lines too.
    static std::string FrameTag() { return std::to_string(Engine::Instance().frameCount()); }
};

// Passes through the four kinds of wait one after another and logs the frame in which each one
// lets it go on.
Task Waits() {
    trace.push_back("task begins@" + Recorder::FrameTag());
    co_await Wait::NextFrame();
    trace.push_back("after next frame@" + Recorder::FrameTag());
    co_await Wait::FrameTime();
    trace.push_back("after frame time@" + Recorder::FrameTag());
    co_await Wait::EndOfFrame();
    trace.push_back("after end of frame@" + Recorder::FrameTag());
    // The wait begins after frame 3 has been rendered, so that frame's time does not count towards
    // it; frames 4, 5 and 6 add 0.02 s each.
    co_await Wait::Seconds(0.05);
    trace.push_back("after 0.05 s@" + Recorder::FrameTag());
}

class Starter : public Component {
public:
    void Start() override { StartCoroutine(Waits()); }
    void Update() override { trace.push_back("update@" + Recorder::FrameTag()); }
};

TEST_F(RuntimeTest, WaitsResumeInTheirPlaceOfTheFrame) {
    Scene::Current().CreateObject("starter")->AddComponent<Starter>();
    Frames(6);
    const std::vector<std::string> expected = {
        "task begins@1",  // started from Start, runs at once up to its first wait
        "update@1",
        "update@2",
        "after next frame@2",  // tasks resume after the updates
        "update@3",
        "after frame time@3",    // one frame time of 0.02 s: the next frame
        "after end of frame@3",  // same frame, after rendering
        "update@4",
        "update@5",
        "update@6",
        "after 0.05 s@6",  // 0.04 < 0.05 <= 0.06
    };
    EXPECT_EQ(trace, expected);
}

// The name is taken by value so that the coroutine keeps its own copy while it is suspended; a
// reference could outlive the caller's string.
Task Child(std::string name) {
    trace.push_back(name + " child begins@" + Recorder::FrameTag());
    co_await Wait::NextFrame();
    trace.push_back(name + " child ends@" + Recorder::FrameTag());
}

Task Parent() {
    trace.push_back("parent begins@" + Recorder::FrameTag());
    // Awaiting a task runs it at once, in the same frame, up to its first wait. The parent goes on
    // in the frame in which the child ends, so nesting costs no extra frame: "a" ends and "b"
    // begins in frame 2.
    co_await Child("a");
    trace.push_back("parent resumes@" + Recorder::FrameTag());
    co_await Child("b");
    trace.push_back("parent ends@" + Recorder::FrameTag());
}

class ParentStarter : public Component {
public:
    void Start() override { StartCoroutine(Parent()); }
};

TEST_F(RuntimeTest, ATaskAwaitsAnother) {
    Scene::Current().CreateObject("p")->AddComponent<ParentStarter>();
    Frames(4);
    const std::vector<std::string> expected = {"parent begins@1",  "a child begins@1", "a child ends@2",
                                               "parent resumes@2", "b child begins@2", "b child ends@3",
                                               "parent ends@3"};
    EXPECT_EQ(trace, expected);
    // Finished tasks, the nested ones included, must leave the scheduler rather than pile up in
    // it.
    EXPECT_EQ(Scheduler::Instance().Count(), 0u);
}

// Placed as a local in a coroutine, it logs the moment the coroutine's frame is destroyed, which
// shows that the locals of a task that never finishes are still released.
struct Guard {
    std::string name;
    ~Guard() { trace.push_back(name + " released"); }
};

// Has no exit of its own; it ends only when its frame is destroyed during a wait, and the guard
// then logs that.
Task Forever(std::string name) {
    Guard guard{name};
    for (;;) {
        co_await Wait::NextFrame();
        trace.push_back(name + " tick@" + Recorder::FrameTag());
    }
}

class Looper : public Component {
public:
    std::string name;
    explicit Looper(std::string name) : name(std::move(name)) {}
    void Start() override { StartCoroutine(Forever(name)); }
};

// Destroys the object that owns this very task while the task is running. Its frame cannot be
// freed under the running code, so the release has to wait until the next co_await; self must not
// be touched after the Destroy call.
Task DestroysItsOwner(SceneObject* self) {
    Guard guard{"self"};
    co_await Wait::NextFrame();
    Scene::Current().Destroy(self);
    trace.push_back("self still runs to its next wait@" + Recorder::FrameTag());
    co_await Wait::NextFrame();
    trace.push_back("self must never get here");
}

class SelfDestroyer : public Component {
public:
    void Start() override { StartCoroutine(DestroysItsOwner(gameObject)); }
};

TEST_F(RuntimeTest, TasksEndWithTheirOwner) {
    SceneObject* kept = Scene::Current().CreateObject("kept");
    kept->AddComponent<Looper>("kept");
    SceneObject* doomed = Scene::Current().CreateObject("doomed");
    doomed->AddComponent<Looper>("doomed");
    Scene::Current().CreateObject("self")->AddComponent<SelfDestroyer>();
    SceneObject* lone = Scene::Current().CreateObject("lone");
    Looper* loneLooper = lone->AddComponent<Looper>("lone");
    // This frame brings every task to its first wait and logs nothing, so the expected list begins
    // with the Destroy calls.
    Frames(1);
    Scene::Current().Destroy(loneLooper);  // just the component: its task ends, the object stays
    Scene::Current().Destroy(doomed);
    // A destroyed object can no longer be found straight away, before any frame has run to free
    // it.
    EXPECT_EQ(Scene::Current().Find("doomed"), nullptr);
    Frames(3);
    EXPECT_NE(Scene::Current().Find("lone"), nullptr);
    EXPECT_EQ(lone->GetComponent<Looper>(), nullptr);
    // The list has no line for the release of "kept", because its owner lives until the reset in
    // TearDown.
    const std::vector<std::string> expected = {
        "lone released", "doomed released",  // at the Destroy calls: their tasks end at their wait
        "kept tick@2",   "self still runs to its next wait@2",
        "self released", "kept tick@3",
        "kept tick@4"};
    EXPECT_EQ(trace, expected);
}

// Logs its end only.
class Ending : public Component {
public:
    std::string tag;
    explicit Ending(std::string tag) : tag(std::move(tag)) {}
    void OnDestroy() override { trace.push_back(tag + " destroy@" + Recorder::FrameTag()); }
};

// Logs its end, then does something more from its OnDestroy.
class DestroyHandler : public Ending {
public:
    std::function<void(DestroyHandler&)> then;
    DestroyHandler(std::string tag, std::function<void(DestroyHandler&)> then)
        : Ending(std::move(tag)), then(std::move(then)) {}
    void OnDestroy() override {
        // Logging first puts the handler's own line ahead of the lines of whatever it destroys
        // next.
        Ending::OnDestroy();
        then(*this);
    }
};

// What an OnDestroy destroys (or adds to an object that is going) goes in the same frame, once, and
// nothing freed is read afterwards.
TEST_F(RuntimeTest, WhatOnDestroyHandlersDestroyGoesInTheSameFrame) {
    struct Case {
        const char* name;
        // Runs before the only frame that is checked, so the chain it starts must be worked off
        // completely within frame 1.
        std::function<void(Scene&)> destroyFirst;  // builds the objects, destroys what starts the chain
        std::vector<std::string> expected;
        size_t objectsLeft;
    };
    const Case cases[] = {
        {"one removed component removes its sibling",
         [](Scene& scene) {
             SceneObject* o = scene.CreateObject("o");
             Ending* sibling = o->AddComponent<Ending>("sibling");
             // The handler holds a plain pointer to its sibling. That is valid because the sibling
             // is not freed before this OnDestroy has asked for its removal.
             scene.Destroy(o->AddComponent<DestroyHandler>(
                 "first", [sibling](DestroyHandler&) { Scene::Current().Destroy(sibling); }));
         },
         {"first destroy@1", "sibling destroy@1"},
         1},
        {"one of two removed components removes a third",
         [](Scene& scene) {
             SceneObject* o = scene.CreateObject("o");
             Ending* third = o->AddComponent<Ending>("third");
             scene.Destroy(o->AddComponent<DestroyHandler>(
                 "first", [third](DestroyHandler&) { Scene::Current().Destroy(third); }));
             // Queued before the first handler runs, so the third component, which that handler
             // asks for, comes after the second in the trace.
             scene.Destroy(o->AddComponent<Ending>("second"));
         },
         {"first destroy@1", "second destroy@1", "third destroy@1"},
         1},
        {"a removed component removes one on another object",
         [](Scene& scene) {
             Ending* other = scene.CreateObject("b")->AddComponent<Ending>("other");
             // Only components are removed here, so both objects remain and the count is 2.
             scene.Destroy(scene.CreateObject("a")->AddComponent<DestroyHandler>(
                 "first", [other](DestroyHandler&) { Scene::Current().Destroy(other); }));
         },
         {"first destroy@1", "other destroy@1"},
         2},
        {"a removed component destroys its own object",
         [](Scene& scene) {
             SceneObject* o = scene.CreateObject("o");
             // Nobody destroys this component directly; it goes because the handler takes down the
             // whole object, and its OnDestroy must still run.
             o->AddComponent<Ending>("kept until now");
             scene.Destroy(o->AddComponent<DestroyHandler>(
                 "first", [](DestroyHandler& self) { Scene::Current().Destroy(self.gameObject); }));
         },
         {"first destroy@1", "kept until now destroy@1"},
         0},
        {"a destroyed object destroys another",
         [](Scene& scene) {
             SceneObject* other = scene.CreateObject("other");
             other->AddComponent<Ending>("other");
             SceneObject* o = scene.CreateObject("o");
             o->AddComponent<DestroyHandler>("first", [other](DestroyHandler&) { Scene::Current().Destroy(other); });
             scene.Destroy(o);
         },
         {"first destroy@1", "other destroy@1"},
         0},
        {"a destroyed object removes a component of a child going with it",
         [](Scene& scene) {
             SceneObject* o = scene.CreateObject("o");
             Ending* child = scene.CreateObject("child", o)->AddComponent<Ending>("child");
             // The child component is asked for twice, once as part of the subtree and once by
             // this handler, yet must log its end a single time.
             o->AddComponent<DestroyHandler>("first", [child](DestroyHandler&) { Scene::Current().Destroy(child); });
             scene.Destroy(o);
         },
         {"first destroy@1", "child destroy@1"},
         0},
        {"a destroyed object gets a component added",
         [](Scene& scene) {
             SceneObject* o = scene.CreateObject("o");
             // A component added to an object on its way out must not be left behind: it gets its
             // own OnDestroy in the same frame.
             o->AddComponent<DestroyHandler>(
                 "first", [](DestroyHandler& self) { self.gameObject->AddComponent<Ending>("late"); });
             scene.Destroy(o);
         },
         {"first destroy@1", "late destroy@1"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same order as in SetUp: ending what the previous case left may write to the trace.
        Engine::Instance().Reset();
        trace.clear();
        c.destroyFirst(Scene::Current());
        Frames(1);
        EXPECT_EQ(trace, c.expected);
        EXPECT_EQ(Scene::Current().ObjectCount(), c.objectsLeft);
        // Every case removes all the components it made, so objects that remain must be empty.
        Scene::Current().ForEachLive([](SceneObject& o) { EXPECT_TRUE(o.Components().empty()) << o.name; });
        Frames(1);  // nothing is left queued to be freed again
        EXPECT_EQ(trace, c.expected);
    }
}

// Passing itself as the template argument gives this type its own static instance pointer, which
// the test reads.
class Sound : public AppWideComponent<Sound> {};

TEST_F(RuntimeTest, ScreenLoadsEndTheScreenAndKeepAppWideObjects) {
    Engine& engine = Engine::Instance();
    // Registering only stores the builder; it runs when the screen is loaded. This screen covers
    // an app-wide object, a task and a child object, which behave differently when the screen
    // ends.
    engine.RegisterScreen(0, [] {
        Scene::Current().CreateObject("sound")->AddComponent<Sound>();
        SceneObject* menu = Scene::Current().CreateObject("menu");
        menu->AddComponent<Looper>("menu");
        Scene::Current().CreateObject("button", menu)->AddComponent<Recorder>("button");
    });
    engine.RegisterScreen(1, [] { Scene::Current().CreateObject("game")->AddComponent<Recorder>("game"); });
    engine.LoadScreen(0);
    Frames(2);
    Sound* sound = Sound::instance;
    ASSERT_NE(sound, nullptr);

    // Drops the lines of the first screen, so the list below holds only what the change of screen
    // causes.
    trace.clear();
    engine.LoadScreen(1);  // between frames: at once
    EXPECT_EQ(engine.CurrentScreen(), 1);
    Frames(1);
    EXPECT_EQ(Scene::Current().Find("menu"), nullptr);
    EXPECT_EQ(Scene::Current().Find("button"), nullptr);
    EXPECT_NE(Scene::Current().Find("sound"), nullptr);
    // The old screen ends while the frame count is still 2, and the menu's task is released before
    // the OnDestroy of its child. The new screen's component starts in the next frame, 3.
    EXPECT_EQ(trace, (std::vector<std::string>{"menu released", "button destroy@2", "game start@3", "game update@3"}));

    // Back to the first screen: its new sound object sees the old one and removes itself.
    engine.LoadScreen(0);
    Frames(1);
    EXPECT_EQ(Sound::instance, sound);
    int sounds = 0;
    for (SceneObject* o = Scene::Current().Find("sound"); o; o = nullptr) ++sounds;
    EXPECT_EQ(sounds, 1);
    // A second sound object left behind would make this 4, and so would a leftover game object.
    EXPECT_EQ(Scene::Current().ObjectCount(), 3u);  // sound, menu, button
}

TEST_F(RuntimeTest, AScreenLoadAskedDuringAFrameWaitsForItsEnd) {
    Engine& engine = Engine::Instance();
    engine.RegisterScreen(1, [] { trace.push_back("screen 1 built@" + Recorder::FrameTag()); });
    class Loader : public Component {
    public:
        void Update() override {
            // The request comes before the log line on purpose: a load carried out at once would
            // put "screen 1 built" ahead of "asked" and destroy this component inside its own
            // Update.
            Engine::Instance().LoadScreen(1);
            trace.push_back("asked@" + Recorder::FrameTag());
        }
    };
    Scene::Current().CreateObject("loader")->AddComponent<Loader>();
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"asked@1", "screen 1 built@1"}));
    EXPECT_EQ(Scene::Current().Find("loader"), nullptr);
}

// The dot product of two unit quaternions is the cosine of half the angle between them, so 1 means
// the same rotation. The tolerance of 1e-5 lets through about half a degree.
void ExpectQuat(glm::quat a, glm::quat b) {
    // q and -q are the same rotation.
    const float dot = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    EXPECT_NEAR(dot, 1.0f, 1e-5) << a.x << "," << a.y << "," << a.z << "," << a.w;
}

TEST_F(RuntimeTest, EulerAnglesBothWays) {
    // Sine and cosine of 45 degrees, the half angle that a quaternion stores for a quarter turn.
    const float h = std::sqrt(0.5f);
    struct Case {
        glm::vec3 euler;
        glm::quat q;  // (w, x, y, z)
    };
    const Case cases[] = {
        {{90, 0, 0}, glm::quat(h, h, 0, 0)},
        {{0, 90, 0}, glm::quat(h, 0, h, 0)},
        {{0, 0, 90}, glm::quat(h, 0, 0, h)},
        // z first, then x, then y, about fixed axes: q = qy * qx * qz.
        {{30, 40, 50},
         glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0)) *
             glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
             glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 0, 1))},
        // The play-in's end: a half turn about (0, 1, 1)/sqrt(2).
        {{270, -270, 90}, glm::quat(0, 0, h, h)},
    };
    SceneObject* o = Scene::Current().CreateObject("o");
    for (const Case& c : cases) {
        o->SetLocalEulerAngles(c.euler);
        // Rotations are compared rather than angles, because with x at 90 or 270 the y and z turns
        // share an axis and many triples describe the same rotation.
        ExpectQuat(o->localRotation, c.q);
        // Back to angles, and those angles give the same rotation again.
        const glm::vec3 back = o->localEulerAngles();
        // Angles come back in the range from 0 up to but not including 360, even for an input such
        // as -270.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // A fresh object, so nothing of an earlier rotation can make the second conversion look
        // right.
        SceneObject* again = Scene::Current().CreateObject("again");
        again->SetLocalEulerAngles(back);
        ExpectQuat(again->localRotation, c.q);
    }
    // Away from x = 90 and 270 the angles themselves can be checked. The triple (150, 220, 230)
    // describes the same rotation, so this also pins which of the two is returned.
    o->SetLocalEulerAngles({30, 40, 50});
    const glm::vec3 e = o->localEulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 40, 1e-3);
    EXPECT_NEAR(e.z, 50, 1e-3);
}

TEST_F(RuntimeTest, HierarchyRotateAroundAndForward) {
    SceneObject* root = Scene::Current().CreateObject("root");
    SceneObject* holder = Scene::Current().CreateObject("holder");
    holder->SetPosition({1, 2, 0.5f});
    holder->SetParent(root, true);  // keeps its world placement
    root->SetLocalEulerAngles({0, 90, 0});
    // A quarter turn about y sends (x, y, z) to (z, y, -x), so the child at (1, 2, 0.5) moves to
    // (0.5, 2, -1).
    const glm::vec3 turned = holder->position();
    EXPECT_NEAR(turned.x, 0.5f, 1e-5);
    EXPECT_NEAR(turned.y, 2, 1e-5);
    EXPECT_NEAR(turned.z, -1, 1e-5);

    // A quarter turn about the y axis through (1, 0, 0).
    SceneObject* o = Scene::Current().CreateObject("o");
    o->SetPosition({2, 0, 0});
    // The offset from the pivot is (1, 0, 0), which turns into (0, 0, -1) and gives (1, 0, -1).
    // The object's own rotation turns by the same 90 degrees.
    o->RotateAround({1, 0, 0}, {0, 1, 0}, 90);
    EXPECT_NEAR(o->position().x, 1, 1e-5);
    EXPECT_NEAR(o->position().z, -1, 1e-5);
    ExpectQuat(o->rotation(), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));

    // Forward along +x with world up: +z of the object points at +x, +y stays up.
    holder->SetForward({1, 0, 0});
    // The parent is still turned by 90 degrees, so these checks hold only if both setting and
    // reading the direction work in world space.
    const glm::vec3 f = holder->forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    const glm::vec3 up = holder->rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1, 1e-5);
    // Facing a camera that looks along +z keeps the world identity, however the parent turns.
    holder->SetForward({0, 0, 1});
    ExpectQuat(holder->rotation(), glm::quat(1, 0, 0, 0));
    // Destroying the parent takes the child out with it at once.
    Scene::Current().Destroy(root);
    // The object is marked at once but not yet freed, so the pointer can still be read here. After
    // the next frame it may not be, which is why the last check looks it up by name.
    EXPECT_TRUE(holder->destroyed());
    Frames(1);
    EXPECT_EQ(Scene::Current().Find("holder"), nullptr);
}

class PointerWatcher : public Component {
public:
    // The press, the release and the held state are asked for separately, so a frame with a press
    // logs both "down" and "held", while the frame of the release logs only "up".
    void Update() override {
        if (Pointer::pressedThisFrame()) trace.push_back("down@" + Recorder::FrameTag());
        if (Pointer::releasedThisFrame()) trace.push_back("up@" + Recorder::FrameTag());
        if (Pointer::held()) {
            trace.push_back("held " + std::to_string(static_cast<int>(Pointer::position().x)) + "," +
                            std::to_string(static_cast<int>(Pointer::position().y)) + "@" + Recorder::FrameTag());
        }
    }
};

TEST_F(RuntimeTest, AScriptedPointerDrivesInput) {
    std::string error;
    const auto script =
        PointerScript::Parse("# a drag\n2 down 10 20\n3 move 15 25\n\n4 move 30 40\n4 up 30 40\n", error);
    ASSERT_TRUE(script) << error;
    // Each script line holds a frame number, an action and a position; comments and blank lines
    // are skipped. Frame 4 has both a move and a release, and the component sees their combined
    // result: not held, at (30, 40).
    Engine::Instance().SetPointerScript(*script);
    Scene::Current().CreateObject("watcher")->AddComponent<PointerWatcher>();
    Frames(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"down@2", "held 10,20@2", "held 15,25@3", "up@4"}));
    EXPECT_FALSE(Pointer::held());
    EXPECT_EQ(Pointer::position(), glm::vec2(30, 40));

    for (const char* bad : {"1 tap 1 2", "x down 1 2", "1 down 1", "1 down 1 2 3", "-1 up 0 0"}) {
        EXPECT_FALSE(PointerScript::Parse(bad, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

TEST_F(RuntimeTest, StoredSubtreesAreCopiedAndTheFirstCameraIsMain) {
    SceneObject* piece = Scene::Current().CreateObject("piece template");
    piece->localPosition = {1, 2, 3};
    piece->AddComponent<MeshRenderer>()->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Scene::Current().CreateObject("decoration", piece)->AddComponent<SpriteRenderer>()->sortingOrder = 4;
    piece->AddComponent<Recorder>("not copied");
    SceneObject* holder = Scene::Current().CreateObject("holder");
    holder->localPosition = {10, 0, 0};

    // The copy keeps the template's local position and takes the new parent's placement on top:
    // (1, 2, 3) under (10, 0, 0) ends up at (11, 2, 3).
    SceneObject* copy = Scene::Current().Instantiate(*piece, holder);
    EXPECT_EQ(copy->name, "piece template");
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_EQ(copy->position(), glm::vec3(11, 2, 3));
    ASSERT_NE(copy->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->vertices.size(), 3u);
    EXPECT_EQ(copy->GetComponent<Recorder>(), nullptr);  // it cannot copy itself
    // Children are copied along with their components, and a changed field such as the sorting
    // order must survive.
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_EQ(copy->children()[0]->GetComponent<SpriteRenderer>()->sortingOrder, 4);

    SceneObject* first = Scene::Current().CreateObject("camera");
    Camera* camera = first->AddComponent<Camera>();
    Scene::Current().CreateObject("second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main, camera);
    Scene::Current().Destroy(first);
    Frames(1);
    // The main camera is not handed on: the second camera still exists, but nothing takes the
    // place of the one destroyed.
    EXPECT_EQ(Camera::main, nullptr);
}

class PauseWatcher : public Component {
public:
    void OnApplicationPause(bool paused) override { trace.push_back(paused ? "paused" : "resumed"); }
    void Update() override {
        trace.push_back("dt " + std::to_string(static_cast<int>(Engine::Instance().deltaTime() * 1000)));
    }
};

TEST_F(RuntimeTest, ScriptedFrameTimesAndThePauseNotice) {
    Scene::Current().CreateObject("w")->AddComponent<PauseWatcher>();
    // Runs one frame per entry: three frames, whose lengths add up to 0.149 s.
    HeadlessBackend::RunScripted({0.016, 0.1, 0.033});
    // The notices reach the components within the call itself. No frame runs for them, so the
    // trace gains no further "dt" line and the frame count stays 3.
    Engine::Instance().Pause(true);
    Engine::Instance().Pause(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"dt 16", "dt 100", "dt 33", "paused", "resumed"}));
    EXPECT_NEAR(Engine::Instance().time(), 0.149, 1e-9);
    EXPECT_EQ(Engine::Instance().frameCount(), 3);
}

// Walks over objects, components or children that their own callbacks make longer.
TEST_F(RuntimeTest, WalksSurviveWhatTheirCallbacksAdd) {
    class Spawner : public Component {
    public:
        void OnApplicationPause(bool paused) override {
            // Spawning only on the pause keeps the number of watchers fixed for the resume check.
            if (!paused) return;
            // Makes the scene's object list grow while the pause notice is walking over it; the
            // loop after it does the same to this object's own component list.
            for (int i = 0; i < 16; ++i) Scene::Current().CreateObject("spawned")->AddComponent<PauseWatcher>();
            for (int i = 0; i < 8; ++i) gameObject->AddComponent<Component>();
        }
    };
    Scene& scene = Scene::Current();
    scene.CreateObject("spawner")->AddComponent<Spawner>();
    scene.CreateObject("watcher")->AddComponent<PauseWatcher>();
    Engine::Instance().Pause(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"paused"}));  // what the notice made is not told
    trace.clear();
    Engine::Instance().Pause(false);
    // Sixteen spawned watchers and the original one, each told once.
    EXPECT_EQ(trace, std::vector<std::string>(17, "resumed"));

    // A copy placed under its original copies the children it had.
    SceneObject* original = scene.CreateObject("original");
    scene.CreateObject("a", original);
    scene.CreateObject("b", original);
    // The new copy becomes a child of the object being copied. If the walk also took in children
    // added meanwhile, the copy would contain itself; it must have just "a" and "b", while the
    // original ends up with three.
    SceneObject* copy = scene.Instantiate(*original, original);
    ASSERT_EQ(copy->children().size(), 2u);
    EXPECT_EQ(copy->children()[1]->name, "b");
    EXPECT_EQ(original->children().size(), 3u);
}

// The update phase walks only the objects with per-frame work, yet keeps creation order and the place of
// what is added while it runs.
TEST_F(RuntimeTest, UpdatesKeepCreationOrderWhateverIsAddedDuringThem) {
    Scene& scene = Scene::Current();
    // Has no Update, yet its object must still be visited once for its Start.
    class OnlyStart : public Component {
    public:
        void Start() override { trace.push_back("only start@" + Recorder::FrameTag()); }
    };
    // Update is private here, as class members are by default. The virtual call from the base
    // class still reaches it, so whatever decides which objects have per-frame work must not
    // depend on access to the override.
    class PrivateUpdate : public Component {
        void Update() override { trace.push_back("private@" + Recorder::FrameTag()); }
    };
    class Adder : public Component {
    public:
        SceneObject *earlier = nullptr, *later = nullptr;
        void Update() override {
            // Limits the additions to the first frame, so the second shows the settled order.
            if (Engine::Instance().frameCount() != 1) return;
            // Made now: from the next frame, in the order they were made whatever order they get theirs.
            SceneObject* first = Scene::Current().CreateObject("first new");
            // The second object gets its component before the first does, so a walk ordered by
            // when components were added would run them the wrong way round.
            Scene::Current().CreateObject("second new")->AddComponent<Recorder>("second new");
            first->AddComponent<Recorder>("first new");
            // Added to the object being updated, so it still gets its turn in this frame, right
            // after this component.
            gameObject->AddComponent<Recorder>("self");
            later->AddComponent<Recorder>("later");      // not reached yet: this frame
            earlier->AddComponent<Recorder>("earlier");  // passed: from the next frame
        }
    };
    SceneObject* earlier = scene.CreateObject("earlier");
    earlier->AddComponent<MeshRenderer>();  // nothing to run each frame
    Adder* adder = scene.CreateObject("adder")->AddComponent<Adder>();
    adder->earlier = earlier;
    adder->later = scene.CreateObject("later");
    scene.CreateObject("once")->AddComponent<OnlyStart>();
    scene.CreateObject("hidden")->AddComponent<PrivateUpdate>();
    Frames(2);
    // A component's Start comes directly before its first Update, component by component, not in a
    // separate pass ahead of all updates.
    EXPECT_EQ(trace, (std::vector<std::string>{"self start@1", "self update@1", "later start@1", "later update@1",
                                               "only start@1", "private@1", "earlier start@2", "earlier update@2",
                                               "self update@2", "later update@2", "private@2", "first new start@2",
                                               "first new update@2", "second new start@2", "second new update@2"}));
}

// An object's only per-frame component removed, then others added: the new ones run, the old one never.
TEST_F(RuntimeTest, AnObjectsOnlyPerFrameComponentReplaced) {
    SceneObject* o = Scene::Current().CreateObject("o");
    Recorder* first = o->AddComponent<Recorder>("first");
    Frames(1);
    // Asked for between frames, so the component must already be skipped by the updates of frame
    // 2, where only its OnDestroy is logged.
    Scene::Current().Destroy(first);
    Frames(2);  // removed at the end of frame 2; nothing to run in frame 3
    // The object had dropped out of the per-frame work and has to come back into it with these
    // additions.
    o->AddComponent<Recorder>("second");
    o->AddComponent<Recorder>("third");
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"first start@1", "first update@1", "first destroy@2", "second start@4",
                                               "second update@4", "third start@4", "third update@4"}));
}

// The renderer's lists by kind give what a walk over every object with GetComponent would: the first of
// its kind on each live, active object, in creation order.
TEST_F(RuntimeTest, ComponentsByKindMatchAWalkOverEveryObject) {
    Scene& scene = Scene::Current();
    // The slow reference: visits every live object and asks each for its first sprite.
    const auto expected = [&] {
        std::vector<const SpriteRenderer*> found;
        scene.ForEachLive([&](SceneObject& o) {
            if (const auto* sprite = o.GetComponent<SpriteRenderer>()) found.push_back(sprite);
        });
        return found;
    };
    // The same question put to the list by kind. Each sprite is also checked against the object it
    // is handed over with, since a mismatched pair could go unnoticed in the list alone.
    const auto listed = [&] {
        std::vector<const SpriteRenderer*> found;
        scene.ForEachLiveWith<SpriteRenderer>([&](SceneObject& o, SpriteRenderer& sprite) {
            EXPECT_EQ(sprite.gameObject, &o);
            found.push_back(&sprite);
        });
        return found;
    };
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b");
    SceneObject* c = scene.CreateObject("c", b);
    // Filled by the first step and used by a later one; the steps share one scene and must run in
    // the order written.
    std::vector<SpriteRenderer*> bSprites;
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"added against creation order",
         [&] {
             // Sprites are added to c, then a, then b, while the objects were created as a, b, c;
             // the list must follow the objects. The second sprite on b must stay out of it as
             // long as the first is there.
             c->AddComponent<SpriteRenderer>();
             a->AddComponent<Recorder>("not a sprite");
             a->AddComponent<SpriteRenderer>();
             bSprites.push_back(b->AddComponent<SpriteRenderer>());
             bSprites.push_back(b->AddComponent<SpriteRenderer>());
         }},
        {"a copy brings its own", [&] { scene.Instantiate(*b, a); }},
        {"the first of two removed",
         [&] {
             scene.Destroy(bSprites[0]);
             // Frees at once, without a frame, so b's second sprite has to take over as the first
             // of its kind right away.
             scene.FlushDestroyed();
         }},
        {"a parent made inactive", [&] { b->activeSelf = false; }},
        {"an object destroyed, not yet freed",
         [&] {
             b->activeSelf = true;
             // Takes along the copy placed under a earlier. Until the flush in the next step these
             // objects still occupy memory but must no longer be listed.
             scene.Destroy(a);
         }},
        {"freed", [&] { scene.FlushDestroyed(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        EXPECT_EQ(listed(), expected()) << name;
    }
    // A fixed number as well, because the comparisons above would also pass if both walks came
    // back empty.
    EXPECT_EQ(listed().size(), 2u);  // b's second and c's
}

}  // namespace
