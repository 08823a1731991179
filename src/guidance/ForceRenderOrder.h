#pragma once
// Puts the renderer on its object into a chosen render queue, so a piece of the scene draws
// before or after the rest (a marker that must sit on top of glass, say). Works on the
// renderer's own material copy, so other users of the shared material keep their queue.
#include "scene/Component.h"

class ForceRenderOrder final : public Component {
public:
    // Editor field. Default is 2000 (geometry). Higher means rendered later (on top).
    int renderQueue = 3000;

    void OnEnable() override;
};
