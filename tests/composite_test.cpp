// Compositing glyph bitmaps onto surfaces: VellixBlitFTBitmap and the
// scratch surface VellixCharSurface.
//
// Expected pixels are never computed with a blend formula of our own: each
// covered destination pixel is compared with what SDL's blitter makes of the
// same starting pixel under a 1x1 scratch-format pixel of the expected
// colour and alpha.
#include "test_support.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Destination formats the library must composite onto.
struct Format {
    const char *name;
    int depth;
    Uint32 r, g, b, a;
};
constexpr Format kFormats[] = {
    {"ARGB8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {"XRGB8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"RGB888", 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"RGB565", 16, 0xF800, 0x07E0, 0x001F, 0},
};
constexpr const Format &kArgb = kFormats[0];
constexpr const Format &kXrgb = kFormats[1];

SurfacePtr make_surface(const Format &f, int w, int h) {
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.depth, f.r, f.g, f.b, f.a), SDL_FreeSurface);
}

SurfacePtr make_surface_like(const SDL_Surface *s, int w, int h) {
    const SDL_PixelFormat *f = s->format;
    return SurfacePtr(
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask),
        SDL_FreeSurface);
}

Uint8 *pixel_address(const SDL_Surface *s, int x, int y) {
    return static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// Pixels are read and written as their low BytesPerPixel bytes (a
// little-endian machine).
Uint32 get_pixel(const SDL_Surface *s, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, pixel_address(s, x, y), s->format->BytesPerPixel);
    return value;
}

void put_pixel(SDL_Surface *s, int x, int y, Uint32 value) {
    std::memcpy(pixel_address(s, x, y), &value, s->format->BytesPerPixel);
}

struct Colour {
    Uint8 r, g, b;
};

// What SDL's alpha blit makes of the destination pixel `start` of `like`'s
// format under one scratch pixel (r, g, b, a).
Uint32 reference_blit(const SDL_Surface *like, Uint32 start, Colour c, Uint8 a) {
    SurfacePtr src(SDL_CreateRGBSurface(SDL_SRCALPHA, 1, 1, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF),
                   SDL_FreeSurface);
    SurfacePtr dst = make_surface_like(like, 1, 1);
    *static_cast<Uint32 *>(src->pixels) = SDL_MapRGBA(src->format, c.r, c.g, c.b, a);
    put_pixel(dst.get(), 0, 0, start);
    SDL_UpperBlit(src.get(), nullptr, dst.get(), nullptr);
    return get_pixel(dst.get(), 0, 0);
}

// A synthetic 8-bit grey bitmap, row after row, pitch = width.
class Bitmap {
public:
    Bitmap(int width, int rows, Uint8 fill = 255) : bytes_(static_cast<size_t>(width) * rows + 1, fill) {
        std::memset(&ft_, 0, sizeof ft_);
        ft_.width = width;
        ft_.rows = rows;
        ft_.pitch = width;
        ft_.buffer = bytes_.data();
        ft_.num_grays = 256;
        ft_.pixel_mode = FT_PIXEL_MODE_GRAY;
    }
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    Uint8 &at(int i, int j) { return bytes_[static_cast<size_t>(j) * ft_.width + i]; }
    FT_Bitmap &ft() { return ft_; }

private:
    std::vector<Uint8> bytes_;
    FT_Bitmap ft_;
};

// The italic slant of a row: 0.26 as a float, times the rows from it to
// below the bottom edge, exactly, truncated.
int slant(int rows_below) { return static_cast<int>(rows_below * static_cast<double>(0.26f)); }

// What one compositing is expected to leave: the bitmap's strikes, each a
// top-left position, in the colour and with the coverage scaled by opacity.
struct Expected {
    const FT_Bitmap *bitmap;
    Colour colour;
    int alpha;
    bool italic;
    std::vector<std::pair<int, int>> strikes;

    // Alpha this strike puts on (px, py), or -1 when it doesn't reach it.
    int alpha_at(std::pair<int, int> strike, int px, int py) const {
        const int rows = static_cast<int>(bitmap->rows);
        const int j = py - strike.second;
        if (j < 0 || j >= rows) return -1;
        const int i = px - strike.first - (italic ? slant(rows - j) : 0);
        if (i < 0 || i >= static_cast<int>(bitmap->width)) return -1;
        const int c = bitmap->buffer[j * bitmap->pitch + i];
        return alpha == 255 ? c : (c * alpha) >> 8;
    }
};

