#include "core/SaveProblemNotice.h"

#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Reflection.h"
#include "storage/KeyValueStore.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(SaveProblemNotice, 0, [](auto& t) { t.Field("label", &SaveProblemNotice::label); });

SaveProblemNotice* SaveProblemNotice::Create(Canvas* canvas) {
    if (!canvas) return nullptr;
    GameObject* strip = canvas->scene()->CreateObject("SaveProblemNotice", canvas->transform());
    auto* rt = strip->AddComponent<RectTransform>();
    // Along the bottom edge, clear of the money and level displays at the top; it lets
    // touches through to the joystick.
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 0.0f};
    rt->pivot = {0.5f, 0.0f};
    rt->sizeDelta = {0.0f, 80.0f};
    rt->anchoredPosition = {0.0f, 0.0f};
    auto* back = strip->AddComponent<Image>();
    back->color = Color{0.55f, 0.05f, 0.05f, 0.85f};
    back->raycastTarget = false;
    GameObject* textGo = canvas->scene()->CreateObject("Text", strip->transform());
    auto* trt = textGo->AddComponent<RectTransform>();
    trt->anchorMin = {0.0f, 0.0f};
    trt->anchorMax = {1.0f, 1.0f};
    trt->sizeDelta = {-30.0f, -10.0f};
    auto* text = textGo->AddComponent<Text>();
    text->fontSize = 30.0f;
    text->autoSize = true;
    text->maxFontSize = 30.0f;
    text->color = Color::White();
    auto* notice = strip->AddComponent<SaveProblemNotice>();
    notice->label = text;
    // Shown by Update while there is a problem; the object stays active so Update runs.
    strip->transform()->SetLocalScale(glm::vec3(0.0f));
    return notice;
}

void SaveProblemNotice::Update() {
    const std::string& problem = KeyValueStore::Instance().SaveProblem();
    if (problem == shown_) return;
    shown_ = problem;
    if (Text* t = label.Get()) t->SetText(problem.empty() ? std::string() : kPrefix + problem + ".");
    transform()->SetLocalScale(glm::vec3(problem.empty() ? 0.0f : 1.0f));
}
