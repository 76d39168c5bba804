// The face cache: one entry per font key, newest first, with pixel metrics
// taken from the face's bounding box and height field.
#include "test_support.h"
#include "counting_source.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using vtest::CountingFilter;
using vtest::describe;
using vtest::face_list;

// The metrics an entry must carry, worked out here through a FreeType
// library of the test's own.
struct Metrics {
    // The first seven are whole pixels, except kerning, which is a flag bit. y_scale below is
    // FreeType's 16.16 factor from font units to 26.6 pixels, kept so a test can check which scale
    // it is working with.
    Sint32 bold_offset, underline_height, ascent, descent, height, line_skip, kerning;
    FT_Fixed y_scale;
};

// Opens the same face directly with FreeType and applies the formulas to its unscaled font units,
// so nothing here passes through the cache under test. A face that can't be opened records a
// failure and gives all zeros. The checks are EXPECT because ASSERT can't be used in a function
// that returns a value.
Metrics expected_metrics(const char *path, int face_index, int size) {
    Metrics m{};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path, face_index, &face), 0) << path;
    if (!face) return m;
    // The size is in 26.6 units, hence the 64. A width of 0 means the same as the height, and
    // resolutions of 0 mean 72 dpi, where one point is one pixel: size 14 gives 14 pixels per em.
    EXPECT_EQ(FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0), 0);
    const FT_Fixed y_scale = face->size->metrics.y_scale;
    m.y_scale = y_scale;
    // Integer division drops the fraction towards zero, so 14 gives 0 + 1 = 1 and 20 gives 1 + 1 =
    // 2.
    m.bold_offset = size / 20 + 1;
    // Rounded down to whole pixels: a thickness of 150 at scale 0.4375 is 66 in 26.6, and 66 >> 6
    // is 1. A thickness of 100 gives 44 and so 0, which the next line raises so that an underline
    // is at least one pixel high.
    m.underline_height = static_cast<Sint32>(FT_MulFix(face->underline_thickness, y_scale) >> 6);
    if (m.underline_height < 1) m.underline_height = 1;
    // Adding 63 before the shift rounds up: 2000 units at 0.4375 are 875 in 26.6, and 938 >> 6 is
    // 14.
    m.ascent = static_cast<Sint32>((FT_MulFix(face->bbox.yMax, y_scale) + 63) >> 6);
    // The same rounding goes towards positive infinity, so a negative value moves closer to the
    // baseline: -500 units become -219, and -156 >> 6 is -3, not -4. This relies on the right
    // shift of a negative number keeping its sign.
    m.descent = static_cast<Sint32>((FT_MulFix(face->bbox.yMin, y_scale) + 63) >> 6);
    // Both end rows count, hence the 1: 14 - (-3) + 1 = 18.
    m.height = m.ascent - m.descent + 1;
    m.line_skip = static_cast<Sint32>((FT_MulFix(face->height, y_scale) + 63) >> 6);
    // The masked bit itself, not 0 or 1: FreeType's kerning flag is 1 << 6, so a face with kerning
    // gives 64.
    m.kerning = static_cast<Sint32>(face->face_flags & FT_FACE_FLAG_KERNING);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return m;
}

// Compares every metric even after a mismatch, so one run shows all that differ. The scale is left
// out, being an input to the formulas.
void expect_metrics(const FaceCacheEntry &e, const Metrics &m, const std::string &what) {
    EXPECT_EQ(e.bold_offset, m.bold_offset) << what;
    EXPECT_EQ(e.underline_height, m.underline_height) << what;
    EXPECT_EQ(e.ascent, m.ascent) << what;
    EXPECT_EQ(e.descent, m.descent) << what;
    EXPECT_EQ(e.height, m.height) << what;
    EXPECT_EQ(e.line_skip, m.line_skip) << what;
    EXPECT_EQ(e.kerning, m.kerning) << what;
}

class FaceCacheTest : public vtest::LibraryTest {};

// ---------------------------------------------------------------------------
// Metrics

