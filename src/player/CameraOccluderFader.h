#pragma once
// Keeps the player in sight: every frame, after the camera has moved, whatever stands
// between the camera and the player (a wall, a rack, a sign, a price tag floating above a
// rack) is faded to see-through, and shown solid again once it no longer does.
//
// A drawn object counts when its box is crossed by the line from the camera to the
// player's chest and it is not small (goods, carried stacks and the limbs of passers-by
// are left alone); it is drawn through a faded copy of its material, and its own material
// comes back unchanged. A world-space canvas counts when its rectangle on screen holds the
// player's chest and it is nearer to the camera; its group alpha is lowered.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/Object.h"

class Camera;
class Canvas;
class CanvasGroup;
class Material;
class MeshRenderer;
class Transform;

class CameraOccluderFader : public Component {
public:
    static constexpr int kExecutionOrder = 960;  // after the camera's flight and the billboards

    // Editor fields.
    float fadedAlpha = 0.3f;   // how much of a faded object still shows
    float minSize = 0.5f;      // a drawn object smaller than this on every side never fades
    float chestHeight = 1.0f;  // where on the player the line ends

    // Whether a drawn object or canvas is faded now.
    bool IsFaded(const MeshRenderer* renderer) const;
    bool IsFaded(const Canvas* canvas) const;
    // The drawn objects that stand between `from` and `to` and are big enough to fade.
    static void Occluders(const glm::vec3& from, const glm::vec3& to, float minSize, std::vector<MeshRenderer*>& out);

    void LateUpdate() override;
    void OnDisable() override;

private:
    struct FadedRenderer {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<Material> own;    // what it drew with before
        std::shared_ptr<Material> faded;  // the see-through copy it draws with now
        bool seen = false;
    };
    struct FadedCanvas {
        Ref<CanvasGroup> group;
        Ref<Canvas> canvas;
        float alpha = 1.0f;  // the group's alpha before
        bool added = false;  // the group was added for the fade
        bool seen = false;
    };
    void FadeRenderer(MeshRenderer* r);
    void FadeCanvas(Canvas* c);
    void RestoreAll();

    std::vector<FadedRenderer> renderers_;
    std::vector<FadedCanvas> canvases_;
    std::vector<MeshRenderer*> scratch_;
};
