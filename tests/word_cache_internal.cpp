// Shaping through the face entries' caches of words against shaping every
// span whole: glyph for glyph, line for line and caret for caret, in fonts
// whose words may be shaped alone and in fonts whose lookups reach across
// the space, in every script; and what the caches learn of a word, which
// is HarfBuzz's verdict on it.
#include "layout/prepared_text.h"
#include "layout/shaper_hb.h"
#include "layout/word_cache.h"

#include "fonts/face_cache.h"
#include "test_support.h"

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vellix::detail::enable_word_caches;
using vellix::detail::ShapedGlyph;

const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::vector<std::string> texts() {
    std::string many;  // more distinct words than a cache keeps
    for (int i = 0; i < 2600; ++i) many += "w" + std::to_string(i * 7919 % 10007) + (i % 40 == 39 ? "\n" : " ");
    return {
        "The lighthouse keeper climbed the winding stair each evening, and each evening the lamp was lit "
        "before the tide turned. The keeper kept a log of the ships that passed, the weather, the wind and "
        "the light; the log was read by no one, and the keeper kept it all the same.",
        "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs! "
        "Sphinx of black quartz, judge my vow. WAVE To AV Yo LT P. Ta",
        "Punctuation: (a), [b], {c}; \"quoted\" 'single' -- dash... ?! @#$%^&*_+=~`|\\/<>",
        "ffi office offline affluent fjord waffle fi fl ff ffl official efficient of if f i A V AVA V VA",
        "Caf\xC3\xA9 na\xC3\xAFve fa\xC3\xA7"
        "ade r\xC3\xA9sum\xC3\xA9 \xC3\x85ngstr\xC3\xB6m \xC3\x98re \xC3\x86sir "
        "\xC5\x93uvre \xC5\x81\xC3\xB3"
        "d\xC5\xBA \xC5\xA0KODA \xC7\x85 \xC8\x98\xC8\x9A \xC3\xA0 \xC3\xBF \xC2\xA0nbsp",
        "0123456789 3.14159 1,000,000 -42 +7 1/2 \xC2\xBD \xC2\xBC 10% $5.99 \xC2\xA3"
        "3",
        // Spans switch script and direction.
        "Hello \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 world "
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D again "
        "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 end 12 \xD8\xB3 34",
        "  leading spaces,   runs   of spaces and trailing ones   \n\nnext paragraph   ",
        // Right to left, with points, and words met again; Arabic and
        // Devanagari words of every kind.
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D "
        "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, \xD7\x94\xD7\x99\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.\n\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
        "\xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1 \xD8\xB5\xD8\xB9\xD8\xAF \xD8\xAD\xD8\xA7\xD8\xB1\xD8\xB3 "
        "\xD8\xA7\xD9\x84\xD9\x85\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 \xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1 "
        "\xE0\xA4\xB9\xE0\xA4\xB0 \xE0\xA4\xB6\xE0\xA4\xBE\xE0\xA4\xAE \xE0\xA4\xAA\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xB6 "
        "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xAC \xE0\xA4\xB9\xE0\xA4\xB0 \xE0\xA4\xB6\xE0\xA4\xBE\xE0\xA4\xAE "
        "\xE0\xA4\xA6\xE0\xA5\x81\xE0\xA4\xA8\xE0\xA4\xBF\xE0\xA4\xAF\xE0\xA4\xBE \xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xAC",
        // Characters that are never cached, among words that are.
        "a\xCC\x81 combining e\xCC\x80 marks, soft\xC2\xADhyphen, zero\xE2\x80\x8Dwidth \xE2\x80\x8Bjoiners, A\xEF\xB8\x8F "
        "\xE2\x80\x9C"
        "curly\xE2\x80\x9D \xE2\x80\x94 dash \xE2\x80\x99tis\xE2\x80\xA6 1\xE2\x81\x84"
        "2",
        // A mark or a joiner just after a space belongs with the space.
        "word \xCC\x81mark word \xE2\x80\x8Djoiner word \xEF\xB8\x8F"
        "vs \xF0\x9F\x8F\xBD"
        "mod end",
        many,
    };
}

