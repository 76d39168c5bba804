// Prepared text on surfaces: a one-line text drawn at its top-left against
// the plain UTF-8 call at its baseline, on 32-, 24- and 16-bit surfaces, a
// label surface blitted by SDL against drawing, ink past the box drawn
// whole, and drawing kept to the ink box and the clip rectangle.
#include "layout_helpers.h"

#include <algorithm>
#include <cstdlib>

namespace {

using layout::options;
using layout::Prepared;

// A software surface of the given depth filled with a gradient, so that
// every blend shows.
SDL_Surface *gradient(int w, int h, int depth) {
    SDL_Surface *s = nullptr;
    switch (depth) {
    case 16: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case 24: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0); break;
    default: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0); break;
    }
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, static_cast<Uint8>(x * 3), static_cast<Uint8>(y * 5), 90));
        }
    return s;
}

struct FreeSurface {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Owned = std::unique_ptr<SDL_Surface, FreeSurface>;

void rgb_at(const SDL_Surface *s, int x, int y, Uint8 &r, Uint8 &g, Uint8 &b) {
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    switch (s->format->BytesPerPixel) {
    case 2: v = *reinterpret_cast<const Uint16 *>(p); break;
    case 3: v = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[2] | p[1] << 8 | p[0] << 16; break;
    default: v = *reinterpret_cast<const Uint32 *>(p); break;
    }
    SDL_GetRGB(v, s->format, &r, &g, &b);
}

// The largest difference of any channel between two surfaces of one size
// and format, in the surface's own channel steps (a 565 surface's red moves
// in steps of 8), and how many pixels differ at all; within area when one is
// given.
int largest_difference(const SDL_Surface *a, const SDL_Surface *b, int *differing = nullptr,
                       const SDL_Rect *area = nullptr) {
    const SDL_Rect all{0, 0, static_cast<Uint16>(a->w), static_cast<Uint16>(a->h)};
    const SDL_Rect &r = area ? *area : all;
    const Uint8 loss[3] = {a->format->Rloss, a->format->Gloss, a->format->Bloss};
    int largest = 0, count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            Uint8 c[3], d[3];
            rgb_at(a, x, y, c[0], c[1], c[2]);
            rgb_at(b, x, y, d[0], d[1], d[2]);
            int here = 0;
            for (int i = 0; i < 3; ++i) here = std::max(here, std::abs((c[i] >> loss[i]) - (d[i] >> loss[i])));
            largest = std::max(largest, here);
            if (here) ++count;
        }
    if (differing) *differing = count;
    return largest;
}

// The largest difference SDL's own blitters show between an ARGB 8888 and an
// RGBA 8888 source carrying the same colour and alphas, blitted onto the
// same gradient of the given depth: the rounding a prepared text's scratch
// surface may differ by from the plain calls' one.
int sdl_rounding_gap(int depth, Uint8 r, Uint8 g, Uint8 b) {
    Owned argb(SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 50, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    Owned rgba(SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 50, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF));
    for (SDL_Surface *s : {argb.get(), rgba.get()})
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x] =
                    SDL_MapRGBA(s->format, r, g, b, static_cast<Uint8>((x + y * 7) & 0xFF));
    Owned onto_argb(gradient(256, 50, depth)), onto_rgba(gradient(256, 50, depth));
    SDL_BlitSurface(argb.get(), nullptr, onto_argb.get(), nullptr);
    SDL_BlitSurface(rgba.get(), nullptr, onto_rgba.get(), nullptr);
    return largest_difference(onto_argb.get(), onto_rgba.get());
}

class LayoutPixelsTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        desc = vtest::describe(VELLIX_DEJAVU_SANS, 18);
        desc.r = 230, desc.g = 180, desc.b = 60;
    }
    FontDesc desc;
};

