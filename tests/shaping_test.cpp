// Shaped prepared text through the public calls: the per-character layout
// against the plain calls, fractional pens against HarfBuzz, what only
// shaping does on the fixtures, lines of mixed direction (display order,
// carets, hit tests), wrapping a right-to-left paragraph, and the fallback
// chain (marks on its bases included).
#include "layout_helpers.h"
#include "unicode_units.h"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <map>

namespace {

using layout::options;
using layout::Prepared;

constexpr const char *kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class ShapingTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    }

    Prepared unicode(const std::vector<unsigned> &text, const VellixTextOptions &o) {
        const std::vector<Uint16> units = vtest::unicode(text);
        return Prepared(VellixTextFromUNICODE(units.data(), &desc, nullptr, &o));
    }

    static Sint32 caret(const VellixText *text, Sint32 offset) {
        Sint32 x = -1;
        EXPECT_EQ(VellixTextGetCaret(text, offset, &x, nullptr, nullptr), 0) << SDL_GetError();
        return x;
    }

    FontDesc desc;
};

std::vector<unsigned> ascii(const char *s) { return std::vector<unsigned>(s, s + std::strlen(s)); }

std::vector<unsigned> join(std::initializer_list<std::vector<unsigned>> parts) {
    std::vector<unsigned> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Arabic and Hebrew words and digits spelled as code points, so the cases
// read in logical order.
const std::vector<unsigned> kSalam{0x0633, 0x0644, 0x0627, 0x0645};            // سلام
const std::vector<unsigned> kAlaykum{0x0639, 0x0644, 0x064A, 0x0643, 0x0645};  // عليكم
const std::vector<unsigned> kArabicDigits{0x0661, 0x0662};                     // ١٢
const std::vector<unsigned> kShalom{0x05E9, 0x05DC, 0x05D5, 0x05DD};           // שלום

// The per-character option lays a tagged line out exactly as the plain
// calls do: before every character the caret is the plain pen after the
// text up to it (SDL_GetTextSizeUTF8's width of that prefix, its tags
// included), and the line is as wide as the whole text measured.
TEST_F(ShapingTest, PerCharacterGivesThePlainCallsPositions) {
    struct Piece {
        const char *bytes;
        bool tag;
    };
    const std::vector<Piece> pieces = {
        {"Wavy AVATAR To", false},
        {"\x08\x01\x02\x02", true},  // bold on
        {" bold Te", false},
        {"\x08\x02\x02\x18", true},  // size 24
        {"Big Yo", false},
        {"\x08\xC2\x80", true},  // size back
        {" fi ffl, 0123!", false},
        {"\x08\xC2\x80", true},  // bold off
        {" last.", false},
    };
    std::string text;
    std::vector<Sint32> offsets;  // every character's start
    for (const Piece &p : pieces) {
        for (std::size_t i = 0; !p.tag && p.bytes[i]; ++i) offsets.push_back(static_cast<Sint32>(text.size() + i));
        text += p.bytes;
    }
    offsets.push_back(static_cast<Sint32>(text.size()));

    const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER);
    Prepared prepared(VellixTextFromUTF8(text.c_str(), &desc, nullptr, &o));
    ASSERT_TRUE(prepared) << SDL_GetError();
    for (const Sint32 offset : offsets) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        FontDesc end;
        std::memset(&end, 0, sizeof end);
        Sint32 width = -1;
        const std::string prefix = text.substr(0, static_cast<std::size_t>(offset));
        ASSERT_EQ(SDL_GetTextSizeUTF8(prefix.c_str(), &desc, &end, &width, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
                  0);
        VellixClearFontChangeHistory(&end);
        if (prefix.empty()) width = 0;
        EXPECT_EQ(caret(prepared.get(), offset), width);
    }
    Sint32 whole = -1, box = -1;
    ASSERT_EQ(SDL_GetTextSizeUTF8(text.c_str(), &desc, nullptr, &whole, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
              0);
    ASSERT_EQ(VellixTextGetSize(prepared.get(), &box, nullptr), 0);
    EXPECT_EQ(box, whole);
}

// Pens at fractional positions: DejaVu Sans at 15 px, where advances and
// kerning are fractions of a pixel, and words are shaped apart where the
// spaces allow it.  The caret before each cluster is HarfBuzz's advances
// up to it, added in 26.6 and only then rounded to a whole pixel (halves
// up), and so is the line's width; each glyph is drawn at its pen plus its
// offset, rounded the same way.  HarfBuzz shaping the whole line in a
// FreeType face of the same size gives the expected pens, and FreeType's
// own glyphs drawn there the expected picture.
TEST_F(ShapingTest, FractionalPensAreHarfBuzzAdvancesAddedThenRounded) {
    constexpr int kSize = 15;
    const char *const text = "Wavy AVATAR To fi, office Ty. Yoke LTA";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, VELLIX_DEJAVU_SANS, 0, &face), 0);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, kSize * 64, 0, 0), 0);
    hb_font_t *font = hb_ft_font_create_referenced(face);
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text, -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    const auto round = [](long long v) { return static_cast<Sint32>((v + 32) >> 6); };
    struct Placed {
        FT_UInt index;
        Sint32 x, y;  // the origin, whole pixels
    };
    std::vector<Placed> placed;
    std::map<Sint32, Sint32> expected;  // cluster start -> caret
    long long pen = 0;
    bool fractional = false;
    for (unsigned i = 0; i < count; ++i) {
        const Sint32 cluster = static_cast<Sint32>(infos[i].cluster);
        if (!expected.count(cluster)) expected[cluster] = round(pen);
        fractional = fractional || (pen % 64) != 0;
        placed.push_back({infos[i].codepoint, round(pen + positions[i].x_offset), round(positions[i].y_offset)});
        pen += positions[i].x_advance;
    }
    const Sint32 width = round(pen);
    expected[static_cast<Sint32>(std::strlen(text))] = width;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    ASSERT_TRUE(fractional) << "the pens at 15 px are whole pixels: pick another size";

    desc = vtest::describe(VELLIX_DEJAVU_SANS, kSize);
    const VellixTextOptions o = options();
    Prepared prepared(VellixTextFromUTF8(text, &desc, nullptr, &o));
    ASSERT_TRUE(prepared) << SDL_GetError();
    std::map<Sint32, Sint32> carets;
    for (const auto &e : expected) carets[e.first] = caret(prepared.get(), e.first);
    EXPECT_EQ(carets, expected);
    Sint32 box_width = -1;
    ASSERT_EQ(VellixTextGetSize(prepared.get(), &box_width, nullptr), 0);
    EXPECT_EQ(box_width, width);

    // The picture: each glyph's coverage as the alpha of an ARGB surface
    // (the source format a prepared text composites from) in the text's
    // colour, blitted by SDL, in the line's order (the box doesn't clip).
    VellixTextLine line;
    ASSERT_EQ(VellixTextGetLine(prepared.get(), 0, &line), 0);
    SDL_Surface *drawn = vtest::filled_surface(width + 20, 40, 0, 0, 0);
    SDL_Surface *picture = vtest::filled_surface(width + 20, 40, 0, 0, 0);
    for (const Placed &p : placed) {
        ASSERT_EQ(FT_Load_Glyph(face, p.index, FT_LOAD_RENDER), 0);
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        if (bitmap.width == 0 || bitmap.rows == 0) continue;
        SDL_Surface *ink = SDL_CreateRGBSurface(SDL_SRCALPHA, static_cast<int>(bitmap.width),
                                                static_cast<int>(bitmap.rows), 32, 0x00FF0000, 0x0000FF00,
                                                0x000000FF, 0xFF000000);
        ASSERT_NE(ink, nullptr);
        for (unsigned j = 0; j < bitmap.rows; ++j)
            for (unsigned i = 0; i < bitmap.width; ++i)
                static_cast<Uint32 *>(ink->pixels)[j * ink->pitch / 4 + i] =
                    0x00FFFFFFu | static_cast<Uint32>(bitmap.buffer[j * bitmap.pitch + i]) << 24;
        SDL_Rect at;
        at.x = static_cast<Sint16>(4 + p.x + face->glyph->bitmap_left);
        at.y = static_cast<Sint16>(2 + line.baseline - p.y - face->glyph->bitmap_top);
        SDL_BlitSurface(ink, nullptr, picture, &at);
        SDL_FreeSurface(ink);
    }
    FT_Done_FreeType(library);
    ASSERT_EQ(VellixTextDraw(drawn, 4, 2, prepared.get()), 0);
    EXPECT_TRUE(vtest::same_pixels(drawn, picture));
    SDL_FreeSurface(drawn);
    SDL_FreeSurface(picture);
}

