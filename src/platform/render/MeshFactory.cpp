/*
 * Turns a MeshShape description into a triangle mesh and keeps one shared copy per distinct
 * description. Each public shape method fills in a MeshShape and passes it to FromShape, which
 * normalises it, looks it up in the cache and calls Build only on a miss. Build relies on
 * normalised input: sizes above zero and counts high enough to divide by. The generators append
 * vertices and indices through a Builder; scaling, flattening and offset then follow in that
 * order, and MarkChanged finishes the mesh.
 */
#include "render/MeshFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "render/Mesh.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Orders descriptions for the map, field by field. A NaN would break the ordering, so only the
// output of Normalized should be wrapped in a Key. The flat flag is part of it because it changes
// the vertices.
struct Key {
    MeshShape s;
    bool operator<(const Key& o) const {
        // Byte order of the normalised description: equal descriptions give equal keys.
        auto pack = [](const MeshShape& m) {
            float f[10] = {m.size.x, m.size.y, m.size.z, m.offset.x, m.offset.y, m.offset.z, m.radius, m.tube,
                           static_cast<float>(m.segments), static_cast<float>(m.rings)};
            return std::make_tuple(static_cast<int>(m.shape), m.flat, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7],
                                   f[8], f[9]);
        };
        return pack(s) < pack(o.s);
    }
};

// The cache holds strong references, so a mesh lives until ClearCache even when nobody else uses
// it.
std::map<Key, std::shared_ptr<Mesh>>& Cache() {
    static std::map<Key, std::shared_ptr<Mesh>> c;
    return c;
}

// Gives a size that is finite and above zero, which later divisions by size depend on: -2 becomes
// 2, 0 becomes 0.0001, NaN becomes 1.
float SaneSize(float v) {
    if (!std::isfinite(v)) return 1.0f;
    return std::clamp(std::abs(v), 1e-4f, 1e4f);
}

// Unlike SaneSize, a negative or zero length means "not given" and yields the fallback.
float SaneLength(float v, float fallback) {
    if (!std::isfinite(v) || v <= 0.0f) return fallback;
    return std::min(v, 1e4f);
}

// Zero or less selects the default; other values are forced into range. With fallback 12 and lo 3,
// an input of 0 gives 12 and an input of 2 gives 3.
int SaneCount(int v, int fallback, int lo) {
    if (v <= 0) return fallback;
    return std::clamp(v, lo, MeshShape::kMaxSegments);
}

// Add keeps positions, normals and uvs equally long and returns the new vertex's index for use in
// Tri. The mesh is referenced, not owned.
struct Builder {
    Mesh& m;
    std::uint32_t Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<std::uint32_t>(m.positions.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        m.indices.push_back(a);
        m.indices.push_back(b);
        m.indices.push_back(c);
    }
};

// One face of a box: centre c, outward normal n = u x v, half axes u and v.
void BoxFace(Builder& b, const glm::vec3& c, const glm::vec3& n, const glm::vec3& u, const glm::vec3& v) {
    std::uint32_t i0 = b.Add(c - u - v, n, {0, 1});
    std::uint32_t i1 = b.Add(c + u - v, n, {1, 1});
    std::uint32_t i2 = b.Add(c + u + v, n, {1, 0});
    std::uint32_t i3 = b.Add(c - u + v, n, {0, 0});
    // The corners run counter-clockwise seen from outside: (i1 - i0) x (i2 - i0) is 2u x (2u +
    // 2v), which points along n.
    b.Tri(i0, i1, i2);
    b.Tri(i0, i2, i3);
}

struct FaceAxes {
    glm::vec3 n, u, v;  // u x v = n
};
// The four side faces have v along +Y, so a texture stands upright on them.
const FaceAxes kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

void BuildBox(Builder& b, const glm::vec3& size) {
    glm::vec3 h = size * 0.5f;
    for (const FaceAxes& f : kFaces) {
        // The dot product with the absolute axis picks the half size along that axis. For size (2,
        // 4, 6) the +X face gets hn = 1, hu = 3 (along Z) and hv = 2.
        float hn = glm::dot(glm::abs(f.n), h), hu = glm::dot(glm::abs(f.u), h), hv = glm::dot(glm::abs(f.v), h);
        BoxFace(b, f.n * hn, f.n, f.u * hu, f.v * hv);
    }
}

