/*
 * Takes the player's money bit by bit while they stand still on the pad, and when nothing is owed
 * swaps the locked objects for the unlocked ones and opens the next pads. UpdateBaseEntry has to
 * come first: it sets the price, binds the sub-rows and loads the saved record, and until then
 * SaveGame writes nothing. UpdateVisual rebuilds the look from bIsUnlock and bIsUnLockerActive, so
 * it has to follow a change of these flags. DrainStep moves the money, while MoneyDroping just
 * flies the banknotes. OnUnlock hands the turn on, through the manager for a main row and through
 * the parent's currentIndex for a sub-row.
 */
#include "progress/BaseUnlocker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/AudioManager.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicator3D.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlockManager.h"
#include "progress/LevelManager.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "time/Time.h"
#include "tween/Sequence.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/Sprites.h"
#include "ui/Text.h"
#include "tutorial/TutorialManager.h"

REGISTER_COMPONENT(BaseUnlocker, 0, [](auto& t) {
    t.Field("baseTransform", &BaseUnlocker::baseTransform);
    t.Field("filler", &BaseUnlocker::filler);
    t.Field("baseImage", &BaseUnlocker::baseImage);
    t.Field("baseText", &BaseUnlocker::baseText);
    t.Field("baseUnlockCostText", &BaseUnlocker::baseUnlockCostText);
    t.Field("unlockEffect", &BaseUnlocker::unlockEffect);
    t.Field("flyHeight", &BaseUnlocker::flyHeight);
    t.Field("flyDuration", &BaseUnlocker::flyDuration);
    t.Field("Tragetv", &BaseUnlocker::Tragetv);
    t.Field("spwanDalay", &BaseUnlocker::spwanDalay);
    t.Field("basePlane", &BaseUnlocker::basePlane);
    t.Field("rquiredUnlockLevel", &BaseUnlocker::rquiredUnlockLevel);
    t.Field("lookedLevelPanel", &BaseUnlocker::lookedLevelPanel);
    t.Field("lookedLevelText", &BaseUnlocker::lookedLevelText);
    t.Field("OnUnlocked", &BaseUnlocker::OnUnlocked);
    t.Field("bIsNeedSaveData", &BaseUnlocker::bIsNeedSaveData);
    t.Field("unlockedObjects", &BaseUnlocker::unlockedObjects);
    t.Field("unlockedObjectsWithoutAnimation", &BaseUnlocker::unlockedObjectsWithoutAnimation);
    t.Field("lockedObjects", &BaseUnlocker::lockedObjects);
    t.Field("bIsAcceptRuleOfUnlock", &BaseUnlocker::bIsAcceptRuleOfUnlock);
    t.Field("requiredUnlockers", &BaseUnlocker::requiredUnlockers);
    t.Field("lastScale", &BaseUnlocker::lastScale);
    t.Field("maxTime", &BaseUnlocker::maxTime);
    // From here to bIsUnLockerActive is the saved record. baseUnlockCost holds what is still owed,
    // not the price, so a part payment survives a restart; the price itself is rebuilt from the
    // row in defaultUnlockCost.
    t.Field("baseUnlockCost", &BaseUnlocker::baseUnlockCost, kEditor | kSaveable | kNonNegative);
    t.Field("currentIndex", &BaseUnlocker::currentIndex, kEditor | kSaveable | kNonNegative);
    t.Field("bIsUnlock", &BaseUnlocker::bIsUnlock, kEditor | kSaveable);
    t.Field("bIsUnLockerActive", &BaseUnlocker::bIsUnLockerActive, kEditor | kSaveable);
    t.Field("baseUnlockRewards", &BaseUnlocker::baseUnlockRewards, kRuntime);
    t.Field("defaultUnlockCost", &BaseUnlocker::defaultUnlockCost, kRuntime);
    t.Field("bIsSubRow", &BaseUnlocker::bIsSubRow, kRuntime);
    t.Field("bIsEffectedByTut", &BaseUnlocker::bIsEffectedByTut, kRuntime);
    t.Field("perentbaseUnlock", &BaseUnlocker::perentbaseUnlock, kRuntime);
    t.Field("moneyRemainder", &BaseUnlocker::moneyRemainder, kRuntime);
    t.Field("TargetUpdated", &BaseUnlocker::TargetUpdated, kRuntime);
    t.Operation("UpdateVisual", &BaseUnlocker::UpdateVisual);
    t.Operation("LoadGame", &BaseUnlocker::LoadGame);
    t.Operation("SaveGame", &BaseUnlocker::SaveGame);
});

