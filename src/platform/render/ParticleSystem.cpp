/*
 * Runs particle emitters on the CPU: each component keeps its living particles in a vector and
 * hands renderers the mesh, material, colour and size to draw them with. Update passes the frame
 * time to Simulate, which first ages and moves what is alive, then turns the emission rate and the
 * cycle bursts into Emit calls that add particles through EmitOne. Enabled systems enter
 * themselves in one shared list, read through all(). A preset has to be applied before Play,
 * because Play emits its burst at once from the fields as they stand.
 */
#include "render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "render/Material.h"
#include "render/Materials.h"
#include "render/MeshFactory.h"
#include "render/RenderTextures.h"
#include "render/Texture.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "time/Time.h"

// The names stand in the same order as the enum values in the header, and nothing else ties the
// two together, so a new value needs its name at the same position.
REGISTER_ENUM(ParticleEmitShape, {"Cone", "Sphere"});
REGISTER_ENUM(ParticleRenderMode, {"Billboard", "Mesh"});
REGISTER_ENUM(ParticleSprite, {"SoftCircle", "Circle", "Star", "LetterZ", "Square"});
REGISTER_ENUM(ParticlePreset, {"None", "Smoke", "SleepMarks", "Sparkle", "BanknoteRain"});

// The text keys are separate from the member names: "mesh" is bound to meshShape and "material" to
// materialName. Running state such as the clock and the living particles is not registered.
REGISTER_COMPONENT(ParticleSystem, 0, [](auto& t) {
    t.Field("preset", &ParticleSystem::preset);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startRotation", &ParticleSystem::startRotation);
    t.Field("angularVelocity", &ParticleSystem::angularVelocity);
    t.Field("endSize", &ParticleSystem::endSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("damping", &ParticleSystem::damping);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("worldSpace", &ParticleSystem::worldSpace);
    t.Field("renderMode", &ParticleSystem::renderMode);
    t.Field("sprite", &ParticleSystem::sprite);
    t.Field("mesh", &ParticleSystem::meshShape);
    t.Field("material", &ParticleSystem::materialName);
});

namespace {

constexpr float kParticlePi = 3.14159265358979f;
constexpr int kHardParticleCap = 10000;

std::vector<ParticleSystem*>& Particles() {
    static auto* list = new std::vector<ParticleSystem*>();  // outlives every scene, even at exit
    return *list;
}

// Gives each system its own start value, in the order in which they first need a random number.
// The lowest bit is forced on because xorshift would stay at zero forever from a zero seed.
std::uint32_t NextSeed() {
    static std::uint32_t counter = 0x9E3779B9u;
    counter = counter * 747796405u + 2891336453u;
    return counter | 1u;
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Holds enabled systems only. The reference is to the live list, so enabling or disabling a system
// while looping over it changes the vector under the loop.
const std::vector<ParticleSystem*>& ParticleSystem::all() { return Particles(); }

float ParticleSystem::Random01() {
    if (rng_ == 0) rng_ = NextSeed();
    // xorshift32: cheap, and independent of the game's own random sequence.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// A non-finite maximum falls back to the minimum, so {2, NaN} gives 2. A reversed pair still
// works, as the formula only blends between the two ends.
float ParticleSystem::Range(const glm::vec2& r) {
    float lo = Finite(r.x, 0.0f), hi = Finite(r.y, lo);
    return lo + (hi - lo) * Random01();
}

void ParticleSystem::Awake() {
    if (preset != ParticlePreset::None) ApplyPreset(preset);
}

void ParticleSystem::OnEnable() {
    // The search keeps a system from being listed twice if it is enabled again without a disable
    // between.
    if (std::find(Particles().begin(), Particles().end(), this) == Particles().end()) Particles().push_back(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    std::erase(Particles(), this);
    Stop(true);
}

void ParticleSystem::Update() {
    // Stop() without clear leaves particles behind while playing_ is false; they still need steps
    // to age and die.
    if (playing_ || !particles_.empty()) Simulate(Time::deltaTime());
}

void ParticleSystem::Play() {
    // Does nothing while emission is running. A one-shot that has finished emitting can be started
    // again even if old particles are still alive; they stay and count towards the cap.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0.0f;
    emitAccumulator_ = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    // The limit is read on every call: with maxParticles 30 and 25 alive, Emit(14) adds 5.
    // Lowering it later removes no living particle.
    int cap = std::clamp(maxParticles, 0, kHardParticleCap);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    glm::vec3 dir, pos;
    if (shape == ParticleEmitShape::Sphere) {
        // Uniform direction, start inside the sphere.
        float z = Random01() * 2 - 1, a = Random01() * 2 * kParticlePi;
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), z, r * std::sin(a)};
        // The cube root spreads starts evenly through the volume: a random 0.125 lands at half the
        // radius. Without it they would crowd at the centre.
        pos = dir * (Finite(shapeRadius, 0.0f) * std::cbrt(Random01()));
    } else {
        float half = glm::radians(std::clamp(Finite(shapeAngle, 0.0f), 0.0f, 180.0f));
        // Picking the cosine evenly, not the angle, covers the cone's cap evenly. With a half
        // angle of 60 degrees the cosine runs from 1 down to 0.5, and a random 0.5 gives 0.75,
        // about 41 degrees off the axis.
        float cosT = 1 - Random01() * (1 - std::cos(half));
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float a = Random01() * 2 * kParticlePi;
        dir = {sinT * std::cos(a), cosT, sinT * std::sin(a)};
        float rr = Finite(shapeRadius, 0.0f) * std::sqrt(Random01());
        float b = Random01() * 2 * kParticlePi;
        pos = {rr * std::cos(b), 0.0f, rr * std::sin(b)};
    }
    Particle p;
    // The lower bound keeps the division by lifetime in ColorAt and SizeAt valid.
    p.lifetime = std::max(0.01f, Range(startLifetime));
    p.size = std::max(0.0f, Range(startSize));
    float speed = Range(startSpeed);
    if (worldSpace) {
        const Transform* t = transform();
        p.position = t->TransformPoint(pos);
        glm::vec3 d = t->TransformDirection(dir);
        float l = glm::length(d);
        // Rescaled to unit length so that startSpeed alone sets the speed; a direction that
        // collapses to nearly zero is replaced by the untransformed one.
        p.velocity = (l > 1e-6f ? d / l : dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    float roll = Range(startRotation);
    float spin = Range(angularVelocity);
    if (renderMode == ParticleRenderMode::Mesh) {
        // Meshes start at a random x and y angle, so startRotation affects only z. The spin is
        // split over the three angles by a random unit axis: 120 degrees per second along (0.6, 0,
        // 0.8) gives 72 and 96.
        p.rotation = {Random01() * 360, Random01() * 360, roll};
        glm::vec3 axis = glm::vec3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
        float l = glm::length(axis);
        p.angularVelocity = (l > 1e-4f ? axis / l : glm::vec3(0, 1, 0)) * spin;
    } else {
        p.rotation = {0, 0, roll};
        p.angularVelocity = {0, 0, spin};
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negated test so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const float g = -9.81f * Finite(gravity, 0.0f);
    // Stays between 0 and 1 however long the step is, so damping can slow a particle but never
    // reverse it. Damping 2 over 0.1 s keeps 1/1.2, about 83%.
    const float keep = 1.0f / (1.0f + std::max(0.0f, Finite(damping, 0.0f)) * dt);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still handled
            // in this step. The vector's order is therefore not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y += g * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    if (emitting_) {
        float dur = std::max(0.05f, Finite(duration, 1.0f));
        float step = std::min(dt, dur - time_);  // emission up to the end of this cycle
        emitAccumulator_ += std::max(0.0f, Finite(emissionRate, 0.0f)) * std::max(0.0f, step);
        // Only whole particles are emitted and the fraction is carried on: 18 per second at 60
        // frames adds 0.3 a frame, so the fourth frame reaches 1.2, emits one and keeps 0.2.
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Emit(n);
        time_ += dt;
        if (time_ >= dur) {
            if (looping) {
                // Keeps the overshoot: with a duration of 2, a clock at 2.05 goes on from 0.05. A
                // step spanning several cycles still gives one burst.
                time_ = std::fmod(time_, dur);
                Emit(burstCount);
            } else {
                time_ = dur;
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    return Color::Lerp(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

float ParticleSystem::SizeAt(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Size 0.4 with endSize 2.6 is 0.4 * 1.8 = 0.72 at half life.
    return p.size * (1.0f + (Finite(endSize, 1.0f) - 1.0f) * t);
}

std::shared_ptr<Mesh> ParticleSystem::drawMesh() const {
    if (renderMode == ParticleRenderMode::Billboard) return MeshFactory::Quad();
    // Comparing with the shape last built lets meshShape change at any time; the mesh is rebuilt
    // on the next draw and otherwise reused.
    if (!mesh_ || !(builtShape_ == meshShape)) {
        mesh_ = MeshFactory::FromShape(meshShape);
        builtShape_ = meshShape;
    }
    return mesh_;
}

std::shared_ptr<Material> ParticleSystem::drawMaterial() const {
    // A failed lookup leaves material_ null and is therefore tried again on the next call.
    if (!material_ || resolvedMaterial_ != materialName) {
        material_ = Materials::Get(materialName);
        resolvedMaterial_ = materialName;
    }
    return material_;
}

// Meshes take their texture from the material, billboards from the chosen sprite. Null means no
// texture, as for Square, and the raw pointer passes no ownership.
const Texture* ParticleSystem::spriteTexture() const {
    if (renderMode != ParticleRenderMode::Billboard) {
        auto m = drawMaterial();
        return m && m->mainTexture() ? m->mainTexture().get() : nullptr;
    }
    switch (sprite) {
        case ParticleSprite::SoftCircle: return RenderTextures::SoftCircle().get();
        case ParticleSprite::Circle: return RenderTextures::Circle().get();
        case ParticleSprite::Star: return RenderTextures::Star().get();
        case ParticleSprite::LetterZ: return RenderTextures::LetterZ().get();
        case ParticleSprite::Square: return nullptr;
    }
    return nullptr;
}

void ParticleSystem::ApplyPreset(ParticlePreset p) {
    preset = p;
    // Reset before the switch because some cases leave these unset, so values from an earlier
    // preset would linger. None gets these resets too, and keeps all other settings.
    worldSpace = true;
    startRotation = {0, 0};
    angularVelocity = {0, 0};
    switch (p) {
        case ParticlePreset::None:
            return;
        case ParticlePreset::Smoke:
            looping = true;
            duration = 5.0f;
            startLifetime = {1.6f, 2.4f};
            startSpeed = {0.3f, 0.6f};
            startSize = {0.25f, 0.4f};
            endSize = 2.6f;
            startRotation = {0, 360};
            angularVelocity = {-30, 30};
            startColor = Color(0.78f, 0.78f, 0.8f, 0.8f);
            endColor = Color(0.62f, 0.62f, 0.66f, 0.0f);
            gravity = -0.02f;
            damping = 0.6f;
            emissionRate = 6.0f;
            burstCount = 0;
            maxParticles = 40;
            shape = ParticleEmitShape::Cone;
            shapeAngle = 15.0f;
            shapeRadius = 0.12f;
            renderMode = ParticleRenderMode::Billboard;
            sprite = ParticleSprite::SoftCircle;
            materialName = "Particle";
            break;
        case ParticlePreset::SleepMarks:
            looping = true;
            duration = 3.0f;
            startLifetime = {1.6f, 1.8f};
            startSpeed = {0.45f, 0.55f};
            startSize = {0.22f, 0.3f};
            endSize = 1.5f;
            startRotation = {-15, 15};
            startColor = Color::Hex(0x5B8DEF);
            endColor = Color::Hex(0x9DBBFF, 0.0f);
            gravity = 0.0f;
            damping = 0.2f;
            emissionRate = 1.2f;
            burstCount = 1;
            maxParticles = 8;
            shape = ParticleEmitShape::Cone;
            shapeAngle = 12.0f;
            shapeRadius = 0.05f;
            renderMode = ParticleRenderMode::Billboard;
            sprite = ParticleSprite::LetterZ;
            materialName = "Particle";
            break;
        case ParticlePreset::Sparkle:
            looping = false;
            duration = 0.6f;
            startLifetime = {0.35f, 0.7f};
            startSpeed = {1.0f, 2.4f};
            startSize = {0.12f, 0.22f};
            endSize = 0.2f;
            startRotation = {0, 90};
            angularVelocity = {-180, 180};
            startColor = Color::Hex(0xFFF1A8);
            endColor = Color(1, 1, 1, 0);
            gravity = 0.15f;
            damping = 2.0f;
            // With no steady rate, the whole effect is the single burst from Play.
            emissionRate = 0.0f;
            burstCount = 14;
            maxParticles = 30;
            shape = ParticleEmitShape::Sphere;
            shapeRadius = 0.15f;
            renderMode = ParticleRenderMode::Billboard;
            sprite = ParticleSprite::Star;
            materialName = "ParticleAdditive";
            break;
        case ParticlePreset::BanknoteRain:
            looping = true;
            duration = 2.0f;
            startLifetime = {2.0f, 2.8f};
            startSpeed = {0.2f, 0.8f};
            startSize = {1.0f, 1.0f};
            endSize = 1.0f;
            angularVelocity = {120, 360};
            startColor = Color::White();
            endColor = Color::White();
            gravity = 0.25f;
            // Fall speed settles at gravity over damping: 0.25 * 9.81 / 1.2, about 2 m/s.
            damping = 1.2f;  // notes flutter down instead of dropping
            emissionRate = 18.0f;
            burstCount = 6;
            maxParticles = 80;
            shape = ParticleEmitShape::Sphere;
            shapeRadius = 1.2f;
            renderMode = ParticleRenderMode::Mesh;
            meshShape = MeshShape::Of(MeshShapeType::Box, {0.3f, 0.012f, 0.15f});
            materialName = "Banknote";
            break;
    }
}
