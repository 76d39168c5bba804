// Extremes: sizes at and beyond their range, glyphs too large for an SDL
// surface, tiny surfaces, empty clip rectangles, pens and baselines at the
// ends of int, very long texts, deeply nested tags and many font keys.  Each
// call must return, draw nothing outside the clip rectangle, and keep only
// what its caches hold.
#include "test_support.h"
#include "surface_checks.h"
#include "reference_face.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using Units = std::vector<Uint16>;

// UNICODE text (high byte first) from code point values; a zero unit is
// appended.
Units unicode(std::initializer_list<std::vector<unsigned>> parts) {
    Units text;
    for (const auto &part : parts)
        for (unsigned v : part) {
            Uint16 unit;
            auto *b = reinterpret_cast<Uint8 *>(&unit);
            b[0] = static_cast<Uint8>(v >> 8);
            b[1] = static_cast<Uint8>(v);
            text.push_back(unit);
        }
    text.push_back(0);
    return text;
}

std::vector<unsigned> chars(const char *s) {
    std::vector<unsigned> out;
    for (; *s; ++s) out.push_back(static_cast<unsigned char>(*s));
    return out;
}

std::vector<unsigned> size_tag(unsigned action, unsigned value) { return {0x08, TAG_SIZE, action, value}; }

int cache_entries() {
    int n = 0;
    for (const FaceCacheEntry *e = SDL_FaceCache; e; e = e->next) ++n;
    return n;
}

int cached_glyphs() {
    int n = 0;
    for (const FaceCacheEntry *e = SDL_FaceCache; e; e = e->next)
        for (const GlyphCacheEntry *g = e->glyphs; g; g = g->next) ++n;
    return n;
}

// A scratch surface, when there is one, whose rows hold its width: SDL 1.2
// keeps a surface's pitch in 16 bits, so a surface of 16384 or more 32-bit
// columns gets a pitch cut short and rows that overlap.
bool scratch_is_sound() {
    const SDL_Surface *s = VellixCharSurface;
    return !s || (s->pitch >= s->w * 4 && s->w <= 65535 && s->h <= 65535);
}

class Extremes : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        // The fallback reaches a real font, so every call can go on.
        std::strcpy(SDL_DefaultFont.name, FIXTURE_PATH(FIXTURE_FONT));
        surface_ = vtest::patterned_surface(64, 32);
        ASSERT_NE(surface_, nullptr);
        SDL_Rect clip = {8, 4, 48, 24};
        SDL_SetClipRect(surface_, &clip);
        before_ = vtest::pixels_of(surface_);
    }
    void TearDown() override {
        if (surface_) SDL_FreeSurface(surface_);
        vtest::LibraryTest::TearDown();
    }

    // Measures and draws text from src at (x, y): both must succeed, and
    // nothing outside the clip rectangle may change.
    void measure_and_draw(const Units &text, const FontDesc &src, int x, int y) {
        vtest::StdoutCapture quiet;
        Sint32 width = 0;
        EXPECT_EQ(SDL_GetTextSizeUNICODE(text.data(), &src, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr),
                  0);
        EXPECT_EQ(SDL_RenderTextUNICODE(surface_, x, y, text.data(), &src, nullptr), 0);
        quiet.take();
        EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));
        EXPECT_TRUE(scratch_is_sound());
    }

    SDL_Surface *surface_ = nullptr;
    std::vector<Uint8> before_;
};

// ---------------------------------------------------------------------------
// Sizes
// ---------------------------------------------------------------------------

struct SizeCase {
    const char *label;
    int source_size;
    std::vector<unsigned> text;
};