namespace {

GameManager* Hub() { return GameManager::Instance.Get(); }

EconomyManager* Economy() {
    GameManager* hub = Hub();
    return hub ? hub->economyManager() : nullptr;
}

std::string Money(double amount) { return UiManager::ScoreShow(amount); }

// The scene's one 3D arrow, through the hub.
ArrowIndicator3D* Arrow() {
    GameManager* hub = Hub();
    return hub ? hub->arrowIndicator3D() : nullptr;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void SetStates(const std::vector<Ref<GameObject>>& objects, bool state) {
    if (GameManager* hub = Hub()) hub->SetObjectsStates(objects, state);
}

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

bool IsPlayerBody(Collider* other) {
    if (!other || !other->gameObject()) return false;
    if (other->gameObject()->CompareTag("Player")) return true;
    // The collider may sit on an untagged child of the player, so the tag of the body it is
    // attached to counts as well.
    Rigidbody* rb = other->attachedRigidbody();
    return rb && rb->gameObject()->CompareTag("Player");
}

// 1 - remaining / price, clamped; a pad with no price shows a full ring.
float FillFor(float remaining, float price) {
    // Written as a negation so that a NaN price also ends here. With 25 left of 100 the ring is at
    // 0.75.
    if (!(price > 0)) return 1.0f;
    float f = 1.0f - remaining / price;
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void SetMaterialAlpha(const std::shared_ptr<Material>& m, float a) {
    if (!m) return;
    Color c = m->color();
    c.a = a;
    m->SetColor(c);
}

Tween FadeMaterial(const std::shared_ptr<Material>& m, float alpha, float duration) {
    return Tweens::To<float>([m] { return m ? m->color().a : 0.0f; }, [m](float a) { SetMaterialAlpha(m, a); },
                             alpha, duration);
}

}  // namespace

// ---- lifecycle ---------------------------------------------------------------------------

void BaseUnlocker::OnEnable() {
    if (!levelSubscribed_) {
        levelToken_ = LevelManager::OnLevelChanged.Add([this](int level) { OnLevelChanged(level); });
        levelSubscribed_ = true;
    }
    if (!moneySubscribed_) {
        moneyToken_ = EconomyManager::OnMoneyUpdate.Add([this] { OnMoneyUpdateArrow(); });
        moneySubscribed_ = true;
    }
}

void BaseUnlocker::OnDisable() {
    if (levelSubscribed_) LevelManager::OnLevelChanged.Remove(levelToken_);
    if (moneySubscribed_) EconomyManager::OnMoneyUpdate.Remove(moneyToken_);
    levelSubscribed_ = moneySubscribed_ = false;
    // Routines stop with the component; the next stand starts the banknotes afresh.
    moneyRoutineHeld_ = false;
}

void BaseUnlocker::OnApplicationPause(bool paused) {
    if (paused) SaveGame();
}

void BaseUnlocker::OnApplicationQuit() { SaveGame(); }

// ---- binding and refresh -------------------------------------------------------------------

void BaseUnlocker::UpdateBaseEntry(const BaseUnlockerEntry& entry) {
    // The pad works on its own copy of the row, so the bIsSubRow written into the sub-rows below
    // does not reach the manager's table.
    entry_ = entry;
    if (Image* img = baseImage.Get()) {
        img->spriteName = entry_.icon;
        img->SetSprite(entry_.icon.empty() ? nullptr : Sprites::ByName(entry_.icon));
        // Glyphs take the pad's ink colour; a model icon keeps its own colours.
        if (entry_.icon.starts_with("item:")) img->color = Color::White();
    }
    if (Text* t = baseText.Get()) t->SetText(Upper(entry_.baseName));

    // The full price goes in before LoadGame, so that a saved remainder wins over it. A row price
    // of 100 with a multiplier of 2 gives 200 in both fields.
    baseUnlockCost = entry_.baseUnlockCost * GameManager::inGameValueMultiplier;
    defaultUnlockCost = baseUnlockCost;
    baseUnlockRewards = entry_.baseTaskPoint;
    bIsSubRow = entry_.bIsSubRow;
    if (Text* t = baseUnlockCostText.Get()) t->SetText(Money(entry_.baseUnlockCost));
    if (Image* f = filler.Get()) {
        // The ring is always a filled image; scene files cannot name an image's kind.
        f->type = ImageType::Filled;
        f->fillAmount = FillFor(baseUnlockCost, defaultUnlockCost);
    }

    for (BaseUnlockerEntry& sub : entry_.subRows) {
        BaseUnlocker* pad = sub.baseUnlocker.Get();
        if (!pad) {
            Log::Error("No baseUnlock found" + sub.baseName);
            continue;
        }
        // Without this check the call below would bind the same pad again and again without end.
        if (pad == this) {
            Log::Error("Unlock pad {0} lists itself among its own sub-rows; that row is skipped.", name());
            continue;
        }
        // The parent link and the flag are set before the bind, because the bind copies the flag
        // into the pad and ends with a load and a refresh.
        pad->perentbaseUnlock = this;
        sub.bIsSubRow = true;
        pad->UpdateBaseEntry(sub);
    }

    LoadGame();
    UpdateVisual();
}

void BaseUnlocker::UpdateVisual() {
    if (bIsEffectedByTut) {
        ShowTutorialLook();
        return;
    }
    // Must run before the branches: for an unlocked pad with a level panel it switches the
    // collider on, and the branch below switches it off again when bIsNeedSaveData is set.
    OnLevelChanged(CurrentLevelNumber());
    // What is owed at this refresh is kept as the base of the payment rate, so the ring fills at
    // an even speed while baseUnlockCost shrinks.
    currentNeedMoney = OwedMoney();

    if (bIsUnlock) {
        SetStates(unlockedObjects, true);
        for (const auto& go : unlockedObjectsWithoutAnimation) Show(go, true);
        for (const auto& go : lockedObjects) Show(go, false);
        if (bIsNeedSaveData) {
            Show(basePlane, false);
            if (Collider* c = OwnCollider()) c->SetEnabled(false);
        } else if (Transform* b = baseTransform.Get()) {
            b->gameObject()->SetActive(false);
        }
    } else {
        SetStates(lockedObjects, true);
        for (const auto& go : unlockedObjects) Show(go, false);
        for (const auto& go : unlockedObjectsWithoutAnimation) Show(go, false);
        if (bIsUnLockerActive) {
            if (!ChechIFAnyRequirdNeed()) return;
            if (Transform* b = baseTransform.Get()) {
                // Ends a pop-in that is still running, so that a second refresh does not leave two
                // tweens scaling the same base.
                TweenManager::KillTarget(b);
                b->SetLocalScale(glm::vec3(0.0f));
                b->gameObject()->SetActive(true);
                Ref<BaseUnlocker> self(this);
                Ref<Transform> base(b);
                std::function<void()> popIn = [self, base] {
                    if (!self || !base) return;
                    Tweens::DOScale(base.Get(), self->lastScale, 0.3f).SetEase(Ease::OutBounce).OnComplete([self] {
                        // The arrow is tried here because OnMoneyUpdateArrow refuses a pad that is
                        // not active in the hierarchy, and no later money change may come to try
                        // it again.
                        if (self) self->OnMoneyUpdateArrow();
                    });
                };
                // Without a camera to show the pad, it pops in where it is.
                if (CameraController::OnMoveToTarget.Count() > 0)
                    CameraController::OnMoveToTarget(b, 1.0f, 0.5f, true, popIn);
                else
                    popIn();
            }
        } else if (Transform* b = baseTransform.Get()) {
            b->gameObject()->SetActive(false);
        }
        RefreshFillAndLabel();
    }
    SaveGame();
}

void BaseUnlocker::RefreshFillAndLabel() {
    if (Image* f = filler.Get()) f->fillAmount = FillFor(baseUnlockCost, defaultUnlockCost);
    if (Text* t = baseUnlockCostText.Get()) t->SetText(Money(static_cast<double>(OwedMoney())));
}

void BaseUnlocker::ShowTutorialLook() {
    gameObject()->SetActive(false);
    SetStates(lockedObjects, true);
    SetStates(unlockedObjects, false);
    SetStates(unlockedObjectsWithoutAnimation, false);
}

// Called by the level event and by each refresh of a pad outside the tutorial. Without a
// lookedLevelPanel the pad ignores levels here, and IsLevelLocked follows the same rule.
void BaseUnlocker::OnLevelChanged(int levelNumber) {
    if (bIsEffectedByTut) {
        ShowTutorialLook();
        return;
    }
    GameObject* panel = lookedLevelPanel.Get();
    if (!panel) return;
    Collider* col = OwnCollider();
    if (bIsUnlock) {
        panel->SetActive(false);
        if (col) col->SetEnabled(true);
        if (levelSubscribed_) LevelManager::OnLevelChanged.Remove(levelToken_);
        levelSubscribed_ = false;
        return;
    }
    if (!bIsUnLockerActive) return;
    // With a required level of 5, level 4 shows the panel with 5 on it and turns the collider off,
    // so standing there pays nothing; level 5 goes on to the check below.
    if (rquiredUnlockLevel > static_cast<float>(levelNumber)) {
        Show(basePlane, false);
        panel->SetActive(true);
        if (col) col->SetEnabled(false);
        if (Text* t = lookedLevelText.Get()) t->SetText(NumberText::Format(rquiredUnlockLevel));
        return;
    }
    if (ChechIFAnyRequirdNeed()) {
        panel->SetActive(false);
        if (col) col->SetEnabled(true);
        Show(basePlane, true);
    }
}

bool BaseUnlocker::ChechIFAnyRequirdNeed() const {
    if (requiredUnlockers.empty() || !bIsAcceptRuleOfUnlock) return true;
    for (const auto& pad : requiredUnlockers)
        if (pad && !pad->bIsUnlock) return false;
    return true;
}

bool BaseUnlocker::IsLevelLocked() const {
    return lookedLevelPanel && rquiredUnlockLevel > static_cast<float>(CurrentLevelNumber());
}

bool BaseUnlocker::CanTakeMoney() const {
    return bIsUnLockerActive && !bIsUnlock && !bIsEffectedByTut && !IsLevelLocked() && ChechIFAnyRequirdNeed();
}

// Rounds up, so a remainder of 0.4 still costs 1 and a pad does not open while a fraction is owed.
// NaN and negative costs count as 0. The cap of 9.0e18 stays below the 64-bit limit of about
// 9.22e18, since casting a larger double is undefined.
std::int64_t BaseUnlocker::OwedMoney() const {
    double c = std::ceil(static_cast<double>(baseUnlockCost));
    if (!(c > 0)) return 0;
    return c >= 9.0e18 ? static_cast<std::int64_t>(9.0e18) : static_cast<std::int64_t>(c);
}

int BaseUnlocker::CurrentLevelNumber() const {
    GameManager* hub = Hub();
    LevelManager* lm = hub ? hub->levelManager() : nullptr;
    return lm ? lm->GetCurrentLevel().levelNumber : 0;
}

Collider* BaseUnlocker::OwnCollider() const { return GetComponent<Collider>(); }

SaveDataComponent* BaseUnlocker::SaveComponent() const { return GetComponent<SaveDataComponent>(); }

// ---- the money drain ---------------------------------------------------------------------

void BaseUnlocker::OnTriggerStay(Collider* other) {
    if (IsPlayerBody(other)) DrainStep(other);
}

void BaseUnlocker::OnTriggerExit(Collider* other) {
    if (!IsPlayerBody(other)) return;
    // Stops new banknotes; those in the air are left to finish their flight. moneyRemainder is
    // kept, so a fraction of a unit counts on the next visit.
    moneyRoutine_.Stop();
    moneyRoutine_ = RoutineHandle();
    moneyRoutineHeld_ = false;
    SaveGame();
}

bool BaseUnlocker::PlayerIsMoving() const {
    GameManager* hub = Hub();
    PlayerController* pc = hub ? hub->playerController() : nullptr;
    return pc && pc->IsMoving();
}

Transform* BaseUnlocker::PlayerTransform(Collider* body) const {
    GameManager* hub = Hub();
    if (PlayerController* pc = hub ? hub->playerController() : nullptr) return pc->transform();
    if (!body) return nullptr;
    if (Rigidbody* rb = body->attachedRigidbody()) return rb->transform();
    return body->transform();
}

void BaseUnlocker::DrainStep(Collider* player) {
    if (!CanTakeMoney()) return;
    // A free pad, or one whose saved record is already paid, unlocks on the first contact, even
    // while the player is moving or has no money.
    if (OwedMoney() <= 0) {
        CompleteUnlock();
        return;
    }
    EconomyManager* eco = Economy();
    if (!eco || PlayerIsMoving() || !(eco->totalMoney() > 0)) return;

    // The flag is cleared on exit, on completion and on disabling, so further steps of the same
    // stand start no second sound or routine.
    if (!moneyRoutineHeld_) {
        if (AudioManager* audio = AudioManager::instance.Get()) audio->OnMoneyDrop();
        moneyRoutinePlayer_ = PlayerTransform(player);
        moneyRoutineHeld_ = true;
        moneyRoutine_ = StartRoutine(MoneyDroping());
    }

    // Payment is spread over about maxTime seconds: 300 owed over 3 seconds adds 2 in a step of
    // 0.02 seconds. The lower limit of 0.01 keeps a maxTime of zero from dividing by zero.
    moneyRemainder += static_cast<double>(currentNeedMoney) / std::max(static_cast<double>(maxTime), 0.01) *
                      static_cast<double>(Time::deltaTime());
    // A step takes no more than the player has or the pad still needs. With 7.6 gathered, 40 in
    // hand and 100 owed, 7 is taken and 0.6 waits for the next step; without that carry, a rate
    // below one unit a step would never pay anything.
    const double cap = std::min(eco->totalMoney(), static_cast<double>(std::min(currentNeedMoney, OwedMoney())));
    const double want = std::min(moneyRemainder, cap);
    const std::int64_t take = want >= 1 ? static_cast<std::int64_t>(std::trunc(want)) : 0;
    moneyRemainder -= static_cast<double>(take);
    if (take <= 0 || !eco->bCanWeSpendMoney(static_cast<double>(take))) return;

    eco->SpendMoney(static_cast<double>(take));
    baseUnlockCost = static_cast<float>(static_cast<double>(baseUnlockCost) - static_cast<double>(take));
    // The money left the economy's record this frame: the pad's record says where it went
    // in the same commit, so a kill mid-payment loses nothing.
    SaveGame();
    RefreshFillAndLabel();
    if (OwedMoney() <= 0) CompleteUnlock();
}

void BaseUnlocker::CompleteUnlock() {
    OnUnlock();
    moneyRoutine_.Stop();
    moneyRoutine_ = RoutineHandle();
    moneyRoutineHeld_ = false;
    DestroyBanknotes();
    // Comes last, when the pad is saved, its routine stopped and its banknotes destroyed.
    if (!bIsNeedSaveData) gameObject()->SetActive(false);
}

void BaseUnlocker::DestroyBanknotes() {
    // Notes that have landed are just made inactive, so they stay in this list until the unlock; a
    // reference already gone is skipped.
    for (const auto& note : tempMoneyBreak)
        if (GameObject* go = note.Get()) Destroy(go);
    tempMoneyBreak.clear();
}

// Moves no money: it throws a note every spwanDalay seconds while the player stands still, has
// money and the pad is owed some. The conditions are tested anew after each wait, and so is the
// player's reference, as it may be gone by then.
Routine BaseUnlocker::MoneyDroping() {
    for (;;) {
        EconomyManager* eco = Economy();
        if (OwedMoney() <= 0 || !eco || !(eco->totalMoney() > 0) || PlayerIsMoving()) co_return;
        if (Transform* p = moneyRoutinePlayer_.Get())
            SpawnAndAnimateMoney(p->position() + Tragetv, transform()->position());
        co_await Seconds(spwanDalay);
    }
}

void BaseUnlocker::SpawnAndAnimateMoney(const glm::vec3& from, const glm::vec3& to) {
    GameManager* hub = Hub();
    GameObject* tmpl = hub ? hub->moneyBreak.Get() : nullptr;
    if (!tmpl) {
        if (!noteReported_)
            Log::Error("The hub has no banknote template (moneyBreak); pad {0} flies no money.", name());
        noteReported_ = true;
        return;
    }
    GameObject* note = Instantiate(tmpl, from, glm::quat(1, 0, 0, 0));
    if (!note) return;
    tempMoneyBreak.push_back(note);
    MeshRenderer* mr = note->GetComponentInChildren<MeshRenderer>(true);
    std::shared_ptr<Material> mat = mr ? mr->material() : nullptr;
    SetMaterialAlpha(mat, 0.0f);

    Transform* t = note->transform();
    t->SetLocalScale(glm::vec3(0.0f));
    // DestroyBanknotes can remove the note in mid-flight, so the completion handler tests a
    // reference.
    Ref<GameObject> noteRef(note);
    Sequence seq = Tweens::CreateSequence();
    // Append starts after the step before, Join runs along with it: 0.3 seconds to appear,
    // flyDuration in the air, 0.2 seconds to vanish. A flyDuration of 0.5 makes 1 second in all.
    seq.Append(Tweens::DOScale(t, 1.0f, 0.3f).SetEase(Ease::OutBack))
        .Join(FadeMaterial(mat, 1.0f, 0.3f))
        .Append(Tweens::DOJump(t, to, flyHeight, 1, flyDuration).SetEase(Ease::InQuad))
        .Append(FadeMaterial(mat, 0.0f, 0.2f))
        .Join(Tweens::DOScale(t, 0.0f, 0.2f))
        .SetTarget(note)
        .OnComplete([noteRef] {
            if (noteRef) noteRef->SetActive(false);
        });
}

// ---- unlocking -----------------------------------------------------------------------------

void BaseUnlocker::Activate() {
    // An unlocked pad's turn is over; refreshing it would replay its objects' pop-in.
    if (bIsUnlock) return;
    bIsUnLockerActive = true;
    UpdateVisual();
}

void BaseUnlocker::OnUnlock() {
    // Both flags change before anything is called, so the handlers, the refresh and the pads
    // activated below see this pad as unlocked.
    bIsUnlock = true;
    bIsUnLockerActive = false;
    GameManager* hub = Hub();
    if (LevelManager* lm = hub ? hub->levelManager() : nullptr)
        lm->AddTaskProgress(NumberText::SaturateToInt(std::trunc(static_cast<double>(baseUnlockRewards))));
    InvokeAll(OnUnlocked);
    // The purchase is celebrated where it happened: sparkle, sound and a tap together.
    if (ParticleSystem* fx = unlockEffect.Get()) fx->Play();
    if (AudioManager* audio = AudioManager::instance.Get()) audio->OnUpgrade();
    if (ArrowIndicator3D* arrow = Arrow()) arrow->RemoveTarget(transform());
    UpdateVisual();

    // Payment waits for these pads when bIsAcceptRuleOfUnlock is set, so they are unlocked by now
    // and Activate returns at once. With the rule off, the list names pads that open together
    // after this one.
    for (const auto& pad : requiredUnlockers)
        if (BaseUnlocker* p = pad.Get()) p->Activate();

    if (!bIsSubRow) {
        if (BaseUnlockManager* manager = hub ? hub->baseUnlockManager() : nullptr) {
            manager->currentUnlockLevel += 1;
            manager->SetBaseVisuls();
        }
        // currentIndex is the next sub-row to open. With three sub-rows, unlocking the main row
        // opens row 0 and leaves 1; unlocking row 0 then opens row 1 and leaves 2, until the index
        // reaches 3 and nothing more opens.
        if (currentIndex >= 0 && currentIndex < static_cast<int>(entry_.subRows.size()))
            if (BaseUnlocker* sub = entry_.subRows[static_cast<std::size_t>(currentIndex)].baseUnlocker.Get())
                sub->Activate();
        currentIndex += 1;
    } else if (BaseUnlocker* main = perentbaseUnlock.Get()) {
        const auto& subs = main->entry_.subRows;
        if (main->currentIndex >= 0 && main->currentIndex < static_cast<int>(subs.size())) {
            if (BaseUnlocker* next = subs[static_cast<std::size_t>(main->currentIndex)].baseUnlocker.Get()) {
                next->Activate();
                main->currentIndex += 1;
                // The position belongs to the main pad's record, which this pad's own save does
                // not write.
                main->SaveGame();
            }
        }
    }
    // The chain position moved after the refresh saved the pad.
    SaveGame();
}

// ---- arrow -------------------------------------------------------------------------------

void BaseUnlocker::OnMoneyUpdateArrow() {
    // TargetUpdated is set below and not cleared here, so a pad asks for the arrow once; later
    // money changes end at this line.
    if (TargetUpdated || bIsUnlock || !bIsUnLockerActive || bIsEffectedByTut) return;
    if (static_cast<float>(CurrentLevelNumber()) < rquiredUnlockLevel) return;
    if (!gameObject()->activeInHierarchy() || !ChechIFAnyRequirdNeed()) return;
    EconomyManager* eco = Economy();
    if (!eco || eco->totalMoney() < static_cast<double>(baseUnlockCost)) return;
    ArrowIndicator3D* arrow = Arrow();
    if (!arrow) return;
    // A lesson's arrow is not taken away: the pad points once the lesson lets go of it.
    if (TutorialManager* tutorial = TutorialManager::instance.Get(); tutorial && tutorial->HoldsArrow()) return;
    TargetUpdated = true;
    arrow->SetTarget(transform(), 1.0f);
}

// ---- saving ------------------------------------------------------------------------------

void BaseUnlocker::SaveGame() {
    // Before the bind the fields hold scene values, and a pause or quit then would overwrite the
    // saved progress with them.
    if (!loaded_) return;
    if (SaveDataComponent* s = SaveComponent()) s->Save();
}

void BaseUnlocker::LoadGame() {
    loaded_ = true;
    SaveDataComponent* s = SaveComponent();
    if (!s) return;
    s->Load();
    // OwedMoney reads NaN as 0, so without this check a damaged record would open the pad for
    // free.
    if (!std::isfinite(baseUnlockCost)) {
        Log::Error("Saved remaining cost of unlock pad {0} is not a number; the full price applies.", name());
        baseUnlockCost = defaultUnlockCost;
    }
    // The size itself is allowed and means the chain is finished. A main pad without sub-rows
    // saves 1 when unlocked and gets 0 back here.
    currentIndex = std::clamp(currentIndex, 0, static_cast<int>(entry_.subRows.size()));
}
