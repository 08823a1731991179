#pragma once
// The player's money. It holds the amount (single precision; every operation widens it to
// double, computes and narrows the result back), shows it in the HUD, tells listeners after
// every change and saves it at once through the SaveDataComponent on the same object.
//
// The saved amount is read on the first frame. Changes made before that (another
// component's first frame may run earlier) are kept and added to the loaded amount, and
// nothing is saved until the stored amount has been read, so an early change never
// overwrites the saved money.
//
// Money that a counter has taken from a pile but not yet counted in (AddUncounted) is saved
// as part of the amount, so a game killed mid-count loses none of it: the pile's emptying
// and the amount that includes its money are saved in the same frame, one commit.
#include "core/SaveParticipant.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "ui/Text.h"
#include "util/Event.h"

class GameManager;
class SaveDataComponent;
class UiManager;

class EconomyManager : public Component, public SaveParticipant {
public:
    // Raised after every change of the amount, and once at load.
    static inline Event<> OnMoneyUpdate;

    Ref<Text> moneyText;    // the HUD money display (editor)
    float TotalMoney = 0;   // saved; never below 0 after a spend

    // Run totals for the simulation report (not saved): every rise and every fall of the
    // amount since this manager was created, the saved amount read at start excepted.
    // Counted where every change is announced (UpdateMoneyCountUI).
    double moneyEarned = 0;
    double moneySpent = 0;

    // Taken from the hub in the creation step, and from this object on the first frame.
    Ref<GameManager> gameManager;
    Ref<UiManager> uiManager;
    Ref<SaveDataComponent> SaveData;

    // The amount widened to double. Writing stores it narrowed to float and does nothing
    // else (no display, no event, no save): call UpdateMoneyCountUI after it.
    double totalMoney() const { return static_cast<double>(TotalMoney); }
    void totalMoney(double value) { TotalMoney = static_cast<float>(value); }

    void AddMoney(double amountToIncrease);
    // Takes a whole amount (truncated toward zero); the amount never goes below 0.
    void SpendMoney(double amountToReduce);
    bool bCanWeSpendMoney(double Amt) const;
    bool CheckIntractable(double value) const;
    // Refreshes the HUD text, raises OnMoneyUpdate and saves.
    void UpdateMoneyCountUI();
    // Money on its way in: saved with the amount at once, counted in later with CountIn.
    void AddUncounted(double amount);
    // Moves counted money from on its way into the amount, then UpdateMoneyCountUI.
    void CountIn(double amount);
    double uncounted() const { return uncounted_; }

    void BeginSave() override;
    void EndSave() override;

    // True once the saved amount has been read (first frame).
    bool loaded() const { return loaded_; }

    // Out of line: the referenced types are only declared here.
    EconomyManager();
    ~EconomyManager() override;

    void Awake() override;
    void Start() override;

private:
    bool loaded_ = false;
    float beforeLoad_ = 0;  // the amount at creation, to carry early changes over the load
    double tracked_ = 0;    // the amount at the last announcement, for the run totals
    double uncounted_ = 0;  // money counters still count in; saved with the amount
    float live_ = 0;        // the amount itself while a save holds the saved one
};
