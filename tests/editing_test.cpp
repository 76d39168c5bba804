// Text editing on prepared texts: hit tests at any point, offsets snapped
// to grapheme boundaries, caret moves (logical, visual, word, line and
// vertical) and selection rectangles, with the carets of hanging spaces
// and the default alignment of paragraphs right to left by their text.
#include "layout_helpers.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using layout::options;
using layout::Prepared;

constexpr const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char *kNotoThai = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
constexpr Uint32 kPerCharacter = VELLIX_TEXT_PER_CHARACTER;

// "abc שלום def": the Hebrew word is bytes 4 to 12, a right-to-left run
// inside a left-to-right paragraph.
constexpr const char *kMixed = "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def";

class EditingTest : public vtest::LibraryTest {
protected:
    Prepared prepare(const char *font, const char *text, const VellixTextOptions &o) {
        desc = vtest::describe(font, 16);
        return Prepared(VellixTextFromUTF8(text, &desc, nullptr, &o));
    }

    static Sint32 caret_x(const VellixText *text, Sint32 offset) {
        Sint32 x = -1;
        EXPECT_EQ(VellixTextGetCaret(text, offset, &x, nullptr, nullptr), 0) << "offset " << offset;
        return x;
    }

    // The offsets reached by repeating a move from offset until it stops.
    static std::vector<Sint32> walk(const VellixText *text, Sint32 offset, int move) {
        std::vector<Sint32> out{offset};
        for (int i = 0; i < 200; ++i) {
            const Sint32 next = VellixTextMoveCaret(text, out.back(), move);
            if (next == out.back() || next < 0) break;
            out.push_back(next);
        }
        return out;
    }

    FontDesc desc{};
};

// Every point gives an offset: a point outside the box goes to the nearest
// line and, along it, to that line's nearest caret, so it hit-tests as the
// point held to the box does.  Only a null text gives -1.
TEST_F(EditingTest, HitTestsTakeEveryPointToTheNearestCaret) {
    for (const Uint32 mode : {0u, kPerCharacter}) {
        SCOPED_TRACE(mode ? "per character" : "shaped");
        Prepared text = prepare(VELLIX_DEJAVU_SANS, "Wide first line\nab\n", options(0, VELLIX_ALIGN_CENTER, 0, 0, mode));
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 w = 0, h = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
        ASSERT_EQ(VellixTextGetLineCount(text.get()), 3);
        for (Sint32 y = -30; y <= h + 30; y += 3) {
            for (Sint32 x = -30; x <= w + 30; x += 3) {
                const Sint32 held_x = std::clamp(x, 0, w), held_y = std::clamp(y, 0, h - 1);
                EXPECT_EQ(VellixTextHitTest(text.get(), x, y), VellixTextHitTest(text.get(), held_x, held_y))
                    << "(" << x << ", " << y << ")";
            }
        }
        VellixTextLine second;
        ASSERT_EQ(VellixTextGetLine(text.get(), 1, &second), 0);
        const Sint32 mid = second.y + second.height / 2;
        EXPECT_EQ(VellixTextHitTest(text.get(), -5, -5), 0) << "above and left of the text";
        EXPECT_EQ(VellixTextHitTest(text.get(), w + 1, 0), 15) << "right of the first line: its end";
        EXPECT_EQ(VellixTextHitTest(text.get(), 0, mid), 16) << "left of the centred second line";
        EXPECT_EQ(VellixTextHitTest(text.get(), w, mid), 18) << "right of it: before its line end";
        EXPECT_EQ(VellixTextHitTest(text.get(), w / 2, h), 19) << "below the text: the empty last line";
        EXPECT_EQ(VellixTextHitTest(text.get(), INT_MIN, INT_MAX), 19);
        EXPECT_EQ(VellixTextHitTest(text.get(), INT_MAX, INT_MIN), 15);
    }
    SDL_SetError("stale");
    EXPECT_EQ(VellixTextHitTest(nullptr, 0, 0), -1);
    EXPECT_STRNE(SDL_GetError(), "stale");
}

// A line's baseline counts from the text's top.
TEST_F(EditingTest, BaselinesCountFromTheTextsTop) {
    Prepared text = prepare(VELLIX_DEJAVU_SANS, "ab\ncde", options());
    ASSERT_TRUE(text) << SDL_GetError();
    VellixTextLine first, second;
    ASSERT_EQ(VellixTextGetLine(text.get(), 0, &first), 0);
    ASSERT_EQ(VellixTextGetLine(text.get(), 1, &second), 0);
    EXPECT_GT(first.baseline, 0);
    EXPECT_EQ(second.y, first.height);
    EXPECT_EQ(second.baseline, second.y + first.baseline);
}

