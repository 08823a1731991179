/*
 * Stores a material's properties and picks the render queue that goes with its shader kind. The
 * main colour, main texture and "_MaxAlpha" have fields of their own, which the string-named
 * setters and getters route to; other names live in small lists searched in order. Transparency is
 * derived from the queue, not from the shader kind.
 */
#include "render/Material.h"

#include <algorithm>

namespace {

bool IsBaseColor(std::string_view n) { return n == "_BaseColor" || n == "_Color"; }

// Returns a pointer into the list, or null when the name is absent. It is good only until the list
// next grows.
template <class V>
V* Find(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
    for (auto& [k, v] : list)
        if (k == name) return &v;
    return nullptr;
}

template <class V>
const V* Find(const std::vector<std::pair<std::string, V>>& list, std::string_view name) {
    for (const auto& [k, v] : list)
        if (k == name) return &v;
    return nullptr;
}

}  // namespace

std::shared_ptr<Material> Material::Create(std::string name, ShaderKind shader, const Color& baseColor) {
    auto m = std::make_shared<Material>(std::move(name), shader);
    m->baseColor_ = baseColor;
    return m;
}

Material::Material(std::string name, ShaderKind shader)
    : name_(std::move(name)), shader_(shader), queue_(DefaultQueue(shader)) {
    // isTransparent reads queue_, which the initialiser list has already set from the shader kind.
    if (isTransparent()) hasMaxAlpha_ = true;  // fading materials always offer it
}

// Colours and floats become independent, but textures are copied as shared pointers, so both
// materials use the same Texture objects.
std::shared_ptr<Material> Material::Instantiate() const {
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    return m;
}

int Material::DefaultQueue(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit:
        case ShaderKind::Unlit: return kGeometryQueue;
        case ShaderKind::TransparentLit:
        case ShaderKind::TransparentUnlit:
        case ShaderKind::Additive: return kTransparentQueue;
        // 3500, so it sorts after ordinary transparent work at 3000.
        case ShaderKind::SpotlightMask: return kTransparentQueue + 500;
    }
    return kGeometryQueue;
}

// A queue set by hand is lost here, so call SetRenderQueue afterwards. hasMaxAlpha_ is not cleared
// when the kind turns opaque again.
void Material::SetShader(ShaderKind kind) {
    shader_ = kind;
    queue_ = DefaultQueue(kind);
    if (isTransparent()) hasMaxAlpha_ = true;
}

void Material::SetColor(std::string_view name, const Color& c) {
    if (IsBaseColor(name)) {
        baseColor_ = c;
        return;
    }
    if (Color* v = Find(colors_, name))
        *v = c;
    else
        colors_.emplace_back(std::string(name), c);
}

Color Material::GetColor(std::string_view name) const {
    if (IsBaseColor(name)) return baseColor_;
    if (const Color* v = Find(colors_, name)) return *v;
    return Color::Clear();
}

// Goes through SetColor, so a vector named "_Color" replaces the main colour.
void Material::SetVector(std::string_view name, const glm::vec4& v) { SetColor(name, Color(v.x, v.y, v.z, v.w)); }

glm::vec4 Material::GetVector(std::string_view name) const {
    const Color c = GetColor(name);
    return {c.r, c.g, c.b, c.a};
}

// "_MaxAlpha" stays out of floats_ because drawAlpha multiplies by the field. The value is not
// clamped.
void Material::SetFloat(std::string_view name, float v) {
    if (name == "_MaxAlpha") {
        maxAlpha_ = v;
        hasMaxAlpha_ = true;
        return;
    }
    if (float* f = Find(floats_, name))
        *f = v;
    else
        floats_.emplace_back(std::string(name), v);
}

float Material::GetFloat(std::string_view name) const {
    if (name == "_MaxAlpha") return maxAlpha_;
    if (const float* f = Find(floats_, name)) return *f;
    return 0.0f;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    if (name == "_MainTex" || name == "_BaseMap") {
        mainTexture_ = std::move(t);
        return;
    }
    // A null texture still leaves an entry, so HasProperty reports the name while GetTexture
    // returns null.
    if (auto* v = Find(textures_, name))
        *v = std::move(t);
    else
        textures_.emplace_back(std::string(name), std::move(t));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    if (name == "_MainTex" || name == "_BaseMap") return mainTexture_;
    if (const auto* v = Find(textures_, name)) return *v;
    return nullptr;
}

// The main colour and texture names count as present even when no texture is set. An opaque
// material denies "_MaxAlpha" until it is set, although GetFloat already returns 1 for it.
bool Material::HasProperty(std::string_view name) const {
    if (IsBaseColor(name) || name == "_MainTex" || name == "_BaseMap") return true;
    if (name == "_MaxAlpha") return hasMaxAlpha_;
    return Find(colors_, name) || Find(floats_, name) || Find(textures_, name);
}
