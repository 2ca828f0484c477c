#pragma once

#include <string>

// How the layers under the screens tell the player something: the screen kit registers the
// toast it draws, so a service never includes a screen. Without one (a test, no screen yet)
// a notice is only logged by its sender.
struct PlayerNotices {
    using ToastSink = void (*)(const std::string& message, float seconds);

    static void SetToastSink(ToastSink sink);
    static void Toast(const std::string& message, float seconds);

private:
    static inline ToastSink toastSink = nullptr;
};