// White space hanging at a wrapped line's end: its carets go on in the
// paragraph's direction, and the text's end comes after them.
TEST_F(EditingTest, CaretsOfHangingSpacesGoForward) {
    struct Case {
        const char *text;
        Sint32 from;  // the first hanging space's offset
        bool rtl;
    };
    for (const Case &c : {Case{"fwlf   ", 4, false}, Case{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D   ", 8, true}}) {
        for (const Uint32 mode : {0u, kPerCharacter}) {
            if (c.rtl && mode) continue;  // per character, every paragraph runs left to right
            SCOPED_TRACE(std::string(c.text) + (mode ? ", per character" : ", shaped"));
            Prepared text = prepare(VELLIX_DEJAVU_SANS, c.text, options(200, VELLIX_ALIGN_LEFT, 0, 0, mode));
            ASSERT_TRUE(text) << SDL_GetError();
            const Sint32 end = static_cast<Sint32>(std::strlen(c.text));
            for (Sint32 k = c.from; k < end; ++k) {
                const Sint32 before = caret_x(text.get(), k), after = caret_x(text.get(), k + 1);
                if (c.rtl) {
                    EXPECT_LT(after, before) << "offset " << k + 1;
                } else {
                    EXPECT_GT(after, before) << "offset " << k + 1;
                }
            }
        }
    }
}

// Any offset in the source is taken: inside a UTF-8 sequence, a tag, a
// markup element or a grapheme cluster it counts as the boundary before
// it; moves and selections give back boundaries only, never inside a tag.
TEST_F(EditingTest, OffsetsSnapToTheGraphemeBoundaryBefore) {
    desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    const VellixTextOptions o = options();
    // a, {b}, e + U+0301, {/}, b, U+00E9: boundaries at 0, 4, 10, 11 and 13;
    // an offset in a tag counts as the boundary before the character after
    // the tag, which is where that boundary's offset is.
    Prepared text(VellixTextFromMarkup("a{b}e\xCC\x81{/}b\xC3\xA9", &desc, nullptr, &o));
    ASSERT_TRUE(text) << SDL_GetError();
    const std::vector<Sint32> boundaries{0, 4, 10, 11, 13};
    const Sint32 snapped[] = {0, 4, 4, 4, 4, 4, 4, 10, 10, 10, 10, 11, 11, 13};
    for (Sint32 offset = 0; offset <= 13; ++offset) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(caret_x(text.get(), offset), caret_x(text.get(), snapped[offset]));
        VellixTextRect a{}, b{};
        EXPECT_EQ(VellixTextGetSelection(text.get(), offset, 13, &a, 1), VellixTextGetSelection(text.get(), snapped[offset], 13, &b, 1));
        EXPECT_EQ(a.x, b.x);
        for (int move = VELLIX_CARET_PREVIOUS; move <= VELLIX_CARET_DOWN; ++move) {
            const Sint32 to = VellixTextMoveCaret(text.get(), offset, move);
            EXPECT_EQ(to, VellixTextMoveCaret(text.get(), snapped[offset], move)) << "move " << move;
            EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), to), boundaries.end()) << "move " << move << " gave " << to;
        }
    }
    EXPECT_EQ(walk(text.get(), 0, VELLIX_CARET_NEXT), boundaries);
    for (const Sint32 offset : {-1, 14, INT_MIN, INT_MAX}) {
        SDL_SetError("stale");
        EXPECT_EQ(VellixTextMoveCaret(text.get(), offset, VELLIX_CARET_NEXT), -1) << offset;
        EXPECT_STRNE(SDL_GetError(), "stale");
        EXPECT_EQ(VellixTextGetSelection(text.get(), 0, offset, nullptr, 0), -1) << offset;
    }
    for (const int move : {0, 11, -1}) EXPECT_EQ(VellixTextMoveCaret(text.get(), 0, move), -1) << "move " << move;
    EXPECT_EQ(VellixTextMoveCaret(nullptr, 0, VELLIX_CARET_NEXT), -1);
}

