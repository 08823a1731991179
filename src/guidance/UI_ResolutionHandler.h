#pragma once
// Switches every listed canvas scaler between following the screen's width and following its
// height, by the screen's shape: a phone taller than 2.17 : 1 (height / width) matches width
// so nothing spills over the sides; any squatter screen matches height. The ratio is taken
// at creation and tested again every frame after all other per-frame work (and on every
// resize), so rotating or resizing the window re-applies it.
#include <vector>

#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class CanvasScaler;

class UI_ResolutionHandler final : public Component {
public:
    // Above this height / width ratio the scalers match width.
    static constexpr float kTallScreenRatio = 2.17f;

    // Editor fields.
    std::vector<Ref<CanvasScaler>> canvasScalers;

    // Run-time state: screen height / screen width at the last check.
    float currentDeviceResolution = 0.0f;

    // Sets every scaler's match-width-or-height for currentDeviceResolution: 0 (width) above
    // the tall-screen ratio, 1 (height) otherwise.
    void SetAllcanvasScaler();
    // Recomputes currentDeviceResolution from the screen; applies nothing.
    void SetResolution();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Screen height / width now.
    static float ScreenRatio();

private:
    // Re-applies when the screen's ratio changed since the last check.
    void CheckResolution();

    EventToken postLateToken_ = 0;
    EventToken resizeToken_ = 0;
    bool warnedMissing_ = false;
};