std::vector<std::string> fonts() {
    return {kDejaVu + "DejaVuSans.ttf",
            kDejaVu + "DejaVuSerif.ttf",
            kNoto + "NotoSans-Regular.ttf",
            kNoto + "NotoSerif-Italic.ttf",
            FIXTURE_PATH(FIXTURE_FONT_GPOS),
            FIXTURE_PATH(FIXTURE_FONT_LIGA),
            FIXTURE_PATH(FIXTURE_FONT_SPACE_KERN),
            FIXTURE_PATH(FIXTURE_FONT_SPACE_LIGA),
            FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GSUB),
            FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GPOS)};
}

const std::string kFallbacks[] = {kNoto + "NotoSansArabic-Regular.ttf", kNoto + "NotoSansHebrew-Regular.ttf",
                                  kNoto + "NotoSansDevanagari-Regular.ttf"};

// Everything shaping decides, as a prepared text holds it and its queries
// answer.
struct Layout {
    std::vector<std::tuple<Uint32, Uint32, const void *, Sint32, Sint32, Sint32, Sint32, Sint32>> glyphs;
    std::vector<std::tuple<Uint32, Uint32, bool>> chars;
    std::vector<std::tuple<Sint32, Sint32, Sint32, Sint32, Sint32, Sint32, Sint32>> lines;
    std::vector<std::tuple<int, Sint32, Sint32, Sint32>> carets;
    Sint32 width = 0, height = 0;
};

Layout lay_out(const std::string &font, const std::string &text, Sint32 wrap_width, bool cached,
               const char *language = nullptr) {
    enable_word_caches(cached);
    FontDesc desc = vtest::describe(font.c_str(), 17);
    const char *fallbacks[] = {kFallbacks[0].c_str(), kFallbacks[1].c_str(), kFallbacks[2].c_str(), nullptr};
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = wrap_width;
    options.fallbacks = fallbacks;
    options.language = language;
    VellixText *t = VellixTextFromUTF8(text.c_str(), &desc, nullptr, &options);
    enable_word_caches(true);
    Layout out;
    if (!t) return out;
    for (const auto &g : t->glyphs)
        out.glyphs.emplace_back(g.cluster, g.run, g.entry, g.advance, g.x_offset, g.y_offset, g.x, vellix::detail::glyph_rise(g));
    for (const auto &c : t->chars) out.chars.emplace_back(c.first_glyph, c.glyph_count, c.continues);
    for (int i = 0; i < VellixTextGetLineCount(t); ++i) {
        VellixTextLine line{};
        EXPECT_EQ(VellixTextGetLine(t, i, &line), 0);
        out.lines.emplace_back(line.x, line.y, line.width, line.height, line.baseline, line.start, line.length);
    }
    for (Sint32 offset = 0; offset <= static_cast<Sint32>(text.size()); ++offset) {
        Sint32 x = 0, y = 0, h = 0;
        const int r = VellixTextGetCaret(t, offset, &x, &y, &h);
        out.carets.emplace_back(r, x, y, h);
    }
    out.width = t->width;
    out.height = t->height;
    VellixTextFree(t);
    return out;
}

void expect_same(const Layout &cached, const Layout &whole) {
    EXPECT_EQ(cached.glyphs, whole.glyphs);
    EXPECT_EQ(cached.chars, whole.chars);
    EXPECT_EQ(cached.lines, whole.lines);
    EXPECT_EQ(cached.carets, whole.carets);
    EXPECT_EQ(std::make_tuple(cached.width, cached.height), std::make_tuple(whole.width, whole.height));
}

class WordCacheTest : public vtest::LibraryTest {
protected:
    FaceCacheEntry *open(const std::string &path, int size) {
        FontDesc desc = vtest::describe(path.c_str(), size);
        if (VellixGetFontFace(&desc) != 0) return nullptr;
        return desc.face;
    }
};

// Prepared texts made with the caches (twice: filling them, then from
// them) and without: the same glyphs, clusters, advances, offsets and
// positions, the same lines and carets, unwrapped and wrapped.
TEST_F(WordCacheTest, CachedWordsGiveTheGlyphsOfWholeSpans) {
    for (const std::string &font : fonts()) {
        for (const std::string &text : texts()) {
            for (Sint32 wrap : {0, 160}) {
                SCOPED_TRACE(font + " wrap " + std::to_string(wrap) + ": " + text.substr(0, 40));
                const Layout whole = lay_out(font, text, wrap, false);
                ASSERT_FALSE(whole.glyphs.empty());
                for (int pass = 0; pass < 2; ++pass) expect_same(lay_out(font, text, wrap, true), whole);
            }
        }
    }
}

