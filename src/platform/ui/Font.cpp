/*
 * Loads a TrueType file, bakes a fixed set of glyphs at two sizes into one atlas and answers
 * questions about metrics and quads. The constructor does all the loading and sets loaded last;
 * until then the queries use fixed proportions and plain boxes. Metrics come from the font tables
 * for any code point, while quads exist just for baked ones, so a character can have a width and
 * no glyph. Slot, the pack ranges and the extras index share one numbering and have to change
 * together.
 */
#include "ui/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "log/Log.h"
#include "render/Texture.h"
#include "ui/Sprites.h"
#include "ui/Utf8.h"

namespace {
constexpr int kAtlasSize = 1024;
// Symbols baked besides ASCII and Latin-1.
const int kExtraCodepoints[] = {0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x2713, 0x2605};
constexpr int kExtraCount = static_cast<int>(std::size(kExtraCodepoints));
// 95 + 96 + 10 gives 201 slots for each baked size.
constexpr int kGlyphCount = 95 + 96 + kExtraCount;  // 32..126, 160..255, extras
}  // namespace

struct Font::Impl {
    bool loaded = false;
    // stb_truetype keeps pointers into this buffer instead of copying it, so it has to live,
    // unmoved, as long as info is used; Advance and Kerning still read it after loading.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitsToEm = 0;  // multiply font units by this and a size to get pixels
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_packedchar small[kGlyphCount]{};
    stbtt_packedchar large[kGlyphCount]{};
    std::unordered_map<char32_t, int> index;  // code point -> slot in the packed arrays
    std::unordered_map<char32_t, float> advance;  // font units
    mutable std::unordered_map<std::uint64_t, float> kerning;  // font units, filled on use
    std::shared_ptr<Texture> texture;

    int Slot(char32_t cp) const {
        // 'A' (65) gets slot 33, code point 233 gets 95 + 73 = 168, and the first extra, 0x2022,
        // gets 191. -1 means not baked.
        if (cp >= 32 && cp <= 126) return static_cast<int>(cp - 32);
        if (cp >= 160 && cp <= 255) return static_cast<int>(95 + cp - 160);
        auto it = index.find(cp);
        return it == index.end() ? -1 : it->second;
    }
};

Font& Font::Regular() {
    static Font* f = new Font(kRegularPath);  // kept for the process: its texture may outlive GL
    return *f;
}

Font& Font::Bold() {
    static Font* f = new Font(kBoldPath);
    return *f;
}

Font::Font(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    std::ifstream in(path_, std::ios::binary);
    if (in) m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A missing or empty file gives -1, which skips stbtt_InitFont in the test below.
    int offset = m.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(m.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m.info, m.data.data(), offset)) {
        Log::Error("Font {0} is missing or unreadable; text is drawn as boxes.", path_);
        m.data.clear();
        return;
    }
    // Taken for size 1, so one factor serves all sizes: in a font with 2048 units per em, 1024
    // units at size 40 come to 20 pixels.
    m.unitsToEm = stbtt_ScaleForMappingEmToPixels(&m.info, 1.0f);
    stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.lineGap);

    std::vector<int> extras(std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    for (int i = 0; i < kExtraCount; ++i)
        m.index[static_cast<char32_t>(extras[static_cast<std::size_t>(i)])] = 95 + 96 + i;
    auto noteAdvance = [&](char32_t cp) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&m.info, static_cast<int>(cp), &adv, &lsb);
        m.advance[cp] = static_cast<float>(adv);
    };
    for (char32_t c = 32; c <= 126; ++c) noteAdvance(c);
    for (char32_t c = 160; c <= 255; ++c) noteAdvance(c);
    for (int e : extras) noteAdvance(static_cast<char32_t>(e));

    std::vector<unsigned char> alpha(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows. The 2 pixels of padding keep texture filtering from
    // picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&pc, alpha.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        Log::Error("Font {0}: the glyph atlas could not be prepared; text is drawn as boxes.", path_);
        m.data.clear();
        return;
    }
    bool ok = true;
    auto packSize = [&](float bake, stbtt_packedchar* out, unsigned oversample) {
        // Applies to the ranges packed after it, and widens the sampling horizontally only.
        stbtt_PackSetOversampling(&pc, oversample, 1);
        stbtt_pack_range ranges[3]{};
        // STBTT_POINT_SIZE makes the size mean the em, as unitsToEm does. A plain positive number
        // would mean ascent to descent, and glyphs would no longer match their advances.
        ranges[0].font_size = STBTT_POINT_SIZE(bake);
        ranges[0].first_unicode_codepoint_in_range = 32;
        ranges[0].num_chars = 95;
        ranges[0].chardata_for_range = out;
        ranges[1].font_size = STBTT_POINT_SIZE(bake);
        ranges[1].first_unicode_codepoint_in_range = 160;
        ranges[1].num_chars = 96;
        // Output starts at slot 95, right after ASCII; the extras follow at 191, as Slot expects.
        ranges[1].chardata_for_range = out + 95;
        ranges[2].font_size = STBTT_POINT_SIZE(bake);
        // A non-null array makes stb_truetype read the code points from it instead of counting up
        // from a first one.
        ranges[2].array_of_unicode_codepoints = extras.data();
        ranges[2].num_chars = kExtraCount;
        ranges[2].chardata_for_range = out + 95 + 96;
        // The call stands before && so that the large size is still packed when the small one did
        // not fit completely.
        ok = stbtt_PackFontRanges(&pc, m.data.data(), 0, ranges, 3) && ok;
    };
    packSize(kSmallBake, m.small, 2);
    packSize(kLargeBake, m.large, 1);
    stbtt_PackEnd(&pc);
    if (!ok) Log::Warning("Font {0}: some glyphs did not fit the atlas.", path_);

    std::vector<unsigned char> rgba(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        // Colour is white throughout and coverage sits in alpha, so text can be tinted by
        // multiplying and filtered edges do not darken.
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    m.texture = Texture::Create(kAtlasSize, kAtlasSize, rgba.data(), true);
    m.loaded = true;
}

