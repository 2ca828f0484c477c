#include "platform/backends/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/audio/audio.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/gl_ui_renderer.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_dump.h"

namespace {

constexpr const char* CANVAS = "#canvas";

// Longer gaps (a tab in the background, a debugger) count as one frame's worth: the cloud must not
// jump when the page comes back.
constexpr double MAX_FRAME_SECONDS = 0.1;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    Engine::Instance().Pause(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void*) {
    if (event->repeat) return EM_FALSE;
    const std::string key = event->key;
    Keyboard::Queue(key);
    if (BackRequest::IsBackKey(key)) BackRequest::Queue();
    return EM_FALSE;
}

void FrameCallback(void* backend) { static_cast<WebBackend*>(backend)->Frame(); }

}  // namespace

// The page's script calls these (web/shell.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void shardlume_pointer(int kind, float x, float y) {
    static constexpr Pointer::EventKind kinds[] = {Pointer::EventKind::Down, Pointer::EventKind::Move,
                                                   Pointer::EventKind::Up};
    if (kind < 0 || kind > 2) return;
    Pointer::Queue({kinds[kind], glm::vec2(x, y)});
}

EMSCRIPTEN_KEEPALIVE void shardlume_wheel(float x, float y) { Pointer::QueueWheel(glm::vec2(x, y)); }

EMSCRIPTEN_KEEPALIVE void shardlume_back() { BackRequest::Queue(); }

// The visible UI as JSON (what the desktop's --dump-ui writes), for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* shardlume_ui_dump() {
    static std::string json;
    json = UiDump::ToJson();
    return json.c_str();
}

}  // extern "C"

WebBackend::WebBackend() = default;
WebBackend::~WebBackend() = default;

bool WebBackend::Open(std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.alpha = EM_FALSE;
    // Screenshots of the page read what was drawn last.
    attributes.preserveDrawingBuffer = EM_TRUE;
    context = emscripten_webgl_create_context(CANVAS, &attributes);
    if (context <= 0) {
        error = "this browser gives the page no WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context));
    ReadCanvasSize();
    // A CSS pixel is about a 160th of an inch on phones and tablets (a desktop's nominal 96 would make
    // every phone a tablet: 390 x 844 CSS pixels at 96 are 9.7 inches); the desktop build assumes the same.
    Screen::dpi = static_cast<float>(160.0 * emscripten_get_device_pixel_ratio());
    renderer = std::make_unique<GlRenderer>();
    uiRenderer = std::make_unique<GlUiRenderer>();
    Engine::Instance().render = [this] {
        renderer->Render(Scene::Current(), Screen::width, Screen::height);
        uiRenderer->Render(Screen::width, Screen::height);
    };
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    return true;
}

void WebBackend::ReadCanvasSize() {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(CANVAS, &w, &h);
    if (w > 0 && h > 0) {
        Screen::width = w;
        Screen::height = h;
    }
}

void WebBackend::Run() {
    lastTime = emscripten_get_now();
    emscripten_set_main_loop_arg(FrameCallback, this, 0, EM_FALSE);
}

void WebBackend::Frame() {
    const double now = emscripten_get_now();
    double seconds = (now - lastTime) / 1000.0;
    lastTime = now;
    if (seconds > MAX_FRAME_SECONDS) seconds = MAX_FRAME_SECONDS;
    ReadCanvasSize();
    Engine::Instance().Step(seconds);
    Audio::FrameShown();
    if (Engine::Instance().QuitRequested()) {
        // A page cannot close itself: the game's end shows as the page's last frame.
        Log::Info("the game ended its run");
        emscripten_cancel_main_loop();
    }
}
