/*
 * Draws small pictures of 3D models on the CPU and packs them into one texture, from which each is
 * served as a sprite. Registering a model only gathers its meshes, placements and colours; the
 * first request for an undrawn icon draws all waiting ones and uploads the texture once. The
 * drawing is a small software rasteriser with a depth buffer, run at a higher resolution and
 * averaged down for smooth edges. Models, cells and pixels live in a single atlas object that
 * stays until the process ends.
 */
#include "render/ModelIcons.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "log/Log.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "render/Texture.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "ui/Sprite.h"

namespace {

constexpr int kAtlas = 1024;
// Empty pixels before each cell, so that texture filtering at an icon's edge does not pick up its
// neighbour.
constexpr int kPad = 2;
constexpr int kSamples = 2;  // per pixel along each axis
// Whole cells that fit in a row, each counted with its padding; the same number is used for rows,
// so the atlas holds its square.
constexpr int kCellsPerRow = kAtlas / (ModelIcons::kCellPixels + kPad);

// One mesh of a model, placed relative to the model's root.
struct Part {
    std::shared_ptr<Mesh> mesh;
    glm::mat4 matrix{1.0f};
    Color color;
};

// A registered model. Its address serves as the key for its atlas cell, so it must stay where it
// is in the map.
struct Model {
    std::vector<Part> parts;
    std::shared_ptr<Sprite> sprite;  // drawn on first request
};

// Walks the object tree depth first and keeps what a viewer would see: enabled renderers with a
// valid, non-empty mesh. Inactive children are skipped with everything below them, but the root's
// own active flag is not checked, so a switched-off template can still be registered.
void Collect(const Transform& t, const glm::mat4& rootInverse, std::vector<Part>& out) {
    for (MeshRenderer* mr : t.gameObject()->GetComponents<MeshRenderer>()) {
        if (!mr->enabled()) continue;
        std::shared_ptr<Mesh> mesh = mr->mesh();
        std::shared_ptr<Material> mat = mr->sharedMaterial();
        if (!mesh || !mesh->IsValid() || mesh->triangleCount() == 0) continue;
        // Glows, sparkles and shadows are effects, not the thing itself.
        if (mat && (mat->shader() == ShaderKind::Additive || mat->shader() == ShaderKind::TransparentUnlit)) continue;
        // The colour is copied now, so a later tint does not reach the icon until the model is
        // registered again. The mesh itself is shared, not copied.
        out.push_back({std::move(mesh), rootInverse * t.localToWorldMatrix(), mat ? mat->color() : Color::White()});
    }
    for (Transform* child : t.children())
        if (child->gameObject()->activeSelf()) Collect(*child, rootInverse, out);
}

// Draws the parts into a kCellPixels square, RGBA with straight alpha, rows from the top.
std::vector<std::uint8_t> Draw(const std::vector<Part>& parts) {
    constexpr int n = ModelIcons::kCellPixels * kSamples;
    // Seen from the front right and a little above.
    const glm::mat4 view = glm::rotate(glm::mat4(1.0f), glm::radians(24.0f), glm::vec3(1, 0, 0)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(-32.0f), glm::vec3(0, 1, 0));
    const glm::vec3 light = glm::normalize(glm::vec3(-0.45f, 0.75f, 0.55f));

    struct Vertex {
        glm::vec3 p;  // view space: x right, y up, z towards the viewer
        glm::vec3 n;
        Color c;
    };
    std::vector<Vertex> verts;
    std::vector<std::uint32_t> tris;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const Part& part : parts) {
        const glm::mat4 m = view * part.matrix;
        // The inverse transpose keeps normals perpendicular to their surfaces when a part is
        // scaled unevenly; the plain matrix would tilt them.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        const Mesh& mesh = *part.mesh;
        // Parts share one vertex list, so indices are shifted by the vertices already there: after
        // a part of 24 vertices, index 0 of the next becomes 24.
        const auto base = static_cast<std::uint32_t>(verts.size());
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            Vertex v;
            v.p = glm::vec3(m * glm::vec4(mesh.positions[i], 1.0f));
            v.n = i < mesh.normals.size() ? glm::normalize(nm * mesh.normals[i]) : glm::vec3(0, 0, 1);
            Color vc = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
            // Alpha is fixed at 1, so lit transparent parts such as bottles come out solid in the
            // icon.
            v.c = {vc.r * part.color.r, vc.g * part.color.g, vc.b * part.color.b, 1.0f};
            lo = glm::min(lo, glm::vec2(v.p));
            hi = glm::max(hi, glm::vec2(v.p));
            verts.push_back(v);
        }
        for (std::uint32_t idx : mesh.indices) tris.push_back(base + idx);
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(ModelIcons::kCellPixels) * ModelIcons::kCellPixels * 4, 0);
    if (verts.empty()) return out;

    // Fit the model's outline inside the cell with a small margin, centred.
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1e-4f));
    // The longer side fills 88 percent of the canvas. An outline 2 wide and 1 high gets 0.44 n
    // pixels per unit, which leaves 0.06 n free at the left and right.
    const float scale = n * 0.88f / std::max(extent.x, extent.y);
    const glm::vec2 centre = (lo + hi) * 0.5f;
    auto toPixel = [&](const glm::vec3& p) {
        // View y points up while image rows run down, so y is subtracted the other way round.
        return glm::vec2((p.x - centre.x) * scale + n * 0.5f, (centre.y - p.y) * scale + n * 0.5f);
    };

    // Larger z is nearer the viewer, so the buffer starts far below any real depth.
    std::vector<float> depth(static_cast<std::size_t>(n) * n, -1e30f);
    std::vector<glm::vec3> colour(static_cast<std::size_t>(n) * n, glm::vec3(0.0f));
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(n) * n, 0);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vertex& a = verts[tris[t]];
        const Vertex& b = verts[tris[t + 1]];
        const Vertex& c = verts[tris[t + 2]];
        const glm::vec2 pa = toPixel(a.p), pb = toPixel(b.p), pc = toPixel(c.p);
        // Twice the signed area in pixels; its sign depends on the winding. Triangles seen edge-on
        // are close to zero and are skipped before the divisions below.
        const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        if (std::abs(area) < 1e-8f) continue;
        // The pixel box around the triangle, clamped to the canvas so that the buffer indices stay
        // in range.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
        const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
        const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                // Barycentric weights of the pixel centre. Dividing by the signed area makes them
                // positive inside for either winding, so back faces are drawn too and depth
                // decides what shows.
                const float wa = ((pb.x - p.x) * (pc.y - p.y) - (pb.y - p.y) * (pc.x - p.x)) / area;
                const float wb = ((pc.x - p.x) * (pa.y - p.y) - (pc.y - p.y) * (pa.x - p.x)) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const float z = wa * a.p.z + wb * b.p.z + wc * c.p.z;
                const std::size_t at = static_cast<std::size_t>(y) * n + x;
                // On equal depth the triangle drawn first stays.
                if (z <= depth[at]) continue;
                depth[at] = z;
                glm::vec3 normal = wa * a.n + wb * b.n + wc * c.n;
                const float len = glm::length(normal);
                normal = len > 1e-6f ? normal / len : glm::vec3(0, 0, 1);
                if (normal.z < 0) normal = -normal;  // an inside face seen through an open end
                // Half the light is ambient. A face looking straight at the viewer gets 0.5 + 0.6
                // x 0.53, about 0.82, and no rim; one facing the light exceeds 1, hence the clamp
                // below.
                const float shade = 0.5f + 0.6f * std::max(0.0f, glm::dot(normal, light)) +
                                    0.12f * std::pow(1.0f - normal.z, 2.0f);  // a faint rim
                const glm::vec3 albedo(wa * a.c.r + wb * b.c.r + wc * c.c.r, wa * a.c.g + wb * b.c.g + wc * c.c.g,
                                       wa * a.c.b + wb * b.c.b + wc * c.c.b);
                colour[at] = glm::min(albedo * shade, glm::vec3(1.0f));
                covered[at] = 1;
            }
    }

    // Down to one pixel per cell: alpha is the covered fraction, colour the covered mean.
    for (int y = 0; y < ModelIcons::kCellPixels; ++y)
        for (int x = 0; x < ModelIcons::kCellPixels; ++x) {
            glm::vec3 sum(0.0f);
            int count = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const std::size_t at = static_cast<std::size_t>(y * kSamples + sy) * n + (x * kSamples + sx);
                    if (!covered[at]) continue;
                    // Only covered samples enter the mean; counting empty ones as black would give
                    // the icon a dark outline.
                    sum += colour[at];
                    ++count;
                }
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * ModelIcons::kCellPixels + x) * 4];
            // A pixel with no covered sample becomes white at alpha 0, which also avoids a
            // division by zero.
            const glm::vec3 c = count ? sum / static_cast<float>(count) : glm::vec3(1.0f);
            o[0] = static_cast<std::uint8_t>(std::lround(c.r * 255.0f));
            o[1] = static_cast<std::uint8_t>(std::lround(c.g * 255.0f));
            o[2] = static_cast<std::uint8_t>(std::lround(c.b * 255.0f));
            // Integer division over four samples: 1, 2, 3 or 4 covered give 63, 127, 191 or 255.
            o[3] = static_cast<std::uint8_t>(count * 255 / (kSamples * kSamples));
        }
    return out;
}

