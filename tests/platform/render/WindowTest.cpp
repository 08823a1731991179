/*
 * Feeds hand-made SDL events to a window and checks what PollEvents makes of them: screen size,
 * pointer state, pause callbacks and the quit flag. Push only queues an event in SDL's global
 * queue; nothing changes until PollEvents drains it. Because the tests share one window, SetUp
 * throws away leftover events, and TearDown releases pointers and ends a pause. The conversion
 * from window points to screen pixels is tested apart, without opening a window.
 */
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/Screen.h"
#include "render/Window.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "support/EngineFixture.h"
#include "ui/PointerInput.h"

namespace {

TEST(WindowPixelsTest, WindowPointsBecomeBottomLeftScreenPixels) {
    struct Case {
        glm::vec2 point;
        glm::ivec2 window, drawable;
        glm::vec2 expected;
    };
    // The point is scaled by drawable over window size and then y is flipped: (360, 640) doubles
    // to (720, 1280) and becomes (720, 0). With a zero window size the scale acts as 1, so (10,
    // 10) in a 50 pixel drawable gives (10, 40).
    const Case cases[] = {
        {{0, 0}, {360, 640}, {720, 1280}, {0, 1280}},       // top-left corner, high density
        {{360, 640}, {360, 640}, {720, 1280}, {720, 0}},    // bottom-right corner
        {{100, 40}, {720, 1280}, {720, 1280}, {100, 1240}},  // one pixel per point
        {{10, 10}, {0, 0}, {50, 50}, {10, 40}},              // a zero window size does not divide by zero
    };
    for (const Case& c : cases) EXPECT_EQ(Window::ToScreenPixels(c.point, c.window, c.drawable), c.expected);
}

// Global because the probe is called from inside the engine; SetUp empties it before each window
// test.
std::vector<std::string> g_pauses;

class PauseProbe : public Component {
public:
    void OnApplicationPause(bool paused) override { g_pauses.push_back(paused ? "pause" : "resume"); }
};
REGISTER_COMPONENT(PauseProbe, 0, [](auto&) {});

// Events go through a real (offscreen) SDL window, opened once and kept: tearing GL
// contexts down and up again is slow and strands driver memory.
class WindowTest : public EngineTest {
protected:
    static Window& Shared() {
        static Window* w = new Window();
        return *w;
    }
    void SetUp() override {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        g_pauses.clear();
        // The first test to get here opens the window and later ones find it open.
        if (!Shared().isOpen() && !Shared().Open("test", 90, 160, true, false)) GTEST_SKIP() << "no window can open here";
        // Pumping first moves pending system events, such as those from opening the window, into
        // the queue, so that the flush removes them too. A test then polls only what it pushed.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // Pointer state is static, so a press left over from one test would otherwise show up in
        // the next.
        PointerInput::CancelAll();
        if (Shared().paused()) {  // leave the shared window running
            SDL_Event fg{};
            fg.type = SDL_APP_DIDENTERFOREGROUND;
            Push(fg);
            Shared().PollEvents();
        }
        Screen::Reset();
        EngineTest::TearDown();
    }
    // Takes a copy so that temporaries can be passed; SDL_PushEvent wants a pointer and copies the
    // event into its queue.
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    // SDL_Event is a union and motion and button events are laid out differently, so the fields
    // must be written through the member that matches the type.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Bound while the fixture is constructed, before SetUp; this creates the Window object but
    // does not open it.
    Window& window_ = Shared();
};

TEST_F(WindowTest, ResizeEventsUpdateTheScreen) {
    // Clears any size set earlier, so the values checked below must come from the event handling.
    Screen::Reset();
    int resized = 0;
    EventToken t = Screen::onResize.Add([&] { ++resized; });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // The event's own size fields stay zero, so 90 by 160 has to be read from the window itself.
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    Push(e);
    window_.PollEvents();
    // The handler holds a reference to a local counter and must be gone before the test returns.
    Screen::onResize.Remove(t);
    EXPECT_EQ(Screen::width(), 90);
    EXPECT_EQ(Screen::height(), 160);
    EXPECT_EQ(resized, 1);
}

TEST_F(WindowTest, MousePressIsPointerZeroAndTouchMadeMiceAreIgnored) {
    // SDL marks mouse events it derives from touches with this id. Handling them as well would
    // report one touch as two pointers.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(window_.PollEvents());
    EXPECT_FALSE(PointerInput::IsDown(0)) << "mouse events made from touches are ignored";
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    window_.PollEvents();
    EXPECT_TRUE(PointerInput::IsDown(0));
    Push(Mouse(SDL_MOUSEMOTION, 20, 30));
    Push(Mouse(SDL_MOUSEBUTTONUP, 20, 30));
    window_.PollEvents();
    EXPECT_FALSE(PointerInput::IsDown(0));
}

TEST_F(WindowTest, FingersGetTheirOwnPointers) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    // An arbitrary SDL finger id maps to pointer 1, as 0 belongs to the mouse. Finger positions
    // are fractions of the window, so 0.5 is the middle.
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    Push(e);
    window_.PollEvents();
    EXPECT_TRUE(PointerInput::IsDown(1));
    EXPECT_FALSE(PointerInput::IsDown(0));
    // Reuses the event so that touch and finger ids match the press; the release is found by them.
    e.type = SDL_FINGERUP;
    Push(e);
    window_.PollEvents();
    EXPECT_FALSE(PointerInput::IsDown(1));
}

TEST_F(WindowTest, BackgroundAndMinimisePauseOnceAndResume) {
    scene().CreateObject("Probe")->AddComponent<PauseProbe>();
    Frame();  // started components hear app events
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    Push(bg);
    SDL_Event min{};
    min.type = SDL_WINDOWEVENT;
    min.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Push(min);
    // Both the background and the minimise event arrive in this one poll, yet they may cause only
    // one pause callback. A single foreground event then ends the pause.
    window_.PollEvents();
    EXPECT_TRUE(window_.paused());
    SDL_Event fg{};
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    Push(fg);
    window_.PollEvents();
    EXPECT_FALSE(window_.paused());
    EXPECT_EQ(g_pauses, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(WindowTest, QuitEndsPolling) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    Push(q);
    EXPECT_FALSE(window_.PollEvents());
    EXPECT_TRUE(window_.quitRequested());
    // The quit request stays set until it is cancelled, and the shared window would carry it into
    // later tests.
    window_.CancelQuit();
    EXPECT_TRUE(window_.PollEvents());
}

}  // namespace
