// Feeds arbitrary bytes to the save-record loaders as a stored record: the reflective record
// of a saving object (numbers, truth values, vectors, a transform) and the upgrade panels'
// record. Any input must load, or be refused with a message, with every loaded number
// finite and within its field's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/SaveDataStorage.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "storage/KeyValueStore.h"
#include "upgrades/UpgradeOption.h"
#include "upgrades/UpgraderData.h"

namespace {

// Stores each input as the save text of a freshly built object, loads it into a Ledger and the
// object's transform, checks the values and saves them again. The same text is then parsed as
// upgrade data, and each level found is restored onto a row with fixed scene settings. The engine
// and the store are process-wide, so both are cleared before an input is used. A broken rule
// aborts the process, which the fuzzer records as a crash.
class Ledger : public Component {
public:
    int count = 1;
    int index = 0;
    float money = 10;
    float ratio = 0.5f;
    double precise = 2;
    bool flag = false;
    glm::vec2 v2{0};
    glm::vec3 v3{0};
    std::string label;
};
// The names must match those listed in the component entry below. Only index and money carry
// kNonNegative, so only they are checked for sign.
REGISTER_COMPONENT(Ledger, 0, [](auto& t) {
    t.Field("count", &Ledger::count, kSaveable);
    t.Field("index", &Ledger::index, kSaveable | kNonNegative);
    t.Field("money", &Ledger::money, kSaveable | kNonNegative);
    t.Field("ratio", &Ledger::ratio, kSaveable);
    t.Field("precise", &Ledger::precise, kSaveable);
    t.Field("flag", &Ledger::flag, kSaveable);
    t.Field("v2", &Ledger::v2, kSaveable);
    t.Field("v3", &Ledger::v3, kSaveable);
    t.Field("label", &Ledger::label, kSaveable);
});

// Unlike assert, this still stops the run when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) std::abort();
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once, so the console is silenced on the first input only.
    static const bool quiet = (Log::SetConsoleEnabled(false), true);
    (void)quiet;
    // The explicit size keeps zero bytes inside the input.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine::Get().Reset();
    Scene& scene = Engine::Get().NewScene("Fuzz");
    KeyValueStore& store = KeyValueStore::Instance();
    // Otherwise a ".corrupt" copy from an earlier input could be compared with this text.
    store.DeleteAll();

    GameObject* go = scene.CreateObject("Pad");
    auto* ledger = go->AddComponent<Ledger>();
    auto* save = go->AddComponent<SaveDataComponent>();
    save->componentEntries.push_back(
        {ledger, true, {"count", "index", "money", "ratio", "precise", "flag", "v2", "v3", "label"}});
    save->componentEntries.push_back({go->transform(), true, {}});
    store.SetString(SaveDataStorage::KeyFor(*save), text);
    SaveDataStorage::Load(*save);
    // Infinity would pass the sign test alone, hence isfinite as well.
    Check(std::isfinite(ledger->money) && ledger->money >= 0);
    Check(ledger->index >= 0);
    Check(std::isfinite(ledger->ratio) && std::isfinite(ledger->precise));
    Check(std::isfinite(ledger->v2.x) && std::isfinite(ledger->v2.y) && Finite(ledger->v3));
    Check(Finite(go->transform()->position()) && Finite(go->transform()->localScale()));
    // A record that did not load in full is kept as it was.
    if (store.HasKey(SaveDataStorage::KeyFor(*save) + ".corrupt"))
        Check(store.GetString(SaveDataStorage::KeyFor(*save) + ".corrupt") == text);
    SaveDataStorage::Save(*save);

    UpgraderData upgrades;
    std::string error;
    if (upgrades.FromJson(text, error)) {
        UpgradeOption scene;
        scene.maxUpVal = 5;
        scene.upGradeMultiplier = 0.5f;
        scene.cashAmount = 100;
        scene.cashAmountUpGradeMultiplier = 1.5f;
        for (const auto* list : {&upgrades.managerOptions, &upgrades.staffOptions})
            for (const UpgradeOption& saved : *list) {
                // Each saved row starts from the scene's values, so a saved level of 9 must still
                // end within 0 to 5.
                UpgradeOption row = scene;
                row.RestoreLevel(saved);
                Check(row.currUpVal >= 0 && row.currUpVal <= scene.maxUpVal);
                // Exact float comparison is right here, since both settings must come through
                // untouched.
                Check(row.maxUpVal == scene.maxUpVal && row.upGradeMultiplier == scene.upGradeMultiplier);
                Check(row.cashAmount >= scene.cashAmount && std::isfinite(row.value));
            }
    }
    return 0;
}
