#pragma once

#include <memory>
#include <string>

class GlRenderer;
class GlUiRenderer;

// The engine in a browser page: a WebGL 2 context on the page's canvas, frames paced by the browser
// (requestAnimationFrame) with their real duration. The page's script hands in pointer events in
// canvas pixels, the back gesture and the page's visibility; the canvas follows the page's size.
class WebBackend {
public:
    WebBackend();
    ~WebBackend();

    // False (with the reason) when the page has no WebGL 2.
    bool Open(std::string& error);
    // Hands the frames to the browser and returns at once: the page runs the game from then on.
    void Run();

    // One frame: the canvas's size, the engine's step, the audio's turn.
    void Frame();

private:
    void ReadCanvasSize();
    long long context = 0;
    double lastTime = 0;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<GlUiRenderer> uiRenderer;
};
