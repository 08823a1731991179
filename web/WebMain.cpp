// The page's entry: the save folder is a browser file system (IndexedDB) mounted at /save and
// read in before the game starts; it is written back every second while the game plays and
// at once when the page is hidden or left, so a reload or a new visit continues the game.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "scene/Engine.h"
#include "storage/KeyValueStore.h"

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
EMSCRIPTEN_KEEPALIVE void WebPause(int hidden) {
    Engine::Get().SendApplicationPause(hidden != 0);
    KeyValueStore::Instance().Flush();
    if (hidden) KeyValueStore::Instance().Checkpoint();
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
