/*
 * Runs the engine in an SDL window with an OpenGL context, from the command line to the exit
 * status. ParseArguments fills the options that Open works from; Open reads the script, places the
 * window, creates the context and installs the engine's render hook. Run then repeats events,
 * engine step, requested shots and buffer swap. The script's shot and quit hooks leave a path or a
 * flag, which Run looks at after the step. Screen carries the window and area sizes from event
 * handling to drawing. Close removes the hooks and releases what Open made, in an order that
 * matters.
 */
#include "platform/backends/sdl_gl/desktop_backend.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio.h"
#include "platform/backends/sdl_gl/backdrop.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/gl_ui_renderer.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/image/png_encoder.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/os/deep_link.h"
#include "platform/runtime/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_dump.h"

namespace {

// Whether a file could be created at `path` (without creating it): its folder exists and is one,
// and the path itself is not a folder.
bool CanWriteFileAt(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // With an error_code these checks return false instead of throwing, so a path that cannot be
    // examined does not throw out of ParseArguments.
    std::error_code code;
    const fs::path file(path);
    // The comma operator stores the reason first, then yields false. ParseArguments puts the flag
    // and the path in front of that reason.
    if (fs::is_directory(file, code)) return error = "is a folder", false;
    // A bare name such as "shot.png" has no parent path, so the working folder is checked;
    // "out/shot.png" checks "out".
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, code)) return error = "no folder " + folder.string(), false;
    if (::access(folder.c_str(), W_OK) != 0) return error = "the folder " + folder.string() + " is not writable", false;
    return true;
}

}  // namespace

bool DesktopBackend::ParseArguments(int argc, char** argv, Options& o, std::vector<std::string>& rest,
                                    std::string& error) {
    // The text must be a number to its last character: "60" passes, while "60f" leaves `end` at
    // the "f" and fails, as does an empty text.
    const auto number = [&](const std::string& text, long long& out) {
        char* end = nullptr;
        out = std::strtoll(text.c_str(), &end, 10);
        return !text.empty() && *end == '\0';
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A known flag in last position has no value to take; it fails each `hasValue` test and
        // lands in `rest` like an unknown argument.
        const bool hasValue = i + 1 < argc;
        long long n = 0;
        if (a == "--screenshot" && hasValue) {
            o.screenshotPath = argv[++i];
        } else if (a == "--screenshot-frame" && hasValue) {
            if (!number(argv[++i], n) || n < 1) return error = "--screenshot-frame wants a frame number", false;
            o.screenshotFrame = n;
        } else if (a == "--dump-ui" && hasValue) {
            o.dumpUiPath = argv[++i];
        } else if (a == "--script" && hasValue) {
            o.pointerScriptPath = argv[++i];
        } else if (a == "--frames" && hasValue) {
            if (!number(argv[++i], n) || n < 1) return error = "--frames wants a positive count", false;
            o.maxFrames = n;
        } else if (a == "--fixed-step" && hasValue) {
            char* end = nullptr;
            // Text without a number gives 0, which the next line refuses together with negative
            // steps and trailing characters. Zero must not pass, because Run reads it as "use the
            // real frame time".
            o.fixedDeltaTime = std::strtod(argv[++i], &end);
            if (*end != '\0' || o.fixedDeltaTime <= 0) return error = "--fixed-step wants seconds", false;
        } else if (a == "--size" && hasValue) {
            int w = 0, h = 0;
            // Both numbers have to be read: "540x960" gives 2 conversions, "540" just 1.
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 1 || h < 1)
                return error = "--size wants WxH", false;
            o.width = w;
            o.height = h;
            o.sizeGiven = true;
        } else {
            rest.push_back(a);
        }
    }
    // The default waits until the flags are read, so their order does not matter. With --frames
    // 300 the shot falls on frame 300; without --frames, on frame 60.
    if (!o.screenshotPath.empty() && o.screenshotFrame < 0) o.screenshotFrame = o.maxFrames > 0 ? o.maxFrames : 60;
    // A screenshot that can never be taken or written is found out before any window opens.
    if (o.screenshotFrame > 0 && o.maxFrames > 0 && o.screenshotFrame > o.maxFrames) {
        return error = "--screenshot-frame " + std::to_string(o.screenshotFrame) + " lies beyond --frames " +
                       std::to_string(o.maxFrames) + ": the screenshot would never be taken",
               false;
    }
    if (!o.screenshotPath.empty() && !CanWriteFileAt(o.screenshotPath, error)) {
        error = "--screenshot " + o.screenshotPath + ": " + error;
        return false;
    }
    return true;
}

