#pragma once
// Draws the running scenes. Once initialised it renders on every frame's render hook:
// each enabled camera by depth, with its culling mask, over the active and persistent scenes
// (opaque work first, then transparent back to front), then raises `onDrawOverlay` where the
// UI submits its 2D geometry (UiDraw), then draws that on top.
//
// Headless (Init(false), the default) a frame costs nothing beyond dropping the UI
// geometry. Screenshot() works either way: without a window it makes a hidden offscreen
// GL context on demand.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "util/Event.h"

class Renderer {
public:
    static Renderer& Instance();

    // Hooks the renderer into the frame loop (once). With `withGL` it draws with the current
    // context (a window's) or, if there is none, with an offscreen one sized like the Screen.
    // Returns false when GL was asked for and none could be made; it then runs headless.
    bool Init(bool withGL);
    // Releases GL objects and goes headless (the window closes).
    void Shutdown();
    bool hasGL() const { return gl_; }

    // Draws one frame (the render hook calls it).
    void RenderFrame();
    // Renders the current frame offscreen at the Screen's size and writes it as a PNG.
    // Logs an error and returns false when no context can be made or the file cannot be
    // written.
    bool Screenshot(const std::string& pngPath);
    // Renders the current frame offscreen and returns its RGBA pixels, top row first.
    bool CaptureFrame(std::vector<unsigned char>& rgba, int& width, int& height);
    // Waits until the GPU has finished the submitted work (benchmarks).
    void Finish();

    // Raised after the 3D pass; the UI draws here with UiDraw.
    Event<> onDrawOverlay;

    struct Stats {
        std::size_t drawCalls = 0;
        std::size_t instances = 0;
        std::size_t triangles = 0;
        std::size_t shadowCasters = 0;
        std::size_t culled = 0;
    };
    const Stats& lastFrameStats() const { return stats_; }

    ~Renderer();

private:
    Renderer();
    struct Gpu;
    bool EnsureGpu();
    void DrawFrame(unsigned framebuffer, int width, int height, bool overlay);

    std::unique_ptr<Gpu> gpu_;
    bool gl_ = false;
    bool hooked_ = false;
    Stats stats_;
};