// Fonts whose class-based chained contexts see across the space (it is
// class 0, the class of every glyph a class definition leaves out): V
// changes before a space and x, x changes after A and a space, and both
// across a word B between them.  Whatever
// texts filled the caches before, each text gets the glyphs, lines and
// carets of shaping its spans whole: the words are first met where their
// neighbours leave them as they are, then where they change them, and
// the other way round.
TEST_F(WordCacheTest, NoTextTakesGlyphsFromTheTextsBeforeIt) {
    const char *texts[] = {
        "V A B V I ",
        "x x A B x ",
        "A x V x",
        "V x V x V x",
        "V A x",
        "B A I V ",
        "xV Ax V  x A  x",
        "V\nx A\nx",
        "x V A ",
        "AV xV x AV x",
        "V V V V V V x",
        "A A A A x A A A A ",
        "I V x B A x I ",
        "A x",
        "V x",
        "B x B x B V B",
        "I B x A B I V B x",
        "A B x",
        "V B I",
        "A B x V B I A B x",
    };
    for (const char *font : {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GSUB), FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GPOS)}) {
        for (int pass = 0; pass < 2; ++pass) {
            for (const char *text : texts) {
                for (Sint32 wrap : {0, 40}) {
                    SCOPED_TRACE(std::string(font) + " pass " + std::to_string(pass) + " wrap " +
                                 std::to_string(wrap) + ": " + text);
                    const Layout whole = lay_out(font, text, wrap, false);
                    ASSERT_FALSE(whole.glyphs.empty());
                    expect_same(lay_out(font, text, wrap, true), whole);
                }
            }
        }
    }
}

// The language picks the shape plan (and the words kept for it): an empty
// or unknown one is HarfBuzz's default, as for a buffer without one.
TEST_F(WordCacheTest, CachedWordsFollowTheLanguage) {
    const std::string font = kDejaVu + "DejaVuSans.ttf";
    const std::string text = texts()[0] + " fi\xC4\xB1 \xC4\xB0stanbul ffi office";
    for (const char *language : {static_cast<const char *>(nullptr), "", "tr", "x-none", "en", "tr", ""}) {
        SCOPED_TRACE(language ? language : "null");
        const Layout whole = lay_out(font, text, 0, false, language);
        for (int pass = 0; pass < 2; ++pass) expect_same(lay_out(font, text, 0, true, language), whole);
    }
}

std::vector<Uint32> utf32(const char *s) {
    std::vector<Uint32> out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p;) {
        Uint32 c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2
                                : c >= 0xC0   ? 1
                                              : 0;
        if (extra) c &= 0x3Fu >> extra;
        while (extra-- > 0) c = (c << 6) | (*p++ & 0x3Fu);
        out.push_back(c);
    }
    return out;
}

std::vector<std::tuple<Uint32, Uint32, Sint32, Sint32, Sint32>> shape(vellix::detail::Shaper &shaper,
                                                                      FaceCacheEntry *face,
                                                                      const std::vector<Uint32> &text, bool cached) {
    enable_word_caches(cached);
    const vellix::detail::ShapeRun run{
        text.data(), static_cast<Sint32>(text.size()), 0, static_cast<Sint32>(text.size()), HB_SCRIPT_LATIN, false,
        "en"};
    const Sint32 count = shaper.shape(face, run);
    enable_word_caches(true);
    std::vector<std::tuple<Uint32, Uint32, Sint32, Sint32, Sint32>> out;
    for (Sint32 i = 0; i < count; ++i) {
        const ShapedGlyph g = shaper.glyph(i);
        out.emplace_back(g.index, g.cluster, g.x_advance, g.x_offset, g.y_offset);
    }
    return out;
}

