#pragma once
// Lists which components of its scene object are saved, and which fields of each.
#include <string>
#include <vector>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class SaveDataComponent : public Component {
public:
    struct ComponentDataEntry {
        static constexpr bool kReflectedStruct = true;
        Ref<Component> component;  // a Transform is allowed
        bool saveComponent = true;
        std::vector<std::string> saveableFields;
    };

    std::vector<ComponentDataEntry> componentEntries;

    void Save();
    void Load();
};
