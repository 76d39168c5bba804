// Shaping one run: against HarfBuzz's own hb-shape command for real fonts
// of many scripts, and against the shaping fixtures' known numbers.
#include "layout/prepared_text.h"
#include "layout/shaper_hb.h"

#include "fonts/face_cache.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vellix::detail::ShapedGlyph;
using vellix::detail::Shaper;
using vellix::detail::ShapeRun;

constexpr const char *kNotoDir = "/usr/share/fonts/truetype/noto/";

std::vector<Uint32> code_points(const char *utf8) {
    std::vector<Uint32> out;
    const auto *s = reinterpret_cast<const unsigned char *>(utf8);
    while (*s) {
        Uint32 cp = *s;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2
                                 : cp >= 0xC0   ? 1
                                                : 0;
        if (extra) cp &= 0x3F >> extra;
        ++s;
        while (extra-- > 0) cp = (cp << 6) | (*s++ & 0x3F);
        out.push_back(cp);
    }
    return out;
}

// What hb-shape prints for the whole text, one run, through its FreeType
// functions at the size and ppem the face cache entry has.
std::vector<ShapedGlyph> hb_shape(const std::string &font, int size, const std::vector<Uint32> &text,
                                  const char *script, bool rtl, const char *language) {
    std::string command = std::string(VELLIX_HB_SHAPE) + " --font-funcs=ft --font-size=" + std::to_string(size * 64) +
                          " --font-ppem=" + std::to_string(size) + " --no-glyph-names --output-format=json" +
                          " --script=" + script + " --direction=" + (rtl ? "rtl" : "ltr") +
                          " --language=" + language + " --unicodes=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char unit[16];
        std::snprintf(unit, sizeof unit, "%sU+%04X", i ? "," : "", static_cast<unsigned>(text[i]));
        command += unit;
    }
    command += " '" + font + "'";
    std::vector<ShapedGlyph> glyphs;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return glyphs;
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    pclose(pipe);
    for (std::size_t at = output.find("{\"g\":"); at != std::string::npos; at = output.find("{\"g\":", at + 1)) {
        unsigned g = 0, cl = 0;
        int dx = 0, dy = 0, ax = 0, ay = 0;
        if (std::sscanf(output.c_str() + at, "{\"g\":%u,\"cl\":%u,\"dx\":%d,\"dy\":%d,\"ax\":%d,\"ay\":%d}", &g, &cl, &dx,
                        &dy, &ax, &ay) == 6)
            glyphs.push_back(ShapedGlyph{g, cl, ax, dx, dy});
    }
    return glyphs;
}

class ShaperTest : public vtest::LibraryTest {
protected:
    FaceCacheEntry *open(const std::string &path, int size) {
        FontDesc desc = vtest::describe(path.c_str(), size);
        if (VellixGetFontFace(&desc) != 0) return nullptr;
        return desc.face;
    }

    std::vector<ShapedGlyph> shape(FaceCacheEntry *face, const std::vector<Uint32> &text, hb_script_t script,
                                   bool rtl, const char *language, Sint32 start = 0, Sint32 length = -1) {
        const ShapeRun run{text.data(), static_cast<Sint32>(text.size()), start,
                           length < 0 ? static_cast<Sint32>(text.size()) - start : length,
                           script, rtl, language};
        const Sint32 count = shaper_.shape(face, run);
        std::vector<ShapedGlyph> glyphs;
        for (Sint32 i = 0; i < count; ++i) glyphs.push_back(shaper_.glyph(i));
        return glyphs;
    }

    Shaper shaper_;
};

struct OracleCase {
    const char *name;
    std::string font;
    int size;
    const char *text;
    const char *script;  // ISO 15924
    bool rtl;
    const char *language;
};

// Joining and lam-alef (Arabic), conjuncts, reph and a pre-base matra
// (Devanagari), marks on marks (Hebrew points, Thai tone marks), ligatures
// and GPOS kerning (DejaVu Sans), at round and odd sizes.  one_run: the
// whole line is one script at one embedding level, so a prepared text
// shapes it as one run (Arabic-Indic digits would take a level of their
// own; the Gothic letter a script of its own).
struct Oracle {
    OracleCase c;
    bool one_run;
};

