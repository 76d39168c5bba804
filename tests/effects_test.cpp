// Draw-time effects of prepared texts: each layer's pixels against a model
// made from FreeType's stroker and coverage and composited by SDL's own
// blitter, the styled ink box and label, refused styles, and strikethrough.
#include "layout_helpers.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using layout::options;
using layout::Prepared;

struct FreeSurface {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Owned = std::unique_ptr<SDL_Surface, FreeSurface>;

SDL_Surface *argb(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                0xFF000000);
}

// An opaque 32-bit surface with a gradient, so that every blend shows.
SDL_Surface *gradient(int w, int h) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x] =
                SDL_MapRGB(s->format, static_cast<Uint8>(x * 3), static_cast<Uint8>(y * 5), 90);
    return s;
}

Uint32 pixel(const SDL_Surface *s, int x, int y) { return static_cast<const Uint32 *>(s->pixels)[y * s->pitch / 4 + x]; }

// Pixels where two surfaces of one size differ, and the largest channel gap.
int differing(const SDL_Surface *a, const SDL_Surface *b, int *largest = nullptr) {
    int count = 0, worst = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 p = pixel(a, x, y), q = pixel(b, x, y);
            if (p == q) continue;
            ++count;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
        }
    if (largest) *largest = worst;
    return count;
}

// 8-bit coverage with its top-left relative to a glyph origin.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<Uint8> pixels;
    Uint8 at(int i, int j) const { return pixels[static_cast<std::size_t>(j) * width + i]; }
};

Coverage from_bitmap(const FT_Bitmap &b, int left, int top) {
    Coverage c;
    c.left = left, c.top = top, c.width = static_cast<int>(b.width), c.rows = static_cast<int>(b.rows);
    for (int j = 0; j < c.rows; ++j)
        for (int i = 0; i < c.width; ++i) c.pixels.push_back(b.buffer[j * b.pitch + i]);
    return c;
}

// The model's own FreeType: the glyph rendered, and stroked as SDL_ttf
// strokes its outlines (FT_Glyph_Stroke, round caps and joins).
class Model {
public:
    Model(const char *path, int size) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path, 0, &face_);
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
    }
    ~Model() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Coverage glyph(FT_ULong code_point) {
        FT_Load_Glyph(face_, FT_Get_Char_Index(face_, code_point), FT_LOAD_RENDER);
        return from_bitmap(face_->glyph->bitmap, face_->glyph->bitmap_left, face_->glyph->bitmap_top);
    }
    Coverage stroked(FT_ULong code_point, int width) {
        FT_Load_Glyph(face_, FT_Get_Char_Index(face_, code_point), FT_LOAD_DEFAULT);
        FT_Stroker stroker;
        FT_Stroker_New(library_, &stroker);
        FT_Stroker_Set(stroker, width * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph g;
        FT_Get_Glyph(face_->glyph, &g);
        FT_Glyph_Stroke(&g, stroker, 1);
        FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1);
        const auto *b = reinterpret_cast<FT_BitmapGlyph>(g);
        Coverage c = from_bitmap(b->bitmap, b->left, b->top);
        FT_Done_Glyph(g);
        FT_Stroker_Done(stroker);
        return c;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Coverage at (x, y) of a surface in colour: alpha is the coverage, scaled
// as the drawing calls scale it by an opacity below 255, then blitted by SDL.
void blit_coverage(SDL_Surface *onto, const Coverage &c, int x, int y, Uint8 r, Uint8 g, Uint8 b, int alpha) {
    if (c.width == 0 || c.rows == 0) return;
    Owned layer(argb(c.width, c.rows));
    for (int j = 0; j < c.rows; ++j)
        for (int i = 0; i < c.width; ++i) {
            const int a = alpha == 255 ? c.at(i, j) : (c.at(i, j) * alpha) >> 8;
            static_cast<Uint32 *>(layer->pixels)[j * layer->pitch / 4 + i] =
                SDL_MapRGBA(layer->format, r, g, b, static_cast<Uint8>(a));
        }
    SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(layer.get(), nullptr, onto, &at);
}

// Three box passes down and then three across, of radii adding up to
// radius, rounding to nearest each time, 0 outside.
void box_blur(Coverage &c, int radius) {
    for (const bool across : {false, true}) {
        for (const int r : {(radius + 2) / 3, (radius + 1) / 3, radius / 3}) {
            if (r == 0) continue;
            std::vector<Uint8> out(c.pixels.size());
            for (int j = 0; j < c.rows; ++j)
                for (int i = 0; i < c.width; ++i) {
                    double sum = 0;
                    for (int d = -r; d <= r; ++d) {
                        const int x = across ? i + d : i, y = across ? j : j + d;
                        if (x >= 0 && x < c.width && y >= 0 && y < c.rows) sum += c.at(x, y);
                    }
                    out[static_cast<std::size_t>(j) * c.width + i] = static_cast<Uint8>(std::floor(sum / (2 * r + 1) + 0.5));
                }
            c.pixels = out;
        }
    }
}

VellixDrawStyle style() {
    VellixDrawStyle s;
    std::memset(&s, 0, sizeof s);
    s.size = sizeof s;
    return s;
}

class EffectsTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        desc = vtest::describe(VELLIX_DEJAVU_SANS, 28);
        desc.r = 240, desc.g = 200, desc.b = 40;
    }
    // A text of one glyph, and its origin relative to the box.
    Prepared single(const char *markup, int &origin_x, int &baseline) {
        Prepared text(VellixTextFromMarkup(markup, &desc, nullptr, nullptr));
        VellixTextLine line{};
        VellixTextGetLine(text.get(), 0, &line);
        origin_x = line.x;
        baseline = line.baseline;
        return text;
    }
    FontDesc desc;
};

