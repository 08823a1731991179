#pragma once
// A clean engine and no tweens left over from another test. Tweens are dropped without
// callbacks at the end, because their callbacks refer to the finished test's locals.
#include "support/EngineFixture.h"
#include "tween/TweenManager.h"

class TweenFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TweenManager::Clear();
    }
    void TearDown() override {
        TweenManager::Clear();
        EngineTest::TearDown();
    }

    // Frames run until `pred` holds (the first frame is 1); -1 if not within `limit` frames.
    int FramesUntil(const std::function<bool()>& pred, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (pred()) return i;
        }
        return -1;
    }
};
