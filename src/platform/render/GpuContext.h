#pragma once
// The GL context the renderer draws with (engine internal; no GL or SDL types here).
//
// In a window the window makes the context and the renderer adopts it. A headless process
// that wants pixels (a screenshot, the render benchmark) gets a hidden offscreen context on
// demand: SDL's "offscreen" video driver gives one on Mesa's software renderer without any
// display. Desktop GL 3.3 core is tried first, then OpenGL ES 3.0; shaders are written once
// and get the matching version line.
//
// Every GL object (meshes, textures) remembers the context generation it was made in;
// after a context change they upload again. GL names are never deleted from destructors
// (they may run at exit, after the context is gone): they queue here and are freed at the
// start of the next frame drawn in the same context.
#include <cstdint>
#include <string>

class GpuContext {
public:
    static bool available() { return available_; }
    static bool isES() { return es_; }
    static bool isOffscreen() { return offscreen_; }
    // Bumped every time a different context is adopted or created.
    static std::uint64_t generation() { return generation_; }

    // The SDL attributes of the contexts the game asks for: GL 3.3 core, or GLES 3.0 with `es`.
    static void SetContextAttributes(bool es);
    // Adopts the context the window just made current (window and context are SDL handles).
    static bool AdoptWindowContext(void* sdlWindow, void* glContext);
    // The window closes: its context is about to go.
    static void ForgetWindowContext();
    // Makes sure some context is current: the window's, or a hidden offscreen one created
    // now. Returns false (and logs why, once) when none can be made.
    static bool Ensure();
    // Version line and precision statements for a shader stage.
    static std::string ShaderPrelude();
    // "llvmpipe (LLVM ...) / 4.5 (Core Profile) Mesa ..." or why there is no context.
    static const std::string& description() { return description_; }

    enum class Kind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Program };
    // Queues a GL name made in context `generation` for deletion.
    static void DeleteLater(Kind kind, unsigned name, std::uint64_t generation);
    // Frees the queued names of the current context; called once per drawn frame.
    static void CollectGarbage();

private:
    static bool Probe();  // reads the version of the current context
    static bool CreateOffscreen();

    static inline bool available_ = false;
    static inline bool es_ = false;
    static inline bool offscreen_ = false;
    static inline bool failed_ = false;  // an offscreen context could not be made; not retried
    static inline std::uint64_t generation_ = 0;
    static inline void* window_ = nullptr;
    static inline void* context_ = nullptr;
    // The hidden context, once made, is kept for the whole run: destroying GL contexts
    // strands driver allocations, and a screenshot after a window closes can reuse it.
    static inline void* offscreenWindow_ = nullptr;
    static inline void* offscreenContext_ = nullptr;
    static inline std::string description_ = "no GL context";
};