// The outline layer is the stroked glyph in the outline's colour under the
// glyph, which is what the plain drawing draws; bold strikes the outline
// twice like the glyph.  Exact: the same blitter composites both.
TEST_F(EffectsTest, OutlineIsTheStrokedGlyphUnderThePlainGlyph) {
    struct Case {
        const char *markup;
        FT_ULong code_point;
        int width;
        int outline_alpha;
        bool bold;
    };
    const Case cases[] = {
        {"O", 'O', 1, 255, false},
        {"g", 'g', 2, 255, false},
        {"&", '&', 3, 140, false},
        {"{b}W{/}", 'W', 2, 255, true},
        {"e", 'e', 64, 255, false},
    };
    Model model(VELLIX_DEJAVU_SANS, 28);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        int ox = 0, base = 0;
        Prepared text = single(c.markup, ox, base);
        ASSERT_TRUE(text);
        VellixDrawStyle s = style();
        s.outline = c.width;
        s.outline_r = 20, s.outline_g = 30, s.outline_b = 200, s.outline_alpha = static_cast<Uint8>(c.outline_alpha);
        const int at_x = 150, at_y = 140;
        Owned drawn(gradient(320, 300)), expected(gradient(320, 300));
        ASSERT_EQ(VellixTextDrawStyled(drawn.get(), at_x, at_y, text.get(), &s), 0) << SDL_GetError();
        const Coverage stroke = model.stroked(c.code_point, c.width);
        FontDesc plain = desc;
        const int bold_offset = 28 / 20 + 1;
        for (int k = 0; k < (c.bold ? 2 : 1); ++k)
            blit_coverage(expected.get(), stroke, at_x + ox + stroke.left + k * bold_offset, at_y + base - stroke.top,
                          20, 30, 200, c.outline_alpha);
        ASSERT_EQ(VellixTextDraw(expected.get(), at_x, at_y, text.get()), 0);
        (void)plain;
        int worst = 0;
        EXPECT_EQ(differing(drawn.get(), expected.get(), &worst), 0) << "largest gap " << worst;
    }
}

// Italic: the outline takes the glyph's slant, counted from the glyph's
// bottom row, so that the glyph sits in the middle of its outline.
TEST_F(EffectsTest, ItalicOutlineSlantsWithTheGlyph) {
    Model model(VELLIX_DEJAVU_SANS, 28);
    int ox = 0, base = 0;
    Prepared text = single("{i}H{/}", ox, base);
    VellixDrawStyle s = style();
    s.outline = 2;
    s.outline_alpha = 255;
    Owned drawn(gradient(200, 120)), expected(gradient(200, 120));
    ASSERT_EQ(VellixTextDrawStyled(drawn.get(), 60, 40, text.get(), &s), 0);
    const Coverage glyph = model.glyph('H');
    const Coverage stroke = model.stroked('H', 2);
    const int glyph_bottom = base - glyph.top + glyph.rows;  // below the baseline's row, from the box's top
    // Coverage slanted: each row shifted right by 0.26 (a float) columns per
    // row it lies above the glyph's bottom, truncated toward zero.
    const auto slant = [&](const Coverage &in, int &low) {
        const auto shift = [&](int j) {
            return static_cast<int>((glyph_bottom - (base - in.top + j)) * static_cast<double>(0.26f));
        };
        low = shift(in.rows - 1);
        Coverage out;
        out.width = in.width + shift(0) - low, out.rows = in.rows;
        out.pixels.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
        for (int j = 0; j < in.rows; ++j)
            for (int i = 0; i < in.width; ++i)
                out.pixels[static_cast<std::size_t>(j) * out.width + i + shift(j) - low] = in.at(i, j);
        return out;
    };
    int low = 0;
    const Coverage outline = slant(stroke, low);
    blit_coverage(expected.get(), outline, 60 + ox + stroke.left + low, 40 + base - stroke.top, 0, 0, 0, 255);
    const Coverage upright = slant(glyph, low);
    blit_coverage(expected.get(), upright, 60 + ox + glyph.left + low, 40 + base - glyph.top, desc.r, desc.g, desc.b,
                  255);
    EXPECT_EQ(differing(drawn.get(), expected.get()), 0);
}