// Constructor and destructor are defined here because the header only forward-declares the
// renderers and the backdrop, and unique_ptr needs their full types to delete them.
DesktopBackend::DesktopBackend() = default;
DesktopBackend::~DesktopBackend() { Close(); }

// On false, `error` holds the reason and members may be partly set; the destructor's Close copes
// with a null window or context.
bool DesktopBackend::Open(const Options& o, std::string& error) {
    options = o;
    // A script that cannot be read or parsed is refused before a window opens.
    if (!o.pointerScriptPath.empty()) {
        std::string text;
        try {
            text = FileSystem::ReadAllText(o.pointerScriptPath);
        } catch (const FileError& e) {
            error = e.what();
            return false;
        }
        const std::optional<PointerScript> script = PointerScript::Parse(text, error);
        if (!script) {
            error = o.pointerScriptPath + ": " + error;
            return false;
        }
        Engine::Instance().SetPointerScript(*script);
        // These hooks are static and capture `this`, so they must not outlive the backend; Close
        // clears them. The path is only stored here, since the picture can be read once the frame
        // is drawn.
        PointerScript::requestShot = [this](const std::string& path) { pendingShot = path; };
        PointerScript::requestQuit = [this] { quitAsked = true; };
        // The result tells whether the window took the key: F11 switches full screen as in
        // PumpEvents, other keys give false.
        PointerScript::windowKey = [this](const std::string& key) {
            if (key != "F11") return false;
            ToggleFullScreen();
            return true;
        };
    }
    // Touches are followed as touches: no synthetic mouse events for them, and no synthetic touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL cannot start: ") + SDL_GetError();
        return false;
    }
    // SDL applies these attributes when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    bool fullScreen = false;
    bool fitted = false;
    // Display bounds can be queried only once SDL's video part runs, so the place is chosen after
    // SDL_Init and before the window exists.
    windowed = ChoosePlace(fullScreen, fitted);
    window = SDL_CreateWindow(o.title.c_str(), windowed.x, windowed.y, windowed.w, windowed.h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    // The borders can be measured only on an existing window, hence this second placing step after
    // creation.
    KeepTitleBarOnScreen(fullScreen, fitted);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    // The swap interval belongs to the current context, so this cannot come before
    // SDL_GL_CreateContext.
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // The first screen is built before any event arrives: give it the real size now.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    Screen::FitArea(w, h);
    TrackWindow();
    ReadDisplayDpi();
    // The drawing objects come after the context and are destroyed before it in Close.
    renderer = std::make_unique<GlRenderer>();
    uiRenderer = std::make_unique<GlUiRenderer>();
    backdrop = std::make_unique<Backdrop>();
    // The order is back to front: backdrop beside the area, then the scene, then the UI. The
    // backdrop is skipped when the area fills the window in both directions.
    Engine::Instance().render = [this] {
        if (Screen::width < Screen::windowWidth || Screen::height < Screen::windowHeight)
            backdrop->Draw(Screen::windowWidth, Screen::windowHeight, Screen::originX, Screen::width);
        renderer->Render(Scene::Current(), Screen::width, Screen::height, Screen::originX, Screen::originY);
        // The UI over the 3-D scene.
        uiRenderer->Render(Screen::width, Screen::height, Screen::originX, Screen::originY);
    };
    return true;
}