TEST_F(Extremes, SizesAtAndBeyondTheirRange) {
    std::vector<unsigned> additions;
    for (int i = 0; i < 40000; ++i) {
        const auto tag = size_tag(SIZE_ACTION_ADD, 0xFFFF);
        additions.insert(additions.end(), tag.begin(), tag.end());
    }
    additions.push_back('A');

    const SizeCase cases[] = {
        {"size 0", 0, chars("AV.")},
        {"size 1 by a tag", 14, [] { auto t = size_tag(SIZE_ACTION_SET, 1); t.push_back('A'); return t; }()},
        {"negative size", -20, chars("AV.")},
        {"INT_MIN", INT_MIN, chars("AV.")},
        {"INT_MAX and an addition", INT_MAX, [] { auto t = size_tag(SIZE_ACTION_ADD, 0xFFFF); t.push_back('A'); return t; }()},
        {"65535 by a tag", 14, [] { auto t = size_tag(SIZE_ACTION_SET, 0xFFFF); for (unsigned c : chars(". A")) t.push_back(c); return t; }()},
        {"a step back to size 0", 0, [] { auto t = size_tag(SIZE_ACTION_SET, 16); t.push_back('A'); t.push_back(0x08); t.push_back(TAG_STEP_BACK); t.push_back('V'); return t; }()},
        {"40000 additions past the top of int", 14, additions},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.label);
        FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), c.source_size);
        const int entries = cache_entries();
        measure_and_draw(unicode({c.text}), src, 10, 24);
        // At most one face per size the text reached, and the default's.
        EXPECT_LE(cache_entries() - entries, 3);
    }
}

// ---------------------------------------------------------------------------
// Glyphs too large for a surface
// ---------------------------------------------------------------------------

struct BitmapCase {
    unsigned width;
    unsigned rows;
    int style;
};

TEST_F(Extremes, BitmapsTooLargeForASurfaceAreRefusedCleanly) {
    const BitmapCase cases[] = {
        {16383, 2, 0},
        {16384, 2, 0},
        {20000, 2, 0},
        {65535, 1, 0},
        {65536, 1, 0},
        {70000, 1, 0},
        {1, 32767, 0},
        {1, 65535, 0},
        {1, 65536, 0},
        {1, 70000, 0},
        {1, 70000, STYLE_ITALIC},
        {8000, 40000 / 8, STYLE_ITALIC | STYLE_BOLD},
    };
    for (const BitmapCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.rows) + ", style " + std::to_string(c.style));
        std::vector<unsigned char> coverage(static_cast<std::size_t>(c.width) * c.rows, 255);
        FT_Bitmap bitmap{};
        bitmap.rows = c.rows;
        bitmap.width = c.width;
        bitmap.pitch = static_cast<int>(c.width);
        bitmap.buffer = coverage.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16);
        desc.style = c.style;
        ASSERT_EQ(VellixGetFontFace(&desc), 0);

        vtest::StdoutCapture capture;
        const int result = VellixBlitFTBitmap(surface_, &bitmap, 2, 10, &desc);
        const std::string printed = capture.take();
        // SDL 1.2 makes no surface 16384 or more columns wide or 65536 or
        // more rows high; the library then reports that it has none.  A
        // bitmap beyond the 16 bits of an SDL_Rect may also be skipped
        // without a word.
        const unsigned full_width = c.width + ((c.style & STYLE_ITALIC) ? static_cast<unsigned>(c.rows * 0.26f) : 0);
        if (c.width > 65535 || c.rows > 65535) {
            EXPECT_TRUE(result == 0 || result == -1);
        } else if (full_width >= 16384) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(printed.rfind("Can`t get char surface : ", 0), 0u) << printed;
        } else {
            EXPECT_EQ(result, 0) << printed;
        }
        EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));
        EXPECT_TRUE(scratch_is_sound()) << "scratch surface " << VellixCharSurface->w << " x " << VellixCharSurface->h
                                        << " with pitch " << VellixCharSurface->pitch;
    }
}