// The shadow: glyph and outline coverage combined by "over", blurred by
// three box passes, offset, in the shadow's colour, under both.
TEST_F(EffectsTest, ShadowIsTheBlurredCoverageOfGlyphAndOutline) {
    struct Case {
        int blur, dx, dy, outline;
    };
    const Case cases[] = {{0, 3, 4, 0}, {4, 5, 5, 0}, {7, -6, 2, 2}, {1, 0, 0, 1}};
    Model model(VELLIX_DEJAVU_SANS, 28);
    for (const Case &c : cases) {
        SCOPED_TRACE("blur " + std::to_string(c.blur) + " offset " + std::to_string(c.dx) + "," + std::to_string(c.dy) +
                     " outline " + std::to_string(c.outline));
        int ox = 0, base = 0;
        Prepared text = single("R", ox, base);
        VellixDrawStyle s = style();
        s.shadow_x = c.dx, s.shadow_y = c.dy, s.shadow_blur = c.blur;
        s.shadow_r = 10, s.shadow_g = 10, s.shadow_b = 60, s.shadow_alpha = 180;
        s.outline = c.outline, s.outline_r = 255, s.outline_alpha = 255;
        const int at_x = 100, at_y = 80;
        Owned drawn(gradient(260, 220)), expected(gradient(260, 220));
        ASSERT_EQ(VellixTextDrawStyled(drawn.get(), at_x, at_y, text.get(), &s), 0) << SDL_GetError();

        const Coverage glyph = model.glyph('R');
        const Coverage stroke = c.outline ? model.stroked('R', c.outline) : Coverage{};
        // The mask, in box coordinates from (mx, my), with room for the blur.
        const int margin = c.blur + c.outline + 2;
        const int mx = ox + glyph.left - margin, my = base - glyph.top - margin;
        Coverage mask;
        mask.width = glyph.width + 2 * margin, mask.rows = glyph.rows + 2 * margin;
        mask.pixels.assign(static_cast<std::size_t>(mask.width) * mask.rows, 0);
        const auto over = [&](const Coverage &cov) {
            for (int j = 0; j < cov.rows; ++j)
                for (int i = 0; i < cov.width; ++i) {
                    Uint8 &m = mask.pixels[static_cast<std::size_t>(base - cov.top + j - my) * mask.width +
                                           (ox + cov.left + i - mx)];
                    const int v = cov.at(i, j);
                    m = static_cast<Uint8>(m + v - (m * v + 127) / 255);
                }
        };
        over(glyph);
        if (c.outline) over(stroke);
        box_blur(mask, c.blur);
        mask.left = 0, mask.top = 0;
        blit_coverage(expected.get(), mask, at_x + mx + c.dx, at_y + my + c.dy, 10, 10, 60, 180);
        if (c.outline) blit_coverage(expected.get(), stroke, at_x + ox + stroke.left, at_y + base - stroke.top, 255, 0, 0, 255);
        ASSERT_EQ(VellixTextDraw(expected.get(), at_x, at_y, text.get()), 0);
        int worst = 0;
        EXPECT_EQ(differing(drawn.get(), expected.get(), &worst), 0) << "largest gap " << worst;
    }
}

// A text keeps its last blurred shadow mask for the next draw: drawing it
// again with another blur, outline or offset, under another clip, or after
// it is laid out again, draws what a text drawn the first time draws.
TEST_F(EffectsTest, ShadowDrawnAgainFollowsEveryChange) {
    struct Step {
        int blur, outline, dx, wrap;
        SDL_Rect clip;
    };
    const SDL_Rect whole = {0, 0, 320, 200};
    const Step steps[] = {{4, 0, 3, 0, whole}, {4, 0, 3, 0, whole}, {6, 0, 3, 0, whole}, {6, 1, 3, 0, whole}, {6, 1, -4, 0, whole}, {6, 1, -4, 0, {90, 60, 40, 30}}, {6, 1, -4, 60, whole}, {6, 1, -4, 60, {0, 0, 320, 70}}};
    const char *const markup = "Score 1234";
    Prepared kept(VellixTextFromMarkup(markup, &desc, nullptr, nullptr));
    ASSERT_TRUE(kept.get());
    for (const Step &step : steps) {
        SCOPED_TRACE("blur " + std::to_string(step.blur) + " outline " + std::to_string(step.outline) + " dx " +
                     std::to_string(step.dx) + " wrap " + std::to_string(step.wrap) + " clip " +
                     std::to_string(step.clip.w) + " x " + std::to_string(step.clip.h));
        VellixDrawStyle s = style();
        s.shadow_x = step.dx, s.shadow_y = 3, s.shadow_blur = step.blur;
        s.shadow_g = 40, s.shadow_alpha = 200;
        s.outline = step.outline, s.outline_alpha = 160;
        Prepared fresh(VellixTextFromMarkup(markup, &desc, nullptr, nullptr));
        ASSERT_TRUE(fresh.get());
        ASSERT_EQ(VellixTextSetWrapWidth(fresh.get(), step.wrap), 0);
        ASSERT_EQ(VellixTextSetWrapWidth(kept.get(), step.wrap), 0);
        Owned drawn(gradient(320, 200)), expected(gradient(320, 200));
        SDL_SetClipRect(drawn.get(), &step.clip);
        SDL_SetClipRect(expected.get(), &step.clip);
        ASSERT_EQ(VellixTextDrawStyled(drawn.get(), 60, 50, kept.get(), &s), 0) << SDL_GetError();
        ASSERT_EQ(VellixTextDrawStyled(expected.get(), 60, 50, fresh.get(), &s), 0) << SDL_GetError();
        int worst = 0;
        EXPECT_EQ(differing(drawn.get(), expected.get(), &worst), 0) << "largest gap " << worst;
    }
}

// Recolouring and opacity are what the plain drawing draws of the same text
// in that colour and at the scaled opacity; underlines are recoloured too
// and faded with the glyphs; a zero style is the plain drawing.
TEST_F(EffectsTest, RecolourAndOpacityMatchTheTextMadeThatWay) {
    struct Case {
        Uint32 flags;
        Uint8 r, g, b, opacity;
        int alpha;  // the text's own
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 255},
        {VELLIX_DRAW_RECOLOR, 30, 220, 90, 0, 255},
        {VELLIX_DRAW_OPACITY, 0, 0, 0, 128, 255},
        {VELLIX_DRAW_OPACITY, 0, 0, 0, 200, 150},
        {VELLIX_DRAW_RECOLOR | VELLIX_DRAW_OPACITY, 250, 250, 250, 64, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + " opacity " + std::to_string(c.opacity));
        for (const char *markup : {"Plain text, {b}bold{/} and {i}slanted{/} text", "{u}under{/}lined"}) {
            SCOPED_TRACE(markup);
            FontDesc d = vtest::describe(VELLIX_DEJAVU_SANS, 18);
            d.r = 200, d.g = 100, d.b = 30, d.alpha = c.alpha;
            Prepared text(VellixTextFromMarkup(markup, &d, nullptr, nullptr));
            FontDesc e = d;
            if (c.flags & VELLIX_DRAW_RECOLOR) e.r = c.r, e.g = c.g, e.b = c.b;
            if (c.flags & VELLIX_DRAW_OPACITY) e.alpha = (c.alpha * c.opacity + 127) / 255;
            Prepared model(VellixTextFromMarkup(markup, &e, nullptr, nullptr));
            VellixDrawStyle s = style();
            s.flags = c.flags, s.r = c.r, s.g = c.g, s.b = c.b, s.opacity = c.opacity;
            Owned drawn(gradient(400, 40)), expected(gradient(400, 40));
            ASSERT_EQ(VellixTextDrawStyled(drawn.get(), 5, 5, text.get(), &s), 0);
            ASSERT_EQ(VellixTextDraw(expected.get(), 5, 5, model.get()), 0);
            if (std::string(markup).find("{u}") != std::string::npos && (c.flags & VELLIX_DRAW_OPACITY)) {
                // The bar is composited at the opacity, not filled: it
                // differs from the unfaded model only under the bar.
                EXPECT_GT(differing(drawn.get(), expected.get()), 0);
                continue;
            }
            EXPECT_EQ(differing(drawn.get(), expected.get()), 0);
        }
    }
}

