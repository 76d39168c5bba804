// A prepared text's coverage blended straight into the destination against
// the same coverage through its scratch surface and SDL's own blit (or the
// labels' blend), every bit of every pixel: on every 32-bit channel order
// with and without an alpha channel, upright and slanted, at several
// opacities, clipped on each side, and on a destination that must be
// locked.  The suite runs under SDL 1.2 and again under sdl12-compat.
#include "text/composite.h"
#include "text/coverage_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vellix::detail;

struct FreeSurface {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Owned = std::unique_ptr<SDL_Surface, FreeSurface>;

// SDL's blit behind a function of the caller's, which keeps a prepared
// text's compositing on its scratch surface.
void through_sdl(SDL_Surface *scratch, SDL_Rect *source, SDL_Surface *surface, SDL_Rect *target) {
    SDL_UpperBlit(scratch, source, surface, target);
}

void through_label_blend(SDL_Surface *scratch, SDL_Rect *source, SDL_Surface *label, SDL_Rect *target) {
    blend_over(scratch, source, label, target);
}

bool linked_to_compat() { return SDL_Linked_Version()->patch >= 50; }

// Coverage holding every value from 0 to 255, runs of 0 and of 255, on
// rows of odd width, so that whole steps of four and their tails both
// blend something.
struct Coverage {
    std::vector<Uint8> bytes;
    FT_Bitmap bitmap{};
    Coverage(int width, int rows) : bytes(static_cast<std::size_t>(width * rows)) {
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < width; ++i) {
                const int v = (i * 7 + j * 61) % 320;
                // Every third row also holds a run of 255, as a stem does.
                const bool stem = j % 3 == 1 && i >= 8 && i < 24;
                bytes[static_cast<std::size_t>(j * width + i)] =
                    static_cast<Uint8>(stem ? 255 : v < 256 ? v
                                                : v < 288   ? 0
                                                            : 255);
            }
        bitmap.width = static_cast<unsigned>(width);
        bitmap.rows = static_cast<unsigned>(rows);
        bitmap.pitch = width;
        bitmap.buffer = bytes.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    }
};

// Every bit of every pixel, destination bytes included.
void fill_scattered(SDL_Surface *s, Uint32 seed) {
    for (int y = 0; y < s->h; ++y) {
        auto *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = (x + y) % 9 == 0 ? 0 : (x + y) % 9 == 1 ? 0xFFFFFFFFu
                                                             : seed;
        }
    }
}

int differing_pixels(const SDL_Surface *a, const SDL_Surface *b) {
    int count = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            Uint32 p, q;
            std::memcpy(&p, static_cast<const Uint8 *>(a->pixels) + y * a->pitch + x * 4, 4);
            std::memcpy(&q, static_cast<const Uint8 *>(b->pixels) + y * b->pitch + x * 4, 4);
            if (p != q) ++count;
        }
    return count;
}

// The 24 orders of four bytes, with the fourth byte an alpha channel or
// unused: under sdl12-compat SDL 2 makes only the orders it knows and
// others come out as one it does.
struct Layout {
    std::string name;
    Uint32 r, g, b, a;
};

std::vector<Layout> every_layout() {
    std::vector<Layout> out;
    int order[4] = {0, 1, 2, 3};  // the channel in each byte, lowest first: R, G, B, A
    do {
        for (const bool alpha : {true, false}) {
            Layout l{std::string(4, ' '), 0, 0, 0, 0};
            Uint32 *masks[4] = {&l.r, &l.g, &l.b, &l.a};
            for (int byte = 0; byte < 4; ++byte) {
                l.name[static_cast<std::size_t>(3 - byte)] = order[byte] == 3 ? (alpha ? 'A' : 'X') : "RGB"[order[byte]];
                if (order[byte] != 3 || alpha) *masks[order[byte]] = 0xFFu << (8 * byte);
            }
            out.push_back(l);
        }
    } while (std::next_permutation(order, order + 4));
    return out;
}

