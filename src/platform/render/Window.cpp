/*
 * Opens an SDL window with a GL context, feeds SDL's events to the engine and paces the frames.
 * PollEvents drains the queue through HandleEvent, which converts positions to screen pixels and
 * passes state changes to SetPaused, SetFocused and RefreshSize. The paused and focus flags kept
 * there decide both whether sound is suspended and how long WaitForNextFrame sleeps. Open starts
 * the clock that WaitForNextFrame measures from, and Close undoes Open except for SDL video.
 */
#include "render/Window.h"

#include <SDL.h>
#include "render/GlApi.h"

#include <algorithm>

#include "audio/AudioSystem.h"
#include "log/Log.h"
#include "render/GpuContext.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "ui/PointerInput.h"

namespace {

SDL_Window* W(void* p) { return static_cast<SDL_Window*>(p); }

}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const std::string& title, int width, int height, bool resizable, bool highDpi) {
    // With a window already open the arguments are ignored and the call succeeds.
    if (window_) return true;
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Log::Error("Window size {0}x{1} is out of range.", width, height);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("The window cannot open: SDL video does not start ({0}).", SDL_GetError());
        return false;
    }
    // Touch events make mouse events and the other way round; we read each device directly.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    std::string why;
    // Desktop GL is tried first, then ES. SDL reads the context attributes when it creates the
    // window, so they are set before it and a failed attempt destroys its window too.
    for (bool es : {false, true}) {
        GpuContext::SetContextAttributes(es);
        SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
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
        window_ = w;
        context_ = c;
        break;
    }
    if (!window_) {
        Log::Error("The window cannot open: no OpenGL 3.3 or OpenGL ES 3.0 context ({0}).", why);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // window_ and context_ are already set here, so Close can release both on failure.
    if (!GpuContext::AdoptWindowContext(window_, context_)) {
        Close();
        return false;
    }
    // Vsync may be refused (some virtual displays); frame pacing then sleeps instead.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    quit_ = false;
    paused_ = false;
    RefreshSize();
    // Starts the clock now, so the time spent opening does not count towards the first frame.
    lastTick_ = SDL_GetPerformanceCounter();
    return true;
}

// The order matters: the renderer releases its GL objects while the context still exists, then the
// context goes, then its window. A second call finds window_ null and does nothing, so the
// destructor may follow an explicit Close.
void Window::Close() {
    if (!window_) return;
    Renderer::Instance().Shutdown();
    GpuContext::ForgetWindowContext();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(W(window_));
    window_ = nullptr;
    context_ = nullptr;
    // SDL video stays up: a screenshot may still want an offscreen context, and unloading
    // the GL driver mid-run only strands its allocations.
}

// With a 360x640 window and a 720x1280 drawable, point (100, 50) is scaled by 2 and flipped to
// (200, 1280 - 100) = (200, 1180). A zero window size gives a scale of 1.
glm::vec2 Window::ToScreenPixels(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    float sx = windowSize.x > 0 ? static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x) : 1.0f;
    float sy = windowSize.y > 0 ? static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y) : 1.0f;
    return {p.x * sx, static_cast<float>(drawableSize.y) - p.y * sy};
}

void Window::RefreshSize() {
    if (!window_) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(W(window_), &w, &h);
    SDL_GL_GetDrawableSize(W(window_), &dw, &dh);
    if (dw <= 0 || dh <= 0) {
        dw = w;
        dh = h;
    }
    float scale = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(W(window_));
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) ddpi = 0;
    // The DPI goes in before the size, because only SetSize raises onResize. An unknown DPI is
    // passed as 0, which Screen replaces with 160 * scale, for example 320 at scale 2.
    Screen::SetDpi(scale, ddpi > 0 ? ddpi * scale : 0.0f);
    Screen::SetSize(dw, dh);
}

// Gives a finger a small stable id: its slot index plus one, since id 0 is the mouse. A known
// finger keeps its slot; a new one takes the lowest free slot, so ids are reused after a finger
// lifts or a pause clears them.
int Window::FingerId(std::int64_t finger) {
    for (int i = 0; i < 16; ++i)
        if (fingerUsed_[i] && fingers_[i] == finger) return i + 1;
    for (int i = 0; i < 16; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = finger;
            return i + 1;
        }
    return -1;  // more than sixteen fingers: ignored
}

void Window::SetPaused(bool paused) {
    // Going to the background arrives as two SDL events, will and did; the second stops here.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // Held pointers are cancelled before the engine hears of the pause. Clearing mouseDown_
        // and the finger slots makes later moves and releases of those presses go unreported.
        PointerInput::CancelAll();
        mouseDown_ = false;
        std::fill(std::begin(fingerUsed_), std::end(fingerUsed_), false);
    }
    ApplyAudioSuspension();
    // Comes before the checkpoint, so that values stored by pause handlers are included in it.
    Engine::Get().SendApplicationPause(paused);
    // A phone kills a paused app without asking: what the pause saved goes to the file now.
    if (paused) KeyValueStore::Instance().Checkpoint();
}

void Window::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    ApplyAudioSuspension();
}

// Losing the focus suspends sound only while the throttle is on; a pause suspends it either way.
void Window::ApplyAudioSuspension() { AudioSystem::Get().SetSuspended(paused_ || (throttle_ && !focused_)); }