// Nothing drawn falls outside the styled ink box, each edge of which has
// ink (a hard shadow and outline, no blur to fade the edges out), and the
// label blitted is the drawing within SDL's rounding.
TEST_F(EffectsTest, InkBoxHoldsTheDrawingAndTheLabelBlitsToIt) {
    struct Case {
        const char *markup;
        int outline, dx, dy, blur;
    };
    const Case cases[] = {
        {"Agf", 0, 0, 0, 0},
        {"Agf", 3, 0, 0, 0},
        {"{b}Shadow{/}", 2, 6, 7, 0},
        {"Left up", 1, -9, -5, 0},
        {"{u}blurred{/}", 0, 2, 2, 5},
        {"{i}slanted{/}", 2, 0, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        Prepared text(VellixTextFromMarkup(c.markup, &desc, nullptr, nullptr));
        VellixDrawStyle s = style();
        s.outline = c.outline, s.outline_g = 255, s.outline_alpha = 255;
        s.shadow_x = c.dx, s.shadow_y = c.dy, s.shadow_blur = c.blur, s.shadow_alpha = 255;
        Sint32 ix = 0, iy = 0, iw = 0, ih = 0;
        ASSERT_EQ(VellixTextGetStyledInkBox(text.get(), &s, &ix, &iy, &iw, &ih), 0);
        ASSERT_GT(iw, 0);
        const int at_x = 60, at_y = 50;
        Owned blank(gradient(400, 160)), drawn(gradient(400, 160));
        ASSERT_EQ(VellixTextDrawStyled(drawn.get(), at_x, at_y, text.get(), &s), 0);
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        for (int y = 0; y < drawn->h; ++y)
            for (int x = 0; x < drawn->w; ++x)
                if (pixel(drawn.get(), x, y) != pixel(blank.get(), x, y)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        EXPECT_GE(left, at_x + ix);
        EXPECT_GE(top, at_y + iy);
        EXPECT_LT(right, at_x + ix + iw);
        EXPECT_LT(bottom, at_y + iy + ih);
        // Exact where no blur fades the edges and no slant leaves a row's
        // right end blank.
        if (c.blur == 0 && c.markup[1] != 'i') {
            EXPECT_EQ(left, at_x + ix);
            EXPECT_EQ(top, at_y + iy);
            EXPECT_EQ(right, at_x + ix + iw - 1);
            EXPECT_EQ(bottom, at_y + iy + ih - 1);
        }

        Owned label(VellixTextToSurfaceStyled(text.get(), &s));
        ASSERT_TRUE(label) << SDL_GetError();
        Sint32 bw = 0, bh = 0;
        VellixTextGetSize(text.get(), &bw, &bh);
        const int lx = std::min(0, static_cast<int>(ix)), ly = std::min(0, static_cast<int>(iy));
        EXPECT_EQ(label->w, std::max(static_cast<int>(bw), ix + iw) - lx);
        EXPECT_EQ(label->h, std::max(static_cast<int>(bh), iy + ih) - ly);
        Owned blitted(gradient(400, 160));
        SDL_Rect at{static_cast<Sint16>(at_x + lx), static_cast<Sint16>(at_y + ly), 0, 0};
        SDL_BlitSurface(label.get(), nullptr, blitted.get(), &at);
        int worst = 0;
        differing(blitted.get(), drawn.get(), &worst);
        EXPECT_LE(worst, 6);
    }
}

// Refused styles fail every call with a message saying what and why; the
// caps themselves are taken.
TEST_F(EffectsTest, BadStylesAreRefusedWithTheirReason) {
    Prepared text(VellixTextFromUTF8("Refused", &desc, nullptr, nullptr));
    struct Case {
        void (*set)(VellixDrawStyle &);
        const char *says;
    };
    const Case cases[] = {
        {[](VellixDrawStyle &s) { s.size = 0; }, "size must be set"},
        {[](VellixDrawStyle &s) { s.size = 4; }, "size must be set"},
        {[](VellixDrawStyle &s) { s.size = 8, s.flags = VELLIX_DRAW_OPACITY; }, "needs a size of at least 12"},
        {[](VellixDrawStyle &s) { s.outline = -1; }, "outline width -1 is outside 0 to 64"},
        {[](VellixDrawStyle &s) { s.outline = 65; }, "outline width 65 is outside 0 to 64"},
        {[](VellixDrawStyle &s) { s.shadow_blur = -2; }, "blur radius -2 is outside 0 to 64"},
        {[](VellixDrawStyle &s) { s.shadow_blur = 1000000; }, "blur radius 1000000"},
        {[](VellixDrawStyle &s) { s.shadow_x = 16385; }, "shadow offset (16385, 0) is outside"},
        {[](VellixDrawStyle &s) { s.shadow_y = -70000; }, "shadow offset (0, -70000)"},
    };
    Owned surface(gradient(100, 40)), untouched(gradient(100, 40));
    for (const Case &c : cases) {
        VellixDrawStyle s = style();
        s.shadow_alpha = 255;
        c.set(s);
        SCOPED_TRACE(c.says);
        EXPECT_EQ(VellixTextDrawStyled(surface.get(), 0, 0, text.get(), &s), -1);
        EXPECT_NE(std::string(SDL_GetError()).find(c.says), std::string::npos) << SDL_GetError();
        EXPECT_EQ(VellixTextToSurfaceStyled(text.get(), &s), nullptr);
        Sint32 x = 77;
        EXPECT_EQ(VellixTextGetStyledInkBox(text.get(), &s, &x, nullptr, nullptr, nullptr), -1);
        EXPECT_EQ(x, 77);
    }
    EXPECT_EQ(differing(surface.get(), untouched.get()), 0);
    // A style of the first fields only: what lies past its size counts as 0.
    VellixDrawStyle s = style();
    s.size = 12, s.outline = 9999, s.shadow_alpha = 255;
    EXPECT_EQ(VellixTextDrawStyled(surface.get(), 0, 0, text.get(), &s), 0) << SDL_GetError();
    s = style();
    s.outline = 64, s.outline_alpha = 255, s.shadow_blur = 64, s.shadow_alpha = 255, s.shadow_x = -16384;
    EXPECT_EQ(VellixTextDrawStyled(surface.get(), 0, 0, text.get(), &s), 0) << SDL_GetError();
    EXPECT_EQ(VellixTextDrawStyled(nullptr, 0, 0, text.get(), &s), -1);
    EXPECT_EQ(VellixTextDrawStyled(surface.get(), 0, 0, nullptr, &s), -1);
}

// Rows of a strikethrough bar: where the face's OS/2 table puts the
// strikeout (DejaVu Sans), or centred on half the x-height with the
// underline's thickness (the fixture, whose strikeout size is 0).  From pen
// to pen like an underline, in markup and through a style tag.
TEST_F(EffectsTest, StrikethroughBarLiesAtTheStrikeoutRows) {
    struct Case {
        const char *path;
        int size;
        int top, height;  // the bar's top row above the baseline, its rows
    };
    // DejaVu Sans: strikeout 102 units at 530, 2048 per em; the fixture:
    // x-height 896, underline 1 px at 16 px.
    const Case cases[] = {
        {VELLIX_DEJAVU_SANS, 28, (530 * 28 + 1024) / 2048, (102 * 28 + 1024) / 2048},
        {VELLIX_DEJAVU_SANS, 60, (530 * 60 + 1024) / 2048, (102 * 60 + 1024) / 2048},
        {FIXTURE_PATH(FIXTURE_FONT), 16, (896 * 16 / 2048 * 64 / 2 + 32 + 32) / 64, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.size));
        FontDesc d = vtest::describe(c.path, c.size);
        Prepared text(VellixTextFromMarkup("  {s}    {/}  ", &d, nullptr, nullptr));
        Prepared from_tag(VellixTextFromUTF8(" \x08\x01\x02\x09  ", &d, nullptr, nullptr));  // a style tag
        ASSERT_TRUE(text && from_tag);
        VellixTextLine line{};
        ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        Sint32 from = 0, to = 0, unused = 0;
        VellixTextGetCaret(text.get(), 5, &from, &unused, &unused);
        VellixTextGetCaret(text.get(), 9, &to, &unused, &unused);
        Owned label(VellixTextToSurface(text.get()));
        ASSERT_TRUE(label);
        for (int y = 0; y < label->h; ++y) {
            const bool in_bar = y >= line.baseline - c.top && y < line.baseline - c.top + c.height;
            for (int x = 0; x < label->w; ++x) {
                const bool inside = in_bar && x >= from && x < to;
                EXPECT_EQ(pixel(label.get(), x, y) != 0, inside) << "at " << x << "," << y;
                if (pixel(label.get(), x, y) != 0 && !inside) return;
            }
        }
        Owned tag_label(VellixTextToSurface(from_tag.get()));
        Sint32 tag_from = 0, tag_to = 0;
        VellixTextGetCaret(from_tag.get(), 1, &tag_from, &unused, &unused);
        VellixTextGetCaret(from_tag.get(), 7, &tag_to, &unused, &unused);
        const int y = line.baseline - c.top;
        EXPECT_NE(pixel(tag_label.get(), tag_from, y), 0u);
        EXPECT_NE(pixel(tag_label.get(), tag_to - 1, y), 0u);
        EXPECT_EQ(pixel(tag_label.get(), tag_from, y - 1), 0u);
    }
}

// The plain calls ignore the bit: their pixels are those of the same text
// without it, a bar or not.
TEST_F(EffectsTest, PlainCallsIgnoreTheStrikethroughBit) {
    FontDesc plain = vtest::describe(VELLIX_DEJAVU_SANS, 20);
    FontDesc struck = plain;
    struck.style = STYLE_STRIKETHROUGH | STYLE_UNDERLINE;
    plain.style = STYLE_UNDERLINE;
    Owned a(gradient(300, 40)), b(gradient(300, 40));
    ASSERT_EQ(SDL_RenderTextUTF8(a.get(), 4, 28, "Struck through?", &plain, nullptr), 0);
    ASSERT_EQ(SDL_RenderTextUTF8(b.get(), 4, 28, "Struck through?", &struck, nullptr), 0);
    EXPECT_EQ(differing(a.get(), b.get()), 0);
    const char tagged[] = "Not \x08\x01\x02\x09struck";  // add the bit by a style tag
    Owned c(gradient(300, 40)), d(gradient(300, 40));
    ASSERT_EQ(SDL_RenderTextUTF8(c.get(), 4, 28, tagged, &plain, nullptr), 0);
    ASSERT_EQ(SDL_RenderTextUTF8(d.get(), 4, 28, "Not struck", &plain, nullptr), 0);
    EXPECT_EQ(differing(c.get(), d.get()), 0);
}

// A layered colour glyph (the COLR fixture at 16 px, crisp): its layers
// one over the other in the palette's colours, the foreground layer in the
// text's colour; recolouring changes only that one, opacity all of them.
// The plain calls draw the base glyph, a box in the text's colour.
TEST_F(EffectsTest, ColourLayersDrawInThePaletteColours) {
    struct Layer {
        int x, y, size;  // from the glyph's top-left, 16 px: 8 x 8 box
        Uint8 r, g, b;
        int alpha;
        bool foreground;
    };
    const Layer layers[] = {{0, 0, 8, 255, 0, 0, 255, false}, {2, 2, 4, 0, 0, 255, 128, false}, {3, 3, 2, 0, 0, 0, 255, true}};
    struct Case {
        Uint32 flags;
        int opacity;
    };
    for (const Case c : {Case{0, 255}, Case{VELLIX_DRAW_RECOLOR, 255}, Case{VELLIX_DRAW_OPACITY, 128}}) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        FontDesc d = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_COLR), 16);
        d.r = 0, d.g = 255, d.b = 0;
        Prepared text(VellixTextFromUTF8("\xEE\x80\x80", &d, nullptr, nullptr));
        ASSERT_TRUE(text);
        VellixTextLine line{};
        VellixTextGetLine(text.get(), 0, &line);
        VellixDrawStyle s = style();
        s.flags = c.flags, s.r = s.g = s.b = 255, s.opacity = static_cast<Uint8>(c.opacity);
        Owned drawn(gradient(40, 40)), expected(gradient(40, 40));
        ASSERT_EQ(VellixTextDrawStyled(drawn.get(), 10, 5, text.get(), &s), 0) << SDL_GetError();
        const int left = 10 + line.x, top = 5 + line.baseline - 8;
        for (const Layer &l : layers) {
            Coverage box;
            box.width = box.rows = l.size;
            box.pixels.assign(static_cast<std::size_t>(l.size * l.size), 255);
            Uint8 r = l.r, g = l.g, b = l.b;
            if (l.foreground) r = d.r, g = d.g, b = d.b;
            if (l.foreground && (c.flags & VELLIX_DRAW_RECOLOR)) r = g = b = 255;
            const int alpha = (l.alpha * c.opacity + 127) / 255;
            blit_coverage(expected.get(), box, left + l.x, top + l.y, r, g, b, alpha);
        }
        int worst = 0;
        EXPECT_EQ(differing(drawn.get(), expected.get(), &worst), 0) << "largest gap " << worst;
    }
    // The plain call: the base glyph's box.
    FontDesc d = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_COLR), 16);
    Owned plain(gradient(40, 40)), box(gradient(40, 40));
    ASSERT_EQ(SDL_RenderTextUTF8(plain.get(), 10, 20, "\xEE\x80\x80", &d, nullptr), 0);
    SDL_Rect r{10, 12, 8, 8};
    SDL_FillRect(box.get(), &r, SDL_MapRGB(box->format, 255, 255, 255));
    EXPECT_EQ(differing(plain.get(), box.get()), 0);
}

