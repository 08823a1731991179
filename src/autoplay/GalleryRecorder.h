#pragma once
// Pictures of the game's main moments for the docs, taken during one autopilot run
// (`supermarket --gallery DIR`): the start, the settings panel, the first loop, the upgrade panel, the first
// night, the level-complete card, the cafe and, late in the run, the full shop. Each
// is written once as DIR/<width>x<height>-<n>-<moment>.png at the screen's size.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/Object.h"

class Autopilot;

class GalleryRecorder final : public Component {
public:
    std::string folder;
    double endSeconds = 0;  // when the full shop is taken (the run's length less a moment)
    float cafeRadius = 4.0f;  // how near a cafe table the player must be for its picture

    // The moments already written, in order.
    const std::vector<std::string>& written() const { return written_; }

    void Update() override;

private:
    void Shoot(const std::string& moment);
    bool Taken(const std::string& moment) const;
    template <class T>
    static bool NearAny(const glm::vec3& at, const std::vector<Ref<T>>& things, float radius);

    std::vector<std::string> written_;
    double nightSince_ = -1, completeSince_ = -1, panelSince_ = -1, cafeSince_ = -1;
    Ref<Autopilot> heldPilot_;  // waits while the level-complete card is taken
    bool panelOpenedByUs_ = false;
    bool settingsOpenedByUs_ = false;
    double settingsSince_ = 0;  // real time
};
