/*
 * Holds an image in memory and copies it to GL when GlHandle is asked for it. Update only replaces
 * the pixels and raises version_; GlHandle compares that with glVersion_, and glGeneration_ with
 * the current context's, to choose between a full upload, a refresh in place and no upload.
 */
#include "render/Texture.h"

#include "render/GlApi.h"

#include <cstring>

#include "log/Log.h"
#include "render/GpuContext.h"

Texture::Texture(int w, int h, bool linear) : width_(w), height_(h), linear_(linear) {}

std::shared_ptr<Texture> Texture::Create(int w, int h, const std::uint8_t* rgba, bool linearFilter) {
    // Checked before the byte count is worked out: the largest image, 8192 x 8192 x 4, takes
    // 268435456 bytes.
    if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize) {
        Log::Error("Texture size {0}x{1} is out of range (1..{2} pixels a side).", w, h, kMaxSize);
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture(w, h, linearFilter));
    t->pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    if (rgba) std::memcpy(t->pixels_.data(), rgba, t->pixels_.size());
    return t;
}

Texture::~Texture() { GpuContext::DeleteLater(GpuContext::Kind::Texture, gl_, glGeneration_); }

void Texture::Update(const std::uint8_t* rgba) {
    if (!rgba) return;
    std::memcpy(pixels_.data(), rgba, pixels_.size());
    ++version_;
}

unsigned Texture::GlHandle() const {
    if (!GpuContext::available()) return 0;
    if (glGeneration_ != GpuContext::generation()) {
        // The old name is dropped, not deleted, since the same number may name another texture in
        // the new context.
        gl_ = 0;  // made in a context that is gone
        glGeneration_ = GpuContext::generation();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gl_ == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        gl_ = name;
        glBindTexture(GL_TEXTURE_2D, gl_);
        GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        glVersion_ = version_;
        return gl_;
    }
    // Several Updates between draws cost one upload. This function binds the texture only when it
    // uploads, so a caller must bind the returned name itself.
    if (glVersion_ != version_) {
        glBindTexture(GL_TEXTURE_2D, gl_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        glVersion_ = version_;
    }
    return gl_;
}
