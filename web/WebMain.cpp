// The page's entry: the save folder is a browser file system (IndexedDB) mounted at /save and
// read in before the game starts; it is written back every second while the game plays and
// at once when the page is hidden or left, so a reload or a new visit continues the game.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "core/AudioManager.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "ui/Button.h"

namespace {
std::vector<std::string> g_args;
}

extern "C" {

void WebKeepRuntimeHelpers();  // WebLibrary.js

// Called by the page once /save is read in.
EMSCRIPTEN_KEEPALIVE void WebStart() {
    ParseResult parsed = ParseCommandLine(g_args);
    if (!parsed.error.empty()) parsed = ParseCommandLine({});
    parsed.options.saveDir = "/save";
    if (RunApp(parsed.options) != 0) EM_ASM({ console.error('The game could not start.'); });
}

// The page was hidden (1) or shown again (0): the game pauses and its save is committed.
EMSCRIPTEN_KEEPALIVE void WebPause(int hidden) { SetPageHidden(hidden != 0); }


// What the browser test reads: frames played, the money, where the player stands, whether
// the settings panel is open, and where the settings button is on the canvas (pixels from
// the bottom-left corner).
EMSCRIPTEN_KEEPALIVE double WebFrames() { return static_cast<double>(Time::frameCount()); }

EMSCRIPTEN_KEEPALIVE double WebMoney() {
    GameManager* hub = GameManager::Instance.Get();
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    return economy ? economy->totalMoney() : -1.0;
}

EMSCRIPTEN_KEEPALIVE double WebPlayerAxis(int axis) {
    GameManager* hub = GameManager::Instance.Get();
    PlayerController* player = hub ? hub->playerController() : nullptr;
    return player ? static_cast<double>(player->transform()->position()[axis % 3]) : 0.0;
}

EMSCRIPTEN_KEEPALIVE int WebSettingsOpen() {
    AudioManager* audio = AudioManager::instance.Get();
    return audio && audio->settingBackgroundPanel && audio->settingBackgroundPanel->activeInHierarchy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double WebSettingsButtonAxis(int axis) {
    AudioManager* audio = AudioManager::instance.Get();
    return audio && audio->settingBtn ? static_cast<double>(audio->settingBtn->ScreenCenter()[axis % 2]) : -1.0;
}
}

int main(int argc, char** argv) {
    WebKeepRuntimeHelpers();
    g_args.assign(argv + 1, argv + argc);
    EM_ASM({
        FS.mkdir('/save');
        FS.mount(IDBFS, {}, '/save');
        let syncing = false;
        const persist = () => {
            if (syncing) return;
            syncing = true;
            FS.syncfs(false, () => { syncing = false; });
        };
        FS.syncfs(true, (err) => {
            if (err) console.warn('The saved game could not be read: ' + err);
            Module.ccall('WebStart', null, [], []);
            setInterval(persist, 1000);
            const hide = () => { Module.ccall('WebPause', null, ['number'], [1]); persist(); };
            document.addEventListener('visibilitychange', () => {
                if (document.visibilityState === 'hidden') hide();
                else Module.ccall('WebPause', null, ['number'], [0]);
            });
            window.addEventListener('pagehide', hide);
        });
    });
    emscripten_exit_with_live_runtime();
    return 0;
}
