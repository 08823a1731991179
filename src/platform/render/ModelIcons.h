#pragma once
// Icons made from 3D models: a model (an object and its active children with mesh
// renderers) is registered under a sprite name, and the first time that name is asked for
// it is drawn once, seen from the front and a little above, lit from the upper left, into a
// square cell of a shared atlas texture. Drawing happens on the CPU (the models are a few
// hundred triangles), so icons look the same with or without a GL context, and headless
// runs and tests get real pixels.
//
// Registering copies what is needed to draw (meshes, placements, colours), so the object
// may go away afterwards. Registering a name again replaces its picture on next request.
#include <memory>
#include <string>
#include <string_view>

class GameObject;
class Sprite;

class ModelIcons {
public:
    static constexpr int kCellPixels = 96;  // size of one icon in the atlas

    // Registers `root`'s model under `name` ("item:Apple"). Inactive children (and their
    // subtrees) are left out; the root's own active flag is ignored, as templates are kept
    // inactive. Returns false (and logs a warning) when there is nothing to draw.
    static bool Register(std::string name, const GameObject& root);
    // Whether a name was registered.
    static bool Has(std::string_view name);
    // The icon, drawn on first request; nullptr for a name never registered.
    static std::shared_ptr<Sprite> Get(std::string_view name);
    // Time spent drawing icons so far, in milliseconds (the run report and benchmarks).
    static double drawMilliseconds();
};