// Words whose lookups reach across the space are shaped with their
// neighbours, and still right: the kerning of the space, the ligature
// over it and the class-based contexts are there (the fixtures' numbers at
// 16 px, README of tests/fonts), with the caches filled with the words
// alone and with them empty.
TEST_F(WordCacheTest, WordsReachingAcrossTheSpaceAreShapedTogether) {
    vellix::detail::Shaper shaper;
    using G = std::tuple<Uint32, Uint32, Sint32, Sint32, Sint32>;
    const struct {
        const char *font;
        std::vector<const char *> alone;  // shaped first, to fill the cache
        const char *text;
        std::vector<G> glyphs;
    } cases[] = {
        {FIXTURE_PATH(FIXTURE_FONT_SPACE_KERN),
         {"A ", "V"},
         "A V",
         {G{3, 0, 448, 0, 0}, G{1, 1, 192, 0, 0}, G{7, 2, 576, 0, 0}}},
        {FIXTURE_PATH(FIXTURE_FONT_SPACE_LIGA), {"f ", "i"}, "f i", {G{15, 0, 576, 0, 0}}},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GSUB),
         {"V ", "x", "A ", "V A ", "B x"},
         "V x A x",
         {G{13, 0, 704, 0, 0}, G{1, 1, 256, 0, 0}, G{9, 2, 448, 0, 0}, G{1, 3, 256, 0, 0}, G{3, 4, 576, 0, 0},
          G{1, 5, 256, 0, 0}, G{14, 6, 576, 0, 0}}},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GPOS),
         {"V ", "x", "A ", "V A ", "B x"},
         "V x A x",
         {G{7, 0, 704, 0, 0}, G{1, 1, 256, 0, 0}, G{9, 2, 448, 0, 0}, G{1, 3, 256, 0, 0}, G{3, 4, 576, 0, 0},
          G{1, 5, 256, 0, 0}, G{9, 6, 448, 0, 64}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.font);
        FaceCacheEntry *face = open(c.font, 16);
        ASSERT_NE(face, nullptr);
        const std::vector<Uint32> text = utf32(c.text);
        EXPECT_EQ(shape(shaper, face, text, false), c.glyphs);
        for (const char *word : c.alone) shape(shaper, face, utf32(word), true);
        EXPECT_EQ(shape(shaper, face, text, true), c.glyphs);
        EXPECT_EQ(shape(shaper, face, text, true), c.glyphs);
    }
}

// A word shaped for the first time (a run of its own, so shaped alone and
// followed by the probe character) is kept with what HarfBuzz's flags say
// of it, and with its glyphs only when it is safe at both ends: a word
// whose lookups look past its start (x, whose rule looks back for A and a
// space; any Arabic word that starts with a joining letter), past its end
// (V, whose rule looks ahead for a space and x; a space kerned or joined
// to the next letter; every pair of a 'kern' table), or neither.
TEST_F(WordCacheTest, WordsAreKeptWithHarfBuzzsVerdict) {
    const struct {
        std::string font;
        const char *word;
        hb_script_t script;
        bool right_to_left;
        bool safe_start;
        bool safe_end;
    } cases[] = {
        {kDejaVu + "DejaVuSans.ttf", "office ", HB_SCRIPT_LATIN, false, true, true},
        {kDejaVu + "DejaVuSans.ttf", "AVATAR  ", HB_SCRIPT_LATIN, false, true, true},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GSUB), "A ", HB_SCRIPT_LATIN, false, true, true},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GSUB), "x ", HB_SCRIPT_LATIN, false, false, true},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GSUB), "V ", HB_SCRIPT_LATIN, false, true, false},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GPOS), "x ", HB_SCRIPT_LATIN, false, false, true},
        {FIXTURE_PATH(FIXTURE_FONT_CONTEXT_GPOS), "V ", HB_SCRIPT_LATIN, false, true, false},
        {FIXTURE_PATH(FIXTURE_FONT_SPACE_KERN), "B ", HB_SCRIPT_LATIN, false, true, false},
        {FIXTURE_PATH(FIXTURE_FONT_SPACE_LIGA), "f ", HB_SCRIPT_LATIN, false, true, false},
        {FIXTURE_PATH(FIXTURE_FONT), "B ", HB_SCRIPT_LATIN, false, true, false},
        {kNoto + "NotoSansArabic-Regular.ttf", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ", HB_SCRIPT_ARABIC, true, false,
         true},
        {kNoto + "NotoSansHebrew-Regular.ttf", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", HB_SCRIPT_HEBREW, true, true,
         true},
    };
    vellix::detail::Shaper shaper;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.font + ": " + c.word);
        FaceCacheEntry *face = open(c.font, 16);
        ASSERT_NE(face, nullptr);
        const std::vector<Uint32> word = utf32(c.word);
        const vellix::detail::ShapeRun run{word.data(), static_cast<Sint32>(word.size()), 0,
                                           static_cast<Sint32>(word.size()), c.script, c.right_to_left, nullptr};
        ASSERT_GT(shaper.shape(face, run), 0);
        vellix::detail::WordCache *cache = vellix::detail::word_cache(face);
        ASSERT_NE(cache, nullptr);
        const Sint32 props = vellix::detail::word_properties(*cache, face->face->charmap, c.script, c.right_to_left,
                                                             hb_language_get_default());
        ASSERT_GE(props, 0);
        Uint32 hash = vellix::detail::word_hash_start(props);
        for (Uint32 ch : word) hash = vellix::detail::word_hash_step(hash, ch);
        hash = vellix::detail::word_hash_end(hash);
        vellix::detail::KeptWord kept{};
        ASSERT_TRUE(vellix::detail::find_word(*cache, word.data(), static_cast<Uint32>(word.size()), props, hash, &kept));
        EXPECT_EQ(kept.safe_start, c.safe_start);
        EXPECT_EQ(kept.safe_end, c.safe_end);
        EXPECT_EQ(kept.count > 0, c.safe_start && c.safe_end);
    }
}

