#pragma once
// Simple particles: emission over time and in bursts, a cone or sphere emitter, gravity,
// damping, colour and size over each particle's life, and billboard sprites or small meshes.
// The simulation runs in Update on scaled time, headless too (it is cheap), so isPlaying()
// and particleCount() are right without a renderer.
//
// The cone points along the emitter's up axis (+Y): effects here rise (smoke, sleep marks)
// or burst upwards. Billboards face the camera; meshes tumble with their angular velocity.
//
// Life cycle: Play() starts emitting (a burst at once, then `emissionRate` per second); a
// looping system repeats every `duration` seconds with a burst each time, a one-shot stops
// emitting after `duration`. isPlaying() is true from Play() until Stop(), or for a one-shot
// until its last particle has died. Stop() ends emission at once (living particles finish
// unless `clear`); Clear() removes every particle. Disabling the object stops and clears.
//
// Presets fill every setting with a ready-made look: Smoke, SleepMarks (rising "Z" marks),
// Sparkle (a one-shot twinkle burst) and BanknoteRain (green notes falling and tumbling).
// A preset named in a scene file is applied when the component wakes, over its other fields.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/MeshShape.h"
#include "scene/Color.h"
#include "scene/Component.h"

class Material;
class Mesh;
class Texture;

enum class ParticleEmitShape { Cone, Sphere };
enum class ParticleRenderMode { Billboard, Mesh };
enum class ParticleSprite { SoftCircle, Circle, Star, LetterZ, Square };
enum class ParticlePreset { None, Smoke, SleepMarks, Sparkle, BanknoteRain };

struct Particle {
    glm::vec3 position{0.0f};  // world space, or the emitter's space when !worldSpace
    glm::vec3 velocity{0.0f};
    glm::vec3 rotation{0.0f};         // degrees; billboards roll by z
    glm::vec3 angularVelocity{0.0f};  // degrees per second
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public Component {
public:
    // Editor fields.
    ParticlePreset preset = ParticlePreset::None;
    bool looping = true;
    float duration = 5.0f;
    bool playOnAwake = true;
    glm::vec2 startLifetime{1.0f, 1.0f};  // min, max seconds
    glm::vec2 startSpeed{1.0f, 1.0f};
    glm::vec2 startSize{0.2f, 0.2f};
    glm::vec2 startRotation{0.0f, 0.0f};    // degrees
    glm::vec2 angularVelocity{0.0f, 0.0f};  // degrees per second
    float endSize = 1.0f;                   // size multiplier at the end of life
    Color startColor = Color::White();
    Color endColor = Color(1, 1, 1, 0);
    float gravity = 0.0f;  // multiples of 9.81 m/s² downwards; negative floats up
    float damping = 0.0f;  // velocity loss per second
    float emissionRate = 10.0f;
    int burstCount = 0;
    int maxParticles = 200;
    ParticleEmitShape shape = ParticleEmitShape::Cone;
    float shapeAngle = 25.0f;  // cone half angle, degrees
    float shapeRadius = 0.1f;
    bool worldSpace = true;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    ParticleSprite sprite = ParticleSprite::SoftCircle;
    MeshShape meshShape = MeshShape::Of(MeshShapeType::Box, glm::vec3(0.1f));
    std::string materialName = "Particle";

    void Play();
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now (capped by maxParticles).
    void Emit(int count);
    // Advances the system by `dt` seconds (Update calls it with the frame's scaled time).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }

    void ApplyPreset(ParticlePreset p);

    // Renderer use.
    std::shared_ptr<Mesh> drawMesh() const;
    std::shared_ptr<Material> drawMaterial() const;
    const Texture* spriteTexture() const;
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    static const std::vector<ParticleSystem*>& all();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Random01();
    float Range(const glm::vec2& r);
    void EmitOne();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    std::uint32_t rng_ = 0;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable MeshShape builtShape_;
    mutable std::shared_ptr<Material> material_;
    mutable std::string resolvedMaterial_;
};
