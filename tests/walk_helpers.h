// Helpers of the drawing and measuring tests: UNICODE texts with format
// tags, 32-bit test surfaces, SDL's own blend as the reference, and an
// independent FreeType view of a face for the expected glyph boxes,
// advances, kerning and line metrics.
#pragma once

#include "test_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace walk {

// ---------------------------------------------------------------------------
// UNICODE texts
// ---------------------------------------------------------------------------

// A UNICODE text (big-endian units) built piece by piece, with tags.
class Text {
public:
    Text() = default;
    explicit Text(const char *ascii) { chars(ascii); }

    Text &unit(unsigned code_point) {
        units_.push_back(be(code_point));
        return *this;
    }
    Text &chars(const char *ascii) {
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(ascii); *p; ++p) unit(*p);
        return *this;
    }
    Text &colour(unsigned r, unsigned g, unsigned b) { return unit(8).unit(TAG_COLOR).unit(r).unit(g).unit(b); }
    Text &style_set(unsigned bits) { return unit(8).unit(TAG_STYLE).unit(STYLE_ACTION_SET).unit(bits + 1); }
    Text &size_set(unsigned size) { return unit(8).unit(TAG_SIZE).unit(SIZE_ACTION_SET).unit(size); }
    Text &face_index(unsigned index) { return unit(8).unit(TAG_FACE_INDEX).unit(index + 1); }
    Text &alpha(unsigned a) { return unit(8).unit(TAG_ALPHA).unit(a == 0 ? 1 : a); }
    Text &name(const char *name) {
        unit(8).unit(TAG_NAME);
        chars(name);
        return unit(1);
    }
    Text &nothing() { return unit(8).unit(0x40); }
    Text &step_back() { return unit(8).unit(TAG_STEP_BACK); }
    Text &append(const Text &other) {
        units_.insert(units_.end(), other.units_.begin(), other.units_.end());
        return *this;
    }

    // The text with its terminating zero unit; valid while this lives.
    const Uint16 *get() {
        terminated_ = units_;
        terminated_.push_back(0);
        return terminated_.data();
    }

private:
    static Uint16 be(unsigned v) {
        Uint16 out;
        unsigned char *bytes = reinterpret_cast<unsigned char *>(&out);
        bytes[0] = static_cast<unsigned char>(v >> 8);
        bytes[1] = static_cast<unsigned char>(v);
        return out;
    }
    std::vector<Uint16> units_;
    std::vector<Uint16> terminated_;
};

// Applies tags to a description the way a host would, pushing n records.
inline void push_records(FontDesc &desc, int n) {
    for (int i = 0; i < n; ++i) {
        Text tag;
        tag.nothing();
        ASSERT_EQ(VellixFormatTagProc(tag.get(), &desc, 1), 2);
    }
}

// A text and the records carried into it, with what a call without a
// destination prints about the tags it leaves unended.
struct UnendedCase {
    const char *what;
    int carried;
    Text text;
    const char *printed;
};

inline int history_length(const FontDesc &desc) {
    int n = 0;
    for (const FontChangeRecord *r = desc.history; r; r = r->next) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

// A 32-bit software surface without alpha, filled with one colour.
class Surface {
public:
    Surface(int w, int h, Uint8 r = 0, Uint8 g = 0, Uint8 b = 0)
        : s_(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0)) {
        if (s_) SDL_FillRect(s_, nullptr, SDL_MapRGB(s_->format, r, g, b));
    }
    ~Surface() { SDL_FreeSurface(s_); }
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    SDL_Surface *get() const { return s_; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Uint32 at(int x, int y) const {
        return static_cast<const Uint32 *>(s_->pixels)[y * (s_->pitch / 4) + x];
    }
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(s_->format, r, g, b); }
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> out;
        for (int y = 0; y < h(); ++y)
            for (int x = 0; x < w(); ++x) out.push_back(at(x, y));
        return out;
    }
    // What SDL's blitter makes of colour (r, g, b) at alpha a over the pixel
    // value background of this surface: a 1x1 alpha surface blitted onto a
    // 1x1 copy of the background.
    Uint32 blend(Uint32 background, Uint8 r, Uint8 g, Uint8 b, Uint8 a) const {
        SDL_Surface *src = SDL_CreateRGBSurface(SDL_SRCALPHA, 1, 1, 32, 0xFF000000, 0x00FF0000, 0x0000FF00,
                                                0x000000FF);
        SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
        *static_cast<Uint32 *>(src->pixels) = SDL_MapRGBA(src->format, r, g, b, a);
        *static_cast<Uint32 *>(dst->pixels) = background;
        SDL_UpperBlit(src, nullptr, dst, nullptr);
        const Uint32 out = *static_cast<Uint32 *>(dst->pixels);
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
        return out;
    }
    // Leftmost column of row y holding value, or -1.
    int first_in_row(int y, Uint32 value) const {
        for (int x = 0; x < w(); ++x)
            if (at(x, y) == value) return x;
        return -1;
    }

