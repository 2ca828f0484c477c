#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/sdl_gl/window_place.h"
#include "platform/image/texture.h"

class Backdrop;
class GlRenderer;
class GlUiRenderer;
struct SDL_Window;

// The engine in a real window: SDL2 for the window, input and the GL context (desktop GL 3.3
// core), frames paced by vsync with their real duration. The headless backend's pointer script
// drives it too, and it can write a screenshot after a given frame.
class DesktopBackend {
public:
    struct Options {
        int width = 540;
        int height = 960;
        // --size: that size, neither the remembered place (which such a run leaves as it was) nor
        // the display's fit.
        bool sizeGiven = false;
        // Where the window's place and size are kept between runs; none: not kept.
        std::string placeFile;
        std::string title = "Shardlume";
        bool vsync = true;
        double fixedDeltaTime = 0;  // 0: the real frame time
        long long maxFrames = -1;   // -1: until the window is closed
        std::string screenshotPath;
        long long screenshotFrame = -1;
        std::string pointerScriptPath;
        std::string dumpUiPath;  // the visible UI tree as JSON, at the screenshot frame or at exit
    };

    // Reads the shared flags: --screenshot FILE.png [--screenshot-frame N] (default: the last frame,
    // or frame 60), --script FILE (pointer events, taps by name, keys), --frames N, --size WxH,
    // --fixed-step SECONDS, --dump-ui FILE. A script may also take screenshots and end the run.
    // Unknown arguments are left for the caller in `rest`. False (with the reason) on a bad value.
    static bool ParseArguments(int argc, char** argv, Options& options, std::vector<std::string>& rest,
                               std::string& error);

    DesktopBackend();
    ~DesktopBackend();

    bool Open(const Options& options, std::string& error);
    // Runs frames until the window closes (or maxFrames); the exit status for main().
    int Run();
    // The pixels of the last rendered frame, rows top to bottom.
    Texture ReadPixels() const;
    int DrawCalls() const;
    // Draw calls of the UI in the last frame (also counted in DrawCalls).
    int UiDrawCalls() const;
    void Close();

private:
    // The tablet test at start-up needs the display density before the first event arrives.
    void ReadDisplayDpi();
    void PumpEvents(bool& quit);
    // The window's first place: remembered, asked for, or fitted to the display; and once the
    // window manager has told its title bar's height, moved so that the title bar is on screen too.
    // `fitted`: the game chose the size from the display (neither asked for nor kept).
    WindowPlace::Rect ChoosePlace(bool& fullScreen, bool& fitted) const;
    void KeepTitleBarOnScreen(bool fullScreen, bool fitted);
    // Notes where the window is, for the UI dump.
    void TrackWindow();
    // The place to remember and to come back to from full screen: the window's while it is a
    // plain window (moved or resized by the player).
    void NoteWindowedPlace();
    void ToggleFullScreen();
    void SavePlace();
    WindowPlace::Rect windowed;
    Options options;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    void DumpUi() const;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<GlUiRenderer> uiRenderer;
    std::unique_ptr<Backdrop> backdrop;
    long long activeFinger = -1;
    // Asked for by the script: written after the frame that asked is drawn.
    std::string pendingShot;
    bool quitAsked = false;
    // False (logged) when the picture could not be written.
    bool WriteShot(const std::string& png, const std::string& dump) const;
};
