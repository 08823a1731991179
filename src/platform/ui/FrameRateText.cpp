/*
 * Counts updates and the longest gap between them on the steady clock, then, once a window has
 * passed, writes the figures to the Text and starts the next window.
 */
#include "ui/FrameRateText.h"

#include <algorithm>
#include <cstdio>

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/Text.h"

REGISTER_COMPONENT(FrameRateText, 0, [](auto& t) { t.Field("window", &FrameRateText::window); });

std::string FrameRateText::Format(int frames, double seconds, double maxSeconds) {
    // Negated so that NaN is turned away too.
    if (frames <= 0 || !(seconds > 0)) return "-- fps";
    char buf[64];
    // 30 frames in 0.5 s give 60 fps and 16.7 ms.
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms (max %.1f)", frames / seconds, 1000.0 * seconds / frames,
                  1000.0 * maxSeconds);
    return buf;
}

void FrameRateText::Update() {
    const auto now = std::chrono::steady_clock::now();
    // With no earlier update to measure from, this one sets the clocks and counts no frame.
    if (!started_) {
        started_ = true;
        last_ = windowStart_ = now;
        if (Text* t = gameObject()->GetComponent<Text>()) t->SetText(Format(0, 0, 0));
        return;
    }
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    ++frames_;
    longest_ = std::max(longest_, dt);
    const double span = std::chrono::duration<double>(now - windowStart_).count();
    // Windows under 0.05 s count as 0.05.
    if (span < std::max(0.05f, window)) return;
    if (Text* t = gameObject()->GetComponent<Text>()) t->SetText(Format(frames_, span, longest_));
    frames_ = 0;
    longest_ = 0;
    windowStart_ = now;
}