TEST_F(Extremes, GlyphsWiderThanASurfaceFromARealFont) {
    // U+2015, the horizontal bar, is one em wide and 0.07 em high in DejaVu
    // Sans: at 16000 its bitmap, slanted or not, still fits the widest
    // 32-bit surface SDL makes; at the larger sizes it is beyond the glyph
    // cache's bound, or beyond what FreeType renders at all, and skipped.
    for (unsigned size : {16000u, 16400u, 30000u, 65535u}) {
        SCOPED_TRACE("size " + std::to_string(size));
        FontDesc src = vtest::describe(VELLIX_DEJAVU_SANS, 16);
        measure_and_draw(unicode({size_tag(SIZE_ACTION_SET, size), {0x2015}}), src, 0, 24);
        src.style = STYLE_ITALIC | STYLE_BOLD | STYLE_UNDERLINE;
        measure_and_draw(unicode({size_tag(SIZE_ACTION_SET, size), {0x2015}}), src, -100, 24);
    }
}

// ---------------------------------------------------------------------------
// Glyphs beyond the bound: wider or taller than 16384 pixels, or more than
// 64 MiB of coverage, are glyphs that can't be loaded
// ---------------------------------------------------------------------------

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct BoundCase {
    unsigned code_point;
    int size;
    bool kept;
};

TEST_F(Extremes, GlyphsBeyondTheBoundAreSkippedLikeGlyphsThatCantBeLoaded) {
    // In DejaVu Sans the horizontal bar is exactly one size wide and the
    // vertical line one size tall; the full block reaches 64 MiB between
    // sizes 8400 and 8600.
    const BoundCase cases[] = {
        {0x2015, 16384, true},
        {0x2015, 16385, false},
        {0x007C, 16384, true},
        {0x007C, 16385, false},
        {0x2588, 8400, true},
        {0x2588, 8600, false},
    };
    for (const BoundCase &c : cases) {
        char label[40];
        std::snprintf(label, sizeof label, "U+%04X at size %d", c.code_point, c.size);
        SCOPED_TRACE(label);
        // FreeType's own rendering of the glyph, for its size and pixels.
        const vtest::ReferenceFace reference(VELLIX_DEJAVU_SANS, 0, c.size);
        const FT_UInt index = FT_Get_Char_Index(reference.get(), c.code_point);
        ASSERT_EQ(FT_Load_Glyph(reference.get(), index, FT_LOAD_RENDER), 0);
        const FT_Bitmap &rendered = reference.get()->glyph->bitmap;
        const std::size_t coverage = static_cast<std::size_t>(rendered.rows) * static_cast<unsigned>(rendered.pitch);
        ASSERT_EQ(c.kept, rendered.width <= 16384 && rendered.rows <= 16384 && coverage <= 64 * kMiB)
            << rendered.width << " x " << rendered.rows;

        FontDesc desc = vtest::describe(VELLIX_DEJAVU_SANS, c.size);
        ASSERT_EQ(VellixGetFontFace(&desc), 0);
        const GlyphCacheEntry *glyph = VellixGetGlyph(&desc, index);
        ASSERT_EQ(glyph != nullptr, c.kept);
        if (glyph) {
            // Loaded and rendered in two steps, the glyph is FreeType's.
            EXPECT_EQ(glyph->bitmap.width, rendered.width);
            EXPECT_EQ(glyph->bitmap.rows, rendered.rows);
            EXPECT_EQ(glyph->left, reference.get()->glyph->bitmap_left);
            EXPECT_EQ(glyph->top, reference.get()->glyph->bitmap_top);
            EXPECT_EQ(std::memcmp(glyph->bitmap.buffer, rendered.buffer, coverage), 0);
        }

        // The plain calls skip it as they skip a glyph that can't be loaded:
        // no advance, no ink, no message; a prepared text in per-character
        // layout alike, and a shaped one with HarfBuzz's advance.
        const Units text = unicode({size_tag(SIZE_ACTION_SET, static_cast<unsigned>(c.size)), {c.code_point}, {0x08, TAG_STEP_BACK}});
        FontDesc src = vtest::describe(VELLIX_DEJAVU_SANS, 16);
        const std::vector<Uint8> drawn_before = vtest::pixels_of(surface_);
        vtest::StdoutCapture capture;
        Sint32 width = -1;
        EXPECT_EQ(SDL_GetTextSizeUNICODE(text.data(), &src, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr),
                  0);
        EXPECT_EQ(SDL_RenderTextUNICODE(surface_, 8, 24, text.data(), &src, nullptr), 0);
        Sint32 prepared_width[2] = {-1, -1};
        for (int shaped = 0; shaped < 2; ++shaped) {
            VellixTextOptions options{};
            options.flags = shaped ? 0 : VELLIX_TEXT_PER_CHARACTER;
            VellixText *prepared = VellixTextFromUNICODE(text.data(), &src, nullptr, &options);
            ASSERT_NE(prepared, nullptr);
            EXPECT_EQ(VellixTextGetSize(prepared, &prepared_width[shaped], nullptr), 0);
            VellixTextFree(prepared);
        }
        EXPECT_EQ(capture.take(), "");
        if (c.kept) {
            EXPECT_EQ(width, glyph->advance);
        } else {
            EXPECT_EQ(width, 0);
            EXPECT_EQ(vtest::pixels_of(surface_), drawn_before);
        }
        EXPECT_EQ(prepared_width[0], width);
        // Shaped, the glyph keeps HarfBuzz's advance (a third of the size
        // or more for these three).
        EXPECT_GT(prepared_width[1], c.size / 4);
        EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));
    }
}

