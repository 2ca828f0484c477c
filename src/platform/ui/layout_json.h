#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace LayoutJson {

// A layout file as JSON, parsed again only once the file has changed; faults as LayoutError naming no element.
const nlohmann::json& LoadJson(const std::string& file);

}  // namespace LayoutJson
