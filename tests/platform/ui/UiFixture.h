#pragma once
// Builds small UIs for the UI tests: screen-space canvases (scale 1 unless a scaler is
// added) and elements pinned by their lower-left corner, so canvas units are screen pixels
// measured from the bottom-left of the screen.
#include "render/Screen.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/UiEventSystem.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::Reset();
        UiEventSystem::Instance().Reset();
    }
    void TearDown() override {
        UiEventSystem::Instance().Reset();
        Screen::Reset();
        EngineTest::TearDown();
    }

    Canvas* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        GameObject* go = scene().CreateObject(name);
        go->AddComponent<RectTransform>();
        Canvas* c = go->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // An element whose lower-left corner sits at `pos` (canvas units from the parent's
    // lower-left corner).
    RectTransform* MakeRect(Transform* parent, const char* name, glm::vec2 pos, glm::vec2 size) {
        GameObject* go = scene().CreateObject(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }

    Image* MakeImage(Transform* parent, const char* name, glm::vec2 pos, glm::vec2 size) {
        RectTransform* rt = MakeRect(parent, name, pos, size);
        return rt->gameObject()->AddComponent<Image>();
    }

    Button* MakeButton(Transform* parent, const char* name, glm::vec2 pos, glm::vec2 size, int* clicks = nullptr) {
        Image* img = MakeImage(parent, name, pos, size);
        Button* b = img->gameObject()->AddComponent<Button>();
        if (clicks) b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
};
