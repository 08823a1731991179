/*
 * Shows and hides mood icons by fading their CanvasGroup and switching their objects on or off. A
 * request first stops the running cycle and hides both lists, then either shows one instant icon
 * or starts a routine that shows queue icons in turn. Fades are tweens keyed to the icon's
 * CanvasGroup, so a new show or hide kills the fade before it and the two don't fight over alpha.
 */
#include "shoppers/EmojisController.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/CanvasGroup.h"
#include "util/Random.h"

namespace {

// An index outside the list gives null, so an empty or short list shows nothing instead of
// failing.
Transform* Entry(const std::vector<Ref<Transform>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}

}  // namespace

void EmojisController::PlayEmoji(const EmojiPlaySettings& settings) {
    StopAllEmojis(true);
    if (settings.emojiType == EmojiType::Instant) {
        PlayeInstantEmoji(settings);
        return;
    }
    // A shopper back in the pool shows nothing.
    if (!isActiveAndEnabled()) return;
    cycle_ = StartRoutine(CycleRoutine(settings));
}

void EmojisController::StopAllEmojis(bool stopCycle) {
    if (stopCycle) StopRoutine(cycle_);
    HideAll();
}

int EmojisController::GetRandomMood(const std::vector<Ref<Transform>>& emojiList) const {
    return Random::Range(0, static_cast<int>(emojiList.size()));
}

void EmojisController::OnDisable() {
    // A shopper going back to the pool drops its icons at once, without fading.
    auto now = [](const std::vector<Ref<Transform>>& list) {
        for (const auto& icon : list) {
            if (!icon) continue;
            // The fade has to end first, or it could go on changing the alpha of a pooled icon.
            if (auto* group = icon->gameObject()->GetComponent<CanvasGroup>()) TweenManager::KillTarget(group);
            icon->gameObject()->SetActive(false);
        }
    };
    now(queueEmojis);
    now(instantEmojis);
}

int EmojisController::IndexFor(const EmojiPlaySettings& settings, const std::vector<Ref<Transform>>& list) const {
    if (settings.useRandom) return GetRandomMood(list);
    return settings.mood ? static_cast<int>(*settings.mood) : EmojiPlaySettings::kDefaultIndex;
}

void EmojisController::PlayeInstantEmoji(const EmojiPlaySettings& settings) {
    HideAll();
    if (Transform* icon = Entry(instantEmojis, IndexFor(settings, instantEmojis))) ShowIcon(icon);
}

Routine EmojisController::CycleRoutine(EmojiPlaySettings settings) {
    if (settings.startDelay > 0) co_await Seconds(settings.startDelay);
    for (;;) {
        HideAll();
        Ref<Transform> icon(Entry(queueEmojis, IndexFor(settings, queueEmojis)));
        if (!icon) co_return;
        ShowIcon(icon.Get());
        co_await Seconds(settings.duration);
        if (!settings.autoDisable) co_return;
        // The icon may have been destroyed during the wait.
        if (icon) HideIcon(icon.Get());
        co_await Seconds(settings.loopInterval);
        if (!settings.enableLoop) break;
    }
    HideAll();
}

void EmojisController::HideAll() {
    for (const auto& icon : queueEmojis)
        if (icon) HideIcon(icon.Get());
    for (const auto& icon : instantEmojis)
        if (icon) HideIcon(icon.Get());
}

void EmojisController::ShowIcon(Transform* icon) {
    GameObject* go = icon->gameObject();
    auto* group = go->GetComponent<CanvasGroup>();
    // Ends a fade-out still under way, whose completion would otherwise deactivate the icon just
    // shown.
    if (group) TweenManager::KillTarget(group);
    go->SetActive(true);
    if (!group) return;
    group->alpha = 0.0f;
    Ref<CanvasGroup> g(group);
    Tweens::To<float>([g] { return g ? g->alpha : 0.0f; }, [g](float a) { if (g) g->alpha = a; }, 1.0f, kFadeTime)
        .SetEase(Ease::OutSine)
        .SetTarget(group);
}

void EmojisController::HideIcon(Transform* icon) {
    GameObject* go = icon->gameObject();
    auto* group = go->GetComponent<CanvasGroup>();
    // An icon that is already hidden stays hidden; only a shown one fades out.
    if (!go->activeSelf()) {
        if (group) TweenManager::KillTarget(group);
        return;
    }
    if (!group) {
        go->SetActive(false);
        return;
    }
    TweenManager::KillTarget(group);
    Ref<CanvasGroup> g(group);
    // Starts from the current alpha, so an icon caught halfway through its fade-in dims without a
    // jump.
    Tweens::To<float>([g] { return g ? g->alpha : 0.0f; }, [g](float a) { if (g) g->alpha = a; }, 0.0f, kFadeTime)
        .SetEase(Ease::InSine)
        .SetTarget(group)
        .OnComplete([g] {
            if (g) g->gameObject()->SetActive(false);
        });
}

REGISTER_COMPONENT(EmojisController, 0, [](auto& t) {
    t.Field("queueEmojis", &EmojisController::queueEmojis);
    t.Field("instantEmojis", &EmojisController::instantEmojis);
});