bool inside(const SDL_Rect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Compares every pixel of `s` with `before` (a copy of s before the
// compositing) under the expected strikes, within s's clip rectangle.
void expect_drawn(const SDL_Surface *s, const SDL_Surface *before, const Expected &e, const std::string &what) {
    int mismatches = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Uint32 want = get_pixel(before, x, y);
            if (inside(s->clip_rect, x, y)) {
                for (const auto &strike : e.strikes) {
                    const int a = e.alpha_at(strike, x, y);
                    if (a >= 0) want = reference_blit(s, want, e.colour, static_cast<Uint8>(a));
                }
            }
            const Uint32 got = get_pixel(s, x, y);
            if (got != want && ++mismatches <= 5) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is 0x" << std::hex << got
                              << ", SDL's blit gives 0x" << want << std::dec;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

SurfacePtr copy_of(const SDL_Surface *s) {
    SurfacePtr copy = make_surface_like(s, s->w, s->h);
    for (int y = 0; y < s->h; ++y) std::memcpy(pixel_address(copy.get(), 0, y), pixel_address(s, 0, y), s->pitch);
    return copy;
}

bool same_pixels(const SDL_Surface *a, const SDL_Surface *b) {
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(pixel_address(a, 0, y), pixel_address(b, 0, y), a->w * a->format->BytesPerPixel) != 0)
            return false;
    }
    return true;
}

SurfacePtr filled(const Format &f, int w, int h) {
    SurfacePtr s = make_surface(f, w, h);
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 30, 60, 90, 200));
    return s;
}

FontDesc coloured(Colour c, int alpha = 255, int style = 0) {
    FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
    desc.r = c.r;
    desc.g = c.g;
    desc.b = c.b;
    desc.alpha = static_cast<Uint8>(alpha);
    desc.style = static_cast<Uint8>(style);
    return desc;
}

