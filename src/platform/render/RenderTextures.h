#pragma once
// Small procedural textures used by the renderer, particles and blob shadows. Made on first
// use and kept for the program.
#include <memory>

class Texture;

class RenderTextures {
public:
    static std::shared_ptr<Texture> White();       // 1x1 opaque white
    static std::shared_ptr<Texture> Blob();        // white, alpha falling off smoothly from the centre
    static std::shared_ptr<Texture> SoftCircle();  // a puff: soft edge all the way
    static std::shared_ptr<Texture> Circle();      // a disc with an antialiased rim
    static std::shared_ptr<Texture> Star();        // a four-pointed twinkle
    static std::shared_ptr<Texture> LetterZ();     // a bold "Z" for sleep marks
};
