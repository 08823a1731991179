/*
 * Collects UI geometry into one shared vertex list plus a list of commands, each covering a
 * contiguous run of it. Triangles and Quad add their vertices first and then call Append, which
 * extends the last command or starts another under the current clip. The renderer reads both
 * lists, and Clear empties them for the next frame. Everything sits in one unsynchronised state,
 * so calls must not overlap across threads.
 */
#include "render/UiDraw.h"

#include "log/Log.h"

namespace {

struct State {
    std::vector<UiVertex> vertices;
    std::vector<UiDraw::Command> commands;
    std::optional<glm::vec4> clip;
    // Clear leaves this set, so a caller that errs every frame logs one warning, not a stream.
    bool warnedPartial = false;
};

State& S() {
    static State s;
    return s;
}

bool SameClip(const std::optional<glm::vec4>& a, const std::optional<glm::vec4>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

// Appends to the last command when texture, material and clip match, so runs of quads draw
// at once.
void Append(const Texture* tex, const std::shared_ptr<const Material>& material, std::size_t count) {
    // The new vertices must already be in the list, since their start is computed as size minus
    // count. With a command at first 0, count 6, another matching quad makes the size 12; 0 + 6
    // equals 12 - 6, so the command grows to 12.
    State& s = S();
    if (!s.commands.empty()) {
        UiDraw::Command& last = s.commands.back();
        if (last.texture == tex && last.material == material && SameClip(last.clip, s.clip) &&
            last.first + last.count == s.vertices.size() - count) {
            last.count += count;
            return;
        }
    }
    // The texture is held as a bare pointer and must outlive the command; the material is kept
    // alive by shared ownership.
    s.commands.push_back({tex, s.vertices.size() - count, count, s.clip, material});
}

}  // namespace

namespace UiDraw {

void Triangles(const Texture* tex, const UiVertex* v, std::size_t count) { Triangles(tex, nullptr, v, count); }

void Triangles(const Texture* tex, std::shared_ptr<const Material> material, const UiVertex* v, std::size_t count) {
    State& s = S();
    if (count % 3 != 0) {
        if (!s.warnedPartial) {
            Log::Warning("UI triangles need a multiple of 3 vertices, got {0}; the partial triangle is dropped.", count);
            s.warnedPartial = true;
        }
        // 7 becomes 6, while 2 becomes 0 and returns below without adding a command.
        count -= count % 3;
    }
    if (!v || count == 0) return;
    s.vertices.insert(s.vertices.end(), v, v + count);
    Append(tex, material, count);
}

void Quad(const Texture* tex, const glm::vec2 corners[4], const glm::vec4& uvRect, const Color& color) {
    if (!corners) return;
    const glm::vec2 uv[4] = {{uvRect.x, uvRect.y}, {uvRect.x, uvRect.w}, {uvRect.z, uvRect.w}, {uvRect.z, uvRect.y}};
    // Both triangles share the bottom-left to top-right diagonal and wind the same way.
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    State& s = S();
    for (int i : kOrder) s.vertices.push_back({corners[i], uv[i], color});
    Append(tex, nullptr, 6);
}

void SetClip(std::optional<glm::vec4> rect) {
    // A negative size becomes an empty clip that is still set; nullopt would lift clipping
    // instead.
    if (rect && (rect->z < 0 || rect->w < 0)) rect = glm::vec4(rect->x, rect->y, 0, 0);
    S().clip = rect;
}

const std::vector<UiVertex>& Vertices() { return S().vertices; }
const std::vector<Command>& Commands() { return S().commands; }

void Clear() {
    State& s = S();
    s.vertices.clear();
    s.commands.clear();
    s.clip.reset();
}

}  // namespace UiDraw
