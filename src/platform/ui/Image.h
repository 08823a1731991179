#pragma once
// Draws a sprite (a plain rectangle without one) tinted by its colour.
//   Simple   the sprite stretched over the rectangle (or fitted inside it, preserveAspect)
//   Sliced   9-sliced by the sprite's border: corners keep their size, edges and centre stretch
//   Filled   part of the sprite, by fillAmount 0..1 (a bordered sprite is 9-sliced over the
//            whole rectangle and cut off, so a progress bar keeps its rounded ends):
//              Horizontal  a strip from the left (fillOrigin 0) or the right (1)
//              Vertical    from the bottom (0) or the top (1)
//              Radial360   a pie swept around the centre from the bottom (0), right (1),
//                          top (2) or left (3), clockwise unless fillClockwise is false
// Scene files choose the sprite with spriteName (see Sprites::ByName) and the kind with
// imageType ("type" in a scene entry names the component).
#include <memory>
#include <string>

#include "ui/Graphic.h"
#include "ui/Sprite.h"

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    std::string spriteName;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool fillCenter = true;          // Sliced: draw the middle
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;  // Sliced: border pixels per canvas unit

    void SetSprite(std::shared_ptr<Sprite> s);
    // The sprite drawn: `sprite`, or the one spriteName names; nullptr for a plain rectangle.
    const Sprite* activeSprite();
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    void BuildMesh(UiMeshBuilder& mb, const Rect& r, float groupAlpha) override;
    void CopyFrom(const Component& original) override;

private:
    std::string resolvedName_;
};