// Logical and visual steps go over whole grapheme clusters: combining
// sequences, emoji ZWJ sequences, flags, Hangul syllables of jamo.  In a
// left-to-right text RIGHT is NEXT and LEFT is PREVIOUS.
TEST_F(EditingTest, StepsGoOverWholeGraphemeClusters) {
    struct Case {
        const char *name;
        const char *font;
        const char *text;
        std::vector<Sint32> boundaries;
    };
    const Case cases[] = {
        {"combining", VELLIX_DEJAVU_SANS, "ae\xCC\x81\xCC\xA3z", {0, 1, 6, 7}},
        {"emoji zwj", VELLIX_DEJAVU_SANS, "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7z", {0, 1, 19, 20}},
        {"flags", VELLIX_DEJAVU_SANS, "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!", {0, 8, 16, 17}},
        {"hangul jamo", kNotoCjk, "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8\xEA\xB0\x80", {0, 9, 12}},
    };
    for (const Case &c : cases) {
        for (const Uint32 mode : {0u, kPerCharacter}) {
            SCOPED_TRACE(std::string(c.name) + (mode ? ", per character" : ", shaped"));
            Prepared text = prepare(c.font, c.text, options(0, VELLIX_ALIGN_LEFT, 0, 0, mode));
            ASSERT_TRUE(text) << SDL_GetError();
            std::vector<Sint32> back(c.boundaries.rbegin(), c.boundaries.rend());
            EXPECT_EQ(walk(text.get(), 0, VELLIX_CARET_NEXT), c.boundaries);
            EXPECT_EQ(walk(text.get(), 0, VELLIX_CARET_RIGHT), c.boundaries);
            EXPECT_EQ(walk(text.get(), c.boundaries.back(), VELLIX_CARET_PREVIOUS), back);
            EXPECT_EQ(walk(text.get(), c.boundaries.back(), VELLIX_CARET_LEFT), back);
            // At either end, that end.
            EXPECT_EQ(VellixTextMoveCaret(text.get(), 0, VELLIX_CARET_PREVIOUS), 0);
            EXPECT_EQ(VellixTextMoveCaret(text.get(), c.boundaries.back(), VELLIX_CARET_NEXT), c.boundaries.back());
        }
    }
}

