/*
 * Turns a player's stay in a trigger into a sequence of filling, sliding in and telling the owner.
 * The physics callbacks drive it, while two flags remember how far this visit has come: one starts
 * the slide a single time, the other is cleared by each joystick release so that the next stay
 * callback sets the player up again. Leaving clears both and stops the slide. Tweens write the
 * player's pose only after control has been switched off.
 */
#include "player/OnTrigger.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "physics/Collider.h"
#include "player/AnimationController.h"
#include "player/FloatingJoystick.h"
#include "player/PlayerController.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "time/Time.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/ImageTweens.h"

REGISTER_COMPONENT(OnTrigger, 0, [](auto& t) {
    t.Field("fillerImage", &OnTrigger::fillerImage);
    t.Field("dir", &OnTrigger::dir);
});

namespace {

// The part of the player that faces: the model, or the whole body without one.
Transform* ModelOf(PlayerController* p) {
    Transform* model = p->playerControllerData.rotaingObj.Get();
    return model ? model : p->transform();
}

// Going through SetRotation of the data also keeps updatedRotation in step with the model.
void Face(PlayerController* p, const glm::quat& q) {
    if (p->playerControllerData.rotaingObj)
        p->playerControllerData.SetRotation(q);
    else
        p->transform()->SetRotation(q);
}

}  // namespace

void OnTrigger::OnEnable() {
    gameManager = GameManager::Instance;
    if (GameManager* hub = gameManager.Get()) player = hub->playerController();
    holdOff_ = FloatingJoystick::OnHoldOff.Add([this] { OnHoldUp(); });
}

void OnTrigger::OnDisable() {
    FloatingJoystick::OnHoldOff.Remove(holdOff_);
    holdOff_ = 0;
}

bool OnTrigger::IsPlayer(const Collider* other) {
    return other && other->gameObject() && other->gameObject()->CompareTag("Player");
}

void OnTrigger::ShowMeter() {
    if (Image* meter = fillerImage.Get())
        if (!meter->gameObject()->activeSelf()) meter->gameObject()->SetActive(true);
}

void OnTrigger::OnTriggerEnter(Collider* other) {
    if (!IsPlayer(other)) return;
    // Coming back while the meter still drains: it fills from where it is.
    drain_.Kill();
    onTriggerEnter.Invoke();
    ShowMeter();
}

void OnTrigger::OnTriggerStay(Collider* other) {
    if (!IsPlayer(other)) return;
    ShowMeter();
    // A zone without a meter counts as full.
    if (Image* meter = fillerImage.Get(); meter && meter->fillAmount < 1.0f) {
        meter->fillAmount = std::min(1.0f, meter->fillAmount + dir * Time::deltaTime());
        return;
    }
    if (!bHasCalled) {
        bHasCalled = true;
        SlideIn();
    } else if (!bIsSfitedOnece) {
        bIsSfitedOnece = true;
        SetUpPlayer();
        onTriggerStay.Invoke();
    }
}

void OnTrigger::PlayOnPlayer(AnimType type) {
    if (PlayerController* p = player.Get())
        if (AnimationController* anim = p->animationController.Get()) anim->PlayAnimation(type);
}

void OnTrigger::SlideIn() {
    PlayerController* p = player.Get();
    if (!p) return;
    Transform* body = p->transform();
    Transform* model = ModelOf(p);
    const glm::vec3 spot = transform()->position();
    const glm::quat facing = transform()->rotation();
    const glm::vec3 offset = body->position() - spot;
    // The limits allow about 0.00001 units of distance and 0.16 degrees of turn. The absolute
    // value is needed because a quaternion and its negative are the same rotation.
    const bool inPlace = glm::dot(offset, offset) < 1e-10f && std::abs(glm::dot(model->rotation(), facing)) > 0.999999f;

    // Control goes first: the player's own physics step would otherwise move the body and turn the
    // model against the tweens.
    p->SetEnabled(false);
    // Set before the slide ends, so that the stay callbacks arriving meanwhile do not snap the
    // player into the spot.
    bIsSfitedOnece = true;
    if (inPlace) {
        PlayOnPlayer(AnimType::Idle);
        onTriggerStay.Invoke();
        return;
    }
    PlayOnPlayer(AnimType::Move);
    // The player's own Update feeds this value from the joystick, but it is paused now, so the
    // slide supplies a fixed one.
    if (AnimationController* anim = p->animationController.Get()) anim->SetFloat("Velocity", kSlideVelocity);
    slideMove_ = Tweens::DOMove(body, spot, kSlideTime).SetEase(Ease::OutQuad);
    Ref<OnTrigger> self = this;
    Ref<PlayerController> who = p;
    // The turn takes 0.25 s and the move 0.5 s, so the owner is told while the body still glides.
    // With OutQuad it has covered three quarters of the way by then.
    slideTurn_ = Tweens::To<glm::quat>([model] { return model->rotation(); },
                                       [who](glm::quat q) {
                                           if (PlayerController* pc = who.Get()) Face(pc, q);
                                       },
                                       facing, kTurnTime)
                     .SetEase(Ease::OutQuad)
                     .SetTarget(model)
                     .OnComplete([self] {
                         OnTrigger* zone = self.Get();
                         // Walked out before the turn ended: the owner heard the exit already.
                         if (!zone || !zone->bHasCalled) return;
                         zone->PlayOnPlayer(AnimType::Idle);
                         zone->onTriggerStay.Invoke();
                     });
}

void OnTrigger::SetUpPlayer() {
    PlayerController* p = player.Get();
    if (!p) return;
    // Running tweens would overwrite the position and facing set below.
    StopSlide();
    p->SetEnabled(false);
    p->transform()->SetPosition(transform()->position());
    Face(p, transform()->rotation());
    PlayOnPlayer(AnimType::Idle);
}

// Only the flag changes here; the work waits for the next stay callback. A zone the player is not
// in therefore does nothing on a release.
void OnTrigger::OnHoldUp() { bIsSfitedOnece = false; }

void OnTrigger::StopSlide() {
    slideMove_.Kill();
    slideTurn_.Kill();
}

void OnTrigger::OnTriggerExit(Collider* other) {
    if (!IsPlayer(other)) return;
    // Both flags are cleared before the owner hears of the exit, so its handler already sees the
    // zone ready for a new visit.
    bHasCalled = false;
    bIsSfitedOnece = false;
    // A slide still running would drag the leaving player back into the spot.
    StopSlide();
    if (Image* meter = fillerImage.Get()) {
        drain_ = Tweens::DOFillAmount(meter, 0.0f, kDrainTime);
    }
    onTriggerExit.Invoke();
}
