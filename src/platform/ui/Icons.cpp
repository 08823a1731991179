/*
 * Turns icon names and code points into sprites cut from one shared RGBA atlas that is rasterised
 * from the font on the CPU. The first known name bakes the whole name table, while other code
 * points are baked when first asked for. Baking writes glyph coverage into a pixel buffer and
 * makes a sprite that has no texture yet. A separate upload then sends the buffer to the texture
 * and hands that texture to the cached sprites, so a bake has to be followed by an upload before
 * its sprite can show anything.
 */
#include "ui/Icons.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

#include "log/Log.h"
#include "render/Texture.h"
#include "ui/Sprites.h"
#include "ui/Utf8.h"

namespace {

// Rows are 96 pixels high plus padding and start at y = 2, 100, 198 and so on. The tenth starts at
// 884 and still fits, and an eleventh at 982 would not.
constexpr int kAtlas = 1024;
// Empty pixels between cells, so sampling slightly outside one cell meets transparency and not the
// neighbouring icon.
constexpr int kPad = 2;

// The icon font: its atlas grows row by row as icons are first asked for.
class IconAtlas {
public:
    static IconAtlas& Get() {
        static IconAtlas* a = new IconAtlas();  // never freed: its texture may outlive GL
        return *a;
    }

    bool loaded = false;
    // Keeps this default when the constructor returns early, so text alignment still has a value
    // to work with when no font loaded.
    float descentFraction = 0.143f;

    std::shared_ptr<Sprite> Icon(char32_t cp) {
        if (!loaded) return Sprites::Box();
        auto it = cache_.find(cp);
        if (it != cache_.end()) return it->second;
        std::shared_ptr<Sprite> s = Bake(cp);
        if (!s) return Sprites::Box();
        // The new sprite has no texture until this call.
        Upload();
        return s;
    }