// Emoji sequences as the font ligates them (the emoji fixture, COLR, at
// 16 px: every emoji glyph a 9-pixel advance): a ZWJ family, a skin tone, a
// flag and a keycap are one colour glyph each, drawn in the ligature's own
// layers; no caret lands inside one, and hit tests answer only its ends.
// Through a fallback chain from a font without them too.
TEST_F(EffectsTest, EmojiSequencesAreOneGlyphWithoutCaretsInside) {
    const char *const sequences[] = {
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // family
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                                          // thumbs up, tone 3
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",                                          // flag of France
        "1\xEF\xB8\x8F\xE2\x83\xA3",                                                 // keycap 1
    };
    for (const char *sequence : sequences) {
        SCOPED_TRACE(sequence);
        FontDesc d = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_EMOJI), 16);
        Prepared text(VellixTextFromUTF8(sequence, &d, nullptr, nullptr));
        ASSERT_TRUE(text);
        Sint32 w = 0, h = 0;
        VellixTextGetSize(text.get(), &w, &h);
        EXPECT_EQ(w, 9);
        const auto length = static_cast<Sint32>(std::strlen(sequence));
        for (Sint32 offset = 0; offset <= length; ++offset) {
            Sint32 x = -1, y = 0, ch = 0;
            if (VellixTextGetCaret(text.get(), offset, &x, &y, &ch) == 0)
                EXPECT_EQ(x, offset == length ? 9 : 0) << "offset " << offset;
        }
        for (Sint32 x = 0; x <= 9; ++x) {
            const Sint32 hit = VellixTextHitTest(text.get(), x, 2);
            EXPECT_TRUE(hit == 0 || hit == length) << "x " << x << " hit " << hit;
        }
        // The ligature's layers: a red box, a half-transparent blue one
        // inside it.
        VellixTextLine line{};
        VellixTextGetLine(text.get(), 0, &line);
        Owned drawn(gradient(30, 30)), expected(gradient(30, 30));
        ASSERT_EQ(VellixTextDraw(drawn.get(), 4, 2, text.get()), 0);
        Coverage box;
        box.width = box.rows = 8;
        box.pixels.assign(64, 255);
        blit_coverage(expected.get(), box, 4, 2 + line.baseline - 8, 255, 0, 0, 255);
        Coverage inner;
        inner.width = inner.rows = 4;
        inner.pixels.assign(16, 255);
        blit_coverage(expected.get(), inner, 6, 4 + line.baseline - 8, 0, 0, 255, 128);
        EXPECT_EQ(differing(drawn.get(), expected.get()), 0);
    }
    // The family through a fallback chain, between Latin letters of DejaVu
    // Sans: one glyph of the fixture's, 9 pixels wide.
    const char *const chain[] = {FIXTURE_PATH(FIXTURE_FONT_EMOJI), nullptr};
    VellixTextOptions o = options();
    o.fallbacks = chain;
    FontDesc d = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    Prepared alone(VellixTextFromUTF8("ab", &d, nullptr, &o));
    Prepared with(VellixTextFromUTF8(
        "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
        "b",
        &d, nullptr, &o));
    ASSERT_TRUE(alone && with);
    Sint32 w0 = 0, w1 = 0, h = 0;
    VellixTextGetSize(alone.get(), &w0, &h);
    VellixTextGetSize(with.get(), &w1, &h);
    EXPECT_EQ(w1 - w0, 9);
}