// Colour and alpha of a scratch surface pixel.
struct Rgba {
    Uint8 r, g, b, a;
};
Rgba scratch_pixel(int x, int y) {
    const SDL_Surface *s = VellixCharSurface;
    const Uint32 v = *reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * 4);
    Rgba p;
    SDL_GetRGBA(v, s->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

// A FreeType face of the crisp fixture font at 16 px, opened by the test.
class FixtureFace {
public:
    FixtureFace() {
        if (FT_Init_FreeType(&library_) == 0 &&
            FT_New_Face(library_, FIXTURE_PATH(FIXTURE_FONT), 0, &face_) == 0)
            FT_Set_Char_Size(face_, 0, FIXTURE_CRISP_SIZE * 64, 0, 0);
    }
    ~FixtureFace() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FT_GlyphSlot render(FT_ULong cp) {
        if (!face_ || FT_Load_Char(face_, cp, FT_LOAD_RENDER) != 0) return nullptr;
        return face_->glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

class Composite : public vtest::LibraryTest {};

constexpr Colour kRed = {255, 0, 0};
constexpr Colour kGreen = {0, 255, 0};
constexpr Colour kText = {250, 200, 10};

// ------------------------------------------------------------------------

TEST_F(Composite, CrispGlyphLandsAtPenPlusLeftAndBaselineMinusTop) {
    FixtureFace face;
    constexpr int pen = 7, baseline = 25;
    for (const Format &f : kFormats) {
        for (FT_ULong cp : {FT_ULong(FIXTURE_BEARING_CP), FT_ULong(FIXTURE_DESCENDER_CP), FT_ULong(FIXTURE_RAISED_CP)}) {
            const std::string what = std::string(f.name) + " '" + char(cp) + "'";
            FT_GlyphSlot slot = face.render(cp);
            ASSERT_NE(slot, nullptr) << what;
            SurfacePtr s = filled(f, 32, 32);
            SurfacePtr before = copy_of(s.get());
            const FontDesc desc = coloured(kText);
            const int x = pen + slot->bitmap_left, y = baseline - slot->bitmap_top;
            vtest::StdoutCapture out;
            EXPECT_EQ(VellixBlitFTBitmap(s.get(), &slot->bitmap, x, y, &desc), 0) << what;
            EXPECT_EQ(out.take(), "") << what;
            expect_drawn(s.get(), before.get(), Expected{&slot->bitmap, kText, 255, false, {{x, y}}}, what);
        }
    }
}

// Coverage scaled by opacity, into the scratch surface's alpha bytes, in the
// exact colour, and blended by SDL onto every format.
TEST_F(Composite, OpacityScalesCoverageBelowFullAlpha) {
    const Uint8 coverage[] = {0, 1, 2, 127, 128, 200, 254, 255};
    Bitmap bitmap(8, 2);
    for (int i = 0; i < 8; ++i) bitmap.at(i, 0) = bitmap.at(i, 1) = coverage[i];
    struct Case {
        int alpha;
        int alpha_of_full_coverage;
    };
    for (const Case c : {Case{255, 255}, Case{254, 253}, Case{128, 127}, Case{1, 0}}) {
        for (const Format &f : kFormats) {
            const std::string what = std::string(f.name) + " alpha " + std::to_string(c.alpha);
            SurfacePtr s = filled(f, 12, 4);
            SurfacePtr before = copy_of(s.get());
            const FontDesc desc = coloured(kText, c.alpha);
            ASSERT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 2, 1, &desc), 0) << what;
            for (int i = 0; i < 8; ++i) {
                const Rgba p = scratch_pixel(i, 0);
                const int want = c.alpha == 255 ? coverage[i] : (coverage[i] * c.alpha) >> 8;
                EXPECT_EQ(p.a, want) << what << " coverage " << int(coverage[i]);
                EXPECT_EQ(p.r, kText.r) << what;
                EXPECT_EQ(p.g, kText.g) << what;
                EXPECT_EQ(p.b, kText.b) << what;
            }
            EXPECT_EQ(scratch_pixel(7, 1).a, c.alpha_of_full_coverage) << what;
            expect_drawn(s.get(), before.get(), Expected{&bitmap.ft(), kText, c.alpha, false, {{2, 1}}}, what);
        }
    }
}

// An opacity the host set outside 0 to 255 still writes one byte of
// coverage, the low 8 bits of (c * alpha) >> 8, and leaves the colour bytes
// alone, whether the glyph is whole or cut by the clip rectangle.
TEST_F(Composite, OpacityOutsideItsRangeWritesOnlyTheAlphaByte) {
    const Uint8 coverage[] = {0, 1, 2, 127, 128, 200, 254, 255};
    Bitmap bitmap(8, 2);
    for (int i = 0; i < 8; ++i) bitmap.at(i, 0) = bitmap.at(i, 1) = coverage[i];
    for (const int alpha : {300, 511, -1, -128, 0x7FFFFFFF, -0x7FFFFFFF}) {
        FontDesc desc = coloured(kText);
        desc.alpha = alpha;
        for (const int x : {2, -1}) {  // whole, then cut by the left edge
            const std::string what = "alpha " + std::to_string(alpha) + " at column " + std::to_string(x);
            SurfacePtr s = filled(kXrgb, 12, 4);
            SurfacePtr before = copy_of(s.get());
            ASSERT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), x, 1, &desc), 0) << what;
            for (int i = x < 0 ? -x : 0; i < 8; ++i) {
                const Uint8 want = static_cast<Uint8>((static_cast<long long>(coverage[i]) * alpha) >> 8);
                const Rgba p = scratch_pixel(i, 0);
                EXPECT_EQ(int(p.a), int(want)) << what << " coverage " << int(coverage[i]);
                EXPECT_TRUE(p.r == kText.r && p.g == kText.g && p.b == kText.b)
                    << what << " coverage " << int(coverage[i]) << ": colour " << int(p.r) << ", " << int(p.g)
                    << ", " << int(p.b);
                EXPECT_EQ(get_pixel(s.get(), x + i, 1),
                          reference_blit(s.get(), get_pixel(before.get(), x + i, 1), kText, want))
                    << what << " coverage " << int(coverage[i]);
            }
        }
    }
}