// Every icon lives in one texture, so images showing different goods still draw together.
class Atlas {
public:
    static Atlas& Get() {
        static Atlas* a = new Atlas();  // never freed: its texture may outlive the GL context
        return *a;
    }

    // A std::map keeps its nodes in place as it grows, which the addresses used as keys in cells_
    // rely on. The transparent comparison lets lookups take a string_view without building a
    // string.
    std::map<std::string, Model, std::less<>> models;
    double milliseconds = 0;

    // Draws every registered model not drawn yet, then sends the atlas once.
    void DrawPending() {
        const auto start = std::chrono::steady_clock::now();
        bool drew = false;
        for (auto& [name, model] : models) {
            if (model.sprite) continue;
            const int cell = cellOf(model);
            // With the atlas full the model keeps a null sprite, which is what Get returns for it.
            if (cell < 0) continue;
            // The cell number runs along a row, then down: cell 0 starts at (2, 2), and cell 1
            // lies one cell width plus 2 pixels further right.
            const int cx = kPad + (cell % kCellsPerRow) * (ModelIcons::kCellPixels + kPad);
            const int cy = kPad + (cell / kCellsPerRow) * (ModelIcons::kCellPixels + kPad);
            const std::vector<std::uint8_t> px = ::Draw(model.parts);
            // Copied row by row, because the rows of a cell lie a whole atlas width apart.
            for (int y = 0; y < ModelIcons::kCellPixels; ++y)
                std::copy_n(&px[static_cast<std::size_t>(y) * ModelIcons::kCellPixels * 4],
                            ModelIcons::kCellPixels * 4, &pixels_[(static_cast<std::size_t>(cy + y) * kAtlas + cx) * 4]);
            // Made with the first icon drawn, so registering models does not touch the texture.
            if (!texture_) texture_ = Texture::Create(kAtlas, kAtlas, nullptr, true);
            model.sprite = Sprite::Create(texture_, {kAtlas, kAtlas},
                                          {static_cast<float>(cx), static_cast<float>(cy),
                                           static_cast<float>(ModelIcons::kCellPixels),
                                           static_cast<float>(ModelIcons::kCellPixels)},
                                          {0, 0, 0, 0}, "model icon");
            drew = true;
        }
        // Sends the whole picture, which is why pixels_ keeps the earlier icons as well.
        if (drew && texture_) texture_->Update(pixels_.data());
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    Atlas() : pixels_(static_cast<std::size_t>(kAtlas) * kAtlas * 4, 0) {}

    // A model keeps its cell when drawn again; new models take the next free one.
    int cellOf(const Model& model) {
        auto it = cells_.find(&model);
        if (it != cells_.end()) return it->second;
        // Cells are not given back, so the limit counts distinct models drawn since the start. The
        // warning is logged once.
        if (next_ >= kCellsPerRow * kCellsPerRow) {
            if (!fullWarned_) Log::Warning("The model icon atlas is full; further model icons are left out.");
            fullWarned_ = true;
            return -1;
        }
        cells_[&model] = next_;
        return next_++;
    }

    std::vector<std::uint8_t> pixels_;
    std::shared_ptr<Texture> texture_;
    std::map<const Model*, int> cells_;
    int next_ = 0;
    bool fullWarned_ = false;
};

}  // namespace

