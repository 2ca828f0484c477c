#pragma once
// A screen that picks a backend itself: only app/ may.
#include "platform/backends/sdl_gl/desktop_backend.h"
