// Font metrics without text: VellixGetFontMetrics against the fixture
// fonts' designed numbers and against FreeType asked directly, and
// VellixFontHasGlyph against their character maps.
#include "test_support.h"
#include "reference_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

namespace {

using vtest::describe;
using vtest::ReferenceFace;

class FontMetricsTest : public vtest::LibraryTest {};

Sint32 up(FT_Pos v) { return static_cast<Sint32>((v + 63) >> 6); }

// The numbers FreeType gives for face at its size, by the record's
// definitions.
VellixFontMetrics from_freetype(FT_Face face) {
    const FT_Size_Metrics &m = face->size->metrics;
    VellixFontMetrics out;
    std::memset(&out, 0, sizeof out);
    out.ascender = static_cast<Sint32>(m.ascender >> 6);
    out.descender = static_cast<Sint32>(m.descender >> 6);
    out.line_skip = up(FT_MulFix(face->height, m.y_scale));
    out.bbox_ascent = up(FT_MulFix(face->bbox.yMax, m.y_scale));
    out.bbox_descent = up(FT_MulFix(face->bbox.yMin, m.y_scale));
    out.bbox_height = out.bbox_ascent - out.bbox_descent + 1;
    out.underline_position = static_cast<Sint32>(FT_MulFix(face->underline_position, m.y_scale) >> 6);
    const Sint32 thickness = static_cast<Sint32>(FT_MulFix(face->underline_thickness, m.y_scale) >> 6);
    out.underline_thickness = thickness > 0 ? thickness : 1;
    out.max_advance = static_cast<Sint32>(m.max_advance >> 6);
    out.has_kerning = FT_HAS_KERNING(face) ? 1 : 0;
    out.fixed_width = FT_IS_FIXED_WIDTH(face) ? 1 : 0;
    out.family_name = face->family_name;
    out.style_name = face->style_name;
    return out;
}

std::string text_of(const VellixFontMetrics &m) {
    std::string out;
    for (Sint32 v : {m.ascender, m.descender, m.line_skip, m.bbox_ascent, m.bbox_descent, m.bbox_height,
                     m.underline_position, m.underline_thickness, m.max_advance, m.has_kerning, m.fixed_width})
        out += std::to_string(v) + " ";
    out += std::string(m.family_name ? m.family_name : "(null)") + " / " +
           (m.style_name ? m.style_name : "(null)");
    return out;
}

// The fixtures' numbers follow from their design (tests/fonts/README), at
// 2048 units per em: FreeType's size metrics round the hhea ascender up and
// its descender down and the widest advance to the nearest pixel; its
// underline position is the post table's (-256) less half the thickness,
// the bar's centre, which the record rounds down.
TEST_F(FontMetricsTest, MetricsAreTheDesignedOnesAndFreeTypes) {
    struct Case {
        const char *path;
        int face_index;
        int size;
        VellixFontMetrics expected;  // all but the names
        const char *family;
    };
    const Case cases[] = {
        // hhea 1900 / -500, bbox 2000 / -500, height 2400, thickness 150,
        // widest advance 1408.
        {FIXTURE_PATH(FIXTURE_FONT), 0, 16, {15, -4, 19, 16, -3, 20, -3, 1, 11, 1, 0, nullptr, nullptr}, "Vellix Test"},
        {FIXTURE_PATH(FIXTURE_FONT), 0, 14, {13, -4, 17, 14, -3, 18, -3, 1, 10, 1, 0, nullptr, nullptr}, "Vellix Test"},
        {FIXTURE_PATH(FIXTURE_FONT_NOKERN), 0, 16, {15, -4, 19, 16, -3, 20, -3, 1, 11, 0, 0, nullptr, nullptr}, "Vellix Test NoKern"},
        // Face 1: hhea 2200 / -600, bbox 2400 / -600, height 3000,
        // thickness 384, widest advance 2816.
        {FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_WIDE_FACE, 16, {18, -5, 24, 19, -4, 24, -4, 3, 22, 0, 0, nullptr, nullptr}, "Vellix Test Wide"},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.path) + " face " + std::to_string(c.face_index) + " at " +
                                 std::to_string(c.size);
        FontDesc desc = describe(c.path, c.size);
        desc.face_index = c.face_index;
        VellixFontMetrics got;
        std::memset(&got, 0x5A, sizeof got);
        ASSERT_EQ(VellixGetFontMetrics(&desc, &got), 0) << what << ": " << SDL_GetError();
        ASSERT_NE(desc.face, nullptr) << what;
        EXPECT_EQ(desc.face->key.size, c.size) << what;

        VellixFontMetrics expected = c.expected;
        expected.family_name = c.family;
        expected.style_name = "Regular";
        EXPECT_EQ(text_of(got), text_of(expected)) << what;

        ReferenceFace reference(c.path, c.face_index, c.size);
        ASSERT_NE(reference.get(), nullptr) << what;
        EXPECT_EQ(text_of(got), text_of(from_freetype(reference.get()))) << what;
        // The names are FreeType's own strings, kept by the cached face.
        EXPECT_EQ(got.family_name, desc.face->face->family_name) << what;
        EXPECT_EQ(got.style_name, desc.face->face->style_name) << what;
    }
}