// vellix-test.ttf at 14 px is a face with y_scale 0.4375, bbox yMax 2000 and
// yMin -500, height 2400 and underline thickness 150; vellix-thin-underline
// has a thickness of 100.
TEST_F(FaceCacheTest, WorkedExample) {
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    // 28672 is 0.4375 in 16.16 (0.4375 * 65536). The literal values below hold only for this
    // scale, so a changed fixture stops the test here instead of failing on each of them.
    ASSERT_EQ(expected_metrics(desc.name, 0, 14).y_scale, 28672) << "the fixture no longer fits the example";
    ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
    const FaceCacheEntry &e = *desc.face;
    EXPECT_EQ(e.ascent, 14);
    EXPECT_EQ(e.descent, -3);
    EXPECT_EQ(e.height, 18);
    EXPECT_EQ(e.line_skip, 17);
    EXPECT_EQ(e.underline_height, 1) << "66 in 26.6 rounds down";
    EXPECT_EQ(e.bold_offset, 1);
    EXPECT_EQ(e.kerning, 64);

    FontDesc thin = describe(FIXTURE_PATH(FIXTURE_FONT_THIN_UNDERLINE), 14);
    ASSERT_EQ(VellixGetFontFace(&thin), 0) << SDL_GetError();
    EXPECT_EQ(thin.face->underline_height, 1) << "44 in 26.6 is 0 pixels, raised to 1";
}

TEST_F(FaceCacheTest, MetricsFollowTheFormulas) {
    struct Case {
        const char *path;
        int face_index;
        int size;
    };
    const Case cases[] = {
        {FIXTURE_PATH(FIXTURE_FONT), 0, 14},
        {FIXTURE_PATH(FIXTURE_FONT), 0, 15},
        {FIXTURE_PATH(FIXTURE_FONT), 0, 16},
        {FIXTURE_PATH(FIXTURE_FONT), 0, 20},
        {FIXTURE_PATH(FIXTURE_FONT_NOKERN), 0, 14},
        {FIXTURE_PATH(FIXTURE_FONT_THIN_UNDERLINE), 0, 15},
        {FIXTURE_PATH(FIXTURE_FONT_THIN_UNDERLINE), 0, 20},
        {FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 0, 16},
        {FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_WIDE_FACE, 14},
        {FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_WIDE_FACE, 20},
        {FIXTURE_PATH(FIXTURE_FONT_TALL), 0, 16},
        {VELLIX_DEJAVU_SANS, 0, 14},
        {VELLIX_DEJAVU_SANS, 0, 37},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.path) + " face " + std::to_string(c.face_index) + " at " +
                                 std::to_string(c.size);
        FontDesc desc = describe(c.path, c.size);
        // Set before the lookup, because the face index is part of the key that the lookup
        // compares.
        desc.face_index = c.face_index;
        // A failed lookup must end the test, since the next line dereferences desc.face.
        ASSERT_EQ(VellixGetFontFace(&desc), 0) << what << ": " << SDL_GetError();
        expect_metrics(*desc.face, expected_metrics(c.path, c.face_index, c.size), what);
    }
}

// The ascent comes from the bounding box, not from the ascender, and the
// underline rounds down: the wide collection face at 14 px tells both apart.
// (No fixture has a descender other than its bounding box's bottom.)
TEST_F(FaceCacheTest, BoundingBoxNotAscender) {
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 14);
    desc.face_index = FIXTURE_COLLECTION_WIDE_FACE;
    ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
    const FT_Face face = desc.face->face;
    const FT_Fixed y_scale = face->size->metrics.y_scale;
    // If the two were equal, the ascent check below could not tell which of them was used.
    ASSERT_NE(face->ascender, face->bbox.yMax);
    EXPECT_NE(desc.face->ascent, (FT_MulFix(face->ascender, y_scale) + 63) >> 6);
    // Rounding up and rounding down differ only when the scaled thickness is more than one pixel
    // and not a whole number of them. At one pixel or less, the minimum of 1 makes both results
    // the same.
    EXPECT_NE(desc.face->underline_height, (FT_MulFix(face->underline_thickness, y_scale) + 63) >> 6)
        << "the underline must round down";
}

TEST_F(FaceCacheTest, BoldOffsetTruncates) {
    // Pairs on either side of each step, and negative sizes to fix the direction of rounding: -19
    // / 20 is 0 and gives 1, where a division rounding down would give -1 + 1 = 0. -20 / 20 is -1
    // and gives 0.
    const struct {
        int size;
        Sint32 bold_offset;
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {39, 2}, {40, 3}, {59, 3}, {-19, 1}, {-20, 0}};
    for (const auto &c : cases) {
        FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), c.size);
        ASSERT_EQ(VellixGetFontFace(&desc), 0) << "size " << c.size << ": " << SDL_GetError();
        EXPECT_EQ(desc.face->bold_offset, c.bold_offset) << "size " << c.size;
        // The key holds the size as it was asked for, zero and negative ones included.
        EXPECT_EQ(desc.face->key.size, c.size);
    }
}