    // Bakes every named icon in one go so the atlas is uploaded once.
    void BakeTable() {
        if (!loaded || tableBaked_) return;
        // Set before the loop, so the table is walked once even if some of its icons cannot be
        // baked.
        tableBaked_ = true;
        for (const auto& [name, cp] : Icons::Table())
            if (!cache_.count(cp)) Bake(cp);
        Upload();
    }

private:
    IconAtlas() {
        std::ifstream in(Icons::kFontPath, std::ios::binary);
        if (in) data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // An empty buffer gives -1 here, which keeps the font library from reading a header that
        // is not there.
        int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info_, data_.data(), offset)) {
            Log::Error("Icon font {0} is missing or unreadable; icons are drawn as boxes.", Icons::kFontPath);
            return;
        }
        stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &gap_);
        // The difference is the divisor of the next two values, so it must be positive.
        if (ascent_ - descent_ <= 0) {
            Log::Error("Icon font {0} has no usable metrics; icons are drawn as boxes.", Icons::kFontPath);
            return;
        }
        // Maps the span from ascent to descent onto one cell. With an ascent of 1500 and a descent
        // of -300 the scale is 96 / 1800 = 0.053 and descentFraction is 300 / 1800 = 0.167;
        // descent is negative below the baseline, hence the sign change.
        scale_ = static_cast<float>(Icons::kCellPixels) / static_cast<float>(ascent_ - descent_);
        descentFraction = static_cast<float>(-descent_) / static_cast<float>(ascent_ - descent_);
        pixels_.assign(static_cast<std::size_t>(kAtlas) * kAtlas * 4, 0);
        // Colour is white everywhere and alpha starts at 0, so baking writes alpha alone and
        // filtered edges do not darken towards black.
        for (std::size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
        loaded = true;
    }

    std::shared_ptr<Sprite> Bake(char32_t cp) {
        // Glyph index 0 is the font's "missing glyph" entry.
        if (stbtt_FindGlyphIndex(&info_, static_cast<int>(cp)) == 0) {
            cache_[cp] = nullptr;
            return nullptr;
        }
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info_, static_cast<int>(cp), &adv, &lsb);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&info_, static_cast<int>(cp), scale_, scale_, &x0, &y0, &x1, &y1);
        // Takes the right edge of the ink as well as the advance, so a glyph that overhangs is not
        // cut: an advance of 80.2 and an x1 of 83 give 83. The 1 keeps a glyph without advance
        // from getting an empty cell.
        int cellW = std::max({1, static_cast<int>(std::ceil(adv * scale_)), x1});
        int cellH = Icons::kCellPixels;
        // Starts a new row when the cell and its padding would cross the right edge: 950 + 82 + 2
        // = 1034 is past 1024. Cells share one height, so the row step is constant.
        if (cursorX_ + cellW + kPad > kAtlas) {
            cursorX_ = kPad;
            cursorY_ += cellH + kPad;
        }
        // cursorY_ never goes back, so once this test fails it fails for later icons too, however
        // narrow.
        if (cursorY_ + cellH + kPad > kAtlas) {
            if (!fullWarned_) Log::Warning("The icon atlas is full; further icons are drawn as boxes.");
            fullWarned_ = true;
            cache_[cp] = nullptr;
            return nullptr;
        }
        // Distance from the cell's top to the baseline. y0 is negative above the baseline, so with
        // a baseline of 80 and a y0 of -70 the first glyph row lands on cell row 10.
        int baseline = static_cast<int>(std::lround(ascent_ * scale_));
        int gw = x1 - x0, gh = y1 - y0;
        // A glyph without ink skips the drawing but still gets a transparent cell and a sprite.
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> glyph(static_cast<std::size_t>(gw) * gh);
            stbtt_MakeCodepointBitmap(&info_, glyph.data(), gw, gh, gw, scale_, scale_, static_cast<int>(cp));
            for (int y = 0; y < gh; ++y) {
                int cy = baseline + y0 + y;  // row inside the cell
                // Ink outside the cell is clipped, here and for columns below, so it cannot spill
                // into a neighbour.
                if (cy < 0 || cy >= cellH) continue;
                for (int x = 0; x < gw; ++x) {
                    int cx = x0 + x;
                    if (cx < 0 || cx >= cellW) continue;
                    // Four bytes per pixel, with alpha as the fourth. For a cell at (2, 2), cx 10
                    // and cy 5 give (7 * 1024 + 12) * 4 + 3 = 28723.
                    std::size_t at = (static_cast<std::size_t>(cursorY_ + cy) * kAtlas + (cursorX_ + cx)) * 4 + 3;
                    pixels_[at] = std::max(pixels_[at], glyph[static_cast<std::size_t>(y) * gw + x]);
                }
            }
        }
        auto s = Sprite::Create(nullptr, {kAtlas, kAtlas},
                                {static_cast<float>(cursorX_), static_cast<float>(cursorY_), static_cast<float>(cellW),
                                 static_cast<float>(cellH)},
                                {0, 0, 0, 0}, "icon");
        cursorX_ += cellW + kPad;
        cache_[cp] = s;
        dirty_ = true;
        return s;
    }

    // Sends the atlas to the texture and points every icon sprite at it.
    void Upload() {
        if (!dirty_) return;
        dirty_ = false;
        // Later uploads refill the same texture object, so sprites handed out earlier stay valid.
        if (!texture_)
            texture_ = Texture::Create(kAtlas, kAtlas, pixels_.data(), true);
        else
            texture_->Update(pixels_.data());
        for (auto& [cp, s] : cache_)
            if (s) s->texture = texture_;
    }

    // The font library keeps a pointer into these bytes, so they must stay unchanged for as long
    // as info_ is used.
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
    int ascent_ = 0, descent_ = 0, gap_ = 0;
    float scale_ = 1;
    std::vector<unsigned char> pixels_;
    std::map<char32_t, std::shared_ptr<Sprite>> cache_;
    std::shared_ptr<Texture> texture_;
    int cursorX_ = kPad, cursorY_ = kPad;
    bool dirty_ = false, tableBaked_ = false, fullWarned_ = false;
};

}  // namespace