// Grid coordinates along one axis of a rounded box face: dense over the rounded edges (so
// the arcs are even), two points across the flat middle.
std::vector<float> RoundedCoords(float h, float r, int seg) {
    float c = h - r;
    std::vector<float> out;
    // The tangent spaces the points at equal angles as seen from the arc's centre. With h = 1, r =
    // 0.5 and seg = 2, c is 0.5 and the whole list becomes -1, -0.707, -0.5, 0.5, 0.707, 1.
    for (int j = seg; j >= 1; --j) out.push_back(-(c + r * std::tan(static_cast<float>(j) / seg * kPi * 0.25f)));
    // When the radius takes up the whole half size, -c and c would coincide and give a strip of no
    // width, so a single middle point is used.
    if (c > 1e-6f) {
        out.push_back(-c);
        out.push_back(c);
    } else {
        out.push_back(0.0f);
    }
    for (int j = 1; j <= seg; ++j) out.push_back(c + r * std::tan(static_cast<float>(j) / seg * kPi * 0.25f));
    // Pins the ends to the exact half size, free of rounding in the tangent, so neighbouring faces
    // meet at the same edge positions.
    out.front() = -h;
    out.back() = h;
    return out;
}

void BuildRoundedBox(Builder& b, const glm::vec3& size, float radius, int seg) {
    glm::vec3 h = size * 0.5f;
    // The radius may not exceed a half size, or inner would go negative and the clamp below would
    // have its limits reversed.
    float r = std::min({radius, h.x, h.y, h.z});
    glm::vec3 inner = h - glm::vec3(r);
    for (const FaceAxes& f : kFaces) {
        float hn = glm::dot(glm::abs(f.n), h), hu = glm::dot(glm::abs(f.u), h), hv = glm::dot(glm::abs(f.v), h);
        std::vector<float> cu = RoundedCoords(hu, r, seg), cv = RoundedCoords(hv, r, seg);
        // Each face adds its own grid, so indices are counted from here. Vertices along a shared
        // edge are doubled, but their normals agree and the shading stays smooth.
        std::uint32_t first = static_cast<std::uint32_t>(b.m.positions.size());
        for (std::size_t j = 0; j < cv.size(); ++j)
            for (std::size_t i = 0; i < cu.size(); ++i) {
                glm::vec3 p = f.n * hn + f.u * cu[i] + f.v * cv[j];
                // Takes a point on the sharp box, finds the nearest point of the inner box and
                // goes out from there by r. For size 2 and r = 0.5, the corner (1, 1, 1) clamps to
                // (0.5, 0.5, 0.5) and lands at about 0.789 on each axis, while the face centre (1,
                // 0, 0) stays put.
                glm::vec3 in = glm::clamp(p, -inner, inner);
                glm::vec3 d = p - in;
                float l = glm::length(d);
                // With a radius near zero, d has no usable direction and the face normal stands
                // in.
                glm::vec3 n = l > 1e-9f ? d / l : f.n;
                glm::vec3 pos = in + n * r;
                b.Add(pos, n, {(cu[i] / hu + 1) * 0.5f, 1 - (cv[j] / hv + 1) * 0.5f});
            }
        const std::uint32_t w = static_cast<std::uint32_t>(cu.size());
        for (std::uint32_t j = 0; j + 1 < cv.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < w; ++i) {
                std::uint32_t a = first + j * w + i, bb = a + 1, c = a + w + 1, d = a + w;
                b.Tri(a, bb, c);
                b.Tri(a, c, d);
            }
    }
}

struct ProfilePoint {
    float r, y;    // distance from the axis, height
    float nr, ny;  // normal in the (r, y) plane
};

// A surface of revolution about Y from a profile running bottom to top. Points with r = 0
// are poles: their quads become single triangles.
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    std::uint32_t first = static_cast<std::uint32_t>(b.m.positions.size());
    // One column more than there are segments: the last lies on the first but has u = 1, so the
    // texture does not run backwards across the seam.
    const std::uint32_t w = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t k = 0; k < profile.size(); ++k) {
        const ProfilePoint& p = profile[k];
        for (int j = 0; j <= segments; ++j) {
            float t = 2 * kPi * static_cast<float>(j) / segments;
            float c = std::cos(t), s = std::sin(t);
            b.Add({p.r * c, p.y, p.r * s}, glm::normalize(glm::vec3(p.nr * c, p.ny, p.nr * s)),
                  {static_cast<float>(j) / segments, 1 - static_cast<float>(k) / (profile.size() - 1)});
        }
    }
    for (std::uint32_t k = 0; k + 1 < profile.size(); ++k) {
        // At a pole a whole row shares one position, so one triangle of each quad would have no
        // area and is left out. Triangles face outward only if the profile runs upward.
        bool lowPole = profile[k].r <= 1e-7f, highPole = profile[k + 1].r <= 1e-7f;
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            std::uint32_t a = first + k * w + j, bb = a + 1, c = a + w + 1, d = a + w;
            if (!lowPole) b.Tri(a, c, bb);
            if (!highPole) b.Tri(a, d, c);
        }
    }
}

