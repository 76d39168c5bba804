// The glyph cache: each face entry renders a glyph once and keeps it, with
// its own copy of the pixels, newest first.
#include "test_support.h"
#include "counting_source.h"
#include "reference_face.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtest::describe;
using vtest::glyph_list;
using vtest::ReferenceFace;

class GlyphCacheTest : public vtest::LibraryTest {};

void expect_same_glyph(const GlyphCacheEntry &g, FT_GlyphSlot slot, Uint32 index, const std::string &what) {
    EXPECT_EQ(g.index, index) << what;
    EXPECT_EQ(g.bitmap.rows, slot->bitmap.rows) << what;
    EXPECT_EQ(g.bitmap.width, slot->bitmap.width) << what;
    EXPECT_EQ(g.bitmap.pitch, slot->bitmap.pitch) << what;
    EXPECT_EQ(g.bitmap.num_grays, slot->bitmap.num_grays) << what;
    EXPECT_EQ(g.bitmap.pixel_mode, slot->bitmap.pixel_mode) << what;
    EXPECT_EQ(g.bitmap.palette_mode, slot->bitmap.palette_mode) << what;
    EXPECT_EQ(g.bitmap.buffer, g.pixels) << what << ": the entry holds its own pixels";
    EXPECT_EQ(g.left, slot->bitmap_left) << what;
    EXPECT_EQ(g.top, slot->bitmap_top) << what;
    EXPECT_EQ(g.advance, (slot->metrics.horiAdvance + 63) >> 6) << what;
    const std::size_t bytes = static_cast<std::size_t>(slot->bitmap.rows) * static_cast<std::size_t>(slot->bitmap.pitch);
    if (bytes) {
        EXPECT_EQ(std::memcmp(g.pixels, slot->bitmap.buffer, bytes), 0) << what << ": pixels differ";
    }
}

// Every glyph of the fixtures, glyph 0 and the outline-less space included,
// against what FreeType renders with the same flags.
TEST_F(GlyphCacheTest, GlyphsMatchFreeType) {
    const struct {
        const char *path;
        int face_index;
        int size;
    } cases[] = {
        {FIXTURE_PATH(FIXTURE_FONT), 0, 14},
        {FIXTURE_PATH(FIXTURE_FONT), 0, 16},
        {FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_WIDE_FACE, 14},
        {FIXTURE_PATH(FIXTURE_FONT_TALL), 0, 16},
        {VELLIX_DEJAVU_SANS, 0, 14},
    };
    for (const auto &c : cases) {
        FontDesc desc = describe(c.path, c.size);
        desc.face_index = c.face_index;
        ASSERT_EQ(VellixGetFontFace(&desc), 0) << c.path << ": " << SDL_GetError();
        ReferenceFace reference(c.path, c.face_index, c.size);
        ASSERT_NE(reference.get(), nullptr);
        const Uint32 count = static_cast<Uint32>(reference.get()->num_glyphs < 200 ? reference.get()->num_glyphs : 200);
        for (Uint32 index = 0; index < count; ++index) {
            const std::string what = std::string(c.path) + " at " + std::to_string(c.size) + ", glyph " +
                                     std::to_string(index);
            GlyphCacheEntry *g = VellixGetGlyph(&desc, index);
            ASSERT_NE(g, nullptr) << what;
            ASSERT_EQ(FT_Load_Glyph(reference.get(), index, FT_LOAD_RENDER), 0) << what;
            expect_same_glyph(*g, reference.get()->glyph, index, what);
            EXPECT_EQ(desc.face->glyphs, g) << what << ": a new glyph goes to the head";
        }
        EXPECT_EQ(glyph_list(desc.face).size(), count) << c.path;
    }
}

TEST_F(GlyphCacheTest, SpaceHasAnAdvanceAndNoPixels) {
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    const Uint32 space = FT_Get_Name_Index(desc.face->face, const_cast<char *>(FIXTURE_GLYPH_SPACE));
    ASSERT_NE(space, 0u);
    GlyphCacheEntry *g = VellixGetGlyph(&desc, space);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bitmap.rows, 0u);
    EXPECT_EQ(g->bitmap.width, 0u);
    EXPECT_EQ(g->bitmap.buffer, g->pixels);
    EXPECT_GT(g->advance, 0);
}