// SDL blends an ARGB source (the prepared text's scratch surface) and an
// RGBA one (the plain calls') with different rounding (about 1 step on 32-
// and 24-bit surfaces under SDL 1.2, 3 under sdl12-compat, 3-4 on 565): the
// bound is that gap as SDL shows it for the text's colour, once per strike a
// pixel can get (bold draws two overlapping ones).
TEST_F(LayoutPixelsTest, OneLineMatchesThePlainCallAtItsBaselineOnEveryDepth) {
    struct Case {
        const char *markup;
        const char *plain;
        int alpha;
    };
    const Case cases[] = {
        {"Wavy AV text, 0123!", "Wavy AV text, 0123!", 255},
        {"Half {b}bold{/} and {u}under{/}",
         "Half \x08\x01\x02\x02"
         "bold\x08\xC2\x80 and \x08\x01\x02\x05under\x08\xC2\x80",
         160},
        {"{i}Slanted{/} {size=24}big{/}",
         "\x08\x01\x02\x03Slanted\x08\xC2\x80 \x08\x02\x02\x18"
         "big\x08\xC2\x80",
         255},
    };
    for (const int depth : {32, 24, 16}) {
        const int bound = 2 * sdl_rounding_gap(depth, desc.r, desc.g, desc.b);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.markup) + " at depth " + std::to_string(depth));
            desc.alpha = c.alpha;
            // The plain calls' layout: one glyph per character, kern table.
            const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER);
            Prepared text(VellixTextFromMarkup(c.markup, &desc, nullptr, &o));
            ASSERT_TRUE(text) << SDL_GetError();
            VellixTextLine line;
            ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
            Owned prepared(gradient(260, 50, depth)), plain(gradient(260, 50, depth));
            ASSERT_EQ(VellixTextDraw(prepared.get(), 6, 4, text.get()), 0) << SDL_GetError();
            ASSERT_EQ(SDL_RenderTextUTF8(plain.get(), 6, 4 + line.baseline, c.plain, &desc, nullptr), 0);
            Sint32 w = 0, h = 0;
            ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
            int differing = 0;
            EXPECT_LE(largest_difference(prepared.get(), plain.get(), &differing), bound)
                << differing << " differ";
            Owned untouched(gradient(260, 50, depth));
            EXPECT_GT(largest_difference(prepared.get(), untouched.get(), &differing), 10) << "nothing drawn";
        }
    }
}