// Properties only shaping gives, each isolated by a fixture: kerning kept
// in GPOS alone (in a right-to-left paragraph too), a ligature, and their
// carets; and a glyph above U+FFFF.  Advances at 16 px: the
// GPOS fixture's A, V 9 and W 11 with A V -2, V A -1, A W +1; the liga
// fixture's "fi" ligature 9.
TEST_F(ShapingTest, FixturesKernAndLigateOnlyWhenShaped) {
    struct Case {
        const char *font;
        const char *text;
        Uint32 flags;
        Sint32 width;
        std::vector<Sint32> carets;  // before each character, then the end
    };
    const Case cases[] = {
        {FIXTURE_PATH(FIXTURE_FONT_GPOS), "AVAW", 0, 7 + 8 + 10 + 11, {0, 7, 15, 25, 36}},
        {FIXTURE_PATH(FIXTURE_FONT_GPOS), "AVAW", VELLIX_TEXT_PER_CHARACTER, 9 + 9 + 9 + 11, {0, 9, 18, 27, 38}},
        // Latin inside a right-to-left paragraph is an even level: shaped
        // left to right, it keeps its order and its kerning.
        {FIXTURE_PATH(FIXTURE_FONT_GPOS), "AVAW", VELLIX_TEXT_RTL, 7 + 8 + 10 + 11, {0, 7, 15, 25, 36}},
        // One glyph for "fi": the caret between its letters halves it.
        {FIXTURE_PATH(FIXTURE_FONT_LIGA), "fi", 0, 9, {0, 5, 9}},
        // U+10348 (four bytes of UTF-8) is its own glyph, 9 wide, not the
        // missing-glyph box (8); offsets inside its sequence take its caret.
        {FIXTURE_PATH(FIXTURE_FONT_ASTRAL),
         "A\xF0\x90\x8D\x88"
         "A",
         0,
         27,
         {0, 9, 9, 9, 9, 18, 27}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text + " flags " + std::to_string(c.flags));
        desc = vtest::describe(c.font, 16);
        const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, c.flags);
        Prepared text(VellixTextFromUTF8(c.text, &desc, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 w = -1;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, nullptr), 0);
        EXPECT_EQ(w, c.width);
        std::vector<Sint32> carets;  // at every byte offset
        for (Sint32 k = 0; k <= static_cast<Sint32>(std::strlen(c.text)); ++k) {
            Sint32 x = -1;
            if (VellixTextGetCaret(text.get(), k, &x, nullptr, nullptr) == 0) carets.push_back(x);
        }
        EXPECT_EQ(carets, c.carets);
    }
    // Per character the ligature fixture draws f and i on their own.
    desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_LIGA), 16);
    const VellixTextOptions per_character = options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER);
    Prepared apart(VellixTextFromUTF8("fi", &desc, nullptr, &per_character));
    ASSERT_TRUE(apart);
    Sint32 f = -1, i = -1;
    ASSERT_EQ(SDL_GetTextSizeUTF8("f", &desc, nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(SDL_GetTextSizeUTF8("fi", &desc, nullptr, &i, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(caret(apart.get(), 1), f);
    EXPECT_EQ(caret(apart.get(), 2), i);
}

// A tag inside a ligature takes effect at the cluster's start: "fi" with
// a colour tag between its letters is one glyph drawn in the new colour,
// the same picture as the colour tag before it; per character the two
// letters keep their own colours.
TEST_F(ShapingTest, TagInsideALigatureTakesEffectAtTheClusterStart) {
    desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_LIGA), 16);
    const auto drawn = [&](const char *markup, Uint32 flags) {
        const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, flags);
        Prepared text(VellixTextFromMarkup(markup, &desc, nullptr, &o));
        EXPECT_TRUE(text) << SDL_GetError();
        SDL_Surface *s = vtest::filled_surface(40, 30, 0, 0, 0);
        if (text) {
            EXPECT_EQ(VellixTextDraw(s, 2, 2, text.get()), 0);
        }
        return s;
    };
    SDL_Surface *inside = drawn("f{#ff0000}i{/}", 0);
    SDL_Surface *before = drawn("{#ff0000}fi{/}", 0);
    SDL_Surface *inside_apart = drawn("f{#ff0000}i{/}", VELLIX_TEXT_PER_CHARACTER);
    SDL_Surface *before_apart = drawn("{#ff0000}fi{/}", VELLIX_TEXT_PER_CHARACTER);
    EXPECT_TRUE(vtest::same_pixels(inside, before));
    EXPECT_FALSE(vtest::same_pixels(inside_apart, before_apart));
    for (SDL_Surface *s : {inside, before, inside_apart, before_apart}) SDL_FreeSurface(s);
}