// Visual steps follow the display order across a change of direction:
// RIGHT from the caret before the Hebrew run enters it at its visual left
// edge and goes through it right to left in logical terms; where two
// carets share a point, the step stops at the one whose cluster lies
// ahead.  A right-to-left paragraph mirrors it.
TEST_F(EditingTest, VisualStepsCrossAChangeOfDirection) {
    Prepared mixed = prepare(VELLIX_DEJAVU_SANS, kMixed, options());
    ASSERT_TRUE(mixed) << SDL_GetError();
    EXPECT_EQ(walk(mixed.get(), 0, VELLIX_CARET_RIGHT), (std::vector<Sint32>{0, 1, 2, 3, 10, 8, 6, 12, 13, 14, 15, 16}));
    EXPECT_EQ(walk(mixed.get(), 16, VELLIX_CARET_LEFT), (std::vector<Sint32>{16, 15, 14, 13, 4, 6, 8, 10, 3, 2, 1, 0}));

    // "שלום abc", right to left: LEFT goes forwards, and through the Latin
    // run backwards.
    Prepared rtl = prepare(VELLIX_DEJAVU_SANS, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", options());
    ASSERT_TRUE(rtl) << SDL_GetError();
    EXPECT_EQ(walk(rtl.get(), 12, VELLIX_CARET_RIGHT), (std::vector<Sint32>{12, 8, 6, 4, 2, 0}));
    // At the left edge (before "a") the caret stays: the text's end is
    // shown after "c".
    EXPECT_EQ(walk(rtl.get(), 0, VELLIX_CARET_LEFT), (std::vector<Sint32>{0, 2, 4, 6, 8, 12, 11, 10, 9}));
}

// Word steps stop at UAX #29 word boundaries, skipping the spaces and
// punctuation between words: Latin by its spaces, Thai and Chinese by
// ICU's dictionaries.
TEST_F(EditingTest, WordStepsFollowWordBoundaries) {
    struct Case {
        const char *name;
        const char *font;
        const char *text;
        std::vector<Sint32> next, previous;  // from the start, from the end
    };
    const Case cases[] = {
        {"latin", VELLIX_DEJAVU_SANS, "Hello, world  again.", {0, 5, 12, 19, 20}, {20, 14, 7, 0}},
        // สวัสดี ครับ without the space: two words of six and four code points.
        {"thai", kNotoThai, "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A", {0, 18, 30}, {30, 18, 0}},
        // 我们喜欢音乐: three words of two characters.
        {"chinese", kNotoCjk, "\xE6\x88\x91\xE4\xBB\xAC\xE5\x96\x9C\xE6\xAC\xA2\xE9\x9F\xB3\xE4\xB9\x90", {0, 6, 12, 18}, {18, 12, 6, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepared text = prepare(c.font, c.text, options());
        ASSERT_TRUE(text) << SDL_GetError();
        EXPECT_EQ(walk(text.get(), 0, VELLIX_CARET_WORD_NEXT), c.next);
        EXPECT_EQ(walk(text.get(), c.previous.front(), VELLIX_CARET_WORD_PREVIOUS), c.previous);
    }
    // From inside a word: its end, and its start.
    Prepared latin = prepare(VELLIX_DEJAVU_SANS, "Hello, world", options());
    EXPECT_EQ(VellixTextMoveCaret(latin.get(), 9, VELLIX_CARET_WORD_NEXT), 12);
    EXPECT_EQ(VellixTextMoveCaret(latin.get(), 9, VELLIX_CARET_WORD_PREVIOUS), 7);
}

// Line starts and ends, and the lines above and below at the caret's x.
TEST_F(EditingTest, LineAndVerticalMoves) {
    for (const Uint32 mode : {0u, kPerCharacter}) {
        SCOPED_TRACE(mode ? "per character" : "shaped");
        // Wrapped at 80 px: "one two " | "three\n" | "four".
        Prepared text = prepare(VELLIX_DEJAVU_SANS, "one two three\nfour", options(80, VELLIX_ALIGN_LEFT, 0, 0, mode));
        ASSERT_TRUE(text) << SDL_GetError();
        ASSERT_EQ(layout::ranges_of(text.get()), "0+8 8+6 14+4");
        struct Move {
            Sint32 from;
            int move;
            Sint32 to;
        };
        const Move moves[] = {
            {5, VELLIX_CARET_LINE_START, 0},
            {5, VELLIX_CARET_LINE_END, 7},
            {8, VELLIX_CARET_LINE_START, 8},
            {10, VELLIX_CARET_LINE_END, 13},
            {13, VELLIX_CARET_LINE_END, 13},
            {16, VELLIX_CARET_LINE_END, 18},
            {15, VELLIX_CARET_LINE_START, 14},
            {2, VELLIX_CARET_UP, 0},
            {16, VELLIX_CARET_DOWN, 18},
            {0, VELLIX_CARET_DOWN, 8},
            {18, VELLIX_CARET_UP, 12},
            {13, VELLIX_CARET_DOWN, 18},
        };
        for (const Move &m : moves) {
            EXPECT_EQ(VellixTextMoveCaret(text.get(), m.from, m.move), m.to) << "move " << m.move << " from " << m.from;
        }
        // Down and up land on the nearest caret at the same x.
        for (Sint32 from = 8; from <= 13; ++from) {
            const Sint32 down = VellixTextMoveCaret(text.get(), from, VELLIX_CARET_DOWN);
            Sint32 y = 0;
            ASSERT_EQ(VellixTextGetCaret(text.get(), down, nullptr, &y, nullptr), 0);
            EXPECT_EQ(down, VellixTextHitTest(text.get(), caret_x(text.get(), from), y)) << from;
        }
    }
}

// Selection rectangles: one per stretch contiguous on screen, per line,
// as tall as the line, in visual order; the count is what the selection
// needs, whatever fits.
TEST_F(EditingTest, SelectionsAcrossADirectionChangeAndALineEnd) {
    Prepared mixed = prepare(VELLIX_DEJAVU_SANS, kMixed, options());
    ASSERT_TRUE(mixed) << SDL_GetError();
    VellixTextLine line;
    ASSERT_EQ(VellixTextGetLine(mixed.get(), 0, &line), 0);
    // "c ש" and "ל": c and the space on the left, שלום's first two letters at
    // the Hebrew run's right end.
    VellixTextRect rects[4];
    ASSERT_EQ(VellixTextGetSelection(mixed.get(), 8, 2, rects, 4), 2);
    EXPECT_EQ(rects[0].x, caret_x(mixed.get(), 2));
    // The space's right edge, where the Hebrew run starts on screen: left
    // of its last letter's caret, right of the space's own.
    EXPECT_GT(rects[0].x + rects[0].width, caret_x(mixed.get(), 3));
    EXPECT_LT(rects[0].x + rects[0].width, caret_x(mixed.get(), 10));
    EXPECT_EQ(rects[1].x, caret_x(mixed.get(), 8));
    EXPECT_EQ(rects[1].x + rects[1].width, caret_x(mixed.get(), 4));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rects[i].y, 0);
        EXPECT_EQ(rects[i].height, line.height);
    }
    // Counting only, and writing only the first.
    EXPECT_EQ(VellixTextGetSelection(mixed.get(), 2, 8, nullptr, 0), 2);
    VellixTextRect one[2];
    std::memset(one, 0x5A, sizeof one);
    EXPECT_EQ(VellixTextGetSelection(mixed.get(), 2, 8, one, 1), 2);
    EXPECT_EQ(one[0].x, rects[0].x);
    EXPECT_EQ(one[1].x, 0x5A5A5A5A);
    EXPECT_EQ(VellixTextGetSelection(mixed.get(), 5, 5, rects, 4), 0);
    EXPECT_EQ(VellixTextGetSelection(mixed.get(), 0, 1, nullptr, 1), -1);
    EXPECT_EQ(VellixTextGetSelection(mixed.get(), 0, 1, rects, -1), -1);
    // The whole line is one stretch.
    ASSERT_EQ(VellixTextGetSelection(mixed.get(), 0, 16, rects, 4), 1);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].width, line.width);

    // A flag and an emoji ZWJ sequence DejaVu has no glyphs for: each one
    // grapheme, which may be several shaped clusters, selected whole, up
    // to the next caret.
    Prepared emoji = prepare(VELLIX_DEJAVU_SANS,
                             "a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9z", options());
    ASSERT_TRUE(emoji) << SDL_GetError();
    for (const auto &range : {std::pair<Sint32, Sint32>{1, 9}, {9, 20}}) {
        ASSERT_EQ(VellixTextGetSelection(emoji.get(), range.first, range.second, rects, 4), 1);
        EXPECT_EQ(rects[0].x, caret_x(emoji.get(), range.first));
        EXPECT_EQ(rects[0].x + rects[0].width, caret_x(emoji.get(), range.second)) << range.first;
    }

    // Across a line end: the rest of the first line, the start of the next.
    Prepared lines = prepare(VELLIX_DEJAVU_SANS, "ab\ncd", options());
    ASSERT_TRUE(lines) << SDL_GetError();
    VellixTextLine second;
    ASSERT_EQ(VellixTextGetLine(lines.get(), 1, &second), 0);
    ASSERT_EQ(VellixTextGetSelection(lines.get(), 1, 4, rects, 4), 2);
    EXPECT_EQ(rects[0].x, caret_x(lines.get(), 1));
    EXPECT_EQ(rects[0].x + rects[0].width, caret_x(lines.get(), 2));
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[1].x, 0);
    EXPECT_EQ(rects[1].width, caret_x(lines.get(), 4));
    EXPECT_EQ(rects[1].y, second.y);
    EXPECT_EQ(rects[1].height, second.height);
}

