#pragma once
// The game's window and GL context on SDL2, and the events it turns into engine calls:
//   quit                       PollEvents() returns false and quitRequested() turns true
//   resize                     Screen::SetSize with the drawable size in pixels
//   app to background / minimised, back to foreground / restored
//                              Engine::SendApplicationPause(true / false), once per change;
//                              pointers held at that moment are cancelled
//   mouse (pointer id 0) or touch fingers (ids from 1)
//                              PointerInput::Down / Move / Up in screen pixels, origin
//                              bottom-left. Mouse events SDL makes from touches, and touch
//                              events it makes from the mouse, are ignored, so each press
//                              arrives once.
//   text and editing keys      PointerInput::TextInput / Key
//   focus lost / gained        with the background throttle on, frames slow to
//                              kUnfocusedFrameRate until the focus comes back
// While paused or unfocused every sound is silenced (AudioSystem::SetSuspended).
// A window asks for desktop GL 3.3 core and falls back to OpenGL ES 3.0.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window (sizes in window points) with its GL context current. Returns false,
    // logging why, when SDL video or a context is unavailable.
    bool Open(const std::string& title, int width, int height, bool resizable = true, bool highDpi = true);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    // Handles every pending event; false once quit was asked for.
    bool PollEvents();
    bool quitRequested() const { return quit_; }
    // Forgets a quit request (the player chose to stay).
    void CancelQuit() { quit_ = false; }
    bool paused() const { return paused_; }
    // The page holding the game was hidden or shown (the web build): as going to the
    // background and back.
    void SetHidden(bool hidden) { SetPaused(hidden); }
    bool focused() const { return focused_; }
    // Frames per second while the window has lost the focus (and the throttle is on).
    static constexpr int kUnfocusedFrameRate = 10;
    // Whether an unfocused window slows down (off for a developer watching the autopilot).
    void SetBackgroundThrottle(bool on) { throttle_ = on; }
    // Whether the display agreed to pace swaps (it may refuse; pacing then only sleeps).
    bool vsync() const { return vsync_; }

    // Shows the frame drawn.
    void Swap();
    // Sleeps so frames follow Time::targetFrameRate() (no wait when it is -1; 50 ms while
    // paused; kUnfocusedFrameRate while unfocused and throttled) and returns the real seconds since the previous call, at most 0.25.
    float WaitForNextFrame();

    // Window points (origin top-left) to screen pixels (origin bottom-left).
    static glm::vec2 ToScreenPixels(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize);

private:
    void HandleEvent(const void* sdlEvent);
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    void ApplyAudioSuspension();
    void RefreshSize();
    int FingerId(std::int64_t finger);

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool quit_ = false;
    bool paused_ = false;
    bool focused_ = true;  // X servers without a window manager never report a focus gain
    bool throttle_ = true;
    bool mouseDown_ = false;
    bool vsync_ = false;
    std::uint64_t lastTick_ = 0;
    std::int64_t fingers_[16] = {};
    bool fingerUsed_[16] = {};
};