// The options' language reaches HarfBuzz: Marathi draws its own forms of
// SHA and LA (Noto Sans Devanagari's localized glyphs), Hindi the common
// ones, which are also what no language gives here.
TEST_F(ShapingTest, LanguageSelectsLocalizedForms) {
    desc = vtest::describe("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", 16);
    const std::vector<unsigned> text{0x0936, 0x0932};  // शल
    const auto drawn = [&](const char *language) {
        VellixTextOptions o = options();
        o.language = language;
        Prepared prepared = unicode(text, o);
        EXPECT_TRUE(prepared) << SDL_GetError();
        SDL_Surface *s = vtest::filled_surface(60, 40, 0, 0, 0);
        if (prepared) {
            EXPECT_EQ(VellixTextDraw(s, 2, 2, prepared.get()), 0);
        }
        return s;
    };
    SDL_Surface *hindi = drawn("hi");
    SDL_Surface *marathi = drawn("mr");
    SDL_Surface *none = drawn(nullptr);
    EXPECT_FALSE(vtest::same_pixels(hindi, marathi));
    EXPECT_TRUE(vtest::same_pixels(hindi, none));
    for (SDL_Surface *s : {hindi, marathi, none}) SDL_FreeSurface(s);
}

// Lines of mixed direction in DejaVu Sans (which has Latin, Arabic and
// Hebrew), each given as the display order it must have: the logical
// indices of its characters from left to right, and each character's
// direction.  A left-to-right character's caret is its left edge, a
// right-to-left one's its right edge, and the caret at the text's end is
// on the last character's trailing edge; so the carets tell boundaries
// between neighbours in display order, each boundary told twice must
// agree, and they must grow from left to right.  Lines align with START,
// right in a right-to-left paragraph.  Every boundary hit-tests to an
// offset whose caret is there.
TEST_F(ShapingTest, MixedDirectionLinesInDisplayOrderWithLogicalCarets) {
    struct Case {
        const char *name;
        std::vector<unsigned> text;
        Uint32 flags;
        std::vector<int> display;  // logical indices, left to right
        const char *directions;    // L or R for each logical character
        bool rtl_paragraph;
    };
    const Case cases[] = {
        // Left-to-right paragraph: European digits after Arabic become
        // Arabic numbers (W2), two levels up, left of the Arabic word, and
        // the space between them goes with the Arabic.
        {"latin, arabic, digits",
         join({ascii("ab "), kSalam, ascii(" 12 cd")}),
         0,
         {0, 1, 2, 8, 9, 7, 6, 5, 4, 3, 10, 11, 12},
         "LLLRRRRRLLLLL",
         false},
        // Right-to-left paragraph (its first strong letter is Arabic):
        // Latin, and the European digits after it (W7), run left to right
        // inside it.
        {"arabic, latin, digits",
         join({kSalam, ascii(" abc 123")}),
         0,
         {5, 6, 7, 8, 9, 10, 11, 4, 3, 2, 1, 0},
         "RRRRRLLLLLLL",
         true},
        // Arabic-Indic digits keep their left-to-right order between two
        // Arabic words.
        {"arabic with arabic-indic digits",
         join({kSalam, ascii(" "), kArabicDigits, ascii(" "), kAlaykum}),
         0,
         {12, 11, 10, 9, 8, 7, 5, 6, 4, 3, 2, 1, 0},
         "RRRRRLLRRRRRR",
         true},
        // Forced left to right: the Hebrew word still runs right to left,
        // but the paragraph's end is on the right.
        {"hebrew forced left to right",
         join({kShalom, ascii(" ok")}),
         VELLIX_TEXT_LTR,
         {3, 2, 1, 0, 4, 5, 6},
         "RRRRLLL",
         false},
        // Forced right to left: Latin (the space between two Latin words
        // too) runs left to right inside it, and START aligns it right.
        {"latin forced right to left", ascii("ab cd"), VELLIX_TEXT_RTL, {0, 1, 2, 3, 4}, "LLLLL", true},
    };
    constexpr Sint32 kBox = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepared text = unicode(c.text, options(kBox, VELLIX_ALIGN_START, 0, 0, c.flags));
        ASSERT_TRUE(text) << SDL_GetError();
        ASSERT_EQ(VellixTextGetLineCount(text.get()), 1);
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        EXPECT_EQ(line.x, c.rtl_paragraph ? kBox - line.width : 0);
        const std::size_t n = c.text.size();
        ASSERT_EQ(c.display.size(), n);
        ASSERT_EQ(std::strlen(c.directions), n);

        // Boundary j lies left of display slot j.
        std::map<std::size_t, Sint32> boundaries{{0, line.x}, {n, line.x + line.width}};
        std::vector<Sint32> told;  // boundaries some caret is at
        const auto tell = [&](std::size_t j, Sint32 x, const std::string &who) {
            told.push_back(x);
            const auto known = boundaries.find(j);
            if (known != boundaries.end()) {
                EXPECT_EQ(x, known->second) << who << " at boundary " << j;
            } else {
                boundaries[j] = x;
            }
        };
        for (std::size_t slot = 0; slot < n; ++slot) {
            const int k = c.display[slot];
            tell(c.directions[k] == 'L' ? slot : slot + 1, caret(text.get(), k),
                 "character " + std::to_string(k) + "'s leading edge");
            if (k + 1 == static_cast<int>(n)) {
                tell(c.directions[k] == 'L' ? slot + 1 : slot, caret(text.get(), k + 1),
                     "the end caret, the last character's trailing edge,");
            }
        }
        Sint32 last = -1;
        for (const auto &b : boundaries) {
            EXPECT_GT(b.second, last) << "boundary " << b.first << " out of display order";
            last = b.second;
        }
        for (const Sint32 x : told) {
            const Sint32 hit = VellixTextHitTest(text.get(), x, 5);
            ASSERT_GE(hit, 0) << SDL_GetError();
            EXPECT_EQ(caret(text.get(), hit), x) << "hit at " << x;
        }
    }
}