// The peak resident set since the last reset, and the resident set now, in
// bytes, from /proc/self/status; writing 5 to /proc/self/clear_refs resets
// the peak to the resident set.  0 where there is no such file.
std::size_t status_bytes(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field))) * 1024;
    return 0;
}

bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// A 58-byte UTF-8 text whose size tags reach 20000 to 30000 pixels: without
// the bound, each of its ten glyphs is a bitmap of 190 to 420 MiB, rendered
// by FreeType and copied into the glyph cache, 3 GiB in all.
std::string huge_glyphs_text() {
    std::string text;
    const unsigned sizes[] = {30000, 28000, 26000, 24000, 22000, 20000, 29000, 27000};
    const char letters[] = "MW@BHNQD";
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned size = sizes[i];
        text += "\x08\x02\x02";
        text += static_cast<char>(0xE0 | (size >> 12));
        text += static_cast<char>(0x80 | ((size >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (size & 0x3F));
        text += letters[i];
    }
    text += "%&";
    return text;
}

TEST_F(Extremes, HugeSizeTagsKeepThePeakMemorySmall) {
    const std::string text = huge_glyphs_text();
    ASSERT_EQ(text.size(), 58u);
    FontDesc src = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    // Open the face first, so the peak counts the glyphs alone.
    ASSERT_EQ(VellixGetFontFace(&src), 0);
    if (!reset_peak()) GTEST_SKIP() << "the peak resident set can't be reset here";
    const std::size_t resident = status_bytes("VmRSS:");

    vtest::StdoutCapture quiet;
    Sint32 width = 0;
    EXPECT_EQ(SDL_GetTextSizeUTF8(text.c_str(), &src, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(SDL_RenderTextUTF8(surface_, 8, 24, text.c_str(), &src, nullptr), 0);
    for (Uint32 flags : {0u, static_cast<Uint32>(VELLIX_TEXT_PER_CHARACTER)}) {
        VellixTextOptions options{};
        options.flags = flags;
        VellixText *prepared = VellixTextFromUTF8(text.c_str(), &src, nullptr, &options);
        ASSERT_NE(prepared, nullptr) << SDL_GetError();
        EXPECT_EQ(VellixTextDraw(surface_, 8, 4, prepared), 0);
        VellixTextFree(prepared);
    }
    quiet.take();

    const std::size_t peak = status_bytes("VmHWM:");
    EXPECT_LT(peak - resident, 64 * kMiB) << "peak " << peak / kMiB << " MiB, from " << resident / kMiB << " MiB";
    for (const FaceCacheEntry *face = SDL_FaceCache; face; face = face->next)
        for (const GlyphCacheEntry *g = face->glyphs; g; g = g->next) {
            EXPECT_LE(g->bitmap.width, 16384u);
            EXPECT_LE(g->bitmap.rows, 16384u);
            EXPECT_LE(static_cast<std::size_t>(g->bitmap.rows) * static_cast<unsigned>(g->bitmap.pitch), 64 * kMiB);
        }
    EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));
}

// ---------------------------------------------------------------------------
// Surfaces, clip rectangles and positions
// ---------------------------------------------------------------------------

TEST_F(Extremes, OnePixelSurface) {
    SDL_Surface *tiny = vtest::patterned_surface(1, 1);
    ASSERT_NE(tiny, nullptr);
    FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    src.style = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE;
    const Units text = unicode({chars("AVW .p")});
    for (int x : {-20, -1, 0, 1}) {
        for (int y : {-1, 0, 1, 12}) {
            vtest::StdoutCapture quiet;
            EXPECT_EQ(SDL_RenderTextUNICODE(tiny, x, y, text.data(), &src, nullptr), 0) << x << ", " << y;
        }
    }
    SDL_FreeSurface(tiny);
}

TEST_F(Extremes, EmptyClipRectangleDrawsNothing) {
    FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    src.style = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE;
    const Units text = unicode({chars("AVW .p")});
    SDL_Rect empty = {20, 10, 0, 0};
    SDL_Rect outside = {200, 200, 10, 10};
    for (SDL_Rect *clip : {&empty, &outside}) {
        SDL_SetClipRect(surface_, clip);
        vtest::StdoutCapture quiet;
        EXPECT_EQ(SDL_RenderTextUNICODE(surface_, 18, 20, text.data(), &src, nullptr), 0);
        quiet.take();
        EXPECT_EQ(vtest::pixels_of(surface_), before_) << "clip " << clip->x << ", " << clip->y;
    }
}

TEST_F(Extremes, PensAndBaselinesAtTheEndsOfInt) {
    FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    src.style = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE;
    const Units text = unicode({chars("AVW .p")});
    const int xs[] = {INT_MIN, INT_MIN + 1, -65536 + 10, -32769, -32768, 32760, 32767, 32768, 65536 + 10, INT_MAX - 3, INT_MAX};
    const int ys[] = {INT_MIN, -32768, 20, 32767, 65536 + 20, INT_MAX};
    for (int x : xs)
        for (int y : ys) {
            SCOPED_TRACE("pen " + std::to_string(x) + ", baseline " + std::to_string(y));
            measure_and_draw(text, src, x, y);
        }
}

// ---------------------------------------------------------------------------
// Long texts, nested tags, many font keys
// ---------------------------------------------------------------------------

// The advance of one character of vellix-test.ttf at a size, from FreeType.
int advance_of(unsigned code_point, int size) {
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library)) return -1;
    int advance = -1;
    if (!FT_New_Face(library, FIXTURE_PATH(FIXTURE_FONT), 0, &face)) {
        if (!FT_Set_Char_Size(face, 0, size * 64, 0, 0) &&
            !FT_Load_Glyph(face, FT_Get_Char_Index(face, code_point), FT_LOAD_RENDER))
            advance = static_cast<int>((face->glyph->metrics.horiAdvance + 63) >> 6);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return advance;
}