bool Window::PollEvents() {
    // SDL video stays initialised after Close, so this stops polling only when video was never
    // started or was shut down.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return !quit_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(&e);
    return !quit_;
}

void Window::HandleEvent(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    // Sizes are read again for each event, as a resize may sit between two presses in the queue.
    // Without a window both are the Screen's size, which makes the scale 1.
    glm::ivec2 win(Screen::width(), Screen::height()), draw(Screen::width(), Screen::height());
    if (window_) {
        SDL_GetWindowSize(W(window_), &win.x, &win.y);
        SDL_GL_GetDrawableSize(W(window_), &draw.x, &draw.y);
        if (draw.x <= 0 || draw.y <= 0) draw = win;
    }
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    RefreshSize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocused(true);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            PointerInput::Down(0, ToScreenPixels({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, win, draw));
            break;
        case SDL_MOUSEMOTION:
            // Moves count only during a press, so hovering reports nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            PointerInput::Move(0, ToScreenPixels({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, win, draw));
            break;
        case SDL_MOUSEBUTTONUP:
            // Without a press on record the release is dropped, for example when a pause cancelled
            // it.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            PointerInput::Up(0, ToScreenPixels({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, win, draw));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives finger positions as 0..1 of the window with y down. On a 720x1280
            // drawable, (0.25, 0.1) becomes (180, 0.9 * 1280) = (180, 1152).
            glm::vec2 px(e.tfinger.x * static_cast<float>(draw.x), (1.0f - e.tfinger.y) * static_cast<float>(draw.y));
            if (e.type == SDL_FINGERDOWN) {
                int id = FingerId(e.tfinger.fingerId);
                if (id > 0) PointerInput::Down(id, px);
                break;
            }
            int id = -1;
            // Searches without FingerId, which would give an unknown finger a slot. Fingers
            // forgotten by a pause or beyond the sixteenth are ignored here.
            for (int i = 0; i < 16; ++i)
                if (fingerUsed_[i] && fingers_[i] == e.tfinger.fingerId) id = i + 1;
            if (id < 0) break;
            if (e.type == SDL_FINGERMOTION) {
                PointerInput::Move(id, px);
            } else {
                PointerInput::Up(id, px);
                // Freed only after Up is sent, so the id stays taken until its release is
                // reported.
                fingerUsed_[id - 1] = false;
            }
            break;
        }
        case SDL_TEXTINPUT:
            PointerInput::TextInput(e.text.text);
            break;
        case SDL_KEYDOWN:
            // Repeats are not filtered out: a held Backspace sends the key again with each repeat
            // event.
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE: PointerInput::Key(UiKey::Backspace); break;
                case SDLK_DELETE: PointerInput::Key(UiKey::Delete); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: PointerInput::Key(UiKey::Enter); break;
                case SDLK_ESCAPE:
                case SDLK_AC_BACK: PointerInput::Key(UiKey::Escape); break;
                case SDLK_LEFT: PointerInput::Key(UiKey::Left); break;
                case SDLK_RIGHT: PointerInput::Key(UiKey::Right); break;
                case SDLK_HOME: PointerInput::Key(UiKey::Home); break;
                case SDLK_END: PointerInput::Key(UiKey::End); break;
                default: break;
            }
            break;
        default:
            break;
    }
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(W(window_));
}

float Window::WaitForNextFrame() {
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
#if defined(__EMSCRIPTEN__)
    // The browser paces the frames; waiting here would only block the page.
    const bool wait = false;
#else
    const bool wait = true;
#endif
    // Paused in the background nothing is drawn: idle instead of spinning.
    if (wait && paused_) SDL_Delay(50);
    int fps = Time::targetFrameRate();
    // The slower rate wins: a target of 60 becomes 10, a target of 5 stays 5, and no limit (-1)
    // becomes 10.
    if (throttle_ && !focused_) fps = fps > 0 ? std::min(fps, kUnfocusedFrameRate) : kUnfocusedFrameRate;
    if (wait && fps > 0 && lastTick_ != 0) {
        const std::uint64_t frameTicks = freq / static_cast<std::uint64_t>(fps);
        // The deadline counts from the end of the previous call, so time spent on the frame
        // shortens the wait, and a frame that is already late does not wait at all.
        const std::uint64_t due = lastTick_ + frameTicks;
        for (std::uint64_t now = SDL_GetPerformanceCounter(); now < due; now = SDL_GetPerformanceCounter()) {
            // Sleeps one millisecond less than is left, as SDL_Delay may overshoot: with 5.4 ms
            // left, leftMs is 5 and it sleeps 4. Below 2 ms the loop spins on the counter.
            std::uint64_t leftMs = (due - now) * 1000 / freq;
            if (leftMs >= 2)
                SDL_Delay(static_cast<Uint32>(leftMs - 1));
            else if (leftMs == 0 && due - now < freq / 5000)
                break;  // under 0.2 ms: close enough
        }
    }
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // Measured after the wait, so the result covers work and sleep together. If neither Open nor
    // this method has set the clock yet, it assumes a sixtieth of a second.
    float dt = lastTick_ ? static_cast<float>(static_cast<double>(now - lastTick_) / static_cast<double>(freq)) : 1.0f / 60.0f;
    lastTick_ = now;
    // The cap keeps a long stall from reaching the game as one huge step: 3 seconds are reported
    // as 0.25.
    return std::clamp(dt, 0.0f, 0.25f);
}