// A right-to-left paragraph wraps in logical order: its first words fill
// the first line, and each line starts at its right edge; START aligns
// lines right, END left; the ranges cover the text in order.
TEST_F(ShapingTest, RightToLeftParagraphWrapsInLogicalOrder) {
    std::vector<unsigned> words;
    for (int i = 0; i < 6; ++i) words = join({words, i ? ascii(" ") : std::vector<unsigned>{}, i % 2 ? kAlaykum : kSalam});
    Prepared one = unicode(join({kSalam, ascii(" "), kAlaykum}), options());
    ASSERT_TRUE(one);
    Sint32 two_words = 0;
    ASSERT_EQ(VellixTextGetSize(one.get(), &two_words, nullptr), 0);
    const Sint32 wrap = two_words + 4;
    for (const Sint32 align : {VELLIX_ALIGN_START, VELLIX_ALIGN_END}) {
        SCOPED_TRACE("align " + std::to_string(align));
        Prepared text = unicode(words, options(wrap, align));
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(layout::ranges_of(text.get()), "0+11 11+11 22+10");
        for (const layout::LineBox &l : layout::lines_of(text.get())) {
            SCOPED_TRACE("line at " + std::to_string(l.start));
            EXPECT_EQ(l.width, two_words);
            EXPECT_EQ(l.x, align == VELLIX_ALIGN_START ? wrap - two_words : 0);
            Sint32 x = -1, y = -1;
            ASSERT_EQ(VellixTextGetCaret(text.get(), l.start, &x, &y, nullptr), 0);
            EXPECT_EQ(x, l.x + l.width) << "the line's first character sits at its right edge";
            EXPECT_EQ(y, l.y);
        }
    }
}

