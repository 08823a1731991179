#pragma once
// One level of the progression, edited in the scene: its number, the task points it asks
// for and what claiming it pays.
#include <string>
#include <vector>

struct LevelData {
    static constexpr bool kReflectedStruct = true;

    int levelNumber = 0;
    int requiredTasks = 0;
    std::vector<std::string> rewardSprites;  // sprite names of the reward pictures
    std::vector<std::string> rewardName;     // captions, index-matched to rewardSprites
    int rewardMoney = 0;
};
