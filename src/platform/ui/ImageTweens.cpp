/*
 * Builds a float tween whose getter and setter go through a weak reference to the image.
 */
#include "ui/ImageTweens.h"

#include "log/Log.h"
#include "scene/Object.h"
#include "tween/Tweens.h"
#include "ui/Image.h"

namespace Tweens {

Tween DOFillAmount(Image* image, float fill, float duration) {
    if (!image) {
        Log::Warning("Tweens.DOFillAmount: the image is missing; no tween is made.");
        return {};
    }
    Ref<Image> ref(image);
    // With the image gone, the getter answers the end value and the setter skips its write.
    Tween tw = To<float>([ref, fill] { return ref ? ref->fillAmount : fill; },
                         [ref](float v) {
                             if (Image* i = ref.Get()) i->fillAmount = v;
                         },
                         fill, duration);
    tw.SetTarget(image);
    return tw;
}

}  // namespace Tweens