std::vector<Oracle> oracle_cases() {
    const std::string dejavu = VELLIX_DEJAVU_SANS;
    const std::string noto = kNotoDir;
    return {
        {{"arabic", noto + "NotoSansArabic-Regular.ttf", 16, "مرحبا بالعالم، كيف حالك؟", "Arab", true, "ar"}, true},
        {{"arabic odd size", noto + "NotoSansArabic-Regular.ttf", 23, "لا إله إلا الله ١٢٣", "Arab", true, "ar"}, false},
        {{"arabic lam-alef", noto + "NotoSansArabic-Regular.ttf", 19, "لا سلام للأطفال", "Arab", true, "ar"}, true},
        {{"devanagari", noto + "NotoSansDevanagari-Regular.ttf", 16, "हिन्दी में धर्म और क्षत्रिय", "Deva", false, "hi"},
         true},
        {{"devanagari odd size", noto + "NotoSansDevanagari-Regular.ttf", 19, "स्त्री कृष्ण प्रार्थना", "Deva", false,
          "hi"},
         true},
        // The language picks Marathi's own forms of SHA and LA.
        {{"devanagari in marathi", noto + "NotoSansDevanagari-Regular.ttf", 16, "शाळा लहान", "Deva", false, "mr"},
         true},
        {{"hebrew", noto + "NotoSansHebrew-Regular.ttf", 16, "שָׁלוֹם עוֹלָם", "Hebr", true, "he"}, true},
        {{"thai", noto + "NotoSansThai-Regular.ttf", 16, "สวัสดีครับ ภาษาไทยน้ำ", "Thai", false, "th"}, true},
        {{"dejavu ligatures and kerning", dejavu, 16, "office fish AVATAR Wave To", "Latn", false, "en"}, true},
        {{"dejavu odd size", dejavu, 13, "ffi LT Yo P. Av", "Latn", false, "en"}, true},
        {{"gpos fixture", FIXTURE_PATH(FIXTURE_FONT_GPOS), 16, "AVAW VV", "Latn", false, "en"}, true},
        {{"liga fixture", FIXTURE_PATH(FIXTURE_FONT_LIGA), 16, "fif i", "Latn", false, "en"}, true},
        {{"astral fixture", FIXTURE_PATH(FIXTURE_FONT_ASTRAL), 16,
          "A\xF0\x90\x8D\x88"
          "A",
          "Goth", false, "en"},
         false},
    };
}

TEST_F(ShaperTest, OneRunEqualsHbShape) {
    for (const Oracle &o : oracle_cases()) {
        const OracleCase &c = o.c;

        SCOPED_TRACE(c.name);
        FaceCacheEntry *face = open(c.font, c.size);
        ASSERT_NE(face, nullptr);
        const std::vector<Uint32> text = code_points(c.text);
        const std::vector<ShapedGlyph> expected = hb_shape(c.font, c.size, text, c.script, c.rtl, c.language);
        const hb_script_t script = hb_script_from_string(c.script, -1);
        const std::vector<ShapedGlyph> got = shape(face, text, script, c.rtl, c.language);
        ASSERT_FALSE(expected.empty()) << "hb-shape printed no glyphs (" VELLIX_HB_SHAPE ")";
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("glyph " + std::to_string(i));
            EXPECT_EQ(got[i].index, expected[i].index);
            EXPECT_EQ(got[i].cluster, expected[i].cluster);
            EXPECT_EQ(got[i].x_advance, expected[i].x_advance);
            EXPECT_EQ(got[i].x_offset, expected[i].x_offset);
            EXPECT_EQ(got[i].y_offset, expected[i].y_offset);
        }
    }
}

