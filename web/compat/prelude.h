// Included first in every file of the browser build: what the desktop's C++ library brings along
// without being asked (std::to_string, timeval), and the system's PAGE_SIZE macro out of the way of
// the names that reuse it.
#pragma once

#include <limits.h>
#include <sys/time.h>

#include <string>

#undef PAGE_SIZE
