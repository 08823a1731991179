#include "shoppers/SetCustomersClothes.h"

#include <memory>
#include <string>

#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Reflection.h"
#include "util/Random.h"

void SetCustomersClothes::SetClothes() {
    for (ClothesGroup& group : clothesObjects) {
        if (group.objs.empty()) continue;
        for (auto& piece : group.objs)
            if (piece) piece->SetActive(false);
        const int pick = Random::Range(0, static_cast<int>(group.objs.size()));
        if (GameObject* piece = group.objs[static_cast<std::size_t>(pick)].Get()) piece->SetActive(true);
    }
    for (auto& mesh : npcMeshes)
        if (mesh) ApplyRandomColors(mesh.Get());
}

void SetCustomersClothes::SetFbx() {
    if (npcMeshes.empty()) return;
    for (auto& mesh : npcMeshes)
        if (mesh) mesh->gameObject()->SetActive(false);
    const int pick = Random::Range(0, static_cast<int>(npcMeshes.size()));
    if (MeshRenderer* mesh = npcMeshes[static_cast<std::size_t>(pick)].Get()) {
        mesh->gameObject()->SetActive(true);
        ApplyRandomColors(mesh);
    }
}

void SetCustomersClothes::ApplyRandomColors(MeshRenderer* skinnedRenderer) {
    if (!skinnedRenderer) return;
    std::shared_ptr<Material> shared = skinnedRenderer->sharedMaterial();
    if (!shared) return;
    const std::string& n = shared->name();
    if (n.find("Atlas") != std::string::npos || n.find("Eyeball") != std::string::npos) return;
    std::shared_ptr<Material> copy = shared->Instantiate();
    const float r = Random::Range(kMinChannel, kMaxChannel);
    const float g = Random::Range(kMinChannel, kMaxChannel);
    const float b = Random::Range(kMinChannel, kMaxChannel);
    copy->SetColor(Color(r, g, b, 1.0f));
    skinnedRenderer->SetSharedMaterial(copy);
}

REGISTER_STRUCT(ClothesGroup, [](auto& t) { t.Field("objs", &ClothesGroup::objs); });
REGISTER_STRUCT(SetCustomersClothes, [](auto& t) {
    t.Field("clothesObjects", &SetCustomersClothes::clothesObjects);
    t.Field("npcMeshes", &SetCustomersClothes::npcMeshes);
});
