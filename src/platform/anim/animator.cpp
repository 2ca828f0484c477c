/*
 * Reads a JSON description into a checked AnimatorController and plays it on a game object.
 * FromJson refuses a bad description as a whole, so the playing code can rely on the states that
 * transitions name. An Animator holds the controller as const and keeps its own parameter values,
 * current state and time. Update moves the time on, poses the object through Apply, sends the end
 * event, then looks for a transition whose conditions hold. Play is the one way into another state
 * and starts its time from zero.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/runtime/engine.h"

namespace {

using Json = nlohmann::json;

// A bare number fills x alone, which is the part opacity reads: 0.5 becomes (0.5, 0, 0).
glm::vec3 Vector(const Json& j) {
    if (j.is_number()) return glm::vec3(j.get<float>(), 0, 0);
    if (!j.is_array() || j.size() != 3) throw std::invalid_argument("a tween value must be a number or [x, y, z]");
    return glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

AnimationClip::Property PropertyNamed(const std::string& name) {
    if (name == "position") return AnimationClip::Property::Position;
    if (name == "scale") return AnimationClip::Property::Scale;
    if (name == "rotation") return AnimationClip::Property::Rotation;
    if (name == "opacity") return AnimationClip::Property::Opacity;
    throw std::invalid_argument("unknown tween property \"" + name + "\"");
}

}  // namespace

// With duplicate names the first state wins. The pointer leads into `states`, so it holds only
// while that vector is left unchanged.
const AnimatorController::State* AnimatorController::Find(const std::string& name) const {
    for (const State& s : states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

AnimatorController AnimatorController::FromJson(const std::string& text) {
    AnimatorController controller;
    try {
        const Json doc = Json::parse(text);
        const Json parameters = doc.value("parameters", Json::object());
        for (const auto& [name, value] : parameters.items()) {
            if (value.is_boolean()) {
                // Bools share the int map as 0 and 1, so that conditions compare both kinds in one
                // way.
                controller.parameters[name] = value.get<bool>() ? 1 : 0;
                controller.boolParameters[name] = true;
            } else {
                controller.parameters[name] = value.get<int>();
            }
        }
        for (const Json& s : doc.at("states")) {
            State state;
            state.name = s.at("name").get<std::string>();
            if (s.contains("clip")) {
                const Json& c = s["clip"];
                // A clip without a duration counts as finished at once: it shows its `to` values
                // and its event goes out on the first Update.
                state.clip.duration = c.value("duration", 0.0f);
                state.clip.loop = c.value("loop", false);
                state.clip.endEvent = c.value("event", std::string());
                const Json tweens = c.value("tweens", Json::array());
                for (const Json& t : tweens) {
                    state.clip.tweens.push_back(
                        {PropertyNamed(t.at("property").get<std::string>()), Vector(t.at("from")), Vector(t.at("to"))});
                }
            }
            const Json transitions = s.value("transitions", Json::array());
            for (const Json& t : transitions) {
                Transition transition;
                transition.to = t.at("to").get<std::string>();
                transition.afterClipEnd = t.value("afterClipEnd", false);
                const Json conditions = t.value("conditions", Json::array());
                for (const Json& c : conditions) {
                    Condition condition;
                    condition.parameter = c.at("parameter").get<std::string>();
                    const auto read = [](const Json& v) {
                        return v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<int>();
                    };
                    // The first key found in this order decides, and any further one is ignored.
                    // "equals" needs no test set, as it is the default.
                    if (c.contains("equals")) {
                        condition.value = read(c["equals"]);
                    } else if (c.contains("notEquals")) {
                        condition.test = Condition::Test::NotEquals;
                        condition.value = read(c["notEquals"]);
                    } else if (c.contains("greater")) {
                        condition.test = Condition::Test::Greater;
                        condition.value = read(c["greater"]);
                    } else if (c.contains("less")) {
                        condition.test = Condition::Test::Less;
                        condition.value = read(c["less"]);
                    } else {
                        throw std::invalid_argument("a condition needs equals, notEquals, greater or less");
                    }
                    transition.conditions.push_back(condition);
                }
                state.transitions.push_back(transition);
            }
            controller.states.push_back(std::move(state));
        }
        // Without a "defaultState" the first state listed is the start; with no states at all the
        // name stays empty.
        controller.defaultState = doc.value("defaultState", controller.states.empty() ? "" : controller.states[0].name);
    } catch (const Json::exception& e) {
        // JSON errors become the one exception type callers are promised. The invalid_argument
        // thrown above passes by this handler unchanged.
        throw std::invalid_argument(std::string("animator description: ") + e.what());
    }
    // Checked only once every state is read, since a transition may name a state further down.
    for (const State& s : controller.states) {
        for (const Transition& t : s.transitions) {
            if (!controller.Find(t.to)) throw std::invalid_argument("transition to unknown state \"" + t.to + "\"");
        }
    }
    if (!controller.defaultState.empty() && !controller.Find(controller.defaultState)) {
        throw std::invalid_argument("unknown default state \"" + controller.defaultState + "\"");
    }
    return controller;
}

// The start values are copied, so animators sharing one controller don't change each other's
// parameters. The controller is read at once and must not be null.
Animator::Animator(std::shared_ptr<const AnimatorController> c) : controller(std::move(c)) {
    values = controller->parameters;
    current = controller->defaultState;
}

// A name never set nor described reads as 0, and so as false for a bool.
int Animator::Value(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? 0 : found->second;
}

// Playing the current state again restarts it. An unknown name leaves the running state as it was,
// and parameters keep their values in either case.
void Animator::Play(const std::string& stateName) {
    if (!controller->Find(stateName)) {
        Log::Warning("Animator has no state \"" + stateName + "\"");
        return;
    }
    current = stateName;
    stateTime = 0;
    endReached = false;
    if (const auto* state = controller->Find(current)) Apply(state->clip, 0);
}

// Poses the object at time 0 of its state, so it does not wait for the first Update to take the
// clip's starting values.
void Animator::Start() {
    if (const auto* state = controller->Find(current)) Apply(state->clip, 0);
}

bool Animator::Holds(const AnimatorController::Condition& c) const {
    const int v = Value(c.parameter);
    switch (c.test) {
        case AnimatorController::Condition::Test::Equals: return v == c.value;
        case AnimatorController::Condition::Test::NotEquals: return v != c.value;
        case AnimatorController::Condition::Test::Greater: return v > c.value;
        case AnimatorController::Condition::Test::Less: return v < c.value;
    }
    return false;
}

void Animator::Apply(const AnimationClip& clip, float t) {
    // The share of the clip played, held at 1 past the end: 0.15 s of a 0.3 s clip gives 0.5, so a
    // tween from 0 to 1 stands at 0.5. A zero duration goes straight to 1, which also avoids
    // dividing by it.
    const float u = clip.duration > 0 ? std::clamp(t / clip.duration, 0.0f, 1.0f) : 1.0f;
    for (const auto& tween : clip.tweens) {
        const glm::vec3 value = tween.from + (tween.to - tween.from) * u;
        switch (tween.property) {
            case AnimationClip::Property::Position: gameObject->localPosition = value; break;
            case AnimationClip::Property::Scale: gameObject->localScale = value; break;
            case AnimationClip::Property::Rotation: gameObject->SetLocalEulerAngles(value); break;
            case AnimationClip::Property::Opacity: gameObject->opacity = value.x; break;
        }
    }
}

void Animator::Update() {
    const AnimatorController::State* state = controller->Find(current);
    if (!state) return;
    stateTime += static_cast<float>(Engine::Instance().deltaTime());
    const AnimationClip& clip = state->clip;
    float t = stateTime;
    // `stateTime` itself keeps growing; only the clip's time wraps: 5 s into a 2 s loop is 1 s.
    // The duration check keeps fmod from a zero divisor.
    if (clip.loop && clip.duration > 0) t = std::fmod(stateTime, clip.duration);
    Apply(clip, t);
    // Runs once per Play, after the final pose is applied, so handlers see the object where the
    // clip leaves it. A looping clip never gets here: it sends no event and its `afterClipEnd`
    // transitions never open.
    if (!clip.loop && !endReached && stateTime >= clip.duration) {
        endReached = true;
        if (!clip.endEvent.empty()) {
            bool handled = false;
            // By index, up to the components there were: a handler may add some.
            const auto& components = gameObject->Components();
            const size_t count = components.size();
            // The call stands before `||` so that every component gets the event, even after one
            // has taken it.
            for (size_t i = 0; i < count; ++i) handled = components[i]->OnAnimationEvent(clip.endEvent) || handled;
            if (!handled) Log::Warning("No component takes the animation event \"" + clip.endEvent + "\"");
        }
    }
    // The order in the description is the priority: the first transition that holds is taken, at
    // most one per Update. One without conditions holds at once, or as soon as the clip ends if it
    // has `afterClipEnd`.
    for (const auto& transition : state->transitions) {
        if (transition.afterClipEnd && !endReached) continue;
        bool all = true;
        for (const auto& c : transition.conditions) all = all && Holds(c);
        if (all) {
            Play(transition.to);
            break;
        }
    }
}
