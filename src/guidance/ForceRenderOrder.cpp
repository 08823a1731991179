/*
 * On each enable, writes the renderQueue field once into the material of the renderer on the same
 * object, so a later change of the field takes effect at the next enable.
 */
#include "guidance/ForceRenderOrder.h"

#include "log/Log.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"

REGISTER_COMPONENT(ForceRenderOrder, 0, [](auto& t) { t.Field("renderQueue", &ForceRenderOrder::renderQueue); });

void ForceRenderOrder::OnEnable() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) {
        Log::Warning("ForceRenderOrder on {0} has no renderer; the render queue is left as it is.", name());
        return;
    }
    if (auto material = renderer->material()) material->SetRenderQueue(renderQueue);
}