// The ink box of a text, relative to its box's top-left.
SDL_Rect ink_of(const VellixText *text) {
    Sint32 x = -1, y = -1, w = -1, h = -1;
    EXPECT_EQ(VellixTextGetInkBox(text, &x, &y, &w, &h), 0);
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

// A label blitted by SDL gives drawing's pixels within SDL's blend rounding
// (1 step under SDL 1.2; SDL 2's blitters, under sdl12-compat, round each
// blend of overlapping strikes further), overlapping strikes (bold),
// opacity and underline bars included.  It covers the box and the ink box,
// its (0, 0) at (min(0, ink x), min(0, ink y)) from the box's top-left, and
// blitted there it gives the whole drawing, overhangs included.
TEST_F(LayoutPixelsTest, LabelSurfaceBlittedBySdlMatchesDrawing) {
    struct Case {
        const char *markup;
        int size;
    };
    const Case cases[] = {{"Label AV, Wq", 18},
                          {"{b}Bold{/} {u}line{/}", 18},
                          {"{a=128}{b}half{/}{/}\n{i}two{/}", 18},
                          {"{i}fly{/}", 40},
                          {"{b}{i}WWW{/}{/}", 40},
                          {"{u}{i}jaff{/}{/}\n\u00c5", 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        FontDesc d = vtest::describe(VELLIX_DEJAVU_SANS, c.size);
        d.r = desc.r, d.g = desc.g, d.b = desc.b;
        const VellixTextOptions o = options(0, VELLIX_ALIGN_CENTER);
        Prepared text(VellixTextFromMarkup(c.markup, &d, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        Owned label(VellixTextToSurface(text.get()));
        ASSERT_TRUE(label) << SDL_GetError();
        Sint32 w = 0, h = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
        const SDL_Rect ink = ink_of(text.get());
        const int left = std::min(0, static_cast<int>(ink.x)), top = std::min(0, static_cast<int>(ink.y));
        EXPECT_EQ(label->w, std::max<int>(w, ink.x + ink.w) - left);
        EXPECT_EQ(label->h, std::max<int>(h, ink.y + ink.h) - top);
        EXPECT_EQ(label->format->BitsPerPixel, 32);
        EXPECT_EQ(label->format->Amask, 0xFF000000u);
        EXPECT_TRUE(label->flags & SDL_SRCALPHA);

        Owned drawn(gradient(260, 120, 32)), blitted(gradient(260, 120, 32));
        ASSERT_EQ(VellixTextDraw(drawn.get(), 30, 20, text.get()), 0);
        SDL_Rect at{static_cast<Sint16>(30 + left), static_cast<Sint16>(20 + top), 0, 0};
        ASSERT_EQ(SDL_BlitSurface(label.get(), nullptr, blitted.get(), &at), 0);
        EXPECT_LE(largest_difference(drawn.get(), blitted.get()), std::max(1, sdl_rounding_gap(32, d.r, d.g, d.b)));
    }
}

// Ink past the box is drawn whole: an italic or bold italic overhang past
// the last advance (at 40 px, the box cut 7 inked rows of "fly"'s last
// column and 13 of "WWW"'s), a descender's bearing left of the pen, and
// an underlined italic "staff" whose last "f" reaches past the box.  The plain
// call, which SDL's blitter composites glyph by glyph with no box, gives
// the same pixels over the whole surface, and pixels outside the box
// change.
TEST_F(LayoutPixelsTest, InkPastTheBoxIsDrawnWhole) {
    struct Case {
        const char *text;
        Uint32 style;
        int size;
        Sint32 wrap;
    };
    const Case cases[] = {{"fly", STYLE_ITALIC, 40, 0},
                          {"WWW", STYLE_BOLD | STYLE_ITALIC, 40, 0},
                          {"jab", STYLE_ITALIC, 30, 0},
                          {"staff", STYLE_UNDERLINE | STYLE_ITALIC, 24, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FontDesc d = vtest::describe(VELLIX_DEJAVU_SANS, c.size);
        d.r = desc.r, d.g = desc.g, d.b = desc.b;
        d.style = c.style;
        const VellixTextOptions o = options(c.wrap, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER);
        Prepared text(VellixTextFromUTF8(c.text, &d, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        Sint32 w = 0, h = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
        Owned prepared(gradient(200, 100, 32)), plain(gradient(200, 100, 32)), untouched(gradient(200, 100, 32));
        ASSERT_EQ(VellixTextDraw(prepared.get(), 20, 20, text.get()), 0) << SDL_GetError();
        ASSERT_EQ(SDL_RenderTextUTF8(plain.get(), 20, 20 + line.baseline, c.text, &d, nullptr), 0);
        int differing = 0;
        EXPECT_LE(largest_difference(prepared.get(), plain.get(), &differing), 2 * sdl_rounding_gap(32, d.r, d.g, d.b))
            << differing << " differ";
        int outside = 0;
        for (int y = 0; y < prepared->h; ++y)
            for (int x = 0; x < prepared->w; ++x) {
                if (x >= 20 && x < 20 + w && y >= 20 && y < 20 + h) continue;
                const SDL_Rect one{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                if (largest_difference(prepared.get(), untouched.get(), nullptr, &one) != 0) ++outside;
            }
        EXPECT_GT(outside, 0) << "no ink past the box";
    }
}

// Every pixel a drawing touches lies in the ink box (and the clip
// rectangle, which is put back): drawn onto a black surface larger than the
// box.  A text that draws nothing has an ink box of 0.
TEST_F(LayoutPixelsTest, InkBoxHoldsEveryPixelDrawingTouches) {
    struct Case {
        const char *markup;
        int size;
        Sint32 wrap;
    };
    const Case cases[] = {{"{i}fly{/}", 40, 0},
                          {"{b}{i}WWW{/}{/}", 40, 0},
                          {"\u00c5ngstr\u00f6m {u}jig  {/}{s}x{/}", 24, 0},
                          {"{u}wrapped  text   {/}here", 18, 60},
                          {"{b}\u0641\u064a {i}jf{/}{/}", 28, 0},
                          // From size -40 down the second bold strike lies
                          // left of the first (the bold offset is -2 here),
                          // past a glyph of one pixel.
                          {"{b}WAVE{/}", -60, 0},
                          {"{b}{i}o{/}{/}", -60, 0}};
    for (const Case &c : cases) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(std::string(c.markup) + (clipped ? " clipped" : ""));
            FontDesc d = vtest::describe(VELLIX_DEJAVU_SANS, c.size);
            d.r = 255, d.g = 255, d.b = 255;
            const VellixTextOptions o = options(c.wrap, VELLIX_ALIGN_CENTER);
            Prepared text(VellixTextFromMarkup(c.markup, &d, nullptr, &o));
            ASSERT_TRUE(text) << SDL_GetError();
            const SDL_Rect ink = ink_of(text.get());
            ASSERT_GT(ink.w * ink.h, 0);
            // SDL clears a new surface: black.
            Owned s(SDL_CreateRGBSurface(SDL_SWSURFACE, 300, 200, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
            ASSERT_TRUE(s);
            const SDL_Rect clip{40, 30, 50, 25};
            if (clipped) SDL_SetClipRect(s.get(), &clip);
            ASSERT_EQ(VellixTextDraw(s.get(), 40, 40, text.get()), 0);
            int touched = 0;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) {
                    if (static_cast<const Uint32 *>(s->pixels)[y * s->pitch / 4 + x] == 0) continue;
                    ++touched;
                    const bool in_ink =
                        x >= 40 + ink.x && x < 40 + ink.x + ink.w && y >= 40 + ink.y && y < 40 + ink.y + ink.h;
                    const bool in_clip =
                        !clipped || (x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h);
                    ASSERT_TRUE(in_ink && in_clip) << x << "," << y;
                }
            EXPECT_GT(touched, 0);
            EXPECT_EQ(s->clip_rect.x, clipped ? clip.x : 0) << "the clip rectangle is put back";
            EXPECT_EQ(s->clip_rect.w, clipped ? clip.w : s->w);
            // The plain ink box is the styled one of a zero style.
            VellixDrawStyle zero;
            std::memset(&zero, 0, sizeof zero);
            zero.size = sizeof zero;
            Sint32 sx = 0, sy = 0, sw = 0, sh = 0;
            ASSERT_EQ(VellixTextGetStyledInkBox(text.get(), &zero, &sx, &sy, &sw, &sh), 0);
            EXPECT_EQ((std::vector<Sint32>{sx, sy, sw, sh}), (std::vector<Sint32>{ink.x, ink.y, ink.w, ink.h}));
        }
    }
    const VellixTextOptions o = options();
    for (const char *blank : {"", "   ", "\n\t"}) {
        Prepared text(VellixTextFromUTF8(blank, &desc, nullptr, &o));
        ASSERT_TRUE(text);
        Sint32 x = 7, y = 7, w = 7, h = 7;
        ASSERT_EQ(VellixTextGetInkBox(text.get(), &x, &y, &w, &h), 0);
        EXPECT_EQ((std::vector<Sint32>{x, y, w, h}), (std::vector<Sint32>{0, 0, 0, 0})) << blank;
    }
    EXPECT_EQ(VellixTextGetInkBox(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// The ink box's edges are held within +-0x3FFFFFFF, so that x + width fits;
// an edge within that stays where it is.  At the smallest size every bold
// glyph moves the pen millions of pixels to the left, so forty of them
// reach past the left limit, and the box still holds the first glyph.
TEST_F(LayoutPixelsTest, InkBoxPastItsLeftLimitKeepsItsRightEdge) {
    desc.size = INT_MIN;
    desc.style = STYLE_BOLD;
    desc.r = desc.g = desc.b = 255;
    const VellixTextOptions o = options();
    Prepared text(VellixTextFromUTF8(std::string(40, 'W').c_str(), &desc, nullptr, &o));
    ASSERT_TRUE(text) << SDL_GetError();
    Sint32 x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(VellixTextGetInkBox(text.get(), &x, &y, &w, &h), 0);
    ASSERT_EQ(x, -0x3FFFFFFF) << "the ink reaches past the left limit";
    Owned s(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 20, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    ASSERT_TRUE(s);
    ASSERT_EQ(VellixTextDraw(s.get(), 5, 5, text.get()), 0);
    int touched = 0;
    for (int py = 0; py < s->h; ++py)
        for (int px = 0; px < s->w; ++px) {
            if (static_cast<const Uint32 *>(s->pixels)[py * s->pitch / 4 + px] == 0) continue;
            ++touched;
            EXPECT_LT(px - 5, x + w) << px << "," << py;
            EXPECT_TRUE(py - 5 >= y && py - 5 < y + h) << px << "," << py;
        }
    EXPECT_GT(touched, 0);
}

// A clip rectangle only cuts: inside it, a drawing is the drawing without
// it, and the label blitted onto the clipped surface gives it too, also
// where the clip rectangle's left edge cuts through bold glyphs (each of
// their two strikes is clipped on its own).
TEST_F(LayoutPixelsTest, InsideTheClipRectangleDrawingIsTheUnclippedDrawingAndTheLabel) {
    const VellixTextOptions o = options();
    Prepared text(VellixTextFromMarkup("{b}{i}WAVE{/}{/} {b}lit{/}", &desc, nullptr, &o));
    ASSERT_TRUE(text) << SDL_GetError();
    Owned label(VellixTextToSurface(text.get()));
    ASSERT_TRUE(label) << SDL_GetError();
    Owned whole(gradient(160, 40, 32));
    ASSERT_EQ(VellixTextDraw(whole.get(), 6, 4, text.get()), 0);
    const int gap = std::max(1, sdl_rounding_gap(32, desc.r, desc.g, desc.b));
    for (Sint16 left = 6; left < 60; left += 3) {
        SCOPED_TRACE(left);
        const SDL_Rect clip{left, 6, 70, 20};
        Owned clipped(gradient(160, 40, 32)), blitted(gradient(160, 40, 32));
        SDL_SetClipRect(clipped.get(), &clip);
        SDL_SetClipRect(blitted.get(), &clip);
        ASSERT_EQ(VellixTextDraw(clipped.get(), 6, 4, text.get()), 0);
        SDL_Rect at{6, 4, 0, 0};
        ASSERT_EQ(SDL_BlitSurface(label.get(), nullptr, blitted.get(), &at), 0);
        EXPECT_EQ(largest_difference(clipped.get(), whole.get(), nullptr, &clip), 0);
        EXPECT_LE(largest_difference(clipped.get(), blitted.get()), 2 * gap);
    }
}

// A 32-bit surface of the given channel masks with the gradient, and its
// fourth byte scattered where it has no alpha channel, so that a blend that
// writes that byte shows too.
SDL_Surface *gradient_in(int w, int h, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, r, g, b, a);
    if (!s) return nullptr;
    const Uint32 spare = ~(s->format->Rmask | s->format->Gmask | s->format->Bmask | s->format->Amask);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 pixel = SDL_MapRGBA(s->format, static_cast<Uint8>(x * 3), static_cast<Uint8>(y * 5), 90,
                                             static_cast<Uint8>(x * 7 + y * 11));
            static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x] = pixel | (spare & (0x9Du * static_cast<Uint32>(x + y) * 0x01010101u));
        }
    return s;
}

// Whether two surfaces agree in every bit.  sdl12-compat's blit leaves a
// destination's own alpha depending on the blitted and the clip
// rectangles, so that two SDL blits of the same pixels disagree there:
// under it only the colour channels of such a surface are compared.
bool same_bits(const SDL_Surface *a, const SDL_Surface *b, int *differing) {
    const SDL_PixelFormat &f = *a->format;
    const bool compat = SDL_Linked_Version()->patch >= 50;
    const Uint32 compared = compat && f.Amask ? f.Rmask | f.Gmask | f.Bmask : 0xFFFFFFFFu;
    *differing = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if ((static_cast<const Uint32 *>(a->pixels)[y * a->pitch / 4 + x] ^
                 static_cast<const Uint32 *>(b->pixels)[y * b->pitch / 4 + x]) &
                compared)
                ++*differing;
    return *differing == 0;
}

// Each glyph of a prepared text is exactly SDL's blit of an ARGB 8888
// surface holding the paint's colour and the glyph's coverage in alpha
// (scaled by the opacity below 255, (c * alpha) >> 8, as the plain calls
// scale it), to every bit of a 32-bit destination in any channel order,
// with or without its own alpha, unclipped and clipped: for glyphs 3 to 18
// pixels wide (narrower than 4, multiples of 4 and others) and for one
// whose bearing reaches left of the box.
TEST_F(LayoutPixelsTest, EachGlyphIsSdlsBlitOfItsCoverageInAnArgbSurface) {
    struct Layout {
        const char *name;
        Uint32 r, g, b, a;
    };
    constexpr Layout kLayouts[] = {
        {"XRGB", 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
        {"ARGB", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
        {"XBGR", 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
        {"ABGR", 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
        {"RGBX", 0xFF000000, 0x00FF0000, 0x0000FF00, 0},
        {"RGBA", 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
        {"BGRX", 0x0000FF00, 0x00FF0000, 0xFF000000, 0},
        {"BGRA", 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
        {"GXBR", 0x000000FF, 0xFF000000, 0x0000FF00, 0},
        {"RABG", 0x0000FF00, 0x000000FF, 0xFF000000, 0x00FF0000},
    };
    FontDesc face_desc = desc;
    ASSERT_EQ(VellixGetFontFace(&face_desc), 0);
    for (const Layout &layout : kLayouts) {
        for (const int alpha : {255, 160}) {
            for (const char c : std::string("il.,rtcnoWm@j")) {
                SCOPED_TRACE(std::string(layout.name) + ": " + std::string(1, c) + " at opacity " + std::to_string(alpha));
                desc.alpha = alpha;
                face_desc.alpha = alpha;
                const char text_of[2] = {c, 0};
                const VellixTextOptions o = options();
                Prepared text(VellixTextFromUTF8(text_of, &desc, nullptr, &o));
                ASSERT_TRUE(text);
                VellixTextLine line;
                ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
                const GlyphCacheEntry *glyph =
                    VellixGetGlyph(&face_desc, FT_Get_Char_Index(face_desc.face->face, static_cast<FT_ULong>(c)));
                ASSERT_NE(glyph, nullptr);
                const int w = static_cast<int>(glyph->bitmap.width), rows = static_cast<int>(glyph->bitmap.rows);
                ASSERT_GT(w * rows, 0);
                SCOPED_TRACE(std::to_string(w) + " pixels wide");

                Owned coverage(SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, rows, 32, 0x00FF0000, 0x0000FF00,
                                                    0x000000FF, 0xFF000000));
                ASSERT_TRUE(coverage);
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < w; ++x) {
                        const Uint32 cov = glyph->bitmap.buffer[y * glyph->bitmap.pitch + x];
                        const Uint32 a = alpha == 255 ? cov : (cov * static_cast<Uint32>(alpha)) >> 8;
                        static_cast<Uint32 *>(coverage->pixels)[y * coverage->pitch / 4 + x] =
                            SDL_MapRGBA(coverage->format, desc.r, desc.g, desc.b, static_cast<Uint8>(a));
                    }
                // The whole glyph, and clipped through its middle.
                const SDL_Rect clips[] = {{0, 0, 60, 40}, {static_cast<Sint16>(12 + w / 2), static_cast<Sint16>(8 + rows / 3), 30, 9}};
                for (const SDL_Rect &clip : clips) {
                    SCOPED_TRACE("clip at " + std::to_string(clip.x) + ", " + std::to_string(clip.y));
                    Owned drawn(gradient_in(60, 40, layout.r, layout.g, layout.b, layout.a));
                    Owned blitted(gradient_in(60, 40, layout.r, layout.g, layout.b, layout.a));
                    ASSERT_TRUE(drawn && blitted);
                    SDL_Rect c0 = clip, c1 = clip;
                    SDL_SetClipRect(drawn.get(), &c0);
                    SDL_SetClipRect(blitted.get(), &c1);
                    ASSERT_EQ(VellixTextDraw(drawn.get(), 10, 5, text.get()), 0);
                    SDL_Rect at{static_cast<Sint16>(10 + glyph->left),
                                static_cast<Sint16>(5 + line.baseline - glyph->top), 0, 0};
                    ASSERT_EQ(SDL_BlitSurface(coverage.get(), nullptr, blitted.get(), &at), 0);
                    int differing = 0;
                    EXPECT_TRUE(same_bits(drawn.get(), blitted.get(), &differing)) << differing << " differ";
                }
            }
        }
    }
}

// The scratch surface is the text's own, never VellixCharSurface.
TEST_F(LayoutPixelsTest, DrawingLeavesTheSharedScratchSurfaceAlone) {
    const VellixTextOptions o = options();
    Prepared text(VellixTextFromUTF8("Scratch", &desc, nullptr, &o));
    ASSERT_TRUE(text);
    Owned s(gradient(100, 40, 32));
    ASSERT_EQ(VellixTextDraw(s.get(), 0, 0, text.get()), 0);
    EXPECT_EQ(VellixCharSurface, nullptr);
}

// An underline longer than 65 535 pixels (an unwrapped line of 10 000
// letters) is drawn in pieces, where it used to be left out: every column
// of the line's start shows the bar from the baseline down, which the gaps
// between the letters would leave untouched.
TEST_F(LayoutPixelsTest, UnderlineLongerThanSixteenBitsIsDrawn) {
    FontDesc d = desc;
    d.style = STYLE_UNDERLINE;
    const std::string letters(10000, 'a');
    for (const Uint32 flags : {Uint32{VELLIX_TEXT_PER_CHARACTER}, Uint32{0}}) {
        SCOPED_TRACE(flags);
        const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, flags);
        Prepared text(VellixTextFromUTF8(letters.c_str(), &d, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 w = 0, h = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
        ASSERT_GT(w, 70000);
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        Owned drawn(gradient(200, 60, 32)), untouched(gradient(200, 60, 32));
        ASSERT_EQ(VellixTextDraw(drawn.get(), 0, 10, text.get()), 0) << SDL_GetError();
        int barred = 0;
        for (int x = 0; x < 190; ++x) {
            bool any = false;
            for (int y = 10 + line.baseline; y < 10 + line.baseline + 5 && y < drawn->h; ++y) {
                const SDL_Rect one{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                any = any || largest_difference(drawn.get(), untouched.get(), nullptr, &one) != 0;
            }
            barred += any ? 1 : 0;
        }
        EXPECT_EQ(barred, 190);
    }
}

}  // namespace
