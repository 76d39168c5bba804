// Prepared text laid out: line ends, wrapping, alignment, truncation, tabs,
// line metrics, source ranges, carets and hit tests, on the crisp fixture
// at 16 px, where advances are A 9, B 8, I 4, V 9, space 4, glyph 0 8, the
// pairs A V and V A kern by -2 and -1, lines are 19 rows with the baseline
// 15 rows down (20 px: 24 rows, baseline 19).
#include "layout_helpers.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using layout::LineBox;
using layout::options;
using layout::Prepared;
using layout::ranges_of;

class LayoutTest : public walk::CrispTest {
protected:
    Prepared utf8(const char *text, const VellixTextOptions &o = options()) {
        return Prepared(VellixTextFromUTF8(text, &desc, nullptr, &o));
    }
};

constexpr Sint32 kSkip = 19;
constexpr Sint32 kBaseline = 15;

TEST_F(LayoutTest, LinesEndAtEveryLineEndAndRangesCoverTheText) {
    struct Case {
        const char *text;
        const char *ranges;
        std::vector<Sint32> widths;
    };
    const Case cases[] = {
        {"AB", "0+2", {17}},
        {"", "0+0", {0}},
        {"AB\nBA", "0+3 3+2", {17, 17}},
        {"AB\r\nBA", "0+4 4+2", {17, 17}},
        {"AB\rBA", "0+3 3+2", {17, 17}},
        {"AB\xE2\x80\xA8I", "0+5 5+1", {17, 4}},
        {"AB\xE2\x80\xA9I", "0+5 5+1", {17, 4}},
        {"A\n", "0+2 2+0", {9, 0}},
        {"\n\n", "0+1 1+1 2+0", {0, 0, 0}},
        {"A\r\rB", "0+2 2+1 3+1", {9, 0, 8}},
        {"A\x01"
         "B\x7F",
         "0+4",
         {17 + 8}},  // U+0001 skipped; U+007F is unmapped: glyph 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Prepared text = utf8(c.text);
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(ranges_of(text.get()), c.ranges);
        std::vector<Sint32> widths;
        for (const LineBox &l : layout::lines_of(text.get())) widths.push_back(l.width);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(LayoutTest, WrappingBreaksAtOpportunitiesBetweenCharactersInOverWideWordsAndHangsSpaces) {
    struct Case {
        const char *text;
        Sint32 wrap;
        const char *ranges;
        std::vector<Sint32> widths;
        Uint32 flags = 0;
    };
    const Case cases[] = {
        {"AB AB AB", 40, "0+6 6+2", {38, 17}},  // "AB AB " hangs its space
        {"AB AB AB", 38, "0+6 6+2", {38, 17}},  // exactly full
        {"AB AB AB", 37, "0+3 3+3 6+2", {17, 17, 17}},
        {"AB    AB", 20, "0+6 6+2", {17, 17}},  // a run of spaces hangs whole
        {"AAAAAA", 20, "0+2 2+2 4+2", {18, 18, 18}},
        {"AB", 5, "0+1 1+1", {9, 8}},            // no line is empty: one character each
        {"AB-BA", 30, "0+3 3+2", {17 + 8, 17}},  // a break after the hyphen (glyph 0 here)
        {"AB\nAB AB", 30, "0+3 3+3 6+2", {17, 17, 17}},
        // A flag (two regional indicators, glyph 0 here) breaks as a word.
        {"AB \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 AB", 30, "0+3 3+9 12+2", {17, 16, 17}},
        {"AB \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 AB", 30, "0+3 3+9 12+2", {17, 16, 17}, VELLIX_TEXT_PER_CHARACTER},
        // Kerned widths: per character, kern-table pixels, dropped at a
        // line's start; shaped, HarfBuzz's kerning (-200 in 26.6, half of it
        // on each glyph's advance) in the line's 26.6 pen.
        {"AV AV", 20, "0+3 3+2", {16, 16}, VELLIX_TEXT_PER_CHARACTER},
        {"AV AV", 20, "0+3 3+2", {15, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " wrapped at " + std::to_string(c.wrap) + " flags " +
                     std::to_string(c.flags));
        Prepared text = utf8(c.text, options(c.wrap, VELLIX_ALIGN_LEFT, 0, 0, c.flags));
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(ranges_of(text.get()), c.ranges);
        std::vector<Sint32> widths;
        for (const LineBox &l : layout::lines_of(text.get())) widths.push_back(l.width);
        EXPECT_EQ(widths, c.widths);
        Sint32 w = -1, h = -1;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
        EXPECT_EQ(w, c.wrap);
        EXPECT_EQ(h, kSkip * static_cast<Sint32>(c.widths.size()));
    }
}

// Per character, each line of a wrapped text is laid out as its characters
// would be alone: its carets and its pixels are those of its source made
// into a text of its own, however far breaking looked past its end.
TEST_F(LayoutTest, PerCharacterWrappedLinesAreTheirCharactersLaidOutAlone) {
    const char *const sources[] = {"AV AVA VAV AAB-BA AV", "AVAVAVAVAVAV", "AB\tAV VA\tB AAAA AV", "VA  AV\nAV VAVA   VA"};
    const Uint32 per_character = VELLIX_TEXT_PER_CHARACTER;
    for (const char *source : sources) {
        for (const Sint32 wrap : {20, 30, 45, 60}) {
            SCOPED_TRACE(std::string(source) + " wrapped at " + std::to_string(wrap));
            Prepared text = utf8(source, options(wrap, VELLIX_ALIGN_LEFT, 0, 0, per_character));
            ASSERT_TRUE(text) << SDL_GetError();
            SDL_Surface *label = VellixTextToSurface(text.get());
            ASSERT_TRUE(label) << SDL_GetError();
            for (const LineBox &l : layout::lines_of(text.get())) {
                std::string part(source + l.start, static_cast<std::size_t>(l.length));
                if (!part.empty() && part.back() == '\n') part.pop_back();
                SCOPED_TRACE("line \"" + part + "\"");
                Prepared alone = utf8(part.c_str(), options(0, VELLIX_ALIGN_LEFT, 0, 0, per_character));
                ASSERT_TRUE(alone) << SDL_GetError();
                for (Sint32 o = 0; o < static_cast<Sint32>(part.size()); ++o) {
                    Sint32 x = -1, y = -1, expected_x = -2, expected_y = -2;
                    ASSERT_EQ(VellixTextGetCaret(text.get(), l.start + o, &x, &y, nullptr), 0);
                    ASSERT_EQ(VellixTextGetCaret(alone.get(), o, &expected_x, &expected_y, nullptr), 0);
                    // Carets among hanging spaces stop at the box's edge.
                    EXPECT_EQ(x, expected_x < wrap ? expected_x : wrap) << "at " << o;
                    EXPECT_EQ(y, l.y + expected_y) << "at " << o;
                }
                SDL_Surface *own = VellixTextToSurface(alone.get());
                if (!own) continue;  // nothing to draw
                const int columns = own->w < label->w ? own->w : label->w;
                for (int row = 0; row < own->h && row < l.height; ++row)
                    for (int column = 0; column < columns; ++column)
                        ASSERT_EQ(static_cast<const Uint32 *>(label->pixels)[(l.y + row) * label->pitch / 4 + column],
                                  static_cast<const Uint32 *>(own->pixels)[row * own->pitch / 4 + column])
                            << "at " << column << ", " << row;
                SDL_FreeSurface(own);
            }
            SDL_FreeSurface(label);
        }
    }
}

TEST_F(LayoutTest, LinesAlignWithinTheWrapWidthOrTheWidestLine) {
    struct Case {
        Sint32 align, wrap;
        Sint32 x0, x1;  // of "AB" (17) and "I" (4)
    };
    const Case cases[] = {
        {VELLIX_ALIGN_LEFT, 0, 0, 0},
        {VELLIX_ALIGN_CENTER, 0, 0, 6},
        {VELLIX_ALIGN_RIGHT, 0, 0, 13},
        {VELLIX_ALIGN_START, 0, 0, 0},
        {VELLIX_ALIGN_END, 0, 0, 13},
        {VELLIX_ALIGN_LEFT, 40, 0, 0},
        {VELLIX_ALIGN_CENTER, 40, 11, 18},
        {VELLIX_ALIGN_RIGHT, 40, 23, 36},
        {VELLIX_ALIGN_END, 40, 23, 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("align " + std::to_string(c.align) + " wrap " + std::to_string(c.wrap));
        Prepared text = utf8("AB\nI", options(c.wrap, c.align));
        ASSERT_TRUE(text) << SDL_GetError();
        const std::vector<LineBox> lines = layout::lines_of(text.get());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].x, c.x0);
        EXPECT_EQ(lines[1].x, c.x1);
    }
    // Hanging spaces take no part in the alignment.
    Prepared text = utf8("AB  AB", options(30, VELLIX_ALIGN_RIGHT));
    ASSERT_TRUE(text);
    EXPECT_EQ(layout::lines_of(text.get())[0].x, 30 - 17);
}

// Each line is as tall as the largest line skip of the faces it uses, its
// baseline (counted from the text's top) as low as their largest
// typographic ascender below its top, and lines stack without gaps; a line that only holds a line end uses the face in force.
TEST_F(LayoutTest, LineMetricsComeFromTheFacesEachLineUses) {
    struct Case {
        const char *markup;
        std::vector<LineBox> lines;
    };
    const Case cases[] = {
        {"AB", {{0, 0, 17, kSkip, kBaseline, 0, 2}}},
        {"", {{0, 0, 0, kSkip, kBaseline, 0, 0}}},
        {"A\n{size=20}B", {{0, 0, 9, kSkip, kBaseline, 0, 2}, {0, kSkip, 10, 24, kSkip + 19, 2, 10}}},
        {"A{size=20}B{/}\nI", {{0, 0, 9 + 10, 24, 19, 0, 15}, {0, 24, 4, kSkip, 24 + kBaseline, 15, 1}}},
        {"{size=20}\nI", {{0, 0, 0, 24, 19, 0, 10}, {0, 24, 5, 24, 24 + 19, 10, 1}}},
        {"{size=20}", {{0, 0, 0, 24, 19, 0, 9}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        const VellixTextOptions o = options();
        Prepared text(VellixTextFromMarkup(c.markup, &desc, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(layout::lines_of(text.get()), c.lines);
    }
    // The numbers above are the face entry's line skip and FreeType's
    // rounded-up ascender.
    FontDesc at20 = vtest::describe(walk::crisp_path(), 20);
    ASSERT_EQ(VellixGetFontFace(&at20), 0);
    EXPECT_EQ(at20.face->line_skip, 24);
    EXPECT_EQ(at20.face->face->size->metrics.ascender >> 6, 19);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    EXPECT_EQ(desc.face->line_skip, kSkip);
    EXPECT_EQ(desc.face->face->size->metrics.ascender >> 6, kBaseline);
}

// The fixture has no U+2026, so the ellipsis is glyph 0, 8 wide.
TEST_F(LayoutTest, TruncationEndsTheLastLineKeptWithAnEllipsisThatFits) {
    struct Case {
        const char *text;
        Sint32 wrap, max_lines;
        const char *ranges;
        std::vector<Sint32> widths;
    };
    const Case cases[] = {
        {"AB AB AB", 40, 1, "0+8", {9 + 8 + 4 + 9 + 8}},  // "AB A" and the ellipsis
        {"AB AB AB", 40, 2, "0+6 6+2", {38, 17}},         // everything fits
        {"AB\nBA\nI", 0, 2, "0+3 3+4", {17, 17 + 8}},     // no width: just appended
        {"AB\n", 0, 1, "0+3", {17}},                      // only an empty line cut: no ellipsis
        {"AAAAAA", 20, 2, "0+2 2+4", {18, 9 + 8}},
        {"AB  \nI", 30, 1, "0+6", {17 + 8}},  // spaces before the ellipsis go
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.max_lines) + " lines");
        Prepared text = utf8(c.text, options(c.wrap, VELLIX_ALIGN_LEFT, c.max_lines));
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(ranges_of(text.get()), c.ranges);
        std::vector<Sint32> widths;
        for (const LineBox &l : layout::lines_of(text.get())) widths.push_back(l.width);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(LayoutTest, TabsMoveToTheNextStopFromTheLineStart) {
    struct Case {
        const char *text;
        Sint32 tab_width;
        Sint32 offset;  // of the character after the tab
        Sint32 x;
    };
    const Case cases[] = {
        {"A\tB", 0, 2, 32},  // 8 spaces of 4
        {"A\tB", 10, 2, 10},
        {"AB\tI", 10, 3, 20},
        {"AB\tI", 17, 3, 34},  // a pen exactly on a stop moves to the next
        {"I\n\tB", 10, 3, 10},
        {"A\tV", 10, 2, 10},  // no kerning across a tab
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Prepared text = utf8(c.text, options(0, VELLIX_ALIGN_LEFT, 0, c.tab_width));
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 x = -1;
        ASSERT_EQ(VellixTextGetCaret(text.get(), c.offset, &x, nullptr, nullptr), 0);
        EXPECT_EQ(x, c.x);
    }
}

TEST_F(LayoutTest, CaretsSitBeforeTheirCharacterOnItsLine) {
    struct Case {
        const char *text;
        Sint32 wrap;
        Sint32 offset, x, y;
        Uint32 flags = 0;
    };
    const Case cases[] = {
        {"AB AB", 0, 0, 0, 0},
        {"AB AB", 0, 1, 9, 0},
        {"AB AB", 0, 3, 21, 0},
        {"AB AB", 0, 5, 38, 0},
        {"AV", 0, 1, 9, 0, VELLIX_TEXT_PER_CHARACTER},  // before the kerning
        {"AV", 0, 1, 7, 0},                             // after A's shaped advance (476 in 26.6)
        {"AB\nBA", 0, 2, 17, 0},
        {"AB\nBA", 0, 3, 0, kSkip},
        {"AB\nBA", 0, 5, 17, kSkip},
        {"AB AB", 20, 3, 0, kSkip},
        {"\xC3\xA9I", 0, 2, 7, 0},
        {"A\n", 0, 2, 0, kSkip},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset) + " flags " + std::to_string(c.flags));
        Prepared text = utf8(c.text, options(c.wrap, VELLIX_ALIGN_LEFT, 0, 0, c.flags));
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 x = -1, y = -1, h = -1;
        ASSERT_EQ(VellixTextGetCaret(text.get(), c.offset, &x, &y, &h), 0) << SDL_GetError();
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(h, kSkip);
    }
}

TEST_F(LayoutTest, HitTestsFindTheNearestCaretOfTheLineUnderThePoint) {
    struct Case {
        const char *text;
        Sint32 x, y, offset;
    };
    const Case cases[] = {
        {"AB AB", 0, 0, 0},
        {"AB AB", 4, 5, 0},
        {"AB AB", 5, 5, 1},
        {"AB AB", 14, 18, 2},
        {"AB AB", 38, 0, 5},
        {"AB\nBA", 17, 0, 2},
        {"AB\nBA\nI", 1, 20, 3},
        {"AB\nBA\nI", 9, 40, 7},
        {"AB\nBA\nI", 2, 38, 6},
        {"\xC3\xA9I", 4, 0, 2},
        {"\xF0\x9F\x98\x80"
         "B",
         9, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Prepared text = utf8(c.text);
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(VellixTextHitTest(text.get(), c.x, c.y), c.offset);
    }
}

// Offsets count the source's own units: bytes of UTF-8 and markup, 16-bit
// units of UNICODE text, where a surrogate pair is one character.
TEST_F(LayoutTest, OffsetsAreSourceUnitsAndCodePointsAboveFFFFAreOneCharacter) {
    Prepared from_utf8 = utf8(
        "A\xF0\x9F\x98\x80"
        "B");  // U+1F600, glyph 0 (8 wide)
    ASSERT_TRUE(from_utf8);
    EXPECT_EQ(ranges_of(from_utf8.get()), "0+6");
    Sint32 x = -1;
    EXPECT_EQ(VellixTextGetCaret(from_utf8.get(), 5, &x, nullptr, nullptr), 0);
    EXPECT_EQ(x, 17);
    // Offsets inside a sequence or pair take the caret before it.
    EXPECT_EQ(VellixTextGetCaret(from_utf8.get(), 2, &x, nullptr, nullptr), 0);
    EXPECT_EQ(x, 9);

    walk::Text units;
    units.unit('A').unit(0xD83D).unit(0xDE00).unit('B');
    const VellixTextOptions o = options();
    Prepared from_unicode(VellixTextFromUNICODE(units.get(), &desc, nullptr, &o));
    ASSERT_TRUE(from_unicode);
    EXPECT_EQ(ranges_of(from_unicode.get()), "0+4");
    EXPECT_EQ(VellixTextGetCaret(from_unicode.get(), 3, &x, nullptr, nullptr), 0);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(VellixTextGetCaret(from_unicode.get(), 2, &x, nullptr, nullptr), 0);
    EXPECT_EQ(x, 9);
    Sint32 w = 0;
    ASSERT_EQ(VellixTextGetSize(from_unicode.get(), &w, nullptr), 0);
    EXPECT_EQ(w, 9 + 8 + 8);

    // A lone surrogate is a character of its own (glyph 0).
    walk::Text lone;
    lone.unit('A').unit(0xD83D).unit('B');
    Prepared from_lone(VellixTextFromUNICODE(lone.get(), &desc, nullptr, &o));
    ASSERT_TRUE(from_lone);
    ASSERT_EQ(VellixTextGetSize(from_lone.get(), &w, nullptr), 0);
    EXPECT_EQ(w, 9 + 8 + 8);

    // Markup: elements take no room; an offset inside one goes before the
    // character after it.
    Prepared marked(VellixTextFromMarkup("{b}A{/}B{{", &desc, nullptr, &o));
    ASSERT_TRUE(marked) << SDL_GetError();
    EXPECT_EQ(ranges_of(marked.get()), "0+10");
    const Sint32 bold_a = 9 + 1;
    struct Caret {
        Sint32 offset, x;
    };
    for (const Caret c : {Caret{0, 0}, Caret{1, 0}, Caret{3, 0}, Caret{4, bold_a}, Caret{7, bold_a},
                          Caret{8, bold_a + 8}, Caret{10, bold_a + 8 + 8}}) {
        SCOPED_TRACE(c.offset);
        ASSERT_EQ(VellixTextGetCaret(marked.get(), c.offset, &x, nullptr, nullptr), 0);
        EXPECT_EQ(x, c.x);
    }
    EXPECT_EQ(VellixTextGetCaret(marked.get(), 9, &x, nullptr, nullptr), 0);  // inside "{{"
    EXPECT_EQ(x, bold_a + 8);
}

// Per character, a line's carets are the plain calls' pens: each is what
// SDL_GetTextSizeUTF8 measures of the text before it.  The long text is
// long enough that the glyphs and kerning pairs are looked up through the
// creation's memo, with a stretch at another size (another face entry, the
// same glyph indices) and a stretch in bold in between; the short one asks
// the cache directly, with a control character and a tag inside kerning
// pairs, which keep them together.
TEST_F(LayoutTest, PerCharacterCaretsAreThePlainCallsPens) {
    struct Source {
        std::string bytes;
        std::vector<Sint32> starts;  // where each printable character starts
        void add(const char *characters) {
            for (const char *c = characters; *c; ++c) {
                starts.push_back(static_cast<Sint32>(bytes.size()));
                bytes += *c;
            }
        }
    };
    Source long_text, short_text;
    for (int i = 0; i < 12; ++i) long_text.add("AV VA BAV ");
    long_text.bytes += "\x08\x02\x02\x14";  // size 20
    for (int i = 0; i < 12; ++i) long_text.add("AV VA BAV ");
    long_text.bytes += "\x08\xC2\x80\x08\x01\x02\x02";  // back to 16, bold
    for (int i = 0; i < 12; ++i) long_text.add("AV VA BAV ");
    long_text.bytes += "\x08\xC2\x80";
    ASSERT_GT(long_text.bytes.size(), 256u);
    short_text.add("A");
    short_text.bytes += "\x01";
    short_text.add("VA ");
    short_text.bytes += "\x08\x01\x02\x02";  // bold from here
    short_text.add("V");
    short_text.bytes += "\x08\xC2\x80";
    short_text.add("AV");
    for (const Source *source : {&long_text, &short_text}) {
        Prepared text = utf8(source->bytes.c_str(), options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER));
        ASSERT_TRUE(text) << SDL_GetError();
        for (const Sint32 start : source->starts) {
            if (start == 0) continue;  // the first caret: at 0
            const std::string before = source->bytes.substr(0, static_cast<std::size_t>(start));
            FontDesc end;
            Sint32 pen = -1;
            ASSERT_EQ(SDL_GetTextSizeUTF8(before.c_str(), &desc, &end, &pen, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr),
                      0);
            VellixClearFontChangeHistory(&end);
            Sint32 x = -1;
            ASSERT_EQ(VellixTextGetCaret(text.get(), start, &x, nullptr, nullptr), 0) << SDL_GetError();
            EXPECT_EQ(x, pen) << "at " << start << " of " << source->bytes.size();
        }
    }
}

// At a size FreeType can't take as it is (INT_MIN here) a bold glyph
// advances by about a hundred million pixels, as the plain calls measure
// it, so the pen of a longer text wraps around as theirs does, and the
// advance is beyond what 26.6 holds in 32 bits.  A prepared text is made
// from it all the same, one line long, shaped or one glyph per character.
TEST_F(LayoutTest, APenThatWrapsAroundAsThePlainCallsPenDoesStillMakesAText) {
    desc.size = INT_MIN;
    desc.style = STYLE_BOLD;
    Sint32 advance = 0;
    ASSERT_EQ(SDL_GetTextSizeUTF8("A", &desc, nullptr, &advance, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_GT(std::abs(static_cast<long long>(advance)), 1LL << 26);
    const std::string text(64, 'A');
    for (const Uint32 flags : {0u, static_cast<Uint32>(VELLIX_TEXT_PER_CHARACTER)}) {
        SCOPED_TRACE(flags);
        Prepared prepared = utf8(text.c_str(), options(0, VELLIX_ALIGN_LEFT, 0, 0, flags));
        ASSERT_TRUE(prepared) << SDL_GetError();
        EXPECT_EQ(VellixTextGetLineCount(prepared.get()), 1);
        Sint32 width = -1;
        EXPECT_EQ(VellixTextGetSize(prepared.get(), &width, nullptr), 0);
        EXPECT_GE(width, 0);
    }
}

// Embeddings, overrides and isolates nested past the deepest level, with
// words of both directions, in a paragraph that repeats them (where FriBidi
// alone reads run records it has freed): the text is made and laid out,
// shaped (the bidirectional algorithm ignores what overflows) and per
// character (which ignores them all); valgrind runs this program.
TEST_F(LayoutTest, NestingPastTheDeepestLevelMakesAText) {
    const char *const openers[] = {"\xE2\x80\xAB", "\xE2\x80\xAA", "\xE2\x81\xA7", "\xE2\x81\xA6",
                                   "\xE2\x80\xAE", "\xE2\x80\xAD", "\xE2\x81\xA8"};
    std::string nest, closers;
    for (int depth = 0; depth < 150; ++depth) {
        nest += openers[depth % 7];
        nest += depth % 2 ? "\xD7\x90 " : "AV ";  // alef, or Latin
        closers = std::string(depth % 7 >= 2 && depth % 7 != 4 && depth % 7 != 5 ? "\xE2\x81\xA9" : "\xE2\x80\xAC") +
                  "B " + closers;
    }
    std::string source;
    for (int pass = 0; pass < 4; ++pass) source += nest + closers;
    for (const Uint32 flags : {0u, static_cast<Uint32>(VELLIX_TEXT_PER_CHARACTER)}) {
        SCOPED_TRACE(flags);
        Prepared text = utf8(source.c_str(), options(200, VELLIX_ALIGN_LEFT, 0, 0, flags));
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_GT(VellixTextGetLineCount(text.get()), 1);
    }
}

}  // namespace