Font::~Font() = default;

bool Font::loaded() const { return impl_->loaded; }

float Font::Ascent(float size) const {
    // The fallback proportions agree with each other: at size 100 they give an ascent of 93, a
    // descent of -24 and a line height of 117.
    return impl_->loaded ? impl_->ascent * impl_->unitsToEm * size : 0.93f * size;
}

float Font::Descent(float size) const {
    return impl_->loaded ? impl_->descent * impl_->unitsToEm * size : -0.24f * size;
}

float Font::LineHeight(float size) const {
    const Impl& m = *impl_;
    // Descent is normally negative, below the baseline, so subtracting it adds to the height.
    return m.loaded ? (m.ascent - m.descent + m.lineGap) * m.unitsToEm * size : 1.17f * size;
}

float Font::Advance(char32_t cp, float size) const {
    const Impl& m = *impl_;
    if (!m.loaded) return (cp == ' ' ? 0.32f : 0.6f) * size;
    auto it = m.advance.find(cp);
    if (it != m.advance.end()) return it->second * m.unitsToEm * size;
    // Code points outside the baked set are looked up in the font on each call and not stored.
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&m.info, static_cast<int>(cp), &adv, &lsb);
    return static_cast<float>(adv) * m.unitsToEm * size;
}

float Font::Kerning(char32_t a, char32_t b, float size) const {
    const Impl& m = *impl_;
    if (!m.loaded) return 0.0f;
    // Each code point fills its own 32 bits, so two different pairs cannot share a key. The stored
    // value is in font units, so one entry serves all sizes.
    std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    auto it = m.kerning.find(key);
    if (it == m.kerning.end())
        it = m.kerning.emplace(key, static_cast<float>(stbtt_GetCodepointKernAdvance(&m.info, static_cast<int>(a),
                                                                                      static_cast<int>(b))))
                 .first;
    return it->second * m.unitsToEm * size;
}

float Font::MeasureWidth(std::string_view utf8, float size) const {
    float widest = 0, pen = 0;
    // 0 stands for no previous character, which keeps kerning from being applied at the start of a
    // line.
    char32_t prev = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // Next moves i past the character it reads; the loop has no step of its own.
        char32_t cp = Utf8::Next(utf8, i);
        if (cp == '\n') {
            widest = std::max(widest, pen);
            pen = 0;
            prev = 0;
            continue;
        }
        if (prev) pen += Kerning(prev, cp, size);
        pen += Advance(cp, size);
        prev = cp;
    }
    // The last line has no newline to record it, so its pen is compared here.
    return std::max(widest, pen);
}

// An unloaded font says yes to everything, because Glyph can draw a box for it.
bool Font::HasGlyph(char32_t cp) const { return !impl_->loaded || impl_->Slot(cp) >= 0; }

bool Font::Glyph(char32_t cp, float size, float pixelSize, GlyphQuad& out) const {
    const Impl& m = *impl_;
    if (cp == ' ' || cp == '\t' || cp == 0xA0) return false;
    if (!m.loaded) {
        // At size 100 the box spans 8 to 52 of the 60 unit advance, leaving gaps of 8 on both
        // sides.
        out.pos = Rect(0.08f * size, 0.0f, 0.44f * size, 0.7f * size);
        glm::vec4 uv = Sprites::White()->uvRect();
        glm::vec2 c((uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f);
        // All corners sample the middle of the white sprite, so the box comes out solid.
        out.uv = {c.x, c.y, c.x, c.y};
        return true;
    }
    int slot = m.Slot(cp);
    if (slot < 0) return false;
    bool useSmall = UsesSmallBake(pixelSize);
    // The choice follows the size on screen, while the quad below is scaled to the layout size.
    const stbtt_packedchar& pc = useSmall ? m.small[slot] : m.large[slot];
    float bake = useSmall ? kSmallBake : kLargeBake;
    // A glyph without a packed area has nothing to draw.
    if (pc.x1 <= pc.x0 || pc.y1 <= pc.y0) return false;
    float k = size / bake;
    // Packed offsets are relative to the pen with y down.
    out.pos = Rect::MinMax({pc.xoff * k, -pc.yoff2 * k}, {pc.xoff2 * k, -pc.yoff * k});
    const float inv = 1.0f / kAtlasSize;
    // The v values are swapped because atlas rows run downwards while the quad's y runs up: its
    // bottom edge takes y1. A pixel column of 256 becomes 0.25.
    out.uv = {pc.x0 * inv, pc.y1 * inv, pc.x1 * inv, pc.y0 * inv};
    return true;
}

const Texture* Font::texture() const {
    // Has to be the texture that the fallback coordinates from Glyph refer to.
    if (!impl_->loaded) return Sprites::White()->texture.get();
    return impl_->texture.get();
}
