/*
 * Passes an address to SDL and logs SDL's reason when that fails.
 */
#include "platform/backends/sdl_gl/sdl_url_opener.h"

#include <SDL.h>

#include "platform/core/log.h"

bool SdlUrlOpener::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning(std::string("SDL_OpenURL: ") + SDL_GetError());
    return false;
}