namespace {

// A display whose bounds cannot be read, or are empty, is left out, so an index into the result
// need not be SDL's display index.
std::vector<WindowPlace::Rect> UsableAreas() {
    std::vector<WindowPlace::Rect> areas;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

}  // namespace

// Tries three sources in order: a size given on the command line, the remembered place, a fit to
// the first display. The flags are written only where they become true, so the caller must pass
// them in as false.
WindowPlace::Rect DesktopBackend::ChoosePlace(bool& fullScreen, bool& fitted) const {
    const std::vector<WindowPlace::Rect> areas = UsableAreas();
    const WindowPlace::Rect first = areas.empty() ? WindowPlace::Rect{0, 0, options.width, options.height} : areas[0];
    if (options.sizeGiven) {
        // On a 1920x1080 area at 0, 0 a 540x960 window gets x = (1920 - 540) / 2 = 690 and y =
        // (1080 - 960) / 2 = 60.
        const WindowPlace::Rect centred{first.x + (first.w - options.width) / 2,
                                        first.y + (first.h - options.height) / 2, options.width, options.height};
        // The last argument is the title bar's height, unknown before the window exists;
        // KeepTitleBarOnScreen repeats the call with the measured value.
        return WindowPlace::KeepOn(centred, first, 0);
    }
    if (!options.placeFile.empty()) {
        // A place on a display that is gone (or now smaller) is not kept.
        if (const auto kept = WindowPlace::Load(options.placeFile);
            kept && WindowPlace::FitsADisplay(kept->rect, areas)) {
            fullScreen = kept->fullScreen;
            return kept->rect;
        }
    }
    fitted = true;
    return WindowPlace::FirstWindow(first, options.width, options.height, 0);
}

void DesktopBackend::KeepTitleBarOnScreen(bool fullScreen, bool fitted) {
    int top = 0, left = 0, bottom = 0, right = 0;
    // Nothing moves in full screen, or when the window manager reports no borders or no title bar:
    // the first place then stands.
    if (fullScreen || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top <= 0) return;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return;
    const WindowPlace::Rect room{usable.x, usable.y, usable.w, usable.h};
    // A window the game sized is fitted again with its title bar; one asked for or kept only moves.
    const WindowPlace::Rect place = WindowPlace::KeepOn(
        fitted ? WindowPlace::FirstWindow(room, options.width, options.height, top) : windowed, room, top);
    // Size and position are requested only where they differ from what the window was created
    // with.
    if (place.w != windowed.w || place.h != windowed.h) SDL_SetWindowSize(window, place.w, place.h);
    if (place.x != windowed.x || place.y != windowed.y) SDL_SetWindowPosition(window, place.x, place.y);
    // Full-screen return and SavePlace both use `windowed`, so it must follow the correction.
    windowed = place;
}

// Runs once in Open and again after the events of each frame. If the display cannot be queried,
// the previous usable area stays in Screen.
void DesktopBackend::TrackWindow() {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    Screen::window = {x, y, w, h};
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) == 0)
        Screen::usableDisplay = {usable.x, usable.y, usable.w, usable.h};
}

void DesktopBackend::NoteWindowedPlace() {
    const Uint32 flags = SDL_GetWindowFlags(window);
    // The desktop full-screen flag contains the plain full-screen bit, so one test covers both
    // modes. Without this filter a full-screen, maximised or minimised geometry would replace the
    // one to come back to.
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        windowed = {x, y, w, h};
    }
}

void DesktopBackend::ToggleFullScreen() {
    // Read before the switch, because afterwards the flags describe the new mode and the restore
    // below would be decided wrongly.
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Warning(std::string("full screen: ") + SDL_GetError());
        return;
    }
    // Back from full screen, the window returns to where it was (not every window manager does it).
    if (full) {
        SDL_SetWindowSize(window, windowed.w, windowed.h);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
}

void DesktopBackend::SavePlace() {
    // A run given its size (a test, a screenshot for the docs) is not the player's window.
    if (options.placeFile.empty() || options.sizeGiven || !window) return;
    // The windowed rectangle is stored even in full screen: the next run opens full screen again
    // and still has a place to return to.
    const WindowPlace::Remembered place{windowed, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0};
    if (std::string error; !WindowPlace::Save(options.placeFile, place, error))
        Log::Warning("the window's place is not kept: " + error);
}