TEST_F(Composite, AlphaZeroDrawsNothingAndMakesNoScratchSurface) {
    Bitmap bitmap(6, 6);
    SurfacePtr s = filled(kArgb, 16, 16);
    SurfacePtr before = copy_of(s.get());
    const FontDesc desc = coloured(kText, 0, STYLE_BOLD | STYLE_ITALIC);
    vtest::StdoutCapture out;
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 2, 2, &desc), 0);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(VellixCharSurface, nullptr);
    EXPECT_TRUE(same_pixels(s.get(), before.get()));
}

// ------------------------------------------------------------------------

TEST_F(Composite, ItalicRowsAreShiftedByTheFloatSlant) {
    struct Row {
        int row, shift;
    };
    // 50 rows x 20 columns: effective width 32 (12 extra columns, not 13).
    const Row rows[] = {{0, 12}, {1, 12}, {2, 12}, {3, 12}, {4, 11}, {44, 1}, {45, 1}, {46, 1}, {47, 0}, {48, 0}, {49, 0}};
    Bitmap bitmap(20, 50);
    SurfacePtr s = filled(kXrgb, 40, 56);
    SurfacePtr before = copy_of(s.get());
    const FontDesc desc = coloured(kText, 255, STYLE_ITALIC);
    ASSERT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 3, 2, &desc), 0);
    ASSERT_NE(VellixCharSurface, nullptr);
    EXPECT_EQ(VellixCharSurface->w, 32);
    EXPECT_EQ(VellixCharSurface->h, 50);
    for (const Row r : rows) {
        for (int col = 0; col < 32; ++col) {
            const bool covered = col >= r.shift && col < r.shift + 20;
            EXPECT_EQ(scratch_pixel(col, r.row).a, covered ? 255 : 0) << "row " << r.row << " column " << col;
        }
    }
    expect_drawn(s.get(), before.get(), Expected{&bitmap.ft(), kText, 255, true, {{3, 2}}}, "italic 20x50");

    // 100 rows get 25 extra columns, not 26.
    Bitmap tall(8, 100);
    SurfacePtr t = filled(kXrgb, 4, 4);
    ASSERT_EQ(VellixBlitFTBitmap(t.get(), &tall.ft(), 0, 0, &desc), 0);
    EXPECT_EQ(VellixCharSurface->w, 33);
    EXPECT_EQ(VellixCharSurface->h, 100);
}

TEST_F(Composite, BoldStrikesAgainBoldOffsetToTheRight) {
    // Partial coverage, so that where the strikes overlap SDL blends twice.
    Bitmap bitmap(5, 6, 160);
    bitmap.at(0, 0) = 255;
    bitmap.at(4, 5) = 40;

    FontDesc real = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&real), 0);
    FaceCacheEntry wide;
    std::memset(&wide, 0, sizeof wide);
    wide.bold_offset = 3;

    struct Case {
        const char *name;
        FaceCacheEntry *face;
        int style;
    };
    for (const Case c : {Case{"fixture face at 14 px", real.face, STYLE_BOLD},
                         Case{"offset 3", &wide, STYLE_BOLD},
                         Case{"offset 3, italic", &wide, STYLE_BOLD | STYLE_ITALIC}}) {
        for (const Format &f : kFormats) {
            const std::string what = std::string(c.name) + " on " + f.name;
            SurfacePtr s = filled(f, 20, 12);
            SurfacePtr before = copy_of(s.get());
            FontDesc desc = coloured(kText, 200, c.style);
            desc.face = c.face;
            ASSERT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 4, 3, &desc), 0) << what;
            const int offset = c.face->bold_offset;
            expect_drawn(s.get(), before.get(),
                         Expected{&bitmap.ft(), kText, 200, (c.style & STYLE_ITALIC) != 0, {{4, 3}, {4 + offset, 3}}},
                         what);
        }
    }
}

// A bold description without a face has no offset for a second strike: it
// is drawn once instead of reading through a null face.
TEST_F(Composite, BoldWithoutFaceStrikesOnce) {
    Bitmap bitmap(4, 4, 180);
    SurfacePtr s = filled(kArgb, 12, 8);
    SurfacePtr before = copy_of(s.get());
    const FontDesc desc = coloured(kText, 255, STYLE_BOLD);
    ASSERT_EQ(desc.face, nullptr);
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 2, 2, &desc), 0);
    expect_drawn(s.get(), before.get(), Expected{&bitmap.ft(), kText, 255, false, {{2, 2}}}, "bold, no face");
}

