#pragma once
// Switches every listed canvas scaler between following the screen's width and following its
// height, by the screen's shape: a screen taller than the scaler's reference resolution
// (height / width) matches width, so the reference layout's full width is always on screen
// and nothing spills over the sides; any squatter screen matches height, so the full
// reference height is. (A fixed 2.17 : 1 switch cut the sides off every phone between the
// reference's 16 : 9 and it, 19.5 : 9 among them.) The ratio is taken
// at creation and tested again every frame after all other per-frame work (and on every
// resize), so rotating or resizing the window re-applies it.
#include <vector>

#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class CanvasScaler;

class UI_ResolutionHandler final : public Component {
public:
    // Height / width of a scaler's reference, above which it matches width.
    static float ReferenceRatio(const CanvasScaler& scaler);

    // Editor fields.
    std::vector<Ref<CanvasScaler>> canvasScalers;

    // Run-time state: screen height / screen width at the last check.
    float currentDeviceResolution = 0.0f;

    // Sets every scaler's match-width-or-height for currentDeviceResolution: 0 (width) above
    // the scaler's reference ratio, 1 (height) otherwise.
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