// Replaces an earlier model of the same name. When no part can be drawn it returns false before
// touching the map, so an earlier registration stays valid.
bool ModelIcons::Register(std::string name, const GameObject& root) {
    std::vector<Part> parts;
    const Transform& t = *root.transform();
    // The root's inverse cancels its own position, rotation and scale, so the icon does not depend
    // on where the object stands in the scene.
    Collect(t, glm::inverse(t.localToWorldMatrix()), parts);
    if (parts.empty()) {
        Log::Warning("Model icon \"{0}\": {1} has no mesh to draw.", name, root.name());
        return false;
    }
    Model& model = Atlas::Get().models[name];
    model.parts = std::move(parts);
    // Clearing the sprite makes the next Get draw again. The model keeps its cell, so sprites
    // handed out earlier point at the spot where the new picture lands.
    model.sprite.reset();
    return true;
}

// True from registration on, even if the icon has not been drawn or found no room.
bool ModelIcons::Has(std::string_view name) {
    const auto& models = Atlas::Get().models;
    return models.find(name) != models.end();
}

// Null for an unknown name or when the atlas has no room. The first request pays for every waiting
// icon, so registering all models beforehand keeps it to one drawing pass and one upload.
std::shared_ptr<Sprite> ModelIcons::Get(std::string_view name) {
    Atlas& atlas = Atlas::Get();
    auto it = atlas.models.find(name);
    if (it == atlas.models.end()) return nullptr;
    if (!it->second.sprite) atlas.DrawPending();
    return it->second.sprite;
}

// Running total over all drawing passes, upload calls included; it is not reset.
double ModelIcons::drawMilliseconds() { return Atlas::Get().milliseconds; }