// Where a rule must be found: SDL 1.2.15's two blitters cover every order;
// under sdl12-compat this library matches SDL 2's blend for XRGB.
bool must_go_direct(const SDL_PixelFormat &f) {
    if (!linked_to_compat()) return true;
    return f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u && f.Bmask == 0x000000FFu && f.Amask == 0;
}

class CoverageBlendTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override {
        if (scratch) SDL_FreeSurface(scratch);
        SDL_Quit();
    }

    // Draws coverage at (x, y) straight onto direct and through the scratch
    // surface onto reference, each clipped to clip.
    void draw_both(SDL_Surface *direct, SDL_Surface *reference, const FT_Bitmap &coverage, int x, int y,
                   const GlyphPaint &paint, const SDL_Rect &clip, StrikeBlit blit, StrikeBlit reference_blit) {
        SDL_Rect c = clip;
        SDL_SetClipRect(direct, &c);
        SDL_SetClipRect(reference, &c);
        ASSERT_EQ(composite_bitmap(direct, coverage, x, y, paint, Scratch{&scratch, true, blit}), 0);
        ASSERT_EQ(composite_bitmap(reference, coverage, x, y, paint, Scratch{&scratch, true, reference_blit}), 0);
    }

    SDL_Surface *scratch = nullptr;
};

struct PaintCase {
    const char *name;
    GlyphPaint paint;
};
constexpr PaintCase kPaints[] = {
    {"white", {255, 255, 255, 255, false, false, 0}},
    {"amber at 160", {230, 180, 60, 160, false, false, 0}},
    {"dark italic", {1, 128, 254, 255, true, false, 0}},
    {"italic at 300", {200, 10, 90, 300, true, false, 0}},
};

TEST_F(CoverageBlendTest, EveryLayoutIsSdlsBlitToTheBit) {
    const Coverage coverage(37, 23);
    const SDL_Rect clips[] = {{0, 0, 64, 40}, {9, 0, 64, 40}, {0, 7, 64, 40}, {0, 0, 30, 40}, {0, 0, 64, 19}, {12, 9, 11, 6}};
    for (const Layout &layout : every_layout()) {
        SCOPED_TRACE(layout.name);
        // SDL 2 keeps the blit it chose for the scratch surface and the
        // last destination's address, and a new destination may reuse that
        // address: a fresh scratch surface for each layout.
        if (scratch) SDL_FreeSurface(scratch);
        scratch = nullptr;
        Owned direct(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 40, 32, layout.r, layout.g, layout.b, layout.a));
        Owned reference(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 40, 32, layout.r, layout.g, layout.b, layout.a));
        ASSERT_TRUE(direct && reference) << SDL_GetError();
        if (must_go_direct(*direct->format)) {
            EXPECT_NE(sdl_coverage_rule(direct.get()), CoverageRule::kNone);
        }
        for (const PaintCase &p : kPaints) {
            for (const SDL_Rect &clip : clips) {
                SCOPED_TRACE(std::string(p.name) + ", clip x " + std::to_string(clip.x) + " y " + std::to_string(clip.y) +
                             " w " + std::to_string(clip.w) + " h " + std::to_string(clip.h));
                fill_scattered(direct.get(), 99);
                fill_scattered(reference.get(), 99);
                draw_both(direct.get(), reference.get(), coverage.bitmap, 5, 3, p.paint, clip, nullptr, through_sdl);
                // A second glyph over the first, partly off the surface.
                draw_both(direct.get(), reference.get(), coverage.bitmap, -4, 20, p.paint, clip, nullptr, through_sdl);
                EXPECT_EQ(differing_pixels(direct.get(), reference.get()), 0);
            }
        }
    }
}

