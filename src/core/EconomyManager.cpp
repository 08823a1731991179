#include "core/EconomyManager.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveDataComponent.h"
#include "core/SaveDataStorage.h"
#include "core/UiManager.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"

REGISTER_COMPONENT(EconomyManager, 0, [](auto& t) {
    t.Field("moneyText", &EconomyManager::moneyText);
    t.Field("TotalMoney", &EconomyManager::TotalMoney, kSaveable | kNonNegative);
});

EconomyManager::EconomyManager() = default;
EconomyManager::~EconomyManager() = default;

void EconomyManager::Awake() {
    gameManager = GameManager::Instance;
    if (GameManager* hub = gameManager.Get()) uiManager = hub->uiManager();
    beforeLoad_ = TotalMoney;
    tracked_ = TotalMoney;
}

void EconomyManager::Start() {
    SaveData = GetComponent<SaveDataComponent>();
    const double early = static_cast<double>(TotalMoney) - static_cast<double>(beforeLoad_);
    const double beforeStart = TotalMoney;
    if (SaveDataComponent* save = SaveData.Get()) {
        // Say the amount is 0 at Awake, 50 is added early and 200 is stored: the result is 250,
        // and tracked_ moves from 50 to 250, so only the 50 counts as earned. Without this reset,
        // a load that leaves the field alone would count the 50 twice.
        TotalMoney = beforeLoad_;
        SaveDataStorage::Load(*save);
        if (early != 0.0) TotalMoney = static_cast<float>(std::max(0.0, static_cast<double>(TotalMoney) + early));
    }
    // The saved amount is neither earned nor spent.
    tracked_ += static_cast<double>(TotalMoney) - beforeStart;
    // Set before the call below, so that the merged amount is saved at once.
    loaded_ = true;
    UpdateMoneyCountUI();
}

void EconomyManager::AddMoney(double amountToIncrease) {
    TotalMoney = static_cast<float>(static_cast<double>(TotalMoney) + amountToIncrease);
    UpdateMoneyCountUI();
}

void EconomyManager::SpendMoney(double amountToReduce) {
    const int n = NumberText::SaturateToInt(amountToReduce);
    TotalMoney = static_cast<float>(std::max(0.0, static_cast<double>(TotalMoney) - n));
    UpdateMoneyCountUI();
}

bool EconomyManager::bCanWeSpendMoney(double Amt) const { return static_cast<double>(TotalMoney) - Amt >= 0.0; }

bool EconomyManager::CheckIntractable(double value) const { return value <= static_cast<double>(TotalMoney); }

void EconomyManager::AddUncounted(double amount) {
    uncounted_ = std::max(0.0, uncounted_ + amount);
    if (!loaded_) return;
    if (!SaveData) SaveData = GetComponent<SaveDataComponent>();
    if (SaveDataComponent* save = SaveData.Get()) SaveDataStorage::Save(*save);
}

void EconomyManager::CountIn(double amount) {
    uncounted_ = std::max(0.0, uncounted_ - amount);
    TotalMoney = static_cast<float>(static_cast<double>(TotalMoney) + amount);
    UpdateMoneyCountUI();
}

void EconomyManager::BeginSave() {
    live_ = TotalMoney;
    TotalMoney = static_cast<float>(static_cast<double>(TotalMoney) + uncounted_);
}

void EconomyManager::EndSave() { TotalMoney = live_; }

void EconomyManager::UpdateMoneyCountUI() {
    const double change = static_cast<double>(TotalMoney) - tracked_;
    // Moved on before the event, so a listener that changes the money again books only its own
    // difference.
    tracked_ = TotalMoney;
    (change > 0 ? moneyEarned : moneySpent) += std::abs(change);
    if (Text* label = moneyText.Get()) label->SetText(UiManager::ScoreShow(TotalMoney));
    if (OnMoneyUpdate.Count() > 0) OnMoneyUpdate();
    if (!loaded_) return;
    if (!SaveData) SaveData = GetComponent<SaveDataComponent>();
    if (SaveDataComponent* save = SaveData.Get()) SaveDataStorage::Save(*save);
}