// ------------------------------------------------------------------------
// Rejection against the clip rectangle (20, 20, 24, 24): strict tests, so a
// glyph that only touches an edge is processed, creating the scratch
// surface, and its blit covers nothing.

struct ClipCase {
    const char *name;
    int x, y, width, rows;
    bool italic;
    bool makes_scratch;
};

void PrintTo(const ClipCase &c, std::ostream *os) { *os << c.name; }

class CompositeClip : public vtest::LibraryTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(CompositeClip, RejectsOnlyGlyphsWhollyOutside) {
    const ClipCase &c = GetParam();
    Bitmap bitmap(c.width, c.rows);
    SurfacePtr s = filled(kArgb, 64, 80);
    SDL_Rect clip = {20, 20, 24, 24};
    SDL_SetClipRect(s.get(), &clip);
    SurfacePtr before = copy_of(s.get());
    const FontDesc desc = coloured(kText, 255, c.italic ? STYLE_ITALIC : 0);
    ASSERT_EQ(VellixCharSurface, nullptr);
    vtest::StdoutCapture out;
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), c.x, c.y, &desc), 0);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(VellixCharSurface != nullptr, c.makes_scratch);
    EXPECT_TRUE(same_pixels(s.get(), before.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CompositeClip,
    ::testing::Values(ClipCase{"LeftOfClip", 14, 30, 5, 6, false, false},
                      ClipCase{"TouchingLeftEdge", 15, 30, 5, 6, false, true},
                      ClipCase{"OnRightEdge", 44, 30, 5, 6, false, true},
                      ClipCase{"RightOfClip", 45, 30, 5, 6, false, false},
                      ClipCase{"AboveClip", 30, 13, 5, 6, false, false},
                      ClipCase{"TouchingTopEdge", 30, 14, 5, 6, false, true},
                      ClipCase{"OnBottomEdge", 30, 44, 5, 6, false, true},
                      ClipCase{"BelowClip", 30, 45, 5, 6, false, false},
                      // 50 italic rows widen 5 columns to 17.
                      ClipCase{"ItalicLeftOfClip", 2, 25, 5, 50, true, false},
                      ClipCase{"ItalicTouchingLeftEdge", 3, 25, 5, 50, true, true}),
    [](const ::testing::TestParamInfo<ClipCase> &info) { return std::string(info.param.name); });

// A glyph cut by the clip rectangle or whole, in a new colour, after a
// bigger glyph in another colour filled the scratch surface: only the new
// colour shows, nothing beside italic rows nor where the new glyph has no
// coverage, and of the scratch surface only the blitted rectangle is
// prepared.
TEST_F(Composite, ClippedGlyphShowsNoTraceOfTheGlyphBefore) {
    Bitmap big(16, 16);
    Bitmap glyph(12, 12);
    glyph.at(0, 0) = glyph.at(11, 11) = glyph.at(5, 7) = 0;
    glyph.at(6, 7) = 90;
    struct Case {
        const char *name;
        int x, y;
        SDL_Rect source;  // the part of the scratch surface that is blitted
    };
    const SDL_Rect clip = {10, 10, 20, 20};
    for (const bool italic : {false, true}) {
        const int full_width = italic ? 12 + 3 : 12;  // 12 italic rows add 3 columns
        for (const Case c : {Case{"cut left and top", 4, 6, {6, 4, Uint16(full_width - 6), 8}},
                             Case{"cut right and bottom", 24, 26, {0, 0, 6, 4}},
                             Case{"whole", 14, 14, {0, 0, Uint16(full_width), 12}}}) {
            const std::string what = std::string(c.name) + (italic ? ", italic" : "");
            SurfacePtr first = filled(kXrgb, 20, 20);
            const FontDesc red = coloured(kRed);
            ASSERT_EQ(VellixBlitFTBitmap(first.get(), &big.ft(), 0, 0, &red), 0);

            SurfacePtr s = filled(kXrgb, 40, 40);
            SDL_Rect clip_copy = clip;
            SDL_SetClipRect(s.get(), &clip_copy);
            SurfacePtr before = copy_of(s.get());
            const FontDesc green = coloured(kGreen, 255, italic ? STYLE_ITALIC : 0);
            ASSERT_EQ(VellixBlitFTBitmap(s.get(), &glyph.ft(), c.x, c.y, &green), 0) << what;
            expect_drawn(s.get(), before.get(), Expected{&glyph.ft(), kGreen, 255, italic, {{c.x, c.y}}}, what);

            // The smaller glyph reused the scratch surface the red one left.
            ASSERT_EQ(VellixCharSurface->w, 16) << what;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const Rgba p = scratch_pixel(x, y);
                    const Colour want = inside(c.source, x, y) ? kGreen : kRed;
                    EXPECT_TRUE(p.r == want.r && p.g == want.g && p.b == want.b)
                        << what << ": scratch (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// ------------------------------------------------------------------------

TEST_F(Composite, ScratchSurfaceIsReplacedOnlyByAGlyphThatDoesNotFit) {
    struct Step {
        int width, rows;
        bool italic;
        int surface_w, surface_h;
    };
    const Step steps[] = {
        {10, 20, false, 10, 20}, {12, 8, false, 12, 8}, {10, 20, false, 10, 20}, {5, 5, false, 10, 20},  // fits: reused as it is
        {10, 20, true, 15, 20},                                                                          // 20 italic rows add 5 columns
    };
    SurfacePtr s = filled(kArgb, 64, 64);
    const FontDesc upright = coloured(kText);
    const FontDesc italic = coloured(kText, 255, STYLE_ITALIC);
    for (const Step &step : steps) {
        const std::string what = std::to_string(step.width) + "x" + std::to_string(step.rows);
        Bitmap bitmap(step.width, step.rows);
        ASSERT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 1, 1, step.italic ? &italic : &upright), 0) << what;
        const SDL_Surface *scratch = VellixCharSurface;
        ASSERT_NE(scratch, nullptr) << what;
        EXPECT_EQ(scratch->w, step.surface_w) << what;
        EXPECT_EQ(scratch->h, step.surface_h) << what;
        EXPECT_EQ(scratch->flags & (SDL_SRCALPHA | SDL_HWSURFACE), Uint32(SDL_SRCALPHA)) << what;
        EXPECT_EQ(scratch->format->BitsPerPixel, 32) << what;
        EXPECT_EQ(scratch->format->Rmask, 0xFF000000u) << what;
        EXPECT_EQ(scratch->format->Gmask, 0x00FF0000u) << what;
        EXPECT_EQ(scratch->format->Bmask, 0x0000FF00u) << what;
        EXPECT_EQ(scratch->format->Amask, 0x000000FFu) << what;
    }
}

TEST_F(Composite, BitmapThatIsNotEightBitGreyIsRefused) {
    for (const unsigned char mode : {FT_PIXEL_MODE_MONO, FT_PIXEL_MODE_GRAY4, FT_PIXEL_MODE_LCD, FT_PIXEL_MODE_BGRA}) {
        Bitmap bitmap(8, 8);  // 64 bytes, enough for every mode's reading
        bitmap.ft().pitch = 1;
        bitmap.ft().pixel_mode = mode;
        SurfacePtr s = filled(kArgb, 16, 16);
        SurfacePtr before = copy_of(s.get());
        const FontDesc desc = coloured(kText);
        vtest::StdoutCapture out;
        EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), 2, 2, &desc), -1) << "mode " << int(mode);
        EXPECT_EQ(out.take(), "Unknown pixel type in font !") << "mode " << int(mode);
        EXPECT_TRUE(same_pixels(s.get(), before.get())) << "mode " << int(mode);
    }
}

