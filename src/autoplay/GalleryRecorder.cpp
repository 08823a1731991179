#include "autoplay/GalleryRecorder.h"

#include <algorithm>
#include <filesystem>

#include <glm/glm.hpp>

#include "autoplay/Autopilot.h"
#include "cafe/CafeManager.h"
#include "core/AudioManager.h"
#include "cafe/CafeTable.h"
#include "items/PublicRack.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "player/PlayerController.h"
#include "progress/LevelManager.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "scene/Scene.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "time/Time.h"
#include "upgrades/UpgradeManager.h"

REGISTER_COMPONENT(GalleryRecorder, 0, [](auto& t) {
    t.Field("folder", &GalleryRecorder::folder);
    t.Field("endSeconds", &GalleryRecorder::endSeconds);
});

bool GalleryRecorder::Taken(const std::string& moment) const {
    return std::find(written_.begin(), written_.end(), moment) != written_.end();
}

void GalleryRecorder::Shoot(const std::string& moment) {
    if (Taken(moment)) return;
    written_.push_back(moment);
    const std::string file = (std::filesystem::path(folder) / (std::to_string(Screen::width()) + "x" +
                                                                std::to_string(Screen::height()) + "-" +
                                                                std::to_string(written_.size()) + "-" + moment + ".png"))
                                 .string();
    if (Renderer::Instance().Screenshot(file)) Log::Info("Gallery: {0} at {1} s.", file, Time::time());
}

template <class T>
bool GalleryRecorder::NearAny(const glm::vec3& at, const std::vector<Ref<T>>& things, float radius) {
    for (const Ref<T>& r : things)
        if (const T* thing = r.Get()) {
            const glm::vec3 d = thing->transform()->position() - at;
            if (glm::length(glm::vec2(d.x, d.z)) < radius) return true;
        }
    return false;
}

void GalleryRecorder::Update() {
    const double t = Time::time();
    GameManager* hub = GameManager::Instance.Get();
    if (t >= 2.0) Shoot("start");
    if (t >= 80.0) Shoot("first-loop");

    // The settings panel early on, opened with the HUD's button as a player would. It holds
    // the game still, so its wait is on real time.
    if (AudioManager* audio = AudioManager::instance.Get()) {
        if (!Taken("settings-panel") && t >= 20.0 && !settingsOpenedByUs_ && !UiManager::bIsUiOn &&
            !NightManager::isNightActive && audio->settingBtn) {
            if (audio->settingBtn->Click()) {
                settingsOpenedByUs_ = true;
                settingsSince_ = Time::unscaledTime();
            }
        }
        if (settingsOpenedByUs_ && Time::unscaledTime() - settingsSince_ >= 1.5) {
            if (audio->isGamePaused()) Shoot("settings-panel");  // else tried again later
            audio->OpneSettingPanel();
            settingsOpenedByUs_ = false;
        }
    }

    // The upgrade panel, opened by us once nothing else is on show.
    if (UpgradeManager* up = hub ? hub->upgradeManager() : nullptr) {
        if (!Taken("upgrade-panel") && t >= 360.0 && !panelOpenedByUs_ && !UiManager::bIsUiOn &&
            !NightManager::isNightActive) {
            up->OpenPanel();
            panelOpenedByUs_ = true;
            panelSince_ = t;
        }
        if (panelOpenedByUs_ && !Taken("upgrade-panel") && t - panelSince_ >= 1.5) {
            if (up->isPanelOpen()) Shoot("upgrade-panel");
            up->OnCloseBtnClick();
            panelOpenedByUs_ = false;
        }
    }

    if (NightManager::isNightActive) {
        if (nightSince_ < 0) nightSince_ = t;
        if (t - nightSince_ >= 4.0) Shoot("night");
    } else {
        nightSince_ = -1;
    }

    // The level-complete card: the autopilot claims at once, so it waits while the card is
    // taken.
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    GameObject* complete = levels ? levels->levelCompletePanel.Get() : nullptr;
    Autopilot* pilot = scene() ? scene()->FindFirstActive<Autopilot>() : nullptr;
    if (complete && complete->activeInHierarchy() && !Taken("level-complete")) {
        if (completeSince_ < 0) {
            completeSince_ = t;
            if (pilot && pilot->enabled()) {
                pilot->SetEnabled(false);
                heldPilot_ = pilot;
            }
        }
        if (t - completeSince_ >= 1.0) Shoot("level-complete");
    }
    if (Taken("level-complete") || !complete || !complete->activeInHierarchy()) {
        completeSince_ = -1;
        if (Autopilot* held = heldPilot_.Get()) held->SetEnabled(true);
        heldPilot_.Reset();
    }

    // The cafe, a while after it opened, once the player works at its tables.
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    PlayerController* player = hub ? hub->playerController() : nullptr;
    if (cafe && cafe->bIsUnlocked && cafeSince_ < 0) cafeSince_ = t;
    if (cafe && player && cafeSince_ >= 0 && t - cafeSince_ >= 30.0 && !UiManager::bIsUiOn &&
        !NightManager::isNightActive && NearAny(player->transform()->position(), cafe->cafeTables, cafeRadius))
        Shoot("cafe");

    // The full shop late in the run, with the player among the racks (elsewhere walls or the
    // cafe may stand between the camera and the shop); the last moment of the run otherwise.
    if (endSeconds > 0 && hub && player && t >= endSeconds * 0.7 && !UiManager::bIsUiOn &&
        !NightManager::isNightActive && NearAny(player->transform()->position(), hub->publicRacks, 5.0f))
        Shoot("full-shop");
    if (endSeconds > 0 && t >= endSeconds && !UiManager::bIsUiOn) Shoot("full-shop");
}
