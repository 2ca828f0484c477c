/*
 * Tests the animator by loading controllers from JSON, attaching them to scene objects and
 * stepping the engine in fixed 0.05 s frames. Parameters set by the test drive the transitions,
 * the current clip writes its tweened values to the object, and the end of a clip sends a named
 * event to the object's components. The remaining tests change the component list from inside such
 * an event and feed in descriptions that must be rejected.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/anim/animator.h"
#include "platform/runtime/engine.h"

namespace {

// The usual path is Hidden, Show, Idle, Hide. Show moves on by itself when its clip ends, Idle
// loops until both of its conditions hold, and Hide has no way out, so only Play leaves it.
const char* DIALOG = R"({
  "parameters": {"IsDisplay": false, "DialogState": 0},
  "defaultState": "Hidden",
  "states": [
    {"name": "Hidden", "clip": {"duration": 0, "tweens": [{"property": "opacity", "from": 0, "to": 0}]},
     "transitions": [{"to": "Show", "conditions": [{"parameter": "IsDisplay", "equals": true}]}]},
    {"name": "Show", "clip": {"duration": 0.2, "event": "OnShown",
       "tweens": [{"property": "scale", "from": [0, 0, 0], "to": [1, 1, 1]},
                  {"property": "opacity", "from": 0, "to": 1}]},
     "transitions": [{"to": "Idle", "afterClipEnd": true},
                     {"to": "Hide", "conditions": [{"parameter": "IsDisplay", "equals": false}]}]},
    {"name": "Idle", "clip": {"duration": 1, "loop": true,
       "tweens": [{"property": "rotation", "from": [0, 0, 0], "to": [0, 0, 90]}]},
     "transitions": [{"to": "Hide", "conditions": [{"parameter": "IsDisplay", "equals": false},
                                                   {"parameter": "DialogState", "greater": 1}]}]},
    {"name": "Hide", "clip": {"duration": 0.1, "event": "OnHidden",
       "tweens": [{"property": "position", "from": [0, 0, 0], "to": [0, -10, 0]}]}}
  ]})";

class Dialog : public Component {
public:
    int shown = 0, hidden = 0;
    void Awake() override {
        RegisterAnimationEvent("OnShown", [this] { ++shown; });
        RegisterAnimationEvent("OnHidden", [this] { ++hidden; });
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    // The engine is one shared instance, so it is reset on both sides of a test to keep objects
    // and frame counts from leaking into the next.
    void SetUp() override { Engine::Instance().Reset(); }
    void TearDown() override { Engine::Instance().Reset(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Step(0.05);
    }
};

TEST_F(AnimatorTest, ParametersStatesTweensAndEvents) {
    auto controller = std::make_shared<const AnimatorController>(AnimatorController::FromJson(DIALOG));
    SceneObject* object = Scene::Current().CreateObject("dialog");
    Dialog* dialog = object->AddComponent<Dialog>();
    Animator* animator = object->AddComponent<Animator>(controller);
    EXPECT_FALSE(animator->GetBool("IsDisplay"));
    EXPECT_EQ(animator->GetInteger("DialogState"), 0);

    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    EXPECT_EQ(object->opacity, 0.0f);

    animator->SetBool("IsDisplay", true);
    Frames(1);  // the transition is taken
    // The frame that takes the transition does not advance the new clip. If it did, the two frames
    // that follow would bring the scale to 0.15 / 0.2 = 0.75 instead of 0.5.
    EXPECT_EQ(animator->CurrentState(), "Show");
    Frames(2);  // 0.1 s of 0.2: half way
    EXPECT_NEAR(object->localScale.x, 0.5f, 1e-5);
    EXPECT_NEAR(object->opacity, 0.5f, 1e-5);
    EXPECT_EQ(dialog->shown, 0);
    Frames(2);  // the clip ends: its event once, then the exit-time transition
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_NEAR(object->localScale.x, 1.0f, 1e-5);

    // Both conditions must hold.
    animator->SetBool("IsDisplay", false);
    // IsDisplay is now false, but DialogState is 0 and the other condition needs more than 1, so
    // Idle goes on.
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetInteger("DialogState", 2);
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Hide");
    // Hide lasts two frames; the two extra ones show that a finished clip holds its last pose and
    // does not send its event again.
    Frames(4);
    EXPECT_EQ(dialog->hidden, 1);
    EXPECT_NEAR(object->localPosition.y, -10, 1e-5);
    EXPECT_EQ(dialog->shown, 1);

    // Played by name.
    animator->Play("Show");
    EXPECT_EQ(animator->CurrentState(), "Show");
    // Play takes effect without a frame: the object already has the first pose of Show, not the
    // full scale it had before.
    EXPECT_EQ(object->localScale, glm::vec3(0, 0, 0));
}

// The end-of-clip event may change the components of the object it is sent to.
TEST_F(AnimatorTest, AnEndOfClipEventMayChangeTheObjectsComponents) {
    // The clip lasts a single frame and the state has no transitions, so an event sent again at
    // the clip's end would show up within the three frames run below.
    const char* POP = R"({"states": [{"name": "Pop", "clip": {"duration": 0.05, "event": "OnPopped"}}]})";
    struct Case {
        const char* name;
        std::function<void(Component& handler)> onPopped;
    };
    const Case cases[] = {
        {"adds components",
         [](Component& handler) {
             // Several additions make it likely that a growing list moves its storage while the
             // event is still being handed round.
             for (int i = 0; i < 8; ++i) handler.gameObject->AddComponent<Component>();
         }},
        {"replaces its own handler", [](Component& handler) { handler.RegisterAnimationEvent("OnPopped", [] {}); }},
        {"removes the animator",
         [](Component& handler) { Scene::Current().Destroy(handler.gameObject->GetComponent<Animator>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Instance().Reset();
        SceneObject* object = Scene::Current().CreateObject("pop");
        auto* handler = object->AddComponent<Component>();
        int calls = 0;
        // The lambda refers to locals of this pass, so it may run only within the Frames call
        // below; the Reset of the next pass removes the object that holds it.
        handler->RegisterAnimationEvent("OnPopped", [&, handler] {
            c.onPopped(*handler);
            ++calls;  // after the change: the handler must still be there
        });
        // Later components are asked too: one that takes the event, after the animator.
        object->AddComponent<Animator>(std::make_shared<const AnimatorController>(AnimatorController::FromJson(POP)));
        int laterCalls = 0;
        object->AddComponent<Component>()->RegisterAnimationEvent("OnPopped", [&] { ++laterCalls; });
        Frames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(laterCalls, 1);
    }
}

TEST_F(AnimatorTest, BadDescriptionsSayWhy) {
    // In order: broken JSON, states that are not a list, a transition to an unknown state, an
    // unknown tween property, an unknown default state, and a condition without a comparison. Each
    // must fail while loading, not later during play.
    for (const char* bad :
         {"{", "{\"states\": 5}", R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})",
          R"({"states": [{"name": "A", "clip": {"tweens": [{"property": "colour", "from": 0, "to": 1}]}}]})",
          R"({"defaultState": "Z", "states": [{"name": "A"}]})",
          R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "p"}]}]}]})"}) {
        EXPECT_THROW(AnimatorController::FromJson(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