// The second lookup of a glyph hands back the same entry and does not go
// to FreeType: its data source sees no read.  Glyph 0 is no exception.
TEST_F(GlyphCacheTest, RepeatGivesTheSameEntry) {
    vtest::CountingFilter filter;
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    const Uint32 a = FT_Get_Char_Index(desc.face->face, FIXTURE_PLAIN_CP);
    for (const Uint32 index : {0u, a}) {
        const int reads = filter.total_reads();
        GlyphCacheEntry *first = VellixGetGlyph(&desc, index);
        ASSERT_NE(first, nullptr) << "glyph " << index;
        EXPECT_GT(filter.total_reads(), reads) << "glyph " << index << ": the first lookup loads the glyph";
        const int loaded = filter.total_reads();
        const auto before = glyph_list(desc.face);
        EXPECT_EQ(VellixGetGlyph(&desc, index), first) << "glyph " << index;
        EXPECT_EQ(filter.total_reads(), loaded) << "glyph " << index << ": a cached glyph loads nothing";
        EXPECT_EQ(glyph_list(desc.face), before) << "glyph " << index;
    }
    EXPECT_EQ(glyph_list(desc.face).size(), 2u);
    EXPECT_EQ(desc.face->glyphs->index, a) << "newest first";
    EXPECT_EQ(desc.face->glyphs->next->index, 0u);
}

