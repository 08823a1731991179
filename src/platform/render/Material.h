#pragma once
// How a surface is drawn: a shader kind, a render queue and named properties.
//
// Property names follow the usual shader conventions: "_BaseColor" is the main colour
// ("_Color" is the same property), "_MainTex" the main texture, "_MaxAlpha" multiplies the
// drawn alpha (1 when unset). Any other colour, vector or float name can be stored and read
// back (tweens and game code use them), even when no shader reads it. A vector is stored as
// a colour (x, y, z, w in r, g, b, a), so GetColor and GetVector read the same property.
//
// UI graphics can draw with a material too (Graphic::material): a shader kind with a UI
// program of its own (SpotlightMask) gets the material's colours and vectors as vec4 and its
// floats as float uniforms named "u" + property name ("_Radius" -> u_Radius).
//
// Materials are shared (std::shared_ptr). MeshRenderer::material() gives each object its
// own copy on first use; see MeshRenderer.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Color.h"

class Texture;

enum class ShaderKind {
    Lit,               // sun, ambient, point lights, fog, shadows
    Unlit,             // flat colour (and texture), fog
    TransparentLit,    // lit, blended, drawn back to front without writing depth
    TransparentUnlit,  // blended, unlit: particles, blob shadows, highlights
    Additive,          // added to what is behind: sparkles, glows
    SpotlightMask,     // the darkened screen with a round hole (UI graphics); on a mesh,
                       // drawn as TransparentUnlit
};

class Material {
public:
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kAlphaTestQueue = 2450;
    static constexpr int kTransparentQueue = 3000;

    static std::shared_ptr<Material> Create(std::string name, ShaderKind shader = ShaderKind::Lit,
                                            const Color& baseColor = Color::White());
    Material(std::string name, ShaderKind shader);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    // A copy with its own properties (the name gets " (Instance)").
    std::shared_ptr<Material> Instantiate() const;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    ShaderKind shader() const { return shader_; }
    // Also resets the render queue to the kind's default.
    void SetShader(ShaderKind kind);
    int renderQueue() const { return queue_; }
    void SetRenderQueue(int queue) { queue_ = queue; }
    static int DefaultQueue(ShaderKind kind);
    // Queues above 2500 are blended and sorted back to front.
    bool isTransparent() const { return queue_ > 2500; }
    bool doubleSided() const { return doubleSided_; }
    void SetDoubleSided(bool on) { doubleSided_ = on; }

    // Main colour shorthands.
    const Color& color() const { return baseColor_; }
    void SetColor(const Color& c) { baseColor_ = c; }

    void SetColor(std::string_view name, const Color& c);
    // An unknown colour reads as transparent black.
    Color GetColor(std::string_view name) const;
    void SetVector(std::string_view name, const glm::vec4& v);
    // An unknown vector reads as zero.
    glm::vec4 GetVector(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    // An unknown float reads as 0 ("_MaxAlpha" as 1).
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
    bool HasProperty(std::string_view name) const;
    // The named colour (and vector) and float properties besides the main colour and
    // "_MaxAlpha", in the order they were first set (the UI shaders read them).
    const std::vector<std::pair<std::string, Color>>& colorProperties() const { return colors_; }
    const std::vector<std::pair<std::string, float>>& floatProperties() const { return floats_; }

    // The alpha the renderer draws with: base alpha times "_MaxAlpha".
    float drawAlpha() const { return baseColor_.a * maxAlpha_; }

private:
    std::string name_;
    ShaderKind shader_;
    int queue_;
    bool doubleSided_ = false;
    Color baseColor_ = Color::White();
    float maxAlpha_ = 1.0f;
    bool hasMaxAlpha_ = false;
    std::shared_ptr<Texture> mainTexture_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
};