// A prepared text of one such line shapes it as hb-shape does: the same
// glyphs, each placed where hb-shape's 26.6 pen puts it (accumulated from
// the line's left edge, rounded at each origin), and the line as wide as
// the final pen rounded.
TEST_F(ShaperTest, PreparedOneRunLineEqualsHbShape) {
    using Placed = std::tuple<Sint32, Sint32, Uint32>;  // x, rows up, glyph index
    for (const Oracle &o : oracle_cases()) {
        if (!o.one_run) continue;
        const OracleCase &c = o.c;
        SCOPED_TRACE(c.name);
        const std::vector<ShapedGlyph> expected = hb_shape(c.font, c.size, code_points(c.text), c.script, c.rtl,
                                                           c.language);
        ASSERT_FALSE(expected.empty()) << "hb-shape printed no glyphs (" VELLIX_HB_SHAPE ")";
        std::vector<Placed> want;
        long long pen = 0;
        for (const ShapedGlyph &g : expected) {
            want.emplace_back(vellix::detail::round_26_6(pen + g.x_offset), vellix::detail::round_26_6(g.y_offset),
                              g.index);
            pen += g.x_advance;
        }

        const FontDesc desc = vtest::describe(c.font.c_str(), c.size);
        VellixTextOptions options;
        std::memset(&options, 0, sizeof options);
        options.language = c.language;
        VellixText *text = VellixTextFromUTF8(c.text, &desc, nullptr, &options);
        ASSERT_NE(text, nullptr) << SDL_GetError();
        std::vector<Placed> got;
        for (const vellix::detail::Glyph &g : text->glyphs) {
            ASSERT_NE(g.entry, nullptr);
            got.emplace_back(g.x, vellix::detail::glyph_rise(g), g.entry->index);
        }
        ASSERT_EQ(text->lines.size(), 1u);
        EXPECT_EQ(text->lines[0].width, vellix::detail::round_26_6(pen));
        VellixTextFree(text);
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

// Each fixture isolates what only shaping does; glyph indices come from
// the font's glyph names, advances in 26.6 at 16 px (1 px = 64).
TEST_F(ShaperTest, FixturesShowKerningLigaturesAndAstralGlyphs) {
    FaceCacheEntry *gpos = open(FIXTURE_PATH(FIXTURE_FONT_GPOS), 16);
    ASSERT_NE(gpos, nullptr);
    EXPECT_EQ(gpos->kerning, 0) << "FreeType must see no kerning in the GPOS fixture";
    std::vector<Sint32> advances;
    for (const ShapedGlyph &g : shape(gpos, code_points("AVAW"), HB_SCRIPT_LATIN, false, nullptr))
        advances.push_back(g.x_advance);
    EXPECT_EQ(advances, (std::vector<Sint32>{(9 - 2) * 64, (9 - 1) * 64, (9 + 1) * 64, 11 * 64}));

    FaceCacheEntry *liga = open(FIXTURE_PATH(FIXTURE_FONT_LIGA), 16);
    ASSERT_NE(liga, nullptr);
    const std::vector<ShapedGlyph> fi = shape(liga, code_points("fi"), HB_SCRIPT_LATIN, false, nullptr);
    ASSERT_EQ(fi.size(), 1u);
    EXPECT_EQ(fi[0].index, FT_Get_Name_Index(liga->face, const_cast<char *>(FIXTURE_LIGA_GLYPH)));
    EXPECT_EQ(fi[0].cluster, 0u);
    EXPECT_EQ(fi[0].x_advance, 9 * 64);

    FaceCacheEntry *astral = open(FIXTURE_PATH(FIXTURE_FONT_ASTRAL), 16);
    ASSERT_NE(astral, nullptr);
    const std::vector<ShapedGlyph> hwair =
        shape(astral, std::vector<Uint32>{'A', FIXTURE_ASTRAL_CP, 'A'}, HB_SCRIPT_GOTHIC, false, nullptr);
    ASSERT_EQ(hwair.size(), 3u);
    EXPECT_EQ(hwair[1].index, FT_Get_Name_Index(astral->face, const_cast<char *>(FIXTURE_ASTRAL_GLYPH)));
    EXPECT_NE(hwair[1].index, 0u);
    EXPECT_EQ(hwair[1].cluster, 1u);
    EXPECT_EQ(hwair[1].x_advance, 9 * 64);
}

// A run cut out of a word is shaped with the word around it as context:
// its letters keep the joining forms they have in the whole word, and its
// clusters are offsets in the whole paragraph.
TEST_F(ShaperTest, RunsJoinAcrossTheirEdges) {
    FaceCacheEntry *face = open(std::string(kNotoDir) + "NotoSansArabic-Regular.ttf", 16);
    ASSERT_NE(face, nullptr);
    const std::vector<Uint32> word = code_points("سسس");  // initial, medial, final forms
    const std::vector<ShapedGlyph> whole = shape(face, word, HB_SCRIPT_ARABIC, true, "ar");
    ASSERT_EQ(whole.size(), 3u);
    // Visual order: the last letter (final form) comes first.
    for (Sint32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<ShapedGlyph> one = shape(face, word, HB_SCRIPT_ARABIC, true, "ar", i, 1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].cluster, static_cast<Uint32>(i));
        EXPECT_EQ(one[0].index, whole[2 - i].index);
    }
    // Alone, the middle letter is the isolated form, unlike any of the three.
    const std::vector<Uint32> alone{word[1]};
    const std::vector<ShapedGlyph> isolated = shape(face, alone, HB_SCRIPT_ARABIC, true, "ar");
    ASSERT_EQ(isolated.size(), 1u);
    for (const ShapedGlyph &g : whole) EXPECT_NE(isolated[0].index, g.index);
}

// HarfBuzz's font is made once per face entry, kept with it, and a run out
// of its paragraph shapes nothing.
TEST_F(ShaperTest, OneFontPerEntryAndRunsWithinTheirParagraph) {
    FaceCacheEntry *face = open(VELLIX_DEJAVU_SANS, 16);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(vellix::detail::face_record(face)->client.data, nullptr) << "made before any shaping";
    hb_font_t *font = vellix::detail::shaping_font(face);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(vellix::detail::shaping_font(face), font);
    EXPECT_EQ(vellix::detail::shaping_face(face)->font, font);

    const std::vector<Uint32> text = code_points("abc");
    EXPECT_EQ(shape(face, text, HB_SCRIPT_LATIN, false, nullptr, 2, 2).size(), 0u);
    EXPECT_EQ(shaper_.shape(face, ShapeRun{text.data(), 3, 2, 2, HB_SCRIPT_LATIN, false, nullptr}), -1);
    EXPECT_EQ(shaper_.shape(face, ShapeRun{text.data(), 3, 3, 0, HB_SCRIPT_LATIN, false, nullptr}), 0);
}

}  // namespace
