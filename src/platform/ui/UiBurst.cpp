/*
 * Simulates and draws short-lived particles for a UI element. Play fixes each particle's
 * direction, speed, lifetime and phase once; Update only ages and removes particles, and BuildMesh
 * works out position, size and fade afresh from the age. Drawing therefore changes no particle and
 * can be repeated within a frame. The sprite is looked up by name when there is first something to
 * draw, and kept until the name changes.
 */
#include "ui/UiBurst.h"

#include <algorithm>
#include <cmath>

#include "render/Texture.h"
#include "scene/Reflection.h"
#include "time/Time.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"
#include "ui/Sprites.h"
#include "ui/UiMeshBuilder.h"

REGISTER_COMPONENT(UiBurst, 0, [](auto& t) {
    t.template Base<Graphic>();
    t.Field("spriteName", &UiBurst::spriteName);
    t.Field("count", &UiBurst::count);
    t.Field("duration", &UiBurst::duration);
    t.Field("distance", &UiBurst::distance);
    t.Field("particleSize", &UiBurst::particleSize);
    t.Field("spread", &UiBurst::spread);
    t.Field("endScale", &UiBurst::endScale);
    t.Field("gravity", &UiBurst::gravity);
    t.Field("spin", &UiBurst::spin);
    t.Field("popScale", &UiBurst::popScale);
    t.Field("playOnEnable", &UiBurst::playOnEnable);
});

// Xorshift turns a non-zero seed into another non-zero one, so the sequence never sticks at zero.
// The top 24 bits fit a float exactly, which keeps the result at or above 0 and below 1.
float UiBurst::Next01() {
    // xorshift32: small, fast and private to the effect.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

const Sprite* UiBurst::activeSprite() {
    if (!spriteName.empty() && resolvedName_ != spriteName) {
        // Recorded before the lookup, so a name that yields null is not looked up again until it
        // changes; BuildMesh draws the circle meanwhile.
        resolvedName_ = spriteName;
        sprite = Sprites::ByName(spriteName);
    }
    return sprite.get();
}

void UiBurst::CopyFrom(const Component& original) {
    Graphic::CopyFrom(original);
    if (auto* o = dynamic_cast<const UiBurst*>(&original)) {
        // Sprite and resolved name must travel together: with the name alone, activeSprite would
        // skip the lookup and return null. Live particles are not copied here.
        sprite = o->sprite;
        resolvedName_ = o->resolvedName_;
    }
}

void UiBurst::Play() { Play({0.0f, 0.0f}); }

void UiBurst::Play(glm::vec2 localPoint) {
    int n = std::clamp(count, 0, 200);
    float life = std::isfinite(duration) && duration > 0.01f ? duration : 0.01f;
    float fan = std::isfinite(spread) ? std::clamp(spread, 0.0f, 360.0f) : 360.0f;
    float dist = std::isfinite(distance) ? distance : 0.0f;
    for (int i = 0; i < n; ++i) {
        // Evenly spaced around the fan, jittered so bursts do not look stamped.
        float t = n > 1 ? (static_cast<float>(i) + Next01() * 0.8f) / static_cast<float>(n) : 0.5f;
        float deg = 90.0f + (t - 0.5f) * fan;
        float a = glm::radians(deg);
        // Speed is set against the full life, but a particle flies only for its own shorter span.
        // Its reach is thus 0.45 to 1 times distance: 72 to 160 units for the default 160, before
        // gravity.
        float speed = dist * (0.6f + 0.4f * Next01()) / life;
        float span = life * (0.75f + 0.25f * Next01());
        particles_.push_back({localPoint, glm::vec2(std::cos(a), std::sin(a)) * speed, 0.0f, span, Next01()});
    }
}

void UiBurst::PlayAtScreenPoint(glm::vec2 px) {
    glm::vec2 local;
    if (RectTransform* rt = rectTransform(); rt && RectUtil::ScreenPointToLocalPointInRectangle(rt, px, &local))
        Play(local);
    else
        Play();
}

void UiBurst::OnEnable() {
    if (playOnEnable) Play();
}

void UiBurst::Update() {
    float dt = Time::unscaledDeltaTime();
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void UiBurst::BuildMesh(UiMeshBuilder& mb, const Rect& /*r*/, float groupAlpha) {
    if (particles_.empty()) return;
    const Sprite* s = activeSprite();
    std::shared_ptr<Sprite> fallback;
    if (!s) {
        fallback = Sprites::Circle();
        s = fallback.get();
    }
    mb.SetTexture(s->texture.get());
    glm::vec4 uv = s->uvRect();
    Color base = FinalColor(groupAlpha);
    for (const Particle& p : particles_) {
        float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // Out-quad travel: fast at first, settling; fades over the second half.
        float travel = p.life * (1.0f - (1.0f - t) * (1.0f - t));
        glm::vec2 pos = p.origin + p.velocity * travel - glm::vec2(0.0f, 0.5f * gravity * p.age * p.age);
        // A pop at the start (popScale) eases into the shrink toward endScale.
        const float pop = std::isfinite(popScale) && popScale > 0.0f ? popScale : 1.0f;
        const float early = std::min(1.0f, t * 4.0f);
        // With popScale 1.5 and endScale 0.5, at t = 0.125 early is 0.5, giving 1.25 x 0.9375,
        // about 1.17 times particleSize.
        float size = particleSize * (pop + (1.0f - pop) * early) * (1.0f + (endScale - 1.0f) * t);
        float fade = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        Color c = base.WithAlpha(base.a * fade);
        if (c.a <= 0.0f || size <= 0.0f) continue;
        // A tumbling coin shows its face narrowing to its edge and back.
        float width = size;
        // The random phase keeps particles from turning in step; the 0.12 floor stops the width
        // from vanishing edge-on.
        if (spin != 0.0f && std::isfinite(spin))
            width = size * std::max(0.12f, std::abs(std::cos(6.2831853f * (spin * p.age + p.phase))));
        mb.AddRect(Rect(pos.x - width * 0.5f, pos.y - size * 0.5f, width, size), uv, c);
    }
}