// A flat disc at height y facing up (or down), radius r.
void Cap(Builder& b, float y, float r, bool up, int segments) {
    glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    // The cap has its own vertices even where its rim meets a side wall, because the normals
    // differ there and the edge should look hard.
    std::uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(b.m.positions.size());
    for (int j = 0; j <= segments; ++j) {
        float t = 2 * kPi * static_cast<float>(j) / segments;
        b.Add({r * std::cos(t), y, r * std::sin(t)}, n, {0.5f + 0.5f * std::cos(t), 0.5f - 0.5f * std::sin(t)});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        // Growing angles turn from +X towards +Z, which is clockwise seen from above, so the
        // upward cap swaps the two rim vertices.
        if (up)
            b.Tri(centre, first + j + 1, first + j);
        else
            b.Tri(centre, first + j, first + j + 1);
    }
}

void ScaleMesh(Mesh& m, const glm::vec3& s) {
    for (glm::vec3& p : m.positions) p *= s;
    // Normals are divided by the scale, not multiplied, to stay perpendicular to the stretched
    // surface. With s = (2, 1, 1), the normal (0.707, 0.707, 0) becomes (0.447, 0.894, 0). Each
    // component of s must be above zero.
    for (glm::vec3& n : m.normals) n = glm::normalize(n / s);
}

// Gives every triangle three vertices of its own with the face normal, so nothing is smoothed
// across edges. A plain box goes from 24 vertices to 36. New arrays are needed because the old
// ones are still read through the indices.
void Flatten(Mesh& m) {
    std::vector<glm::vec3> pos;
    std::vector<glm::vec3> nrm;
    std::vector<glm::vec2> uv;
    pos.reserve(m.indices.size());
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3& a = m.positions[m.indices[i]];
        const glm::vec3& b = m.positions[m.indices[i + 1]];
        const glm::vec3& c = m.positions[m.indices[i + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        float l = glm::length(n);
        if (l < 1e-12f) continue;  // a sliver adds nothing to a faceted look
        n /= l;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t idx = m.indices[i + k];
            pos.push_back(m.positions[idx]);
            nrm.push_back(n);
            uv.push_back(m.uvs.empty() ? glm::vec2(0.0f) : m.uvs[idx]);
        }
    }
    m.positions = std::move(pos);
    m.normals = std::move(nrm);
    m.uvs = std::move(uv);
    m.indices.resize(m.positions.size());
    for (std::size_t i = 0; i < m.indices.size(); ++i) m.indices[i] = static_cast<std::uint32_t>(i);
}

// The result becomes the mesh's name, which Mesh prints when it refuses to draw.
const char* ShapeName(MeshShapeType t) {
    switch (t) {
        case MeshShapeType::None: return "None";
        case MeshShapeType::Box: return "Box";
        case MeshShapeType::RoundedBox: return "RoundedBox";
        case MeshShapeType::Sphere: return "Sphere";
        case MeshShapeType::Cylinder: return "Cylinder";
        case MeshShapeType::Capsule: return "Capsule";
        case MeshShapeType::Cone: return "Cone";
        case MeshShapeType::Plane: return "Plane";
        case MeshShapeType::TorusRing: return "TorusRing";
        case MeshShapeType::Quad: return "Quad";
    }
    return "?";
}

