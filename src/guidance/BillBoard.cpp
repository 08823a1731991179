/*
 * Sets its object's rotation once per frame, either toward a target's position or from the main
 * camera's orientation; OnEnable fills in whichever references the editor left empty.
 */
#include "guidance/BillBoard.h"

#include "render/Camera.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"

REGISTER_COMPONENT(BillBoard, BillBoard::kExecutionOrder, [](auto& t) {
    t.Field("bIsHaveTaget", &BillBoard::bIsHaveTaget);
    t.Field("target", &BillBoard::target);
});

void BillBoard::OnEnable() {
    if (initialised_) return;
    initialised_ = true;
    if (!mainCamera && !bIsHaveTaget) mainCamera = Camera::main();
    // With no target set, the camera's transform is taken, so bIsHaveTaget alone turns the object
    // toward the camera's position.
    if (!target)
        if (Camera* cam = Camera::main()) target = cam->transform();
}

void BillBoard::LateUpdate() {
    if (bIsHaveTaget) {
        if (Transform* t = target.Get()) {
            const glm::vec3 d = t->position() - transform()->position();
            // At the target's own position there is no direction to face, so the rotation is kept.
            if (glm::dot(d, d) > 1e-10f) transform()->SetRotation(Math::LookRotation(d));
        }
        return;
    }
    if (!mainCamera) mainCamera = Camera::main();
    if (Camera* cam = mainCamera.Get()) {
        // Facing along the view with the camera's own up keeps text upright on screen.
        const Transform* view = cam->transform();
        transform()->SetRotation(Math::LookRotation(view->forward(), view->up()));
    }
}
