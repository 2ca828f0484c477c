// app/ may include every layer and a backend.
#include "platform/backends/sdl_gl/desktop_backend.h"
#include "screens/list.h"