// ---------------------------------------------------------------------------
// Keys and the list

TEST_F(FaceCacheTest, OneEntryPerFontKey) {
    CountingFilter filter;
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    FaceCacheEntry *first = desc.face;
    EXPECT_EQ(filter.calls(), 1);
    EXPECT_EQ(filter.source(0).name_pointer, desc.name) << "the filter gets the description's own name field";
    // Compares raw bytes from the size field onwards, which needs the key's fields to lie in
    // FontDesc one after another, in FontKey's layout. Moving or adding a field in only one of the
    // two structs breaks this.
    EXPECT_EQ(std::memcmp(&first->key, &desc.size, sizeof(FontKey)), 0) << "the entry keeps the whole key";
    EXPECT_EQ(first->glyphs, nullptr);
    EXPECT_EQ(FT_Face(first->face)->size->metrics.y_ppem, 14);

    FontDesc again = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    // Cleared so that the pointer checked below must come from the second lookup and not be left
    // over from the first.
    desc.face = nullptr;
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    ASSERT_EQ(VellixGetFontFace(&again), 0);
    EXPECT_EQ(desc.face, first);
    EXPECT_EQ(again.face, first);
    EXPECT_EQ(filter.calls(), 1) << "a hit opens nothing";
    EXPECT_EQ(face_list().size(), 1u);
}

// Bytes after the terminator are part of the key.
TEST_F(FaceCacheTest, NamesDifferingAfterTheTerminator) {
    CountingFilter filter;
    FontDesc clean = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    FontDesc leftover = clean;
    // The fixture's path is shorter than the array, so this byte lies beyond the terminator, and
    // as a C string the name still gives the same file.
    leftover.name[VELLIX_NAME_SIZE - 1] = 'x';
    FontDesc middle = clean;
    // The first byte after the terminator, so that a difference is tried at both ends of the
    // unused part.
    middle.name[std::strlen(middle.name) + 1] = 'y';

    ASSERT_EQ(VellixGetFontFace(&clean), 0);
    ASSERT_EQ(VellixGetFontFace(&leftover), 0);
    ASSERT_EQ(VellixGetFontFace(&middle), 0);
    EXPECT_NE(clean.face, leftover.face);
    EXPECT_NE(clean.face, middle.face);
    EXPECT_NE(leftover.face, middle.face);
    EXPECT_NE(clean.face->face, leftover.face->face) << "each entry has a face of its own";
    EXPECT_EQ(leftover.face->key.name[VELLIX_NAME_SIZE - 1], 'x');
    EXPECT_EQ(filter.calls(), 3);
    EXPECT_EQ(face_list().size(), 3u);

    // Each resolves to its own entry again.
    FaceCacheEntry *const entries[] = {clean.face, leftover.face, middle.face};
    FontDesc *const descs[] = {&clean, &leftover, &middle};
    for (int i = 0; i < 3; ++i) {
        descs[i]->face = nullptr;
        ASSERT_EQ(VellixGetFontFace(descs[i]), 0);
        EXPECT_EQ(descs[i]->face, entries[i]) << "description " << i;
    }
    EXPECT_EQ(filter.calls(), 3);
}