// An index FreeType can't load gives null and leaves the list, SDL's error
// string and standard output alone; the next valid glyph still caches.
TEST_F(GlyphCacheTest, UnloadableIndexCachesNothing) {
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    GlyphCacheEntry *zero = VellixGetGlyph(&desc, 0);
    ASSERT_NE(zero, nullptr);
    const Uint32 beyond = static_cast<Uint32>(desc.face->face->num_glyphs);
    for (const Uint32 index : {beyond, beyond + 1, 0xFFFFFFFFu}) {
        SDL_SetError("untouched");
        vtest::StdoutCapture capture;
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(VellixGetGlyph(&desc, index), nullptr) << "glyph " << index << " attempt " << attempt;
        EXPECT_EQ(capture.take(), "") << "glyph " << index;
        EXPECT_STREQ(SDL_GetError(), "untouched") << "glyph " << index;
        EXPECT_EQ(glyph_list(desc.face), std::vector<GlyphCacheEntry *>{zero}) << "glyph " << index;
    }
    GlyphCacheEntry *one = VellixGetGlyph(&desc, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(glyph_list(desc.face), (std::vector<GlyphCacheEntry *>{one, zero}));
}

// Each face entry renders its own copy, even of the same glyph index.
TEST_F(GlyphCacheTest, SameIndexOnTwoFacesIsTwoEntries) {
    FontDesc small = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    FontDesc large = describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    FontDesc wide = describe(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 14);
    wide.face_index = FIXTURE_COLLECTION_WIDE_FACE;
    ASSERT_EQ(VellixGetFontFace(&small), 0);
    ASSERT_EQ(VellixGetFontFace(&large), 0);
    ASSERT_EQ(VellixGetFontFace(&wide), 0);
    const Uint32 a = FT_Get_Char_Index(small.face->face, FIXTURE_PLAIN_CP);
    GlyphCacheEntry *gs = VellixGetGlyph(&small, a);
    GlyphCacheEntry *gl = VellixGetGlyph(&large, a);
    GlyphCacheEntry *gw = VellixGetGlyph(&wide, a);
    ASSERT_TRUE(gs && gl && gw);
    EXPECT_NE(gs, gl);
    EXPECT_NE(gs, gw);
    EXPECT_NE(gs->bitmap.rows, gl->bitmap.rows) << "rendered at each entry's own size";
    EXPECT_NE(gs->bitmap.width, gw->bitmap.width) << "rendered from each entry's own face";
    EXPECT_EQ(glyph_list(small.face), std::vector<GlyphCacheEntry *>{gs});
    EXPECT_EQ(glyph_list(large.face), std::vector<GlyphCacheEntry *>{gl});
    EXPECT_EQ(glyph_list(wide.face), std::vector<GlyphCacheEntry *>{gw});
}

// Thousands of glyphs on one face, cached in a scattered order: every one
// stays findable as itself, and the list holds each once, newest first.
TEST_F(GlyphCacheTest, ManyGlyphsStayFindable) {
    FontDesc desc = describe(VELLIX_DEJAVU_SANS, 12);
    ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
    const Uint32 count = static_cast<Uint32>(desc.face->face->num_glyphs);
    ASSERT_GT(count, 1000u);
    std::vector<GlyphCacheEntry *> by_index(count, nullptr);
    std::vector<GlyphCacheEntry *> newest_first;
    for (Uint32 i = 0; i < count; ++i) {
        const Uint32 index = static_cast<Uint32>((static_cast<unsigned long long>(i) * 7919u) % count);
        by_index[index] = VellixGetGlyph(&desc, index);
        ASSERT_NE(by_index[index], nullptr) << "glyph " << index;
        ASSERT_EQ(by_index[index]->index, index);
        newest_first.insert(newest_first.begin(), by_index[index]);
    }
    EXPECT_EQ(glyph_list(desc.face), newest_first);
    for (Uint32 index = 0; index < count; ++index)
        ASSERT_EQ(VellixGetGlyph(&desc, index), by_index[index]) << "glyph " << index;
    EXPECT_EQ(glyph_list(desc.face).size(), count);
}

// WenQuanYi Zen Hei Sharp carries 1-bit strikes from 12 to 16 px, which
// FreeType hands over as they are.  The cache keeps them as 8-bit coverage,
// each set bit full and each clear one empty, so the plain drawing calls
// draw them like any glyph and print nothing.  The same strike handed
// straight to VellixBlitFTBitmap is still refused with its message.
TEST_F(GlyphCacheTest, OneBitStrikesAreKeptAsFullCoverage) {
    constexpr int kSharpFace = 2;
    const Uint32 han = 0x4E2D;  // a Han character every strike has
    for (int size = 12; size <= 16; ++size) {
        const std::string what = "Sharp at " + std::to_string(size) + " px";
        FontDesc desc = describe(VELLIX_WQY_ZENHEI, size);
        desc.face_index = kSharpFace;
        ReferenceFace reference(VELLIX_WQY_ZENHEI, kSharpFace, size);
        ASSERT_NE(reference.get(), nullptr);
        const FT_UInt index = FT_Get_Char_Index(reference.get(), han);
        ASSERT_EQ(FT_Load_Glyph(reference.get(), index, FT_LOAD_RENDER), 0) << what;
        const FT_Bitmap &bits = reference.get()->glyph->bitmap;
        ASSERT_EQ(bits.pixel_mode, FT_PIXEL_MODE_MONO) << what << ": FreeType no longer hands this strike as bits";
        int set = 0;
        for (unsigned row = 0; row < bits.rows; ++row) {
            for (unsigned column = 0; column < bits.width; ++column)
                set += (bits.buffer[row * bits.pitch + column / 8] >> (7 - column % 8)) & 1;
        }
        ASSERT_GT(set, 0) << what;

        // Drawn by the plain call: every set bit of the first glyph lands
        // as full white at the least, and nothing is printed.
        SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, 0);
        {
            vtest::StdoutCapture out;
            EXPECT_EQ(SDL_RenderTextUTF8(surface, 2, 24, "\xE4\xB8\xAD\xE6\x96\x87", &desc, nullptr), 0) << what;
            EXPECT_EQ(out.take(), "") << what;
        }
        int lit = 0;
        for (int y = 0; y < surface->h; ++y) {
            const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(surface->pixels) +
                                                               y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) lit += row[x] == 0xFFFFFF;
        }
        EXPECT_GE(lit, set) << what;

        // The cached glyph: the strike's bits as coverage 0 or 255.
        ASSERT_EQ(VellixGetFontFace(&desc), 0) << what << ": " << SDL_GetError();
        const GlyphCacheEntry *g = VellixGetGlyph(&desc, index);
        ASSERT_NE(g, nullptr) << what;
        EXPECT_EQ(g->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY) << what;
        EXPECT_EQ(g->bitmap.num_grays, 256) << what;
        ASSERT_EQ(g->bitmap.rows, bits.rows) << what;
        ASSERT_EQ(g->bitmap.width, bits.width) << what;
        EXPECT_EQ(g->left, reference.get()->glyph->bitmap_left) << what;
        EXPECT_EQ(g->top, reference.get()->glyph->bitmap_top) << what;
        for (unsigned row = 0; row < bits.rows; ++row) {
            for (unsigned column = 0; column < bits.width; ++column) {
                const bool bit = (bits.buffer[row * bits.pitch + column / 8] >> (7 - column % 8)) & 1;
                ASSERT_EQ(g->bitmap.buffer[row * g->bitmap.pitch + column], bit ? 255 : 0)
                    << what << ", row " << row << ", column " << column;
            }
        }

        // FreeType's own 1-bit bitmap, handed straight to the compositing
        // call, is refused as before: its message, -1, nothing drawn.
        SDL_FillRect(surface, nullptr, 0);
        {
            vtest::StdoutCapture out;
            EXPECT_EQ(VellixBlitFTBitmap(surface, &bits, 2, 2, &desc), -1) << what;
            EXPECT_EQ(out.take(), "Unknown pixel type in font !") << what;
        }
        bool blank = true;
        for (int y = 0; y < surface->h; ++y) {
            const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(surface->pixels) +
                                                               y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) blank = blank && row[x] == 0;
        }
        EXPECT_TRUE(blank) << what;
        SDL_FreeSurface(surface);
    }
}