// A colour strike glyph as the model draws it: FreeType's BGRA image of
// the font's one strike, area-averaged here in floating point to size
// (each output pixel the mean of the source square it covers), faded to
// alpha, made straight ARGB and blitted by SDL at the origin (x, y).
struct StrikeModel {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<double> bgra;  // premultiplied, averaged
};

bool strike_model(const char *path, FT_ULong code_point, int size, StrikeModel &m) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face;
    bool ok = false;
    if (FT_New_Face(library, path, 0, &face) == 0) {
        if (FT_Select_Size(face, 0) == 0 && FT_Load_Glyph(face, FT_Get_Char_Index(face, code_point), FT_LOAD_COLOR) == 0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            const FT_Bitmap &b = face->glyph->bitmap;
            const double r = static_cast<double>(face->size->metrics.y_ppem) / size;
            m.width = static_cast<int>(std::ceil(b.width / r - 1e-9));
            m.rows = static_cast<int>(std::ceil(b.rows / r - 1e-9));
            m.left = static_cast<int>(std::floor(face->glyph->bitmap_left / r + 0.5));
            m.top = static_cast<int>(std::floor(face->glyph->bitmap_top / r + 0.5));
            m.bgra.assign(static_cast<std::size_t>(m.width) * m.rows * 4, 0.0);
            for (int oy = 0; oy < m.rows; ++oy)
                for (int ox = 0; ox < m.width; ++ox)
                    for (unsigned y = static_cast<unsigned>(oy * r); y < b.rows && y < (oy + 1) * r; ++y)
                        for (unsigned x = static_cast<unsigned>(ox * r); x < b.width && x < (ox + 1) * r; ++x) {
                            const double w = (std::min<double>(x + 1, (ox + 1) * r) - std::max<double>(x, ox * r)) *
                                             (std::min<double>(y + 1, (oy + 1) * r) - std::max<double>(y, oy * r));
                            for (unsigned c = 0; c < 4; ++c)
                                m.bgra[(static_cast<std::size_t>(oy) * m.width + ox) * 4 + c] +=
                                    w * b.buffer[y * static_cast<unsigned>(b.pitch) + x * 4 + c] / (r * r);
                        }
            ok = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

void blit_strike_model(SDL_Surface *onto, const StrikeModel &m, int x, int y, int alpha) {
    Owned layer(argb(m.width, m.rows));
    for (int j = 0; j < m.rows; ++j)
        for (int i = 0; i < m.width; ++i) {
            const double *p = &m.bgra[(static_cast<std::size_t>(j) * m.width + i) * 4];
            const long a = std::lround(p[3]);
            Uint32 v = 0;
            if (a > 0) {
                auto straight = [&](double c) {
                    return static_cast<Uint32>(std::min(255L, (std::lround(c) * 255 + a / 2) / a));
                };
                v = static_cast<Uint32>((a * alpha + 127) / 255) << 24 | straight(p[2]) << 16 | straight(p[1]) << 8 |
                    straight(p[0]);
            }
            static_cast<Uint32 *>(layer->pixels)[j * layer->pitch / 4 + i] = v;
        }
    SDL_Rect at{static_cast<Sint16>(x + m.left), static_cast<Sint16>(y - m.top), 0, 0};
    SDL_BlitSurface(layer.get(), nullptr, onto, &at);
}

constexpr const char *kNotoColorEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Faces of colour strikes without outlines (the CBDT fixture, Noto Color
// Emoji) in a fallback chain: their glyphs drawn scaled from the strike to
// the text's size, at the text's opacity and never in its colour (the
// recolouring draw keeps them too); a shadow takes their alpha, and a
// label holds them as drawn.
TEST_F(EffectsTest, ColourStrikesDrawScaledFromTheFallbackChain) {
    const struct {
        const char *what;
        const char *path;
        int size;
        int advance;
    } fonts[] = {
        {"CBDT fixture", FIXTURE_PATH(FIXTURE_FONT_CBDT), FIXTURE_CBDT_PPEM / 2, 17},
        {"Noto Color Emoji", kNotoColorEmoji, 20, 25},
    };
    struct Case {
        Uint32 flags;
        int opacity;
    };
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.what);
        StrikeModel model;
        ASSERT_TRUE(strike_model(f.path, 0x1F600, f.size, model));
        const char *const chain[] = {f.path, nullptr};
        VellixTextOptions o = options();
        o.fallbacks = chain;
        FontDesc d = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), f.size);
        d.r = 0, d.g = 0, d.b = 255;
        Prepared text(VellixTextFromUTF8("\xF0\x9F\x98\x80", &d, nullptr, &o));
        ASSERT_TRUE(text);
        Sint32 w = 0, h = 0;
        VellixTextGetSize(text.get(), &w, &h);
        EXPECT_EQ(w, f.advance) << "the strike's advance scaled";
        VellixTextLine line{};
        VellixTextGetLine(text.get(), 0, &line);
        for (const Case c : {Case{0, 255}, Case{VELLIX_DRAW_RECOLOR, 255}, Case{VELLIX_DRAW_OPACITY, 128}}) {
            SCOPED_TRACE("flags " + std::to_string(c.flags));
            Owned drawn(gradient(60, 60)), expected(gradient(60, 60));
            VellixDrawStyle s = style();
            s.flags = c.flags, s.r = s.g = s.b = 255, s.opacity = static_cast<Uint8>(c.opacity);
            ASSERT_EQ(VellixTextDrawStyled(drawn.get(), 10, 5, text.get(), &s), 0) << SDL_GetError();
            blit_strike_model(expected.get(), model, 10 + line.x, 5 + line.baseline, c.opacity);
            int worst = 0;
            const int count = differing(drawn.get(), expected.get(), &worst);
            EXPECT_LE(worst, 1) << count << " pixels differ";
            if (std::strcmp(f.what, "CBDT fixture") == 0) EXPECT_EQ(count, 0);
        }
        // A hard shadow takes the image's alpha as its coverage.
        Owned drawn(gradient(60, 60)), expected(gradient(60, 60));
        VellixDrawStyle s = style();
        s.shadow_x = model.width + 2, s.shadow_alpha = 255;
        ASSERT_EQ(VellixTextDrawStyled(drawn.get(), 10, 5, text.get(), &s), 0) << SDL_GetError();
        Coverage shadow;
        shadow.width = model.width, shadow.rows = model.rows;
        for (std::size_t i = 3; i < model.bgra.size(); i += 4)
            shadow.pixels.push_back(static_cast<Uint8>(std::lround(model.bgra[i])));
        blit_coverage(expected.get(), shadow, 10 + line.x + model.left + s.shadow_x, 5 + line.baseline - model.top, 0,
                      0, 0, 255);
        blit_strike_model(expected.get(), model, 10 + line.x, 5 + line.baseline, 255);
        int worst = 0;
        const int count = differing(drawn.get(), expected.get(), &worst);
        EXPECT_LE(worst, 1) << count << " pixels differ with a shadow";

        // The label holds the same image: blitted where the text would be
        // drawn, it gives the drawing.
        Owned label(VellixTextToSurface(text.get()));
        ASSERT_TRUE(label) << SDL_GetError();
        Sint32 ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;
        ASSERT_EQ(VellixTextGetInkBox(text.get(), &ink_x, &ink_y, &ink_w, &ink_h), 0);
        Owned blitted(gradient(60, 60)), direct(gradient(60, 60));
        SDL_Rect at{static_cast<Sint16>(10 + std::min(0, ink_x)), static_cast<Sint16>(5 + std::min(0, ink_y)), 0, 0};
        SDL_BlitSurface(label.get(), nullptr, blitted.get(), &at);
        ASSERT_EQ(VellixTextDraw(direct.get(), 10, 5, text.get()), 0);
        EXPECT_EQ(differing(blitted.get(), direct.get()), 0) << "the label";
    }
}