// A glyph too wide for an SDL surface: the failure is reported with SDL's
// error text, a too-small scratch surface is gone, and the next glyph makes
// a new one.
TEST_F(Composite, ScratchSurfaceThatCannotBeMadeIsReported) {
    constexpr int kTooWide = 16384;  // 4 bytes a pixel overflow a 16-bit pitch
    if (SDL_Surface *probe = SDL_CreateRGBSurface(SDL_SRCALPHA, kTooWide, 1, 32, 0xFF000000, 0x00FF0000,
                                                  0x0000FF00, 0x000000FF)) {
        SDL_FreeSurface(probe);
        GTEST_SKIP() << "this SDL makes surfaces of " << kTooWide << " columns";
    }
    Bitmap small(4, 4);
    Bitmap wide(kTooWide, 1);
    SurfacePtr s = filled(kArgb, 16, 16);
    const FontDesc desc = coloured(kText);
    ASSERT_EQ(VellixBlitFTBitmap(s.get(), &small.ft(), 0, 0, &desc), 0);
    ASSERT_NE(VellixCharSurface, nullptr);

    SurfacePtr before = copy_of(s.get());
    vtest::StdoutCapture out;
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &wide.ft(), 0, 0, &desc), -1);
    EXPECT_EQ(out.take(), std::string("Can`t get char surface : ") + SDL_GetError());
    EXPECT_EQ(VellixCharSurface, nullptr);
    EXPECT_TRUE(same_pixels(s.get(), before.get()));

    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &small.ft(), 0, 0, &desc), 0);
    ASSERT_NE(VellixCharSurface, nullptr);
    EXPECT_EQ(VellixCharSurface->w, 4);
}

