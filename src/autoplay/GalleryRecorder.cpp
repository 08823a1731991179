#include "autoplay/GalleryRecorder.h"

#include <algorithm>
#include <filesystem>

#include <glm/glm.hpp>

#include "cafe/CafeManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "player/PlayerController.h"
#include "progress/LevelManager.h"
#include "render/Renderer.h"
#include "render/Screen.h"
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

void GalleryRecorder::Update() {
    const double t = Time::time();
    GameManager* hub = GameManager::Instance.Get();
    if (t >= 2.0) Shoot("start");
    if (t >= 80.0) Shoot("first-loop");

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

    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    GameObject* complete = levels ? levels->levelCompletePanel.Get() : nullptr;
    if (complete && complete->activeInHierarchy()) {
        if (completeSince_ < 0) completeSince_ = t;
        if (t - completeSince_ >= 1.2) Shoot("level-complete");
    } else {
        completeSince_ = -1;
    }

    // The cafe, once it is open and the player works in it.
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    PlayerController* player = hub ? hub->playerController() : nullptr;
    if (cafe && player && cafe->gameObject()->activeInHierarchy() && !UiManager::bIsUiOn &&
        !NightManager::isNightActive && t >= 120.0) {
        const glm::vec3 d = player->transform()->position() - cafe->transform()->position();
        if (glm::length(glm::vec2(d.x, d.z)) < 7.0f) Shoot("cafe");
    }

    if (endSeconds > 0 && t >= endSeconds && !UiManager::bIsUiOn) Shoot("full-shop");
}