// Noto Color Emoji's ligated sequences from the fallback chain: a ZWJ
// family, a flag, a skin tone and a keycap are one glyph each, as wide
// as one emoji, with carets only at their ends.
TEST_F(EffectsTest, ColourStrikeSequencesAreOneGlyph) {
    const char *const chain[] = {kNotoColorEmoji, nullptr};
    VellixTextOptions o = options();
    o.fallbacks = chain;
    FontDesc d = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 20);
    Prepared one(VellixTextFromUTF8("\xF0\x9F\x98\x80", &d, nullptr, &o));
    ASSERT_TRUE(one);
    Sint32 width = 0, h = 0;
    VellixTextGetSize(one.get(), &width, &h);
    ASSERT_GT(width, 0);
    const char *const sequences[] = {
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // family
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                                          // thumbs up, tone 3
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",                                          // flag of France
        "1\xEF\xB8\x8F\xE2\x83\xA3",                                                 // keycap 1
    };
    for (const char *sequence : sequences) {
        SCOPED_TRACE(sequence);
        Prepared text(VellixTextFromUTF8(sequence, &d, nullptr, &o));
        ASSERT_TRUE(text);
        Sint32 w = 0;
        VellixTextGetSize(text.get(), &w, &h);
        EXPECT_EQ(w, width);
        const auto length = static_cast<Sint32>(std::strlen(sequence));
        for (Sint32 offset = 1; offset < length; ++offset) {
            Sint32 x = -1, y = 0, ch = 0;
            if (VellixTextGetCaret(text.get(), offset, &x, &y, &ch) == 0) EXPECT_EQ(x, 0) << "offset " << offset;
        }
        Owned drawn(gradient(40, 40));
        EXPECT_EQ(VellixTextDraw(drawn.get(), 2, 2, text.get()), 0) << SDL_GetError();
    }
}

}  // namespace
