#pragma once
// A region of a texture drawn by images: the texture, the region in texture pixels and an
// optional 9-slice border. Sprites are shared (std::shared_ptr) between images.
//
// Pixel rows count from the top of the texture (row 0 is the first row of the pixel data),
// as texture data is laid out; uvRect() turns that into texture coordinates.
#include <memory>
#include <string>

#include <glm/glm.hpp>

class Texture;

class Sprite {
public:
    std::shared_ptr<Texture> texture;  // may be empty (headless): sizes still hold
    glm::vec2 textureSize{1.0f, 1.0f};  // pixels of the whole texture
    glm::vec4 pixelRect{0, 0, 1, 1};    // x, y (from the top row), width, height
    glm::vec4 border{0, 0, 0, 0};       // left, bottom, right, top in pixels, for slicing
    std::string name;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, glm::vec2 textureSize,
                                          glm::vec4 pixelRect, glm::vec4 border = {0, 0, 0, 0},
                                          std::string name = {}) {
        auto s = std::make_shared<Sprite>();
        s->texture = std::move(texture);
        s->textureSize = textureSize;
        s->pixelRect = pixelRect;
        s->border = border;
        s->name = std::move(name);
        return s;
    }

    glm::vec2 size() const { return {pixelRect.z, pixelRect.w}; }
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // Texture coordinates (u at the left edge, v at the bottom edge, u at the right edge, v at
    // the top edge).
    glm::vec4 uvRect() const {
        return {pixelRect.x / textureSize.x, (pixelRect.y + pixelRect.w) / textureSize.y,
                (pixelRect.x + pixelRect.z) / textureSize.x, pixelRect.y / textureSize.y};
    }
};