// A shaping call sees at most 30 non-starters in a row.  A base with 30
// acute accents shapes exactly as HarfBuzz shapes it in one call; with
// 31, the 31st is shaped in a call of its own after U+034F, whose glyph
// (HarfBuzz hides it: the space, no advance) and the 31st accent's join
// the base's cluster; the text's characters stay its own, with or without
// the caches.
TEST_F(WordCacheTest, NoCallSeesMoreThanThirtyMarksInARow) {
    FaceCacheEntry *face = open(kDejaVu + "DejaVuSans.ttf", 16);
    ASSERT_NE(face, nullptr);
    vellix::detail::Shaper shaper;
    using G = std::tuple<Uint32, Uint32, Sint32, Sint32, Sint32>;
    auto harfbuzz = [face](const std::vector<Uint32> &text) {
        hb_buffer_t *buffer = hb_buffer_create();
        hb_buffer_add_codepoints(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
        hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
        hb_shape(vellix::detail::shaping_font(face), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        std::vector<G> out;
        for (unsigned i = 0; i < count; ++i)
            out.emplace_back(infos[i].codepoint, infos[i].cluster, positions[i].x_advance, positions[i].x_offset,
                             positions[i].y_offset);
        hb_buffer_destroy(buffer);
        return out;
    };
    std::vector<Uint32> marks{'x'};
    for (int i = 0; i < 31; ++i) marks.push_back(0x0301u);
    const std::vector<Uint32> within(marks.begin(), marks.end() - 1);
    ASSERT_EQ(within.size(), 31u);
    for (bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "whole");
        EXPECT_EQ(shape(shaper, face, within, cached), harfbuzz(within));
        const std::vector<G> capped = shape(shaper, face, marks, cached);
        const std::vector<G> first = harfbuzz(within);
        ASSERT_EQ(capped.size(), first.size() + 2);
        EXPECT_EQ(std::vector<G>(capped.begin(), capped.begin() + static_cast<long>(first.size())), first);
        const FT_UInt space = FT_Get_Char_Index(face->face, ' ');
        EXPECT_EQ(capped[first.size()], (G{space, 0, 0, 0, 0})) << "the joiner";
        EXPECT_EQ(std::get<0>(capped.back()), std::get<0>(first.back())) << "the 31st accent";
        EXPECT_EQ(std::get<1>(capped.back()), 0u);
    }

    // Prepared, 40 accents stay 40 characters of the base's cluster.
    std::string text = "x";
    for (int i = 0; i < 40; ++i) text += "\xCC\x81";
    text += " y";
    for (bool cached : {true, false}) {
        const Layout laid = lay_out(kDejaVu + "DejaVuSans.ttf", text, 0, cached);
        ASSERT_EQ(laid.chars.size(), 43u);
        EXPECT_EQ(std::get<1>(laid.chars[0]), 42u) << "41 glyphs and the joiner's";
        for (std::size_t i = 1; i <= 40; ++i) EXPECT_TRUE(std::get<2>(laid.chars[i])) << i;
        EXPECT_FALSE(std::get<2>(laid.chars[41]));
    }
}

// A run is kept whole under its code points and the context HarfBuzz
// reads around it: an Arabic run whose first letter joins the letter
// before it, or the space, or nothing (the paragraph's start), and whose
// last letter joins the letter after it or not, gets each time the
// glyphs of shaping it with its own neighbours, whichever was kept first.
TEST_F(WordCacheTest, KeptRunsFollowTheirContext) {
    FaceCacheEntry *face = open(kNoto + "NotoSansArabic-Regular.ttf", 16);
    ASSERT_NE(face, nullptr);
    vellix::detail::Shaper shaper;
    using G = std::tuple<Uint32, Uint32, Sint32, Sint32, Sint32>;
    const std::string run = "\xD8\xA8\xD9\x84\xD9\x85";  // beh lam meem
    const std::string beh = "\xD8\xA8";
    const struct {
        std::string before, after;
    } contexts[] = {{"", ""}, {beh, ""}, {" ", ""}, {"", beh}, {beh, beh}, {"x ", " x"}};
    auto shape_run = [&](const std::string &before, const std::string &after, bool cached) {
        const std::vector<Uint32> paragraph = utf32((before + run + after).c_str());
        const Sint32 start = static_cast<Sint32>(utf32(before.c_str()).size());
        enable_word_caches(cached);
        const vellix::detail::ShapeRun r{paragraph.data(), static_cast<Sint32>(paragraph.size()), start, 3,
                                         HB_SCRIPT_ARABIC, true, nullptr};
        const Sint32 count = shaper.shape(face, r);
        enable_word_caches(true);
        std::vector<G> out;
        for (Sint32 i = 0; i < count; ++i) {
            const ShapedGlyph g = shaper.glyph(i);
            out.emplace_back(g.index, g.cluster - static_cast<Uint32>(start), g.x_advance, g.x_offset, g.y_offset);
        }
        return out;
    };
    std::vector<std::vector<G>> whole;
    for (const auto &c : contexts) whole.push_back(shape_run(c.before, c.after, false));
    EXPECT_NE(whole[0], whole[1]) << "the letter before changes the first";
    EXPECT_NE(whole[0], whole[3]) << "the letter after changes the last";
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < std::size(contexts); ++i) {
            SCOPED_TRACE("pass " + std::to_string(pass) + " context " + std::to_string(i));
            EXPECT_EQ(shape_run(contexts[i].before, contexts[i].after, true), whole[i]);
        }
    }
}

// The glyph of a character is the character map's: a host that selects
// another map gets that map's glyphs, not the words kept from the first.
TEST_F(WordCacheTest, AnotherCharacterMapForgetsTheWords) {
    FaceCacheEntry *face = open(kDejaVu + "DejaVuSans.ttf", 16);
    ASSERT_NE(face, nullptr);
    vellix::detail::Shaper shaper;
    // U+00E9 is e acute in Unicode; in the Macintosh Roman map code 0xE9
    // is E grave.
    const std::vector<Uint32> text = utf32("caf\xC3\xA9 caf\xC3\xA9 office ");
    const auto unicode = shape(shaper, face, text, true);
    FT_CharMap mac = nullptr;
    for (FT_Int i = 0; i < face->face->num_charmaps; ++i)
        if (face->face->charmaps[i]->encoding == FT_ENCODING_APPLE_ROMAN) mac = face->face->charmaps[i];
    ASSERT_NE(mac, nullptr);
    ASSERT_EQ(FT_Set_Charmap(face->face, mac), 0);
    const auto roman = shape(shaper, face, text, true);
    EXPECT_EQ(roman, shape(shaper, face, text, false));
    EXPECT_NE(roman, unicode);
}

}  // namespace