// Sizes are measured before the loop, so positions are converted with the layout the frame began
// with, and again after it, so the engine step sees the result of a resize.
void DesktopBackend::PumpEvents(bool& quit) {
    int w = 0, h = 0, windowW = 0, windowH = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    SDL_GetWindowSize(window, &windowW, &windowH);
    Screen::FitArea(w, h);
    // On a high-density display the drawable has more pixels than the window has units: 1080 over
    // 540 gives 2. A zero window size falls back to 1 and avoids the division.
    const float scaleX = windowW > 0 ? static_cast<float>(w) / windowW : 1.0f;
    const float scaleY = windowH > 0 ? static_cast<float>(h) / windowH : 1.0f;
    // Pointer positions are the game area's pixels with the origin at its bottom left; beside the
    // area they lie outside it, so a drag that leaves the area goes on.
    const glm::vec2 origin(static_cast<float>(Screen::originX), static_cast<float>(Screen::originY));
    // SDL counts y downwards from the top. With a 540x960 window and a 1080x1920 drawable, a click
    // at 100, 200 becomes 200, 1920 - 400 = 1520, less the area's origin.
    const auto fromWindow = [&](int x, int y) { return glm::vec2(x * scaleX, h - y * scaleY) - origin; };
    // SDL gives touches as fractions of the window, so they are multiplied by the drawable size:
    // 0.5, 0.25 on 1080x1920 is 540, 1440 before the origin is taken off.
    const auto fromTouch = [&](float x, float y) { return glm::vec2(x * w, h - y * h) - origin; };
    if (DeepLinks::TakeForegroundRequest()) {
        // Restoring comes first, so that a minimised window is visible when it is raised.
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    NoteWindowedPlace();
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Engine::Instance().Pause(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) Engine::Instance().Pause(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Pointer::Queue({Pointer::EventKind::Down, fromWindow(e.button.x, e.button.y)});
                // The side button a browser goes back with.
                if (e.button.button == SDL_BUTTON_X1) BackRequest::Queue();
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Pointer::Queue({Pointer::EventKind::Up, fromWindow(e.button.x, e.button.y)});
                break;
            case SDL_KEYDOWN: {
                // A held key sends repeats; dropping them makes one press one key, and keeps a
                // held F11 from flipping full screen back and forth.
                if (e.key.repeat) break;
                // F11 and Alt+Enter are the window's own: the game never sees them.
                if (e.key.keysym.sym == SDLK_F11 ||
                    ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                     (e.key.keysym.mod & KMOD_ALT))) {
                    ToggleFullScreen();
                    break;
                }
                const std::string key = SDL_GetKeyName(e.key.keysym.sym);
                Keyboard::Queue(key);
                // A back key is queued twice over, as a key and as a back request.
                if (BackRequest::IsBackKey(key)) BackRequest::Queue();
                break;
            }
            case SDL_MOUSEWHEEL: {
                // With reversed ("natural") scrolling SDL sends negated amounts; the factor turns
                // them back to one common direction.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Pointer::QueueWheel(glm::vec2(e.wheel.x, e.wheel.y) * flip);
                break;
            }
            case SDL_MOUSEMOTION: Pointer::Queue({Pointer::EventKind::Move, fromWindow(e.motion.x, e.motion.y)}); break;
            case SDL_FINGERDOWN:
                // One finger at a time acts as the pointer. While it is down, others are ignored,
                // and their motion and lifting do not match `activeFinger`.
                if (activeFinger < 0) {
                    activeFinger = static_cast<long long>(e.tfinger.fingerId);
                    Pointer::Queue({Pointer::EventKind::Down, fromTouch(e.tfinger.x, e.tfinger.y)});
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<long long>(e.tfinger.fingerId) == activeFinger) {
                    Pointer::Queue({Pointer::EventKind::Move, fromTouch(e.tfinger.x, e.tfinger.y)});
                }
                break;
            case SDL_FINGERUP:
                if (static_cast<long long>(e.tfinger.fingerId) == activeFinger) {
                    Pointer::Queue({Pointer::EventKind::Up, fromTouch(e.tfinger.x, e.tfinger.y)});
                    // -1 means no finger is followed, so the next touch can take over.
                    activeFinger = -1;
                }
                break;
            default: break;
        }
    }
    // A resize (or full screen) lays the area out again; the UI and the camera follow its size.
    SDL_GL_GetDrawableSize(window, &w, &h);
    Screen::FitArea(w, h);
    TrackWindow();
    ReadDisplayDpi();
}

void DesktopBackend::ReadDisplayDpi() {
    float dpi = 0;
    // The first value SDL returns is the diagonal density. On failure or zero, Screen::dpi keeps
    // what it had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dpi, nullptr, nullptr) == 0 && dpi > 0) Screen::dpi = dpi;
}

