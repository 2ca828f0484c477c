#pragma once

#include "platform/os/open_url.h"

// Hands addresses to the desktop's handler (xdg-open and friends) through SDL.
class SdlUrlOpener : public UrlOpenerBackend {
public:
    bool Open(const std::string& url) override;
};
