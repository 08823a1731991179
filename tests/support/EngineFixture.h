#pragma once
// Starts every test from a clean engine with an empty active scene and helpers to run
// simulated time.
#include <gtest/gtest.h>

#include <functional>

#include "scene/Engine.h"
#include "log/Log.h"
#include "time/Time.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        Engine::Get().Reset();
        scene_ = &Engine::Get().NewScene("Test");
    }
    void TearDown() override { Engine::Get().Reset(); }

    Scene& scene() { return *scene_; }
    void Frame(float dt = kFrame) { Engine::Get().Frame(dt); }
    void RunFor(float seconds, float dt = kFrame) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) Frame(dt);
    }
    // Runs frames until pred is true or the limit passes; returns whether pred became true.
    bool RunUntil(const std::function<bool()>& pred, float limitSeconds, float dt = kFrame) {
        int frames = static_cast<int>(limitSeconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            Frame(dt);
        }
        return pred();
    }

private:
    Scene* scene_ = nullptr;
};