private:
    SDL_Surface *s_;
};

struct Colour {
    Uint8 r, g, b;
};

// ---------------------------------------------------------------------------
// FreeType's own view of a face
// ---------------------------------------------------------------------------

struct GlyphBox {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<unsigned char> coverage;  // rows x width
    unsigned char at(int i, int j) const { return coverage[j * width + i]; }
};

struct LineMetrics {
    int ascent, descent, height, line_skip, underline_height, bold_offset;
};

// Opens a font in a FreeType library of its own, so that expectations never
// come from the library under test.
class Probe {
public:
    Probe(const char *path, int size, int face_index = 0) : size_(size) {
        FT_Init_FreeType(&library_);
        if (FT_New_Face(library_, path, face_index, &face_) == 0) {
            FT_Set_Char_Size(face_, 0, size * 64, 0, 0);
        } else {
            face_ = nullptr;
        }
    }
    ~Probe() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    bool ok() const { return face_ != nullptr; }
    FT_UInt index(unsigned cp) const { return FT_Get_Char_Index(face_, cp); }

    GlyphBox glyph(unsigned cp) const {
        GlyphBox box;
        if (FT_Load_Glyph(face_, index(cp), FT_LOAD_RENDER) != 0) return box;
        const FT_GlyphSlot slot = face_->glyph;
        box.left = slot->bitmap_left;
        box.top = slot->bitmap_top;
        box.width = static_cast<int>(slot->bitmap.width);
        box.rows = static_cast<int>(slot->bitmap.rows);
        box.advance = static_cast<int>((slot->metrics.horiAdvance + 63) >> 6);
        for (int j = 0; j < box.rows; ++j)
            for (int i = 0; i < box.width; ++i) box.coverage.push_back(slot->bitmap.buffer[j * slot->bitmap.pitch + i]);
        return box;
    }
    int advance(unsigned cp) const { return glyph(cp).advance; }

    // Kerning in whole pixels as the walk applies it: only when the face
    // kerns and both glyph indices are non-zero.
    int kern(unsigned left, unsigned right) const {
        const FT_UInt a = index(left), b = index(right);
        if (!FT_HAS_KERNING(face_) || a == 0 || b == 0) return 0;
        FT_Vector v{0, 0};
        FT_Get_Kerning(face_, a, b, FT_KERNING_DEFAULT, &v);
        return static_cast<int>(v.x >> 6);
    }

    LineMetrics metrics() const {
        const FT_Fixed y_scale = face_->size->metrics.y_scale;
        LineMetrics m;
        m.ascent = static_cast<int>((FT_MulFix(face_->bbox.yMax, y_scale) + 63) >> 6);
        m.descent = static_cast<int>((FT_MulFix(face_->bbox.yMin, y_scale) + 63) >> 6);
        m.height = m.ascent - m.descent + 1;
        m.line_skip = static_cast<int>((FT_MulFix(face_->height, y_scale) + 63) >> 6);
        m.underline_height = static_cast<int>(FT_MulFix(face_->underline_thickness, y_scale) >> 6);
        if (m.underline_height <= 0) m.underline_height = 1;
        m.bold_offset = size_ / 20 + 1;
        return m;
    }

    // Total pen movement of plain text (no tags) in this face.
    int width(const char *ascii, bool bold = false) const {
        int pen = 0;
        unsigned previous = 0;
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(ascii); *p; ++p) {
            if (*p < 0x20) continue;
            if (previous) pen += kern(previous, *p);
            previous = index(*p) ? *p : 0;
            pen += advance(*p) + (bold ? metrics().bold_offset : 0);
        }
        return pen;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int size_;
};

// ---------------------------------------------------------------------------
// The expected picture
// ---------------------------------------------------------------------------

// The picture a surface should show, painted glyph by glyph and bar by bar
// in drawing order from the surface's starting pixels; glyph pixels are
// blended by SDL itself.
class Picture {
public:
    explicit Picture(const Surface &surface) : s_(surface), px_(surface.pixels()) {}

