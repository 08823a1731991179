#pragma once
// Trolleys, played as a person plays them: when abandoned trolleys pile up on the parking
// lot (the alert shows, or the trolley area has none left to give) walk onto them with
// empty hands, one after another while the train has room and another lies near, then
// push the train into the trolley area and stand there until it is empty. While pushing,
// no goods can be carried, so returning the train comes before almost everything.
#include <vector>

#include "autoplay/AutopilotPlay.h"

class RandomGroundPosition;
class TrollyArea;
class TrollyBatchHandler;
class TrollyController;

class TrollyPlay : public AutopilotPlay {
public:
    enum Kind { Gather, Return };

    TrollyPlay();
    ~TrollyPlay() override;

    const char* JobName(int kind) const override;
    void Survey(Scene& scene) override;
    void Propose(Autopilot& pilot, const AutopilotView& view) override;
    bool Done(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    bool Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;

private:
    TrollyController* NearestAbandoned(const glm::vec3& at, const Autopilot& pilot, double now, float within) const;

    std::vector<Ref<TrollyArea>> areas_;
    Ref<RandomGroundPosition> ground_;
    Ref<TrollyBatchHandler> train_;
};