// A surface with a run-length-encoded colour key must be locked to be
// written: SDL's blit locks it, and so does the direct blend.
TEST_F(CoverageBlendTest, ADestinationThatMustBeLockedIsLocked) {
    const Coverage coverage(21, 13);
    Owned direct(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    Owned reference(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    Owned sink(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    ASSERT_TRUE(direct && reference && sink);
    for (SDL_Surface *s : {direct.get(), reference.get()}) {
        fill_scattered(s, 5);
        ASSERT_EQ(SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0), 0);
        ASSERT_EQ(SDL_BlitSurface(s, nullptr, sink.get(), nullptr), 0);  // encodes it
    }
    if (!SDL_MUSTLOCK(direct.get())) GTEST_SKIP() << "this SDL makes no surface that must be locked";
    const SDL_Rect all{0, 0, 40, 30};
    draw_both(direct.get(), reference.get(), coverage.bitmap, 6, 4, kPaints[1].paint, all, nullptr, through_sdl);
    ASSERT_EQ(SDL_LockSurface(direct.get()), 0);
    ASSERT_EQ(SDL_LockSurface(reference.get()), 0);
    EXPECT_EQ(differing_pixels(direct.get(), reference.get()), 0);
    SDL_UnlockSurface(reference.get());
    SDL_UnlockSurface(direct.get());
}

// SDL's blit draws nothing onto a surface the caller holds locked, and
// neither does the direct blend.  sdl12-compat keeps the lock in SDL 2's
// surface, which the SDL 1.2 record doesn't show.
TEST_F(CoverageBlendTest, ALockedDestinationIsLeftAlone) {
    if (linked_to_compat()) GTEST_SKIP() << "sdl12-compat doesn't show a surface's lock in its SDL 1.2 record";
    const Coverage coverage(21, 13);
    Owned direct(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    Owned reference(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    Owned untouched(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    ASSERT_TRUE(direct && reference && untouched);
    for (SDL_Surface *s : {direct.get(), reference.get(), untouched.get()}) fill_scattered(s, 8);
    ASSERT_EQ(SDL_LockSurface(direct.get()), 0);
    ASSERT_EQ(SDL_LockSurface(reference.get()), 0);
    const SDL_Rect all{0, 0, 40, 30};
    draw_both(direct.get(), reference.get(), coverage.bitmap, 6, 4, kPaints[0].paint, all, nullptr, through_sdl);
    SDL_UnlockSurface(reference.get());
    SDL_UnlockSurface(direct.get());
    EXPECT_EQ(differing_pixels(direct.get(), reference.get()), 0);
    EXPECT_EQ(differing_pixels(direct.get(), untouched.get()), 0);
}

// A label's pixels combine colour and alpha by "over": blended straight
// in, they are what the scratch surface and the labels' blend give, over
// empty, opaque and half-covered pixels.
TEST_F(CoverageBlendTest, LabelsAreTheirBlendToTheBit) {
    const Coverage coverage(37, 23);
    for (const PaintCase &p : kPaints) {
        SCOPED_TRACE(p.name);
        Owned direct(SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, 64, 40, 32, 0x00FF0000, 0x0000FF00,
                                          0x000000FF, 0xFF000000));
        Owned reference(SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, 64, 40, 32, 0x00FF0000, 0x0000FF00,
                                             0x000000FF, 0xFF000000));
        ASSERT_TRUE(direct && reference);
        fill_scattered(direct.get(), 3);
        fill_scattered(reference.get(), 3);
        // The top rows empty, as a new label is.
        for (SDL_Surface *s : {direct.get(), reference.get()}) std::memset(s->pixels, 0, static_cast<std::size_t>(s->pitch) * 12);
        const SDL_Rect clip{2, 0, 60, 38};
        draw_both(direct.get(), reference.get(), coverage.bitmap, 5, 3, p.paint, clip, blend_over, through_label_blend);
        draw_both(direct.get(), reference.get(), coverage.bitmap, 9, 6, p.paint, clip, blend_over, through_label_blend);
        EXPECT_EQ(differing_pixels(direct.get(), reference.get()), 0);
    }
}

}  // namespace