// Real fonts, against FreeType alone, one of them monospaced, and the
// values the face cache entry holds.
TEST_F(FontMetricsTest, RealFontsAgreeWithFreeTypeAndTheirFaceEntry) {
    const struct {
        const char *path;
        int size;
        int fixed_width;
    } cases[] = {
        {VELLIX_DEJAVU_SANS, 14, 0},
        {VELLIX_DEJAVU_SANS, 31, 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 14, 1},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 20, 0},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.path) + " at " + std::to_string(c.size);
        FontDesc desc = describe(c.path, c.size);
        VellixFontMetrics got;
        ASSERT_EQ(VellixGetFontMetrics(&desc, &got), 0) << what << ": " << SDL_GetError();
        ReferenceFace reference(c.path, 0, c.size);
        ASSERT_NE(reference.get(), nullptr) << what;
        EXPECT_EQ(text_of(got), text_of(from_freetype(reference.get()))) << what;
        EXPECT_EQ(got.fixed_width, c.fixed_width) << what;

        const FaceCacheEntry &entry = *desc.face;
        EXPECT_EQ(got.line_skip, entry.line_skip) << what;
        EXPECT_EQ(got.bbox_ascent, entry.ascent) << what;
        EXPECT_EQ(got.bbox_descent, entry.descent) << what;
        EXPECT_EQ(got.bbox_height, entry.height) << what;
        EXPECT_EQ(got.underline_thickness, entry.underline_height) << what;
        EXPECT_EQ(got.has_kerning, entry.kerning ? 1 : 0) << what;
    }
}

// The same entry the measuring calls use: a second description with the
// same key resolves to it, and null metrics only opens the face.
TEST_F(FontMetricsTest, MetricsUseTheFaceCache) {
    FontDesc first = describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    ASSERT_EQ(VellixGetFontMetrics(&first, nullptr), 0);
    ASSERT_NE(first.face, nullptr);
    FontDesc second = describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    VellixFontMetrics got;
    ASSERT_EQ(VellixGetFontMetrics(&second, &got), 0);
    EXPECT_EQ(second.face, first.face);
    EXPECT_EQ(SDL_FaceCache, first.face);
    EXPECT_EQ(SDL_FaceCache->next, nullptr);
    Sint32 line_skip = 0;
    ASSERT_EQ(SDL_GetTextSizeASCII("A", &second, nullptr, nullptr, nullptr, nullptr, &line_skip, nullptr, nullptr,
                                   nullptr),
              0);
    EXPECT_EQ(got.line_skip, line_skip);
}

// A face that can't be opened: -1, nothing written, no fallback, and the
// description's face left as it was.
TEST_F(FontMetricsTest, FaceThatCannotBeOpenedWritesNothing) {
    const char *paths[] = {FIXTURE_MISSING_FONT, FIXTURE_PATH(FIXTURE_NOT_A_FONT)};
    for (const char *path : paths) {
        FontDesc desc = describe(path, 16);
        VellixFontMetrics got;
        std::memset(&got, 0x5A, sizeof got);
        VellixFontMetrics untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        vtest::StdoutCapture out;
        EXPECT_EQ(VellixGetFontMetrics(&desc, &got), -1) << path;
        EXPECT_EQ(VellixFontHasGlyph(&desc, 'A'), -1) << path;
        EXPECT_EQ(out.take(), "") << path;
        EXPECT_EQ(std::memcmp(&got, &untouched, sizeof got), 0) << path;
        EXPECT_EQ(desc.face, nullptr) << path;
        EXPECT_EQ(SDL_FaceCache, nullptr) << path;
    }
    VellixFontMetrics got;
    EXPECT_EQ(VellixGetFontMetrics(nullptr, &got), -1);
    EXPECT_NE(std::string(SDL_GetError()), "");
    EXPECT_EQ(VellixFontHasGlyph(nullptr, 'A'), -1);
}

TEST_F(FontMetricsTest, HasGlyphFollowsTheCharacterMap) {
    const struct {
        const char *path;
        Uint32 code_point;
        int expected;
    } cases[] = {
        {FIXTURE_PATH(FIXTURE_FONT), FIXTURE_PLAIN_CP, 1},
        {FIXTURE_PATH(FIXTURE_FONT), FIXTURE_LATIN1_CP, 1},
        {FIXTURE_PATH(FIXTURE_FONT), FIXTURE_SPACE_CP, 1},
        {FIXTURE_PATH(FIXTURE_FONT), FIXTURE_UNMAPPED_CP, 0},
        {FIXTURE_PATH(FIXTURE_FONT), 0x4E2D, 0},
        {FIXTURE_PATH(FIXTURE_FONT), FIXTURE_ASTRAL_CP, 0},
        {FIXTURE_PATH(FIXTURE_FONT_ASTRAL), FIXTURE_ASTRAL_CP, 1},
        {FIXTURE_PATH(FIXTURE_FONT_ASTRAL), FIXTURE_ASTRAL_CP + 1, 0},
        {FIXTURE_PATH(FIXTURE_FONT_ASTRAL), 0x110000, 0},
        {VELLIX_DEJAVU_SANS, 0x263A, 1},
        {VELLIX_DEJAVU_SANS, 0x4E2D, 0},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.path) + ", U+" + std::to_string(c.code_point);
        FontDesc desc = describe(c.path, 16);
        EXPECT_EQ(VellixFontHasGlyph(&desc, c.code_point), c.expected) << what;
        EXPECT_NE(desc.face, nullptr) << what;
        ReferenceFace reference(c.path, 0, 16);
        EXPECT_EQ(FT_Get_Char_Index(reference.get(), c.code_point) != 0, c.expected == 1) << what;
    }
}

}  // namespace