// Embedded strikes of 2 and 4 bits per pixel (the strikes fixture's A at
// its two strike sizes, each holding every level of its depth) are kept
// as 8-bit coverage, level l of a depth whose top level is t becoming
// l * 255 / t, so t is full coverage: 0, 85, 170, 255 and 0, 17, ..., 255.
TEST_F(GlyphCacheTest, GreyStrikesAreScaledToFullCoverage) {
    const struct {
        int size;
        unsigned char mode;
    } cases[] = {{FIXTURE_GREY2_SIZE, FT_PIXEL_MODE_GRAY2}, {FIXTURE_GREY4_SIZE, FT_PIXEL_MODE_GRAY4}};
    for (const auto &c : cases) {
        const std::string what = "strike at " + std::to_string(c.size) + " px";
        ReferenceFace reference(FIXTURE_PATH(FIXTURE_FONT_STRIKES), 0, c.size);
        ASSERT_NE(reference.get(), nullptr);
        const FT_UInt index = FT_Get_Char_Index(reference.get(), 'A');
        ASSERT_EQ(FT_Load_Glyph(reference.get(), index, FT_LOAD_RENDER), 0) << what;
        const FT_GlyphSlot slot = reference.get()->glyph;
        ASSERT_EQ(slot->bitmap.pixel_mode, c.mode) << what;
        unsigned top = 0;
        const std::vector<unsigned> levels = vtest::packed_levels(slot->bitmap, top);
        std::vector<bool> seen(top + 1, false);
        for (const unsigned level : levels) seen[level] = true;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(top + 1))
            << what << ": the fixture holds every level";

        FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT_STRIKES), c.size);
        ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
        const GlyphCacheEntry *g = VellixGetGlyph(&desc, index);
        ASSERT_NE(g, nullptr) << what;
        EXPECT_EQ(g->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY) << what;
        EXPECT_EQ(g->bitmap.num_grays, 256) << what;
        ASSERT_EQ(g->bitmap.rows, slot->bitmap.rows) << what;
        ASSERT_EQ(g->bitmap.width, slot->bitmap.width) << what;
        EXPECT_EQ(g->left, slot->bitmap_left) << what;
        EXPECT_EQ(g->top, slot->bitmap_top) << what;
        EXPECT_EQ(g->advance, (slot->metrics.horiAdvance + 63) >> 6) << what;
        std::vector<unsigned> coverage, expected;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned column = 0; column < g->bitmap.width; ++column)
                coverage.push_back(g->bitmap.buffer[row * g->bitmap.pitch + column]);
        for (const unsigned level : levels) expected.push_back(level * 255 / top);
        EXPECT_EQ(coverage, expected) << what;
    }
}

}  // namespace
