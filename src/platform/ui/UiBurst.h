#pragma once
// A short burst of small sprites (coins, stars) flying out from a point and fading, for a
// reward. Play() starts a burst from the element's pivot (or a given point); bursts may
// overlap. Particles move on unscaled time, so a burst plays on while the game is paused.
// Directions and speeds come from a generator of its own, leaving the game's random
// sequence untouched.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Graphic.h"
#include "ui/Sprite.h"

class UiBurst final : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    std::string spriteName = "circle";
    int count = 10;
    float duration = 0.7f;       // seconds each particle lives
    float distance = 160.0f;     // how far particles travel (canvas units)
    float particleSize = 36.0f;  // canvas units
    float spread = 360.0f;       // degrees of the fan, centred on straight up
    float endScale = 0.5f;       // size at the end relative to the start
    float gravity = 0.0f;        // canvas units per second squared, downwards
    float spin = 0.0f;           // tumbles per second: each particle turns over like a tossed coin
    float popScale = 1.0f;       // size at the start of the flight relative to particleSize; a
                                 // value above 1 makes particles pop out big and settle
    bool playOnEnable = false;

    UiBurst() { raycastTarget = false; }

    void Play();
    void Play(glm::vec2 localPoint);
    // Starts a burst under a screen pixel (converted onto the element's plane).
    void PlayAtScreenPoint(glm::vec2 px);
    bool isPlaying() const { return !particles_.empty(); }
    std::size_t liveParticles() const { return particles_.size(); }
    void Stop() { particles_.clear(); }

    void OnEnable() override;
    void Update() override;
    void BuildMesh(UiMeshBuilder& mb, const Rect& r, float groupAlpha) override;
    void CopyFrom(const Component& original) override;

private:
    struct Particle {
        glm::vec2 origin, velocity;
        float age, life, phase;
    };
    float Next01();
    const Sprite* activeSprite();

    std::vector<Particle> particles_;
    std::uint32_t seed_ = 0x9E3779B9u;
    std::string resolvedName_;
};