// Tab stops count from the paragraph's start: from the left edge left to
// right, from the right edge right to left, so the word after a tab starts
// one tab width (50) from that edge, and the line is as wide as the stop
// plus that word.
TEST_F(ShapingTest, TabStopsCountFromTheParagraphsStart) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const std::vector<unsigned> &before = rtl ? kSalam : ascii("ab");
        const std::vector<unsigned> &after = rtl ? kAlaykum : ascii("cd");
        Prepared word = unicode(after, options());
        ASSERT_TRUE(word);
        Sint32 word_width = 0;
        ASSERT_EQ(VellixTextGetSize(word.get(), &word_width, nullptr), 0);
        Prepared text = unicode(join({before, {0x0009}, after}), options(0, VELLIX_ALIGN_LEFT, 0, 50));
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 width = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &width, nullptr), 0);
        EXPECT_EQ(width, 50 + word_width);
        const Sint32 start = static_cast<Sint32>(before.size()) + 1;
        EXPECT_EQ(caret(text.get(), start), rtl ? width - 50 : 50);
        EXPECT_EQ(caret(text.get(), 0), rtl ? width : 0);
    }
}

// A truncated line ends with the ellipsis at its paragraph's end: on the
// right of a left-to-right line, on the left of a right-to-left one; a
// character cut off has its caret before the ellipsis, which takes its own
// advance.
TEST_F(ShapingTest, EllipsisEndsATruncatedLineOnItsParagraphsEnd) {
    const VellixTextOptions per_character = options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER);
    Prepared ellipsis = unicode({0x2026}, per_character);
    ASSERT_TRUE(ellipsis);
    Sint32 ellipsis_width = 0;
    ASSERT_EQ(VellixTextGetSize(ellipsis.get(), &ellipsis_width, nullptr), 0);
    ASSERT_GT(ellipsis_width, 0);

    const std::vector<unsigned> arabic = join({kSalam, ascii(" "), kAlaykum, ascii(" "), kSalam, ascii(" "), kAlaykum});
    const std::vector<unsigned> latin = ascii("alpha beta gamma delta");
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const std::vector<unsigned> &words = rtl ? arabic : latin;
        Prepared text = unicode(words, options(80, VELLIX_ALIGN_START, 1));
        ASSERT_TRUE(text) << SDL_GetError();
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        ASSERT_EQ(VellixTextGetLineCount(text.get()), 1);
        EXPECT_LE(line.width, 80);
        EXPECT_EQ(line.x, rtl ? 80 - line.width : 0);
        const Sint32 cut = caret(text.get(), static_cast<Sint32>(words.size()) - 1);
        if (rtl) {
            EXPECT_EQ(cut - line.x, ellipsis_width);
            EXPECT_EQ(caret(text.get(), 0), line.x + line.width);
        } else {
            EXPECT_EQ(line.x + line.width - cut, ellipsis_width);
            EXPECT_EQ(caret(text.get(), 0), 0);
        }
    }
}