TEST_F(FaceCacheTest, TwoSizesTwoEntriesNewestFirst) {
    CountingFilter filter;
    FontDesc at14 = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    FontDesc at15 = describe(FIXTURE_PATH(FIXTURE_FONT), 15);
    ASSERT_EQ(VellixGetFontFace(&at14), 0);
    ASSERT_EQ(VellixGetFontFace(&at15), 0);
    // ASSERT, because the checks below take at14 to be the tail of a list of exactly two.
    ASSERT_EQ(face_list(), (std::vector<FaceCacheEntry *>{at15.face, at14.face}));
    EXPECT_EQ(at14.face->next, nullptr);
    EXPECT_NE(at14.face->face, at15.face->face);
    EXPECT_EQ(at14.face->face->size->metrics.y_ppem, 14);
    EXPECT_EQ(at15.face->face->size->metrics.y_ppem, 15);
    EXPECT_EQ(filter.calls(), 2) << "each face reads its own data source";
    // FreeType reads from the stream as it needs data, so a source has to stay open as long as its
    // face.
    EXPECT_EQ(filter.open_sources(), 2);

    // Another face index of the same file is another key too.
    FontDesc wide = describe(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 14);
    // Copied before the index is changed, so the two descriptions differ in their face index
    // alone.
    FontDesc plain = wide;
    wide.face_index = FIXTURE_COLLECTION_WIDE_FACE;
    ASSERT_EQ(VellixGetFontFace(&plain), 0);
    ASSERT_EQ(VellixGetFontFace(&wide), 0);
    EXPECT_EQ(face_list(), (std::vector<FaceCacheEntry *>{wide.face, plain.face, at15.face, at14.face}));
    EXPECT_EQ(wide.face->face->face_index, FIXTURE_COLLECTION_WIDE_FACE);
}

// The glyph index of a character is whatever the face's character map in
// force says, also after a host selects another map on a cached face: the
// tallest glyph measured for U+00E9 is é under the Unicode map and È under
// the Apple Roman one.
TEST_F(FaceCacheTest, CharacterLookupsFollowTheFacesCharacterMap) {
    FontDesc desc = describe(VELLIX_DEJAVU_SANS, 20);
    ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
    const FT_Face face = desc.face->face;
    // FreeType selects a Unicode map by itself when it opens a face that has one, so this is the
    // map in force before the test changes anything.
    const FT_CharMap unicode = face->charmap;
    FT_CharMap roman = nullptr;
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->encoding == FT_ENCODING_APPLE_ROMAN) roman = face->charmaps[i];
    ASSERT_TRUE(unicode && roman);

    Uint16 text[2] = {0, 0};
    // UNICODE text has its high byte first on any host, so the low byte goes into the second byte
    // of the unit. The zero unit after it ends the text.
    reinterpret_cast<Uint8 *>(text)[1] = 0xE9;
    // Each map is used twice. By the second round both glyphs have been loaded, so a character
    // lookup remembered from the other map would show up as the wrong top.
    const FT_CharMap maps[] = {unicode, roman, unicode, roman};
    Sint32 tops[2] = {0, 0};
    for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(FT_Set_Charmap(face, maps[step]), 0);
        const FT_UInt index = FT_Get_Char_Index(face, 0xE9);
        // Takes a glyph index, not a character, so this expectation doesn't depend on how the text
        // call maps characters.
        const GlyphCacheEntry *expected = VellixGetGlyph(&desc, index);
        ASSERT_NE(expected, nullptr) << "step " << step;
        // Even steps use the Unicode map and odd ones the Apple Roman map, so each slot keeps the
        // top of one glyph.
        tops[step % 2] = expected->top;
        Sint32 max_top = -1;
        ASSERT_EQ(SDL_GetTextSizeUNICODE(text, &desc, nullptr, nullptr, nullptr, &max_top, nullptr, nullptr,
                                         nullptr, nullptr),
                  0);
        EXPECT_EQ(max_top, expected->top) << "step " << step << ": glyph " << index;
    }
    // With equal tops, the checks in the loop would pass whichever glyph had been measured.
    EXPECT_NE(tops[0], tops[1]) << "the two glyphs must be told apart";
    // The face belongs to the cache, so it gets back the map it was opened with.
    ASSERT_EQ(FT_Set_Charmap(face, unicode), 0);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(FaceCacheTest, NotScalablePrintedOnEveryAttempt) {
    CountingFilter filter;
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT_BITMAP), 14);
    // The whole output is compared, so the message must come without a newline and with nothing
    // around it.
    const std::string expected = std::string("Font ") + desc.name + " is not scalable !";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // A new capture for each attempt, so the first message can't stand in for a missing second
        // one.
        vtest::StdoutCapture capture;
        EXPECT_EQ(VellixGetFontFace(&desc), -1) << "attempt " << attempt;
        EXPECT_EQ(capture.take(), expected) << "attempt " << attempt;
        EXPECT_EQ(SDL_FaceCache, nullptr) << "attempt " << attempt;
        // Failures are not cached: the second attempt reaches the filter again, which makes two
        // calls in all.
        EXPECT_EQ(filter.calls(), attempt) << "a failed key is opened again";
        EXPECT_TRUE(filter.all_closed_once()) << "attempt " << attempt;
    }
}

