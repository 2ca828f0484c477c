#pragma once
// Down the layers, and system headers, are fine.
#include <string>

#include "game/notice.h"
#include "platform/ui/text.h"