    // A glyph with its origin at (pen, baseline), struck again bold_offset
    // to the right when bold_offset is not 0.
    void glyph(const GlyphBox &box, int pen, int baseline, Colour c, int alpha = 255, int bold_offset = 0) {
        strike(box, pen + box.left, baseline - box.top, c, alpha);
        if (bold_offset) strike(box, pen + box.left + bold_offset, baseline - box.top, c, alpha);
    }
    // An opaque bar.
    void bar(int x, int y, int w, int h, Colour c) {
        const Uint32 v = s_.rgb(c.r, c.g, c.b);
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (inside(i, j)) px_[j * s_.w() + i] = v;
    }
    // Empty when the surface shows this picture, else the first difference.
    std::string diff(const Surface &actual) const {
        for (int y = 0; y < s_.h(); ++y)
            for (int x = 0; x < s_.w(); ++x) {
                const Uint32 want = px_[y * s_.w() + x], got = actual.at(x, y);
                if (want != got) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d,%d): got %06X, want %06X", x, y,
                                  static_cast<unsigned>(got), static_cast<unsigned>(want));
                    return text;
                }
            }
        return {};
    }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < s_.w() && y < s_.h(); }
    void strike(const GlyphBox &box, int x, int y, Colour c, int alpha) {
        for (int j = 0; j < box.rows; ++j)
            for (int i = 0; i < box.width; ++i) {
                if (!inside(x + i, y + j)) continue;
                const int cover = box.at(i, j);
                const int a = alpha == 255 ? cover : (cover * alpha) >> 8;
                Uint32 &p = px_[(y + j) * s_.w() + x + i];
                p = s_.blend(p, c.r, c.g, c.b, static_cast<Uint8>(a));
            }
    }
    const Surface &s_;
    std::vector<Uint32> px_;
};

// The crisp main fixture at its crisp size.
inline const char *crisp_path() { return FIXTURE_PATH(FIXTURE_FONT); }

// A font file of a test's own, removed when this goes (an open face keeps
// reading it).
struct TempFont {
    std::string path;
    ~TempFont() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// A copy of the crisp fixture, written to the test's temporary directory,
// in which the outline of code point cp claims more contours than its data
// holds, so that FreeType refuses to load that glyph.  Its character map
// and kerning pairs are those of the fixture.  Returns the copy's path, or
// an empty string when the fixture can't be read.
inline std::string font_with_broken_glyph(unsigned cp) {
    std::vector<unsigned char> font;
    if (std::FILE *in = std::fopen(crisp_path(), "rb")) {
        unsigned char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) font.insert(font.end(), chunk, chunk + got);
        std::fclose(in);
    }
    const auto be16 = [&](std::size_t at) { return static_cast<unsigned>(font[at] << 8 | font[at + 1]); };
    const auto be32 = [&](std::size_t at) { return be16(at) << 16 | be16(at + 2); };
    if (font.size() < 12) return {};
    std::size_t head = 0, loca = 0, glyf = 0;
    for (unsigned i = 0, n = be16(4); i < n; ++i) {
        const std::size_t entry = 12 + 16 * i;
        const std::string tag(reinterpret_cast<const char *>(&font[entry]), 4);
        if (tag == "head") head = be32(entry + 8);
        if (tag == "loca") loca = be32(entry + 8);
        if (tag == "glyf") glyf = be32(entry + 8);
    }
    if (!head || !loca || !glyf) return {};

    FT_Library library;
    FT_Face face;
    FT_UInt index = 0;
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, crisp_path(), 0, &face) == 0) {
        index = FT_Get_Char_Index(face, cp);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (index == 0) return {};

    const bool long_offsets = be16(head + 50) != 0;
    const std::size_t outline = glyf + (long_offsets ? be32(loca + 4 * index) : 2 * be16(loca + 2 * index));
    font[outline] = 0x7F;  // numberOfContours
    font[outline + 1] = 0xFF;

    // One file per process: test programs run side by side.
    const std::string path =
        ::testing::TempDir() + "vellix-broken-glyph-" + std::to_string(static_cast<long>(getpid())) + ".ttf";
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    std::fwrite(font.data(), 1, font.size(), out);
    std::fclose(out);
    return path;
}

// ---------------------------------------------------------------------------
// The fixture of the drawing and measuring tests
// ---------------------------------------------------------------------------

// The library started; the default description falls back to the crisp
// fixture, at its own default size of 14; desc describes the fixture at its
// crisp size, and crisp is FreeType's view of it.
class CrispTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", crisp_path());
        desc = vtest::describe(crisp_path(), FIXTURE_CRISP_SIZE);
    }

    FontDesc desc;
    Probe crisp{crisp_path(), FIXTURE_CRISP_SIZE};
};

// A description whose every byte is 0x5A, so that what a call writes into it
// shows.
inline FontDesc sentinel() {
    FontDesc d;
    std::memset(&d, 0x5A, sizeof d);
    return d;
}

}  // namespace walk