TEST_F(Extremes, TextsOfAHundredThousandCharacters) {
    constexpr int kLength = 100000;
    const int advance = advance_of('I', 16);
    ASSERT_GT(advance, 0);
    FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    src.style = STYLE_UNDERLINE;

    const std::string ascii(kLength, 'I');
    Sint32 width = 0;
    EXPECT_EQ(SDL_GetTextSizeASCII(ascii.c_str(), &src, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr),
              0);
    EXPECT_EQ(width, kLength * advance);
    EXPECT_EQ(SDL_RenderTextASCII(surface_, 0, 20, ascii.c_str(), &src, nullptr), 0);
    EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));

    const Units text = unicode({std::vector<unsigned>(kLength, 'I')});
    measure_and_draw(text, src, -kLength, 20);
    EXPECT_EQ(cached_glyphs(), 1);
}

TEST_F(Extremes, AThousandNestedTagsLeftOpen) {
    constexpr int kDepth = 1000;
    std::vector<unsigned> tags;
    for (int i = 0; i < kDepth; ++i) {
        if (i % 2) {
            const auto tag = size_tag(SIZE_ACTION_ADD, 1);
            tags.insert(tags.end(), tag.begin(), tag.end());
        } else {
            tags.insert(tags.end(), {0x08, TAG_COLOR, 1u + i % 255, 2, 3});
        }
    }
    const FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    const Units text = unicode({tags, chars("A.")});
    measure_and_draw(text, src, 10, 24);

    {
        vtest::StdoutCapture capture;
        SDL_RenderTextUNICODE(surface_, 10, 24, text.data(), &src, nullptr);
        EXPECT_NE(capture.take().find("Invalid font change tagging - 1000 unended tag(s) !\n"), std::string::npos);
    }

    // Carried into a destination, and closed again by as many step backs.
    FontDesc carried = src;
    ASSERT_EQ(SDL_RenderTextUNICODE(surface_, 10, 24, text.data(), &carried, &carried), 0);
    EXPECT_EQ(carried.size, 14 + kDepth / 2);
    std::vector<unsigned> steps;
    for (int i = 0; i < kDepth; ++i) steps.insert(steps.end(), {0x08, TAG_STEP_BACK});
    const Units back = unicode({steps, chars("A")});
    ASSERT_EQ(SDL_RenderTextUNICODE(surface_, 10, 24, back.data(), &carried, &carried), 0);
    EXPECT_EQ(carried.history, nullptr);
    EXPECT_EQ(carried.size, 14);
    EXPECT_EQ(carried.r, 255);
    EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));
}