// Han characters inside a DejaVu line: without a fallback chain they are
// DejaVu's missing-glyph box (the same picture for any two of them); with
// one, they are the CJK font's own glyphs, at the size in force: the same
// pixels as a text in that font alone, and the line takes that font's
// height; shaped and per character alike.  A name that can't be opened is
// passed over, and so is a font that opens but lacks them (the fixture has
// no Han character: its missing-glyph box must not be taken).
TEST_F(ShapingTest, FallbackChainDrawsMissingCharactersFromTheNextFontThatHasThem) {
    FontDesc cjk = vtest::describe(kWqy, 16);
    ASSERT_EQ(VellixGetFontFace(&cjk), 0);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    ASSERT_EQ(FT_Get_Char_Index(desc.face->face, 0x6F22), 0u) << "DejaVu Sans has Han characters now";
    const std::vector<unsigned> han{0x6F22, 0x5B57};    // 漢字
    const std::vector<unsigned> other{0x4E2D, 0x6587};  // 中文
    const char *const chain[] = {"no-such-font.ttf", FIXTURE_PATH(FIXTURE_FONT), kWqy, nullptr};

    struct Drawn {
        Sint32 from, to, height, baseline;
        SDL_Surface *pixels;
    };
    // The line "ab <han> cd", drawn; the Han characters' columns and the line.
    Uint32 flags = 0;
    const auto draw = [&](const std::vector<unsigned> &middle, const char *const *fallbacks) {
        VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, flags);
        o.fallbacks = fallbacks;
        Prepared text = unicode(join({ascii("ab "), middle, ascii(" cd")}), o);
        Drawn d{0, 0, 0, 0, nullptr};
        EXPECT_TRUE(text) << SDL_GetError();
        if (!text) return d;
        d.from = caret(text.get(), 3);
        d.to = caret(text.get(), 5);
        VellixTextLine line;
        EXPECT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        d.height = line.height;
        d.baseline = line.baseline;
        d.pixels = vtest::filled_surface(200, 40, 0, 0, 0);
        EXPECT_EQ(VellixTextDraw(d.pixels, 0, 0, text.get()), 0);
        return d;
    };
    // The columns [from, to) of a drawing.
    const auto columns = [](const Drawn &d, Sint32 from, Sint32 to) {
        std::vector<Uint32> out;
        for (int y = 0; y < d.pixels->h; ++y)
            for (Sint32 x = from; x < to; ++x)
                out.push_back(static_cast<const Uint32 *>(d.pixels->pixels)[y * d.pixels->pitch / 4 + x]);
        return out;
    };

    // Shaped and per character alike.
    for (const Uint32 mode : {Uint32(0), Uint32(VELLIX_TEXT_PER_CHARACTER)}) {
        SCOPED_TRACE("flags " + std::to_string(mode));
        flags = mode;
        const Drawn boxes = draw(han, nullptr);
        const Drawn other_boxes = draw(other, nullptr);
        const Drawn chained = draw(han, chain);
        ASSERT_TRUE(boxes.pixels && other_boxes.pixels && chained.pixels);
        EXPECT_EQ(columns(boxes, boxes.from, boxes.to), columns(other_boxes, other_boxes.from, other_boxes.to))
            << "without the chain both pairs are the missing-glyph box";
        EXPECT_EQ(boxes.height, desc.face->line_skip);

        // The same two characters in the CJK font alone, drawn where the
        // chained line's baseline is.
        const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, flags);
        Prepared alone(VellixTextFromUNICODE(vtest::unicode(han).data(), &cjk, nullptr, &o));
        ASSERT_TRUE(alone);
        VellixTextLine alone_line;
        ASSERT_EQ(VellixTextGetLine(alone.get(), 0, &alone_line), 0);
        Sint32 alone_width = 0;
        ASSERT_EQ(VellixTextGetSize(alone.get(), &alone_width, nullptr), 0);
        EXPECT_EQ(chained.to - chained.from, alone_width);
        EXPECT_EQ(chained.height, std::max(desc.face->line_skip, cjk.face->line_skip));
        Drawn reference{0, 0, 0, 0, vtest::filled_surface(200, 40, 0, 0, 0)};
        ASSERT_EQ(VellixTextDraw(reference.pixels, chained.from, chained.baseline - alone_line.baseline, alone.get()), 0);
        EXPECT_EQ(columns(chained, chained.from, chained.to), columns(reference, chained.from, chained.to));
        EXPECT_NE(columns(chained, chained.from, chained.to), columns(boxes, boxes.from, boxes.to));

        for (SDL_Surface *s : {boxes.pixels, other_boxes.pixels, chained.pixels, reference.pixels}) SDL_FreeSurface(s);
    }
}

