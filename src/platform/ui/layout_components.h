#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/layout_file.h"

namespace LayoutJson {

// The built-in components, in the order they are added to an element (graphics draw in it).
const std::vector<std::pair<std::string, UiLayout::ComponentReader>>& BuiltIn();

}  // namespace LayoutJson