// Left and right alignment are mirrored in a paragraph right to left by
// its own text, literal when a direction is forced; start and end follow
// the paragraph's direction either way.
TEST_F(EditingTest, SidedAlignmentMirrorsInParagraphsRightToLeftByTheirText) {
    const char *hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    struct Case {
        const char *text;
        Sint32 align;
        Uint32 flags;
        bool flush_left;
    };
    const Case cases[] = {
        {hebrew, VELLIX_ALIGN_LEFT, 0, false},
        {hebrew, VELLIX_ALIGN_RIGHT, 0, true},
        {hebrew, VELLIX_ALIGN_LEFT, VELLIX_TEXT_RTL, true},
        {hebrew, VELLIX_ALIGN_RIGHT, VELLIX_TEXT_RTL, false},
        {hebrew, VELLIX_ALIGN_START, 0, false},
        {hebrew, VELLIX_ALIGN_END, 0, true},
        {"abc", VELLIX_ALIGN_LEFT, 0, true},
        {"abc", VELLIX_ALIGN_LEFT, VELLIX_TEXT_RTL, true},
        {"abc", VELLIX_ALIGN_RIGHT, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " align " + std::to_string(c.align) + " flags " + std::to_string(c.flags));
        Prepared text = prepare(VELLIX_DEJAVU_SANS, c.text, options(200, c.align, 0, 0, c.flags));
        ASSERT_TRUE(text) << SDL_GetError();
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(text.get(), 0, &line), 0);
        EXPECT_EQ(line.x, c.flush_left ? 0 : 200 - line.width);
    }
}

}  // namespace