// A combining mark after a base that came from the fallback chain goes
// with its base, to the base's font, and is shaped onto it there: "o",
// U+0301 and "A" with a chain ending in the mark-base fixture draw exactly
// as that font draws them alone, its own mark attached by its GPOS anchor,
// shaped and per character alike (the A, so that the mark drawn at the pen
// after o per character lies inside the text's box).  Neither the text's own font having the mark
// nor an earlier font of the chain that has the mark but not the base
// takes the mark away from its base.
TEST_F(ShapingTest, MarkAfterAFallbackBaseIsShapedOntoItInTheBasesFont) {
    const std::vector<unsigned> text{'o', FIXTURE_MARK_CP, 'A'};
    const char *const after_mark_font[] = {FIXTURE_PATH(FIXTURE_FONT_MARK), FIXTURE_PATH(FIXTURE_FONT_MARK_BASE),
                                           nullptr};
    const char *const base_font_alone[] = {FIXTURE_PATH(FIXTURE_FONT_MARK_BASE), nullptr};
    struct Case {
        const char *what;
        const char *font;
        const char *const *chain;
    };
    const Case cases[] = {
        {"neither the text's font nor the chain's first has the base", FIXTURE_PATH(FIXTURE_FONT), after_mark_font},
        {"the text's font has the mark, not the base", FIXTURE_PATH(FIXTURE_FONT_MARK), base_font_alone},
    };
    // The text drawn with its baseline at y = 16, and its width.
    const auto drawn = [&](const char *font, const VellixTextOptions &o, Sint32 &width) {
        desc = vtest::describe(font, 16);
        Prepared prepared = unicode(text, o);
        EXPECT_TRUE(prepared) << SDL_GetError();
        SDL_Surface *s = vtest::filled_surface(40, 40, 0, 0, 0);
        VellixTextLine line;
        width = -1;
        if (prepared && VellixTextGetLine(prepared.get(), 0, &line) == 0) {
            width = line.width;
            EXPECT_EQ(VellixTextDraw(s, 0, 16 - line.baseline, prepared.get()), 0);
        }
        return s;
    };
    // The columns the mark-base font's mark covers in rows 2 and 3 (12 to
    // 14 px above the baseline, where neither o nor A reaches): attached,
    // 3 px right of o's origin; per character, at the pen after o.
    const auto mark_columns = [](const SDL_Surface *s) {
        int from = -1, to = -1;
        for (int y = 2; y <= 3; ++y)
            for (int x = 0; x < s->w; ++x)
                if (static_cast<const Uint32 *>(s->pixels)[y * s->pitch / 4 + x] != 0) {
                    if (from < 0 || x < from) from = x;
                    if (x > to) to = x;
                }
        return std::to_string(from) + "-" + std::to_string(to);
    };
    for (const Uint32 mode : {Uint32(0), Uint32(VELLIX_TEXT_PER_CHARACTER)}) {
        SCOPED_TRACE("flags " + std::to_string(mode));
        const VellixTextOptions plain = options(0, VELLIX_ALIGN_LEFT, 0, 0, mode);
        Sint32 alone_width = 0;
        SDL_Surface *alone = drawn(FIXTURE_PATH(FIXTURE_FONT_MARK_BASE), plain, alone_width);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            VellixTextOptions o = plain;
            o.fallbacks = c.chain;
            Sint32 width = 0;
            SDL_Surface *chained = drawn(c.font, o, width);
            EXPECT_EQ(width, alone_width);
            EXPECT_TRUE(vtest::same_pixels(chained, alone));
            EXPECT_EQ(mark_columns(chained), mode ? "7-10" : "3-6");
            SDL_FreeSurface(chained);
        }
        SDL_FreeSurface(alone);
    }
}

}  // namespace
