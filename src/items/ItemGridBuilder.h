#pragma once
// Lays out empty slot objects under a parent from one of a fixed library of text patterns
// ('*' marks a slot). The slot order, which is the order a stack fills, is: copy, then layer
// from the bottom, then row, then column. Rows run along the parent's local z axis, columns
// along local x, layers up local y.
#include <optional>
#include <string>
#include <vector>

#include "items/GridPatternType.h"
#include "scene/Component.h"
#include "scene/GameObject.h"

struct LayeredPattern {
    std::string name;
    std::vector<std::vector<std::string>> layers;  // bottom first; each layer is a list of rows

    LayeredPattern(GridPatternType type, std::vector<std::vector<std::string>> l);
};

struct GridData {
    static constexpr bool kReflectedStruct = true;
    glm::vec3 startPointOffset{0, 0.213f, 0};  // kept for the scene data; the builder ignores it
    GridPatternType selectedPatternType = GridPatternType::Cube;
    int forwardLayerCount = 1;
    float forwardLayerSpacing = 3;
    LayeringDirection layeringDirection = LayeringDirection::Forward;
    float rowSpacing = 1.5f;
    float colSpacing = 1.5f;
    float layerSpacing = 2;
    glm::vec3 blockRotationOffset{0};
    glm::vec3 scale{0};
    std::vector<Ref<Transform>> transforms;
};

class ItemGridBuilder : public Component {
public:
    Ref<Transform> parentTransform;
    Ref<GameObject> blockPrefab;
    GridData gridData;

    void BuildSelectedPattern();
    void DestroyGeneratedBlocks();
    void LoadPatterns();
    const LayeredPattern* GetPattern(GridPatternType type) const;
    glm::vec3 GetDirectionOffset(LayeringDirection dir) const;

private:
    std::vector<LayeredPattern> patterns;
};