std::shared_ptr<Mesh> Build(const MeshShape& s) {
    auto mesh = std::make_shared<Mesh>(ShapeName(s.shape));
    Builder b{*mesh};
    switch (s.shape) {
        case MeshShapeType::None: return nullptr;
        case MeshShapeType::Box: BuildBox(b, s.size); break;
        case MeshShapeType::RoundedBox: BuildRoundedBox(b, s.size, s.radius, s.segments); break;
        case MeshShapeType::Sphere: {
            std::vector<ProfilePoint> prof;
            // The profile goes from the south pole to the north in equal angles, on a sphere of
            // diameter 1. Six rings give 30 degree steps and 7 points; with 12 segments that makes
            // 7 x 13 = 91 vertices.
            for (int k = 0; k <= s.rings; ++k) {
                float phi = -kPi * 0.5f + kPi * static_cast<float>(k) / s.rings;
                // The cosine of a float quarter turn is not exactly 0, so the poles are set by
                // hand for Lathe to recognise them.
                float c = k == 0 || k == s.rings ? 0.0f : std::cos(phi), sn = std::sin(phi);
                prof.push_back({0.5f * c, 0.5f * sn, c, sn});
            }
            Lathe(b, prof, s.segments);
            ScaleMesh(*mesh, s.size);
            break;
        }
        case MeshShapeType::Cylinder:
            // The wall needs only two profile points, both with a level normal. Everything is
            // built at unit size and then stretched, so size.x and size.z may differ and give an
            // oval.
            Lathe(b, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, s.segments);
            Cap(b, 0.5f, 0.5f, true, s.segments);
            Cap(b, -0.5f, 0.5f, false, s.segments);
            ScaleMesh(*mesh, s.size);
            break;
        case MeshShapeType::Capsule: {
            // Built at its true proportions so the ends stay round: radius from size.x, the
            // depth stretched to size.z afterwards.
            float r = s.size.x * 0.5f;
            float half = s.size.y * 0.5f;
            // For size (1, 2, 1), r is 0.5, half is 1 and core is 0.5, so the lower pole lies at
            // -0.5 - 0.5 = -1. For size (2, 1, 2), r is 1 and half 0.5: core is 0, squash is 0.5
            // and the pole lies at -0.5, keeping the requested height.
            float core = std::max(0.0f, half - r);       // half height of the straight part
            float squash = half < r ? half / r : 1.0f;   // a capsule shorter than it is wide
            std::vector<ProfilePoint> prof;
            for (int k = 0; k <= s.rings; ++k) {
                float phi = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(k) / s.rings;
                // An exact zero matters more here than for the unit sphere: the cosine's rounding
                // error is multiplied by r and could pass Lathe's pole threshold.
                float c = k == 0 ? 0.0f : std::cos(phi);
                prof.push_back({r * c, -core + r * squash * std::sin(phi), c, std::sin(phi)});
            }
            // Without a straight part the two equator rings coincide: keep one.
            for (int k = core > 1e-6f ? 0 : 1; k <= s.rings; ++k) {
                float phi = kPi * 0.5f * static_cast<float>(k) / s.rings;
                float c = k == s.rings ? 0.0f : std::cos(phi);
                prof.push_back({r * c, core + r * squash * std::sin(phi), c, std::sin(phi)});
            }
            Lathe(b, prof, s.segments);
            // Width and height are already final, so only the depth is stretched.
            ScaleMesh(*mesh, {1.0f, 1.0f, s.size.z / s.size.x});
            break;
        }
        case MeshShapeType::Cone: {
            // The side of the unit cone goes in by 0.5 over a height of 1, so its normal leans up
            // in the ratio 1 to 0.5. ScaleMesh corrects it for other proportions.
            glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
            Lathe(b, {{0.5f, -0.5f, n.x, n.y}, {0.0f, 0.5f, n.x, n.y}}, s.segments);
            Cap(b, -0.5f, 0.5f, false, s.segments);
            ScaleMesh(*mesh, s.size);
            break;
        }
        case MeshShapeType::Plane: {
            const int n = s.segments;
            const std::uint32_t w = static_cast<std::uint32_t>(n + 1);
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
                    b.Add({(u - 0.5f) * s.size.x, 0, (v - 0.5f) * s.size.z}, {0, 1, 0}, {u, 1 - v});
                }
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j)
                for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
                    std::uint32_t a = j * w + i, bb = a + 1, c = a + w + 1, d = a + w;
                    // The way round is a, then +Z, then +X, and Z x X is +Y, so the plane faces
                    // up.
                    b.Tri(a, d, c);
                    b.Tri(a, c, bb);
                }
            break;
        }
        case MeshShapeType::TorusRing: {
            const int seg = s.segments, sides = s.rings;
            const std::uint32_t w = static_cast<std::uint32_t>(sides + 1);
            for (int i = 0; i <= seg; ++i) {
                float t = 2 * kPi * static_cast<float>(i) / seg;
                glm::vec3 c(s.radius * std::cos(t), 0, s.radius * std::sin(t));
                // Both loops run one step past the end to double the seam vertices, around the
                // ring and around the tube.
                for (int j = 0; j <= sides; ++j) {
                    float p = 2 * kPi * static_cast<float>(j) / sides;
                    glm::vec3 n(std::cos(p) * std::cos(t), std::sin(p), std::cos(p) * std::sin(t));
                    b.Add(c + n * s.tube, n, {static_cast<float>(i) / seg, static_cast<float>(j) / sides});
                }
            }
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(seg); ++i)
                for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(sides); ++j) {
                    std::uint32_t a = i * w + j, bb = a + w, d = a + 1, c = bb + 1;
                    // d is a step around the tube and bb a step along the ring; taken in this
                    // order the triangles face away from the tube's centre.
                    b.Tri(a, d, bb);
                    b.Tri(bb, d, c);
                }
            ScaleMesh(*mesh, s.size);
            break;
        }
        case MeshShapeType::Quad: {
            float hx = s.size.x * 0.5f, hy = s.size.y * 0.5f;
            glm::vec3 n(0, 0, -1);
            std::uint32_t i0 = b.Add({-hx, -hy, 0}, n, {0, 1});
            std::uint32_t i1 = b.Add({hx, -hy, 0}, n, {1, 1});
            std::uint32_t i2 = b.Add({hx, hy, 0}, n, {1, 0});
            std::uint32_t i3 = b.Add({-hx, hy, 0}, n, {0, 0});
            // The quad faces -Z, so the corners are taken in the opposite order to BoxFace.
            b.Tri(i0, i2, i1);
            b.Tri(i0, i3, i2);
            break;
        }
    }
    // Flattening comes after scaling so that face normals fit the final shape. The offset comes
    // last, or ScaleMesh would have stretched it too.
    if (s.flat) Flatten(*mesh);
    if (s.offset != glm::vec3(0.0f))
        for (glm::vec3& p : mesh->positions) p += s.offset;
    // The generators supply a normal per vertex, so this keeps them and works out the bounds,
    // which must include the offset.
    mesh->MarkChanged();
    return mesh;
}

}  // namespace

