#pragma once
// A character built from primitives on a hierarchy of named bones (see CharacterBones.h),
// about 1.7 m tall with a big head and chunky limbs. The component sits on the Root bone
// and keeps references to every bone.
//
// Build() makes a whole character in code. A CharacterRig placed in a scene or template
// file on an object without bones builds them when it wakes, from `look`; a cloned
// character finds its copied bones by name instead.
//
// Every body part is a child object of its bone with a MeshRenderer drawing its primitive
// in its colour (one shared lit material per colour). Each part is then announced through
// `onBuildPart`, where the game may restyle it (a chef's hat, a name badge).
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "anim/CharacterBones.h"
#include "anim/CharacterLook.h"
#include "anim/CharacterPart.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class GameObject;
class Scene;
class Transform;

class CharacterRig : public Component {
public:
    // Editor field.
    CharacterLook look;

    // Raised for every body part right after its object and renderer are made.
    static inline Event<GameObject&, const CharacterPart&> onBuildPart;

    // Creates a character named "Root" under `parent` (or at the scene root): the bone
    // hierarchy, its body parts and a CharacterRig holding `look`.
    static GameObject* Build(Scene& scene, Transform* parent, const CharacterLook& look);

    // Rest placement of each bone relative to its parent.
    static glm::vec3 RestPosition(Bone b);
    // The body parts for a look: what Build creates.
    static std::vector<CharacterPart> Parts(const CharacterLook& look);
    // Height of the top of the head above the feet at rest.
    static float Height();

    Transform* GetBone(Bone b) const;
    // True once every bone is found.
    bool isComplete() const;
    // Looks the bones up by name under this object (this object is the Root bone).
    bool BindBones();
    // Creates the bones missing under this object and the parts of the bones it creates.
    void BuildMissing();
    void Awake() override;

private:
    std::array<Ref<Transform>, CharacterBones::kCount> bones_;
};