// Positions that don't fit the 16 bits of an SDL_Rect are not wrapped around
// onto the surface: such a strike isn't drawn.
TEST_F(Composite, StrikeOutsideTheRectRangeIsNotWrappedAround) {
    Bitmap bitmap(6, 6);
    struct Case {
        const char *name;
        int x, y;
    };
    for (const Case c : {Case{"x + 65536", 65536 + 5, 3}, Case{"x - 65536", -65536 + 5, 3},
                         Case{"y + 65536", 5, 65536 + 3}, Case{"y - 65536", 5, -65536 + 3}}) {
        SurfacePtr s = filled(kArgb, 16, 16);
        SurfacePtr before = copy_of(s.get());
        const FontDesc desc = coloured(kText);
        vtest::StdoutCapture out;
        EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap.ft(), c.x, c.y, &desc), 0) << c.name;
        EXPECT_EQ(out.take(), "") << c.name;
        EXPECT_TRUE(same_pixels(s.get(), before.get())) << c.name;
    }

    // Row 40000 of a tall surface passes the clip rectangle but can't be
    // addressed: cut to 16 bits it would land 25536 rows above the top and
    // the glyph's lower rows would show.
    Bitmap tall(1, 30000);
    SurfacePtr high = filled(kArgb, 2, 40001);
    SurfacePtr high_before = copy_of(high.get());
    const FontDesc plain = coloured(kText);
    EXPECT_EQ(VellixBlitFTBitmap(high.get(), &tall.ft(), 0, 40000, &plain), 0);
    EXPECT_TRUE(same_pixels(high.get(), high_before.get()));

    // The first strike's column is out of range but the second strike's is
    // not: only the second is drawn, at its own column.
    Bitmap wide(16000, 2);
    for (int i = 0; i < 16000; ++i) wide.at(i, 0) = wide.at(i, 1) = static_cast<Uint8>(i * 7);
    FaceCacheEntry face;
    std::memset(&face, 0, sizeof face);
    face.bold_offset = 20000;
    FontDesc bold = coloured(kText, 255, STYLE_BOLD);
    bold.face = &face;
    SurfacePtr s = filled(kArgb, 40, 4);
    SurfacePtr before = copy_of(s.get());
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &wide.ft(), -32769, 1, &bold), 0);
    expect_drawn(s.get(), before.get(), Expected{&wide.ft(), kText, 255, false, {{-32769 + 20000, 1}}},
                 "second strike only");
    // With the row out of range neither strike is drawn.
    SurfacePtr t = filled(kArgb, 40, 4);
    SurfacePtr t_before = copy_of(t.get());
    EXPECT_EQ(VellixBlitFTBitmap(t.get(), &wide.ft(), -32769, 65536 + 1, &bold), 0);
    EXPECT_TRUE(same_pixels(t.get(), t_before.get()));
}

}  // namespace
