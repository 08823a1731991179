/*
 * Checks triangle geometry, derives its bounds and normals, and copies it to the GPU when a draw
 * first needs it. Edits happen on the CPU arrays, and MarkChanged raises a version number;
 * BindForDraw compares that with the version it last handled and uploads again if they differ. A
 * second number, the GPU context generation, tells when the GL names belong to a context that is
 * gone. The GL fields are mutable because drawing counts as a read of the mesh.
 */
#include "render/Mesh.h"

#include "render/GlApi.h"

#include "log/Log.h"
#include "render/GpuContext.h"
#include "render/RenderLayout.h"

// The destructor may run when no GL call is possible, so the names are queued together with the
// generation they belong to instead of being deleted here.
Mesh::~Mesh() {
    GpuContext::DeleteLater(GpuContext::Kind::VertexArray, vao_, glGeneration_);
    GpuContext::DeleteLater(GpuContext::Kind::Buffer, vbo_, glGeneration_);
    GpuContext::DeleteLater(GpuContext::Kind::Buffer, ibo_, glGeneration_);
}

// Stops at the first problem and describes it in `why`, which may be null. Empty optional arrays
// pass, since BindForDraw fills in defaults for them.
bool Mesh::IsValid(std::string* why) const {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    const std::size_t n = positions.size();
    if (n == 0) return fail("it has no vertices");
    if (!normals.empty() && normals.size() != n) return fail("normals and positions differ in count");
    if (!uvs.empty() && uvs.size() != n) return fail("uvs and positions differ in count");
    if (!colors.empty() && colors.size() != n) return fail("colours and positions differ in count");
    if (indices.empty() || indices.size() % 3 != 0) return fail("its index count is not a positive multiple of 3");
    for (std::uint32_t i : indices)
        if (i >= n) return fail("an index is past the last vertex");
    return true;
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies away from it.
    glm::vec3 lo = positions[0], hi = positions[0];
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // MarkChanged can get here before IsValid has looked at the indices, so a bad triangle is
        // skipped rather than read out of range.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Left unnormalised on purpose: the length is twice the triangle's area, which gives the
        // area weighting. Legs of 2 and 1 add a vector of length 2, legs of 1 and 1 one of length
        // 1.
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        float l = glm::length(n);
        // Vertices used by no triangle, or whose face normals cancel out, would divide by zero;
        // they point up instead.
        n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
    }
}

// Normals are rebuilt only when their count is off. After moving vertices without changing their
// number, call RecalculateNormals first if the shading should follow.
void Mesh::MarkChanged() {
    if (normals.size() != positions.size()) RecalculateNormals();
    RecalculateBounds();
    ++version_;
}

bool Mesh::BindForDraw() const {
    if (!GpuContext::available()) return false;
    if (glGeneration_ != GpuContext::generation()) {
        // The old names mean nothing in the new context, so they are forgotten, not deleted.
        // Version 0 never matches a fresh mesh, whose version starts at 1, so an upload follows.
        vao_ = vbo_ = ibo_ = 0;
        glGeneration_ = GpuContext::generation();
        glVersion_ = 0;
    }
    if (glVersion_ != version_) {
        // Recorded before the check, so an invalid mesh logs its error once per version and later
        // draws just return false.
        glVersion_ = version_;
        std::string why;
        glValid_ = IsValid(&why);
        if (!glValid_) {
            Log::Error("Mesh \"{0}\" is not drawn: {1}.", name, why);
            return false;
        }
        std::vector<float> data;
        const std::size_t n = positions.size();
        data.reserve(n * RenderLayout::kVertexFloats);
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3& p = positions[i];
            glm::vec3 nm = normals.size() == n ? normals[i] : glm::vec3(0, 1, 0);
            glm::vec2 uv = uvs.size() == n ? uvs[i] : glm::vec2(0.0f);
            Color c = colors.size() == n ? colors[i] : Color::White();
            const float v[RenderLayout::kVertexFloats] = {p.x, p.y, p.z, nm.x, nm.y, nm.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
            data.insert(data.end(), v, v + RenderLayout::kVertexFloats);
        }
        if (vao_ == 0) {
            GLuint names[2] = {0, 0};
            GLuint vao = 0;
            glGenVertexArrays(1, &vao);
            glGenBuffers(2, names);
            vao_ = vao;
            vbo_ = names[0];
            ibo_ = names[1];
            // The vertex array must be bound first: it records the index buffer binding and the
            // attribute layout, which is why later draws bind it alone.
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
            RenderLayout::SetVertexAttributes();
        } else {
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        return true;
    }
    if (!glValid_) return false;
    glBindVertexArray(vao_);
    return true;
}
