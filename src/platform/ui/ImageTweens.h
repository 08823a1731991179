#pragma once
// Tweens of UI images: the fill amount of a filled image (progress bars, rings, toggles).
// Like the transform tweens, the tween holds the image weakly and targets it, so it does
// nothing once the image is gone and dies with it; a caller may give it another target.
#include "tween/Tween.h"

class Image;

namespace Tweens {

// From the image's fill amount now to `fill` over `duration`.
Tween DOFillAmount(Image* image, float fill, float duration);

}  // namespace Tweens
