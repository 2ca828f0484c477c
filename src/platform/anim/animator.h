#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

// A small clip: tweens of the object's local position, scale, rotation (Euler angles) or opacity
// over `duration` seconds, and an event (a named method of the object's components) at its end.
struct AnimationClip {
    enum class Property { Position, Scale, Rotation, Opacity };
    struct Tween {
        Property property = Property::Position;
        glm::vec3 from{0, 0, 0};
        glm::vec3 to{0, 0, 0};  // opacity uses x
    };
    float duration = 0;
    bool loop = false;
    std::vector<Tween> tweens;
    std::string endEvent;
};

// The states, parameters and transitions of an animator, as the scene assets describe them.
struct AnimatorController {
    struct Condition {
        std::string parameter;
        enum class Test { Equals, NotEquals, Greater, Less } test = Test::Equals;
        int value = 0;  // bools are 0 and 1
    };
    struct Transition {
        std::string to;
        std::vector<Condition> conditions;
        bool afterClipEnd = false;  // only once the state's clip has played to its end
    };
    struct State {
        std::string name;
        AnimationClip clip;
        std::vector<Transition> transitions;
    };

    std::map<std::string, int> parameters;  // name -> start value
    std::map<std::string, bool> boolParameters;
    std::vector<State> states;
    std::string defaultState;

    const State* Find(const std::string& name) const;

    // {"parameters": {"IsDisplay": false, "DialogState": 0}, "defaultState": "Hidden",
    //  "states": [{"name": "Show", "clip": {"duration": 0.3, "loop": false, "event": "OnShown",
    //              "tweens": [{"property": "scale", "from": [0,0,0], "to": [1,1,1]}]},
    //              "transitions": [{"to": "Hide", "afterClipEnd": false,
    //                               "conditions": [{"parameter": "IsDisplay", "equals": false}]}]}]}
    // Throws std::invalid_argument with the reason on a description that does not read.
    static AnimatorController FromJson(const std::string& text);
};

// Plays an AnimatorController on its object: named bool and int parameters, states played by name,
// transitions on parameter values, end-of-clip events.
class Animator : public Component {
public:
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    void SetBool(const std::string& name, bool value) { values[name] = value ? 1 : 0; }
    bool GetBool(const std::string& name) const { return Value(name) != 0; }
    void SetInteger(const std::string& name, int value) { values[name] = value; }
    int GetInteger(const std::string& name) const { return Value(name); }
    void Play(const std::string& stateName);

    const std::string& CurrentState() const { return current; }
    float StateTime() const { return stateTime; }

    void Start() override;
    void Update() override;

private:
    int Value(const std::string& name) const;
    void Apply(const AnimationClip& clip, float t);
    bool Holds(const AnimatorController::Condition& c) const;

    std::shared_ptr<const AnimatorController> controller;
    std::map<std::string, int> values;
    std::string current;
    float stateTime = 0;
    bool endReached = false;
};