// Brings a description to one standard form: bad values are repaired, defaults filled in, and
// fields the shape does not use are set to zero. Two boxes that differ only in radius therefore
// share one cache entry.
MeshShape MeshFactory::Normalized(const MeshShape& in) {
    MeshShape s = in;
    s.size = {SaneSize(in.size.x), SaneSize(in.size.y), SaneSize(in.size.z)};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.offset[i])) s.offset[i] = 0.0f;
    s.radius = 0.0f;
    s.tube = 0.0f;
    int segments = 0, rings = 0;
    switch (in.shape) {
        case MeshShapeType::None:
            return MeshShape();
        case MeshShapeType::Box:
        case MeshShapeType::Quad:
            break;
        case MeshShapeType::RoundedBox: {
            float smallest = std::min({s.size.x, s.size.y, s.size.z});
            // The default radius is 15% of the smallest side and the limit is half of it. With a
            // smallest side of 1, radius 0 gives 0.15 and radius 0.8 gives 0.5.
            s.radius = std::min(SaneLength(in.radius, smallest * 0.15f), smallest * 0.5f);
            segments = SaneCount(in.segments, 2, 1);
            break;
        }
        case MeshShapeType::Sphere:
            segments = SaneCount(in.segments, 12, 3);
            rings = SaneCount(in.rings, 6, 2);
            break;
        case MeshShapeType::Cylinder:
        case MeshShapeType::Cone:
            segments = SaneCount(in.segments, 12, 3);
            break;
        case MeshShapeType::Capsule:
            segments = SaneCount(in.segments, 12, 3);
            // Rings are counted per rounded end here, not from pole to pole, so a single one is
            // enough.
            rings = SaneCount(in.rings, 3, 1);
            break;
        case MeshShapeType::Plane:
            segments = SaneCount(in.segments, 1, 1);
            break;
        case MeshShapeType::TorusRing:
            s.radius = SaneLength(in.radius, 0.4f);
            // A tube thicker than the ring radius would cross the axis and overlap itself.
            s.tube = std::min(SaneLength(in.tube, 0.1f), s.radius);
            segments = SaneCount(in.segments, 24, 3);
            rings = SaneCount(in.rings, 8, 3);
            break;
    }
    s.segments = segments;
    s.rings = rings;
    return s;
}

