#pragma once
// An RGBA8 image for the UI and for materials. The pixels live in memory (headless keeps only
// them); the GL copy is made lazily the first time the renderer draws with it in a context,
// and refreshed after Update. Row 0 of the pixel data is texture coordinate v = 0.
#include <cstdint>
#include <memory>
#include <vector>

class Texture {
public:
    static constexpr int kMaxSize = 8192;

    // `rgba` holds w*h*4 bytes, or is null for a transparent image. Sizes outside
    // 1..kMaxSize log an error and give nullptr.
    static std::shared_ptr<Texture> Create(int w, int h, const std::uint8_t* rgba, bool linearFilter = true);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool linearFilter() const { return linear_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Replaces every pixel (w*h*4 bytes); null is ignored.
    void Update(const std::uint8_t* rgba);
    std::uint64_t version() const { return version_; }

    // Renderer use: the GL texture name, uploaded now if missing or out of date. Needs a
    // current context.
    unsigned GlHandle() const;

private:
    Texture(int w, int h, bool linear);
    int width_;
    int height_;
    bool linear_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    mutable unsigned gl_ = 0;
    mutable std::uint64_t glGeneration_ = 0;
    mutable std::uint64_t glVersion_ = 0;
};