// Needs a successful Open. Returns 1 when a requested picture was not written, otherwise 0; a
// failed shot does not stop the run.
int DesktopBackend::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool quit = false;
    int status = 0;
    bool screenshotTaken = false;
    long long frame = 1;
    // Frames count from 1 and a negative maximum means no limit. A quit seen in PumpEvents still
    // lets the current frame finish, as the condition is tested afterwards.
    for (; !quit && (options.maxFrames < 0 || frame <= options.maxFrames); ++frame) {
        PumpEvents(quit);
        const auto now = Clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        // A fixed step replaces the measured time, so the game time per frame no longer depends on
        // the machine's speed.
        Engine::Instance().Step(options.fixedDeltaTime > 0 ? options.fixedDeltaTime : real);
        // Shots are taken between the step and the swap, because the back buffer's content is
        // undefined once it has been swapped.
        if (frame == options.screenshotFrame && !options.screenshotPath.empty()) {
            if (!WriteShot(options.screenshotPath, options.dumpUiPath)) status = 1;
            screenshotTaken = true;
        }
        // A shot the script asked for fails the run as the flag's does.
        if (!pendingShot.empty()) {
            // The UI dump goes beside the picture: "out/a.png" gives "out/a.json".
            const std::filesystem::path png(pendingShot);
            if (!WriteShot(pendingShot, std::filesystem::path(png).replace_extension(".json").string())) status = 1;
            // Emptied whether or not writing succeeded, or the same shot would be written again on
            // the next frame.
            pendingShot.clear();
        }
        SDL_GL_SwapWindow(window);
        Audio::FrameShown();
        // Checked after shots and swap, so the frame that asks to quit is still captured and
        // shown.
        if (quitAsked || Engine::Instance().QuitRequested()) {
            Log::Info(std::string(quitAsked ? "script" : "the game") + ": quit at frame " + std::to_string(frame) +
                      ", " + std::to_string(Engine::Instance().time()) + " s of game time");
            ++frame;  // as the loop would: the frames run are counted the same way
            break;
        }
    }
    // A run cut short while its script still waited says what it waited for.
    if (const std::string waiting = Engine::Instance().Script().Waiting(); !waiting.empty())
        Log::Warning("script: the run ended at its " + waiting);
    // With a screenshot path the dump belongs to the shot's frame and WriteShot wrote it;
    // otherwise the final state is dumped here.
    if (options.screenshotPath.empty()) DumpUi();
    // A run asked for a screenshot fails without one, also when the window closed too early.
    if (!options.screenshotPath.empty() && !screenshotTaken) {
        // The loop has already counted past the last frame: a window closed during frame 12 leaves
        // `frame` at 13, and 12 is reported.
        Log::Error("Screenshot not written: the window closed at frame " + std::to_string(frame - 1) +
                   ", before frame " + std::to_string(options.screenshotFrame));
        status = 1;
    }
    return status;
}

bool DesktopBackend::WriteShot(const std::string& png, const std::string& dump) const {
    const Texture pixels = ReadPixels();
    std::string error;
    if (!PngEncoder::WriteRgba(png, pixels.width, pixels.height, pixels.pixels, error)) {
        Log::Error("Screenshot not written: " + error);
        return false;
    }
    // A failed dump is logged but does not change the result, which speaks for the picture alone.
    if (!dump.empty() && !UiDump::Write(dump, error)) Log::Error("UI dump not written: " + error);
    return true;
}

void DesktopBackend::DumpUi() const {
    std::string error;
    if (!options.dumpUiPath.empty() && !UiDump::Write(options.dumpUiPath, error))
        Log::Error("UI dump not written: " + error);
}

Texture DesktopBackend::ReadPixels() const {
    Texture t;
    // The drawable size is in real pixels; the window size would cut the picture short on a
    // high-density display.
    SDL_GL_GetDrawableSize(window, &t.width, &t.height);
    t.pixels.resize(static_cast<size_t>(t.width) * t.height * 4);
    std::vector<uint8_t> bottomUp(t.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(t.width) * 4;
    for (int y = 0; y < t.height; ++y) {
        // OpenGL delivers the bottom row first, so rows are copied in reverse: with a height of 3,
        // row 0 of the result comes from row 2.
        std::copy_n(bottomUp.begin() + static_cast<long>((t.height - 1 - y) * row), row,
                    t.pixels.begin() + static_cast<long>(y * row));
    }
    return t;
}

// Before Open and after Close there are no renderers, and both counts are 0.
int DesktopBackend::DrawCalls() const { return (renderer ? renderer->drawCalls : 0) + UiDrawCalls(); }
int DesktopBackend::UiDrawCalls() const { return uiRenderer ? uiRenderer->drawCalls : 0; }

// The hooks go first, since they point into this object. SavePlace still reads the window's flags,
// and the drawing objects go while the context exists. Pointers end as null, so the destructor can
// follow an explicit Close without releasing anything twice.
void DesktopBackend::Close() {
    if (Engine::Instance().render) Engine::Instance().render = nullptr;
    PointerScript::requestShot = nullptr;
    PointerScript::requestQuit = nullptr;
    PointerScript::windowKey = nullptr;
    SavePlace();
    renderer.reset();
    uiRenderer.reset();
    backdrop.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