// Reports the first bad value where Normalized would repair it; an empty string means none was
// found. Zero passes for radius, tube and the counts because it asks for the default, but not for
// size. The shape type is not considered, so unused fields are checked too.
std::string MeshFactory::Validate(const MeshShape& s) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(s.size[i]) || s.size[i] <= 0.0f) return "size must be three positive numbers";
        if (!std::isfinite(s.offset[i])) return "offset must be three finite numbers";
    }
    if (!std::isfinite(s.radius) || s.radius < 0.0f) return "radius must not be negative";
    if (!std::isfinite(s.tube) || s.tube < 0.0f) return "tube must not be negative";
    if (s.segments < 0 || s.segments > MeshShape::kMaxSegments)
        return "segments must be 0 (default) to " + std::to_string(MeshShape::kMaxSegments);
    if (s.rings < 0 || s.rings > MeshShape::kMaxSegments)
        return "rings must be 0 (default) to " + std::to_string(MeshShape::kMaxSegments);
    return "";
}

std::shared_ptr<Mesh> MeshFactory::FromShape(const MeshShape& shape) {
    if (shape.shape == MeshShapeType::None) return nullptr;
    // Must come before the lookup: the key is the normalised form, so a request for 0 segments
    // finds the mesh made with the default count.
    MeshShape s = Normalized(shape);
    auto& cache = Cache();
    auto it = cache.find(Key{s});
    if (it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m = Build(s);
    cache.emplace(Key{s}, m);
    return m;
}

std::shared_ptr<Mesh> MeshFactory::Box(const glm::vec3& size) { return FromShape(MeshShape::Of(MeshShapeType::Box, size)); }

// Radius or segments of 0 are passed on as they are and become the defaults in Normalized.
std::shared_ptr<Mesh> MeshFactory::RoundedBox(const glm::vec3& size, float radius, int segments) {
    MeshShape s = MeshShape::Of(MeshShapeType::RoundedBox, size);
    s.radius = radius;
    s.segments = segments;
    return FromShape(s);
}

// Takes rings before segments, while Capsule takes segments first. Both are plain ints, so swapped
// arguments compile.
std::shared_ptr<Mesh> MeshFactory::Sphere(const glm::vec3& size, int rings, int segments) {
    MeshShape s = MeshShape::Of(MeshShapeType::Sphere, size);
    s.rings = rings;
    s.segments = segments;
    return FromShape(s);
}

std::shared_ptr<Mesh> MeshFactory::Cylinder(const glm::vec3& size, int segments) {
    MeshShape s = MeshShape::Of(MeshShapeType::Cylinder, size);
    s.segments = segments;
    return FromShape(s);
}

std::shared_ptr<Mesh> MeshFactory::Capsule(const glm::vec3& size, int segments, int rings) {
    MeshShape s = MeshShape::Of(MeshShapeType::Capsule, size);
    s.segments = segments;
    s.rings = rings;
    return FromShape(s);
}

std::shared_ptr<Mesh> MeshFactory::Cone(const glm::vec3& size, int segments) {
    MeshShape s = MeshShape::Of(MeshShapeType::Cone, size);
    s.segments = segments;
    return FromShape(s);
}

std::shared_ptr<Mesh> MeshFactory::Plane(const glm::vec2& size, int subdivisions) {
    // Build ignores the height of a plane, yet it is part of the cache key; a constant 1 keeps
    // equal planes on one entry.
    MeshShape s = MeshShape::Of(MeshShapeType::Plane, {size.x, 1.0f, size.y});
    s.segments = subdivisions;
    return FromShape(s);
}

// The number of sides around the tube travels in the rings field. Before scaling by size, the ring
// reaches ringRadius + tubeRadius from its centre.
std::shared_ptr<Mesh> MeshFactory::TorusRing(float ringRadius, float tubeRadius, int segments, int sides) {
    MeshShape s = MeshShape::Of(MeshShapeType::TorusRing);
    s.radius = ringRadius;
    s.tube = tubeRadius;
    s.segments = segments;
    s.rings = sides;
    return FromShape(s);
}

std::shared_ptr<Mesh> MeshFactory::Quad(const glm::vec2& size) {
    return FromShape(MeshShape::Of(MeshShapeType::Quad, {size.x, size.y, 1.0f}));
}

std::size_t MeshFactory::CacheSize() { return Cache().size(); }
// Meshes still held elsewhere stay alive, but the next request for the same shape builds a new
// object with a different pointer.
void MeshFactory::ClearCache() { Cache().clear(); }
