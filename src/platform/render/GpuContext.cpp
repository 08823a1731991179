/*
 * Keeps one GL context current for the renderer, either adopted from a window or created hidden on
 * demand, and frees GL objects at a moment when that is possible. Both routes end in Probe, which
 * checks the version, records the flavour and starts a new generation. Ensure makes the chosen
 * context current before drawing. DeleteLater stores names with their generation, and
 * CollectGarbage later deletes those that match the current one. All state is static and unlocked.
 */
#include "render/GpuContext.h"

#include <SDL.h>
#include "render/GlApi.h"

#include <cstdlib>
#include <vector>

#include "log/Log.h"

namespace {

// The generation belongs with the name because GL names are small integers that another context
// can hand out again.
struct Garbage {
    GpuContext::Kind kind;
    unsigned name;
    std::uint64_t generation;
};

// Leaked on purpose: destructors of meshes and textures may queue names during exit.
std::vector<Garbage>& Queue() {
    static auto* q = new std::vector<Garbage>();
    return *q;
}

}  // namespace

// SDL reads these attributes when it creates a window and context, so this must run before both.
// The reset drops values left by an earlier attempt.
void GpuContext::SetContextAttributes(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Needs a current context. On success the generation rises, even for a context that was used
// before, so objects made earlier upload again; a rejected context leaves it unchanged.
bool GpuContext::Probe() {
#if defined(__EMSCRIPTEN__)
    const int version = 30;  // WebGL 2
    es_ = true;
#else
    const int version = epoxy_gl_version();
    es_ = !epoxy_is_desktop_gl();
#endif
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string(renderer ? renderer : "?") + " / " + (ver ? ver : "?");
    // Versions are major times ten plus minor: ES 3.0 gives 30 and passes, while desktop 3.2 gives
    // 32 and fails.
    if (version < 30 || (!es_ && version < 33)) {
        Log::Error("The GL context is too old for drawing ({0}); OpenGL 3.3 or OpenGL ES 3.0 is needed.", description_);
        available_ = false;
        return false;
    }
    available_ = true;
    ++generation_;
    return true;
}

bool GpuContext::AdoptWindowContext(void* sdlWindow, void* glContext) {
    if (!sdlWindow || !glContext) return false;
    window_ = sdlWindow;
    context_ = glContext;
    offscreen_ = false;
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) != 0) {
        Log::Error("The window's GL context cannot be made current: {0}", SDL_GetError());
        available_ = false;
        return false;
    }
    return Probe();
}

void GpuContext::ForgetWindowContext() {
    // While the hidden context is in use, a closing window must not wipe its state or its queued
    // names.
    if (offscreen_) return;
    window_ = nullptr;
    context_ = nullptr;
    available_ = false;
    description_ = "no GL context";
    Queue().clear();  // the names die with the context
}

// The usual path only switches back if something else made another context current. After a failed
// creation it returns false at once, until a window context is adopted.
bool GpuContext::Ensure() {
    if (available_) {
        if (SDL_GL_GetCurrentContext() != context_)
            SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
        return true;
    }
    if (failed_) return false;
    if (CreateOffscreen()) return true;
    failed_ = true;
    return false;
}

bool GpuContext::CreateOffscreen() {
    // The hidden context made earlier is switched back to instead of being built again.
    if (offscreenContext_) {
        if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(offscreenWindow_), static_cast<SDL_GLContext>(offscreenContext_)) != 0)
            return false;
        window_ = offscreenWindow_;
        context_ = offscreenContext_;
        offscreen_ = true;
        return Probe();
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // A headless process should not pop up a window: prefer the offscreen driver unless
        // the environment names one.
        const char* env = std::getenv("SDL_VIDEODRIVER");
        if (!env || !*env) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            // Saved now because the second attempt can overwrite SDL's error text.
            std::string first = SDL_GetError();
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
            // The retry without the hint happens only if the environment named no driver; a driver
            // chosen there is not overridden.
            if ((env && *env) || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                description_ = "SDL video cannot start: " + first;
                Log::Error("No GL context for drawing: SDL video cannot start ({0}).", first);
                return false;
            }
        }
    }
    std::string why;
    // SUPERMARKET_GLES=1 tries OpenGL ES first, to check the phone path on a desktop.
    const char* preferEs = std::getenv("SUPERMARKET_GLES");
    const bool esFirst = preferEs && std::string(preferEs) == "1";
    // Tries both flavours, desktop first by default. The attributes are set again for each round
    // and a new window is made, since its pixel format is fixed at creation.
    for (bool es : {esFirst, !esFirst}) {
        SetContextAttributes(es);
        SDL_Window* w = SDL_CreateWindow("offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) {
            why = SDL_GetError();
            continue;
        }
        SDL_GLContext c = SDL_GL_CreateContext(w);
        if (!c) {
            why = SDL_GetError();
            SDL_DestroyWindow(w);
            continue;
        }
        SDL_GL_MakeCurrent(w, c);
        window_ = offscreenWindow_ = w;
        context_ = offscreenContext_ = c;
        offscreen_ = true;
        if (Probe()) return true;
        // The context is rejected, so both sets of handles are cleared; otherwise a later call
        // would try to reuse a destroyed window.
        offscreenWindow_ = offscreenContext_ = nullptr;
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
        window_ = context_ = nullptr;
        offscreen_ = false;
        why = description_;
    }
    description_ = "no GL context: " + why;
    Log::Error("No GL context for drawing: {0}", why);
    return false;
}

// Must come first in the shader source, as GLSL allows only comments and white space before the
// version line. It depends on the flavour Probe found, so a context is needed beforehand.
std::string GpuContext::ShaderPrelude() {
    std::string s = es_ ? "#version 300 es\n" : "#version 330 core\n";
    s += "precision highp float;\nprecision highp int;\n";
    return s;
}

void GpuContext::DeleteLater(Kind kind, unsigned name, std::uint64_t generation) {
    // Name 0 is no object in GL, and generation 0 precedes the first successful Probe, so neither
    // refers to anything to delete.
    if (name == 0 || generation == 0) return;
    Queue().push_back({kind, name, generation});
}

// Needs the matching context current. Without an available context the queue is left as it is for
// later.
void GpuContext::CollectGarbage() {
    auto& q = Queue();
    if (q.empty() || !available_) return;
    for (const Garbage& g : q) {
        // With generation 2 current, name 5 from generation 1 may now belong to a different
        // object, so deleting it could destroy something in use. Skipped entries are dropped by
        // the final clear.
        if (g.generation != generation_) continue;  // made in a context that no longer exists
        GLuint n = g.name;
        switch (g.kind) {
            case Kind::Buffer: glDeleteBuffers(1, &n); break;
            case Kind::VertexArray: glDeleteVertexArrays(1, &n); break;
            case Kind::Texture: glDeleteTextures(1, &n); break;
            case Kind::Framebuffer: glDeleteFramebuffers(1, &n); break;
            case Kind::Renderbuffer: glDeleteRenderbuffers(1, &n); break;
            case Kind::Program: glDeleteProgram(n); break;
        }
    }
    q.clear();
}
