/*
 * Picks width or height matching for a list of canvas scalers from the screen's shape. Awake
 * measures the ratio and then applies it, in that order, because SetAllcanvasScaler reads only the
 * stored currentDeviceResolution. While enabled, the post-late and resize events both lead to
 * CheckResolution, which applies again only when the ratio differs from the stored one.
 */
#include "guidance/UI_ResolutionHandler.h"

#include <cstddef>

#include "log/Log.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/CanvasScaler.h"

REGISTER_COMPONENT(UI_ResolutionHandler, 0, [](auto& t) {
    t.Field("canvasScalers", &UI_ResolutionHandler::canvasScalers);
    t.Field("currentDeviceResolution", &UI_ResolutionHandler::currentDeviceResolution, kRuntime);
    t.Operation("SetAllcanvasScaler", &UI_ResolutionHandler::SetAllcanvasScaler);
    t.Operation("SetResolution", &UI_ResolutionHandler::SetResolution);
});

float UI_ResolutionHandler::ScreenRatio() {
    // Screen sizes are never below one pixel.
    return static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
}

void UI_ResolutionHandler::Awake() {
    SetResolution();
    SetAllcanvasScaler();
}

void UI_ResolutionHandler::SetResolution() { currentDeviceResolution = ScreenRatio(); }

float UI_ResolutionHandler::ReferenceRatio(const CanvasScaler& scaler) {
    const glm::vec2 r = scaler.referenceResolution;
    // A reference without a positive size counts as square, which also avoids dividing by zero.
    return r.x > 0 && r.y > 0 ? r.y / r.x : 1.0f;
}

void UI_ResolutionHandler::SetAllcanvasScaler() {
    for (std::size_t i = 0; i < canvasScalers.size(); ++i) {
        CanvasScaler* scaler = canvasScalers[i].Get();
        if (!scaler) {
            if (!warnedMissing_)
                Log::Warning("UI_ResolutionHandler on {0}: canvasScalers[{1}] is missing; it is skipped.", name(), i);
            continue;
        }
        // A 1080 by 1920 reference has ratio 1.78, so a 1000 by 2000 screen (2.0) gets 0; an equal
        // ratio gets 1.
        scaler->matchWidthOrHeight = currentDeviceResolution > ReferenceRatio(*scaler) ? 0.0f : 1.0f;
    }
    // Set after the loop, so the first pass can report several missing entries and later passes
    // skip them silently.
    warnedMissing_ = true;
}

void UI_ResolutionHandler::CheckResolution() {
    const float ratio = ScreenRatio();
    if (ratio == currentDeviceResolution) return;
    currentDeviceResolution = ratio;
    SetAllcanvasScaler();
}

void UI_ResolutionHandler::OnEnable() {
    Ref<UI_ResolutionHandler> self(this);
    auto check = [self] {
        if (UI_ResolutionHandler* h = self.Get()) h->CheckResolution();
    };
    postLateToken_ = Engine::Get().onPostLate.Add(check);
    resizeToken_ = Screen::onResize.Add(check);
}

void UI_ResolutionHandler::OnDisable() {
    Engine::Get().onPostLate.Remove(postLateToken_);
    Screen::onResize.Remove(resizeToken_);
    postLateToken_ = resizeToken_ = 0;
}