// The fixture font served from memory: a thousand faces opened from files
// would hold a thousand files open.
std::vector<unsigned char> fixture_bytes;
SDL_RWops *from_memory(const char *) {
    return SDL_RWFromConstMem(fixture_bytes.data(), static_cast<int>(fixture_bytes.size()));
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

TEST_F(Extremes, AThousandDistinctFontKeys) {
    constexpr int kKeys = 1000;
    std::FILE *file = std::fopen(FIXTURE_PATH(FIXTURE_FONT), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char chunk[4096];
    std::size_t got;
    fixture_bytes.clear();
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) fixture_bytes.insert(fixture_bytes.end(), chunk, chunk + got);
    std::fclose(file);
    VellixLoad_Filter = from_memory;

    // One name, with different bytes after its terminator: each is a key of
    // its own.
    const Units text = unicode({chars("AV")});
    const auto pass = [&] {
        for (int i = 0; i < kKeys; ++i) {
            FontDesc src = vtest::describe("vellix-test", 16);
            std::snprintf(src.name + 12, 16, "%d", i);
            ASSERT_EQ(SDL_RenderTextUNICODE(surface_, 10, 24, text.data(), &src, nullptr), 0) << "key " << i;
        }
    };
    pass();
    EXPECT_EQ(cache_entries(), kKeys);
    EXPECT_EQ(cached_glyphs(), 2 * kKeys);

    // The same keys again find everything cached and hold on to nothing
    // more.
    const std::size_t heap = heap_in_use();
    pass();
    EXPECT_EQ(cache_entries(), kKeys);
    EXPECT_EQ(cached_glyphs(), 2 * kKeys);
    EXPECT_LE(heap_in_use(), heap + 4096);
    EXPECT_TRUE(vtest::same_outside_clip(surface_, before_));
}

}  // namespace
