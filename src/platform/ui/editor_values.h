#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"

// Editor values of an element: the settings its screen's controller reads (speeds, texts,
// addresses), kept as written in the layout file.
class EditorValues : public Component {
public:
    nlohmann::json values = nlohmann::json::object();
    std::unique_ptr<Component> Clone() const override { return std::make_unique<EditorValues>(*this); }
};
