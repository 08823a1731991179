/*
 * Turns typed text into changes of the running game, one handler per button. Each handler parses
 * its field first and then looks up its target, the economy through the hub or the shopper pool,
 * so bad input is reported before a missing target and neither case changes anything.
 */
#include "core/AdMoney.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/NumberText.h"
#include "log/Log.h"
#include "scene/Reflection.h"
#include "shoppers/PoolingManager.h"
#include "ui/Text.h"

REGISTER_COMPONENT(AdMoney, 0, [](auto& t) {
    t.Field("moneyInput", &AdMoney::moneyInput);
    t.Field("mallInput", &AdMoney::mallInput);
    t.Field("cafeInput", &AdMoney::cafeInput);
    t.Operation("OnBtnPress", &AdMoney::OnBtnPress);
    t.Operation("OnMallButtonPress", &AdMoney::OnMallButtonPress);
    t.Operation("OnCafeButtonPress", &AdMoney::OnCafeButtonPress);
});

namespace {

// A finite number: an interval of infinity or NaN would stall or break the senders.
std::optional<float> ReadSeconds(const Ref<InputField>& field) {
    // A missing field counts as unreadable text, so callers have one failure to handle.
    if (!field) return std::nullopt;
    std::optional<float> v = NumberText::ParseFloat(field->text());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Warns here, so callers just skip their change on null.
PoolingManager* Pool() {
    PoolingManager* pool = PoolingManager::Instance;
    if (!pool) Log::Warning("No shopper pool to set the spawn interval on.");
    return pool;
}

}  // namespace

void AdMoney::OnBtnPress() {
    InputField* field = moneyInput.Get();
    // Parsed as a whole number; the later conversion to double is exact for a 32-bit int.
    const std::optional<int> value = field ? NumberText::ParseInt(field->text()) : std::nullopt;
    if (!value) {
        Log::Error(kInvalidInput);
        return;
    }
    GameManager* hub = GameManager::Instance;
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    if (!economy) {
        Log::Warning("No economy to add the developer money to.");
        return;
    }
    economy->AddMoney(static_cast<double>(*value));
}

void AdMoney::OnMallButtonPress() {
    const std::optional<float> value = ReadSeconds(mallInput);
    if (!value) {
        Log::Error(kInvalidInput);
        return;
    }
    PoolingManager* pool = Pool();
    if (!pool) return;
    pool->SetSpwanDalayForMall(*value);
    // The label shows the value read back from the pool, not the typed text.
    if (Text* label = pool->spwanDalayForMallText.Get())
        label->SetText("SapwanDalayForMall: " + NumberText::Format(pool->SpwanDalayForMall()));
}

void AdMoney::OnCafeButtonPress() {
    const std::optional<float> value = ReadSeconds(cafeInput);
    if (!value) {
        Log::Error(kInvalidInput);
        return;
    }
    // Written straight to the pool's field; unlike the supermarket interval it has no label to
    // refresh.
    if (PoolingManager* pool = Pool()) pool->spwanDalayDicsreingTime = *value;
}