const std::vector<std::pair<std::string, char32_t>>& Icons::Table() {
    static const std::vector<std::pair<std::string, char32_t>> table = {
        {"money", 0xF0D6}, {"star", 0xF005}, {"star-o", 0xF006}, {"star-half", 0xF123},
        {"cog", 0xF013}, {"gear", 0xF013}, {"settings", 0xF013},
        {"shopping-cart", 0xF07A}, {"cart", 0xF07A}, {"cart-plus", 0xF217}, {"shopping-bag", 0xF290},
        {"shopping-basket", 0xF291}, {"lock", 0xF023}, {"unlock", 0xF09C},
        {"arrow-up", 0xF062}, {"arrow-down", 0xF063}, {"arrow-left", 0xF060}, {"arrow-right", 0xF061},
        {"arrow", 0xF061}, {"arrow-circle-up", 0xF0AA}, {"chevron-up", 0xF077}, {"chevron-down", 0xF078},
        {"chevron-left", 0xF053}, {"chevron-right", 0xF054}, {"user", 0xF007}, {"users", 0xF0C0},
        {"coffee", 0xF0F4}, {"cutlery", 0xF0F5}, {"database", 0xF1C0}, {"trash", 0xF1F8}, {"trash-o", 0xF014},
        {"moon", 0xF186}, {"moon-o", 0xF186}, {"sun", 0xF185}, {"sun-o", 0xF185},
        {"check", 0xF00C}, {"check-circle", 0xF058}, {"times", 0xF00D}, {"close", 0xF00D},
        {"times-circle", 0xF057}, {"hand-pointer", 0xF25A}, {"hand", 0xF25A}, {"hand-up", 0xF0A6},
        {"volume-up", 0xF028}, {"volume-down", 0xF027}, {"volume-off", 0xF026},
        {"mobile", 0xF10B}, {"vibrate", 0xF10B}, {"phone", 0xF10B},
        {"info", 0xF129}, {"info-circle", 0xF05A}, {"question-circle", 0xF059},
        {"file-text", 0xF15C}, {"file-text-o", 0xF0F6}, {"plus", 0xF067}, {"minus", 0xF068},
        {"play", 0xF04B}, {"pause", 0xF04C}, {"home", 0xF015}, {"truck", 0xF0D1}, {"clock", 0xF017},
        {"bolt", 0xF0E7}, {"gift", 0xF06B}, {"heart", 0xF004}, {"trophy", 0xF091}, {"level-up", 0xF148},
        {"refresh", 0xF021}, {"usd", 0xF155}, {"dollar", 0xF155}, {"circle", 0xF111},
        {"leaf", 0xF06C}, {"lemon-o", 0xF094}, {"pie-chart", 0xF200}, {"birthday-cake", 0xF1FD},
        {"gamepad", 0xF11B}, {"glass", 0xF000}, {"tint", 0xF043}, {"cube", 0xF1B2},
        {"thumbs-up", 0xF164}, {"bell", 0xF0F3}, {"fire", 0xF06D}, {"bars", 0xF0C9}, {"menu", 0xF0C9},
    };
    return table;
}

char32_t Icons::Codepoint(std::string_view name) {
    static const auto* byName = [] {
        auto* m = new std::map<std::string, char32_t, std::less<>>();
        // emplace keeps the first entry of a repeated name.
        for (const auto& [n, cp] : Table()) m->emplace(n, cp);
        return m;
    }();
    auto it = byName->find(name);
    return it == byName->end() ? 0 : it->second;
}

std::shared_ptr<Sprite> Icons::Get(std::string_view name) {
    char32_t cp = Codepoint(name);
    if (cp == 0) {
        static auto* warned = new std::set<std::string, std::less<>>();
        if (warned->find(name) == warned->end()) {
            warned->insert(std::string(name));
            Log::Warning("Unknown icon name \"{0}\".", name);
        }
        return nullptr;
    }
    // Runs before the lookup so that table icons share one upload instead of causing one each.
    IconAtlas::Get().BakeTable();
    return Get(cp);
}

std::shared_ptr<Sprite> Icons::Get(char32_t codepoint) { return IconAtlas::Get().Icon(codepoint); }

std::string Icons::Utf8(std::string_view name) {
    std::string s;
    // The leading :: is needed because a plain Utf8 would name this method here.
    if (char32_t cp = Codepoint(name)) ::Utf8::Append(s, cp);
    return s;
}

// Like Available, this may be the first use of the atlas, in which case it reads the font file.
float Icons::DescentFraction() { return IconAtlas::Get().descentFraction; }

bool Icons::Available() { return IconAtlas::Get().loaded; }