// Every failure leaves desc->face and the list as they were, closes the
// data source it was handed, and reports only what its kind reports.
TEST_F(FaceCacheTest, FailureLeavesEverythingAsItWas) {
    // 65536 px is beyond the ppem FreeType can hold; find its code here.
    FT_Error size_error = 0;
    {
        FT_Library library;
        FT_Face face;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, FIXTURE_PATH(FIXTURE_FONT), 0, &face), 0);
        size_error = FT_Set_Char_Size(face, 0, 65536L * 64, 0, 0);
        // Also frees the face, which belongs to this library.
        FT_Done_FreeType(library);
        ASSERT_NE(size_error, 0) << "FreeType accepts 65536 px: the case needs another size";
    }
    VellixError(size_error);
    // Copied into a string at once, because the next VellixError overwrites SDL's error text. The
    // table below points into both copies, so they have to outlive it.
    const std::string size_message = SDL_GetError();
    VellixError(FT_Err_Unknown_File_Format);
    const std::string format_message = SDL_GetError();

    const struct {
        const char *what;
        const char *path;
        int size;
        int face_index;
        bool printed;
        // The report through SDL's error string: that text, any FreeType
        // error when empty, none of the library's when null.
        const char *sdl_error;
    } cases[] = {
        {"missing file", FIXTURE_MISSING_FONT, 14, 0, false, nullptr},
        {"not a font", FIXTURE_PATH(FIXTURE_NOT_A_FONT), 14, 0, false, format_message.c_str()},
        {"face index beyond the file", FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 14, FIXTURE_COLLECTION_FACES, false,
         ""},
        {"bitmap font", FIXTURE_PATH(FIXTURE_FONT_BITMAP), 14, 0, true, nullptr},
        {"colour strike font", FIXTURE_PATH(FIXTURE_FONT_CBDT), FIXTURE_CBDT_PPEM, 0, true, nullptr},
        {"size FreeType refuses", FIXTURE_PATH(FIXTURE_FONT), 65536, 0, false, size_message.c_str()},
    };

    CountingFilter filter;
    // One good entry first, so that the list has a head, and descriptions a face, that a failing
    // lookup could wrongly change.
    FontDesc held = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&held), 0);
    FaceCacheEntry *const head = SDL_FaceCache;

    for (const auto &c : cases) {
        FontDesc desc = describe(c.path, c.size);
        desc.face_index = c.face_index;
        // Starts from a real entry, so a failure that reset the pointer to null would be noticed
        // too.
        desc.face = held.face;
        // Replaces the text left by the row before, which could otherwise pass for this row's
        // report.
        SDL_SetError("untouched");
        vtest::StdoutCapture capture;
        EXPECT_EQ(VellixGetFontFace(&desc), -1) << c.what;
        const std::string printed = capture.take();
        EXPECT_EQ(desc.face, held.face) << c.what;
        EXPECT_EQ(SDL_FaceCache, head) << c.what;
        EXPECT_EQ(head->next, nullptr) << c.what;
        EXPECT_EQ(printed.empty(), !c.printed) << c.what << ": " << printed;
        if (!c.sdl_error) {
            // SDL may have set an error of its own here, so only a text that begins with FreeType
            // is ruled out. rfind with position 0 tests just the prefix.
            EXPECT_NE(std::string(SDL_GetError()).rfind("FreeType", 0), 0u) << c.what << ": " << SDL_GetError();
        } else if (*c.sdl_error) {
            EXPECT_EQ(SDL_GetError(), std::string(c.sdl_error)) << c.what;
        } else {
            // The trailing "error " matters: an unlisted code reads "FreeType : Unknown error" and
            // doesn't match.
            EXPECT_EQ(std::string(SDL_GetError()).rfind("FreeType error ", 0), 0u) << c.what << ": " << SDL_GetError();
        }
        // Looks at the newest source alone, because the held face's source is still open and must
        // stay so.
        EXPECT_TRUE(filter.newest_closed_once()) << c.what;
    }
    EXPECT_EQ(filter.open_sources(), 1) << "only the face that opened keeps its source";
}

}  // namespace
