// Paragraph properties of prepared texts: setting the wrap width or the
// alignment gives exactly the lines, carets and pixels of a text made with
// those options, and a value out of range leaves the text as it was.
#include "layout_helpers.h"

#include <string>
#include <vector>

namespace {

using layout::lines_of;
using layout::options;
using layout::Prepared;
using layout::state_of;

struct Paragraph {
    const char *name;
    const char *text;  // markup when markup is set
    bool markup;
    Sint32 max_lines;
    Sint32 tab_width;
    Uint32 flags;
};

constexpr Paragraph kParagraphs[] = {
    {"shaped", "The keeper climbed the stair; the lamp was lit at dusk.", false, 0, 0, 0},
    {"per_character", "The keeper climbed the stair; the lamp was lit at dusk.", false, 0, 0,
     VELLIX_TEXT_PER_CHARACTER},
    {"tags", "A{#ff0000}B{b}C{/}{u}D E{/}{size=32}F{/}G H{s}IJ{/} K and more", true, 0, 0, 0},
    {"tags_per_character", "A{#ff0000}B{b}C{/}{u}D E{/}{size=32}F{/}G H{s}IJ{/} K and more", true, 0, 0,
     VELLIX_TEXT_PER_CHARACTER},
    {"bidi", "Hi \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 (ok) and more words.", false, 0, 0,
     0},
    {"right_to_left", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42 \xD7\xA9\xD7\x9C", false,
     0, 0, VELLIX_TEXT_RTL},
    {"truncated", "A long line of words that cannot all fit in two short lines at all", false, 2, 0, 0},
    {"truncated_per_character", "A long line of words that cannot all fit in two short lines at all", false, 2, 0,
     VELLIX_TEXT_PER_CHARACTER},
    {"tabs", "a\tbb\tccc dd\n\tx\t\ty zz words", false, 0, 40, 0},
    {"tabs_per_character", "a\tbb\tccc dd\n\tx\t\ty zz words", false, 0, 40, VELLIX_TEXT_PER_CHARACTER},
};

class ParagraphTest : public vtest::LibraryTest, public ::testing::WithParamInterface<Paragraph> {
protected:
    Prepared make(Sint32 wrap, Sint32 align) {
        const Paragraph &p = GetParam();
        desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
        const VellixTextOptions o = options(wrap, align, p.max_lines, p.tab_width, p.flags);
        return Prepared(p.markup ? VellixTextFromMarkup(p.text, &desc, nullptr, &o)
                                 : VellixTextFromUTF8(p.text, &desc, nullptr, &o));
    }

    FontDesc desc{};
};

// From every width to every other, with the alignment changed as well:
// the text set is the text made.  A second setting finds nothing left
// over from the first.
TEST_P(ParagraphTest, SettingGivesTheTextMadeWithTheValues) {
    const Sint32 widths[] = {0, 40, 90, 200, 1000};
    const Sint32 aligns[] = {VELLIX_ALIGN_LEFT, VELLIX_ALIGN_CENTER, VELLIX_ALIGN_END};
    for (const Sint32 from : widths) {
        Prepared text = make(from, VELLIX_ALIGN_LEFT);
        ASSERT_TRUE(text) << SDL_GetError();
        for (const Sint32 to : widths) {
            for (const Sint32 align : aligns) {
                Prepared fresh = make(to, align);
                ASSERT_TRUE(fresh) << SDL_GetError();
                ASSERT_EQ(VellixTextSetWrapWidth(text.get(), to), 0) << SDL_GetError();
                ASSERT_EQ(VellixTextSetAlign(text.get(), align), 0) << SDL_GetError();
                EXPECT_EQ(state_of(fresh.get()), state_of(text.get()))
                    << "from " << from << " to " << to << ", align " << align;
            }
        }
    }
}

// Line spacing moves each line down by the spacing times the lines above
// it, and the carets, hit tests and ink with it; the box grows by the gaps
// between lines only.  Spacing 0 again gives the text as made.
TEST_P(ParagraphTest, LineSpacingMovesLinesBoxAndCarets) {
    constexpr Sint32 kExtra = 7;
    for (const Sint32 wrap : {0, 90}) {
        Prepared text = make(wrap, VELLIX_ALIGN_CENTER);
        Prepared fresh = make(wrap, VELLIX_ALIGN_CENTER);
        ASSERT_TRUE(text && fresh) << SDL_GetError();
        ASSERT_EQ(VellixTextSetLineSpacing(text.get(), kExtra), 0) << SDL_GetError();
        const std::vector<layout::LineBox> made = lines_of(fresh.get());
        std::vector<layout::LineBox> spaced = made;
        for (std::size_t i = 0; i < spaced.size(); ++i) {
            spaced[i].y += kExtra * static_cast<Sint32>(i);
            spaced[i].baseline += kExtra * static_cast<Sint32>(i);
        }
        EXPECT_EQ(lines_of(text.get()), spaced) << "wrap " << wrap;
        const auto gaps = kExtra * static_cast<Sint32>(made.size() - 1);
        Sint32 w0 = 0, h0 = 0, w1 = 0, h1 = 0;
        ASSERT_EQ(VellixTextGetSize(fresh.get(), &w0, &h0), 0);
        ASSERT_EQ(VellixTextGetSize(text.get(), &w1, &h1), 0);
        EXPECT_EQ(w1, w0);
        EXPECT_EQ(h1, h0 + gaps);
        Sint32 ix0 = 0, iy0 = 0, iw0 = 0, ih0 = 0, ix1 = 0, iy1 = 0, iw1 = 0, ih1 = 0;
        ASSERT_EQ(VellixTextGetInkBox(fresh.get(), &ix0, &iy0, &iw0, &ih0), 0);
        ASSERT_EQ(VellixTextGetInkBox(text.get(), &ix1, &iy1, &iw1, &ih1), 0);
        EXPECT_EQ(ix1, ix0);
        EXPECT_EQ(iy1, iy0);
        EXPECT_EQ(iw1, iw0);
        if (made.size() > 1) EXPECT_GT(ih1, ih0);
        for (Sint32 offset = 0;; ++offset) {
            Sint32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (VellixTextGetCaret(fresh.get(), offset, &x0, &y0, nullptr) != 0) break;
            ASSERT_EQ(VellixTextGetCaret(text.get(), offset, &x1, &y1, nullptr), 0);
            EXPECT_EQ(x1, x0) << "offset " << offset;
            std::size_t line = 0;
            while (line + 1 < made.size() && made[line + 1].y <= y0) ++line;
            EXPECT_EQ(y1, y0 + kExtra * static_cast<Sint32>(line)) << "offset " << offset;
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            for (const Sint32 x : {0, 20, 45, 80}) {
                EXPECT_EQ(VellixTextHitTest(text.get(), x, spaced[i].y + 1), VellixTextHitTest(fresh.get(), x, made[i].y + 1))
                    << "line " << i << ", x " << x;
            }
        }
        ASSERT_EQ(VellixTextSetLineSpacing(text.get(), 0), 0) << SDL_GetError();
        EXPECT_EQ(state_of(text.get()), state_of(fresh.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(Paragraphs, ParagraphTest, ::testing::ValuesIn(kParagraphs),
                         [](const ::testing::TestParamInfo<Paragraph> &info) { return std::string(info.param.name); });

class ParagraphErrorsTest : public vtest::LibraryTest {};

// Values creation refuses are refused with creation's messages, and the
// text stays as it was; a null text is refused as by every other call.
TEST_F(ParagraphErrorsTest, BadValuesAreRefusedWithTheTextUnchanged) {
    FontDesc desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    const VellixTextOptions o = options(90, VELLIX_ALIGN_CENTER);
    Prepared text(VellixTextFromUTF8("The keeper climbed the stair.", &desc, nullptr, &o));
    ASSERT_TRUE(text) << SDL_GetError();
    const std::vector<layout::LineBox> before = lines_of(text.get());
    struct Bad {
        bool wrap;
        Sint32 value;
        const char *message;
    };
    const Bad bad[] = {
        {true, -1, "VellixText: wrap width -1 outside 0 to 32767"},
        {true, 32768, "VellixText: wrap width 32768 outside 0 to 32767"},
        {false, -1, "VellixText: unknown alignment -1"},
        {false, VELLIX_ALIGN_END + 1, "VellixText: unknown alignment 5"},
    };
    for (const Bad &b : bad) {
        SDL_ClearError();
        EXPECT_EQ(b.wrap ? VellixTextSetWrapWidth(text.get(), b.value) : VellixTextSetAlign(text.get(), b.value), -1);
        EXPECT_STREQ(SDL_GetError(), b.message);
        EXPECT_EQ(lines_of(text.get()), before) << b.message;
    }
    for (const Sint32 extra : {-1, 32768}) {
        EXPECT_EQ(VellixTextSetLineSpacing(text.get(), extra), -1);
        EXPECT_EQ(std::string(SDL_GetError()), "VellixText: line spacing " + std::to_string(extra) + " outside 0 to 32767");
        EXPECT_EQ(lines_of(text.get()), before);
    }
    EXPECT_EQ(VellixTextSetLineSpacing(nullptr, 1), -1);
    EXPECT_EQ(VellixTextSetWrapWidth(nullptr, 10), -1);
    EXPECT_STREQ(SDL_GetError(), "VellixText: null text");
    EXPECT_EQ(VellixTextSetAlign(nullptr, VELLIX_ALIGN_LEFT), -1);
    EXPECT_STREQ(SDL_GetError(), "VellixText: null text");
}

// ---------------------------------------------------------------------------
// Tab stops
// ---------------------------------------------------------------------------

// Texts in the crisp fixture at 16 px, whose advances are whole pixels both
// shaped and per character: x 7, B 8, I 4, the point 4, the space 4; the
// uniform stops are 8 spaces, 32 px apart.
class TabStopsTest : public vtest::LibraryTest {
protected:
    Prepared make(const char *text, Uint32 flags, Sint32 wrap = 0, Sint32 tab_width = 0) {
        desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
        const VellixTextOptions o = options(wrap, VELLIX_ALIGN_LEFT, 0, tab_width, flags);
        return Prepared(VellixTextFromUTF8(text, &desc, nullptr, &o));
    }

    static std::vector<Sint32> carets_of(const VellixText *text) {
        std::vector<Sint32> out;
        for (Sint32 offset = 0;; ++offset) {
            Sint32 x = 0;
            if (VellixTextGetCaret(text, offset, &x, nullptr, nullptr) != 0) break;
            out.push_back(x);
        }
        return out;
    }

    FontDesc desc{};
};

// Every kind of stop, the order and duplicates of the stops, a segment too
// wide for its room and the stops past the last one, each shaped and per
// character: the carets of every offset, and the line's width.
TEST_F(TabStopsTest, EachKindPlacesItsSegment) {
    struct Case {
        const char *name;
        const char *text;
        std::vector<VellixTabStop> stops;
        std::vector<Sint32> carets;  // of offsets 0 to the length
    };
    const Case cases[] = {
        {"left", "x\tBB", {{50, VELLIX_TAB_LEFT}}, {0, 7, 50, 58, 66}},
        {"right", "x\tBB", {{60, VELLIX_TAB_RIGHT}}, {0, 7, 44, 52, 60}},
        {"center", "x\tBB", {{60, VELLIX_TAB_CENTER}}, {0, 7, 52, 60, 68}},
        // The point's middle (58 + 2) on the stop.
        {"decimal", "x\tBI.BB", {{60, VELLIX_TAB_DECIMAL}}, {0, 7, 46, 54, 58, 62, 70, 78}},
        {"decimal without a point", "x\tBB", {{60, VELLIX_TAB_DECIMAL}}, {0, 7, 44, 52, 60}},
        // The segment ends at the next tab, which finds the next stop.
        {"two right stops", "\tBB\tI", {{40, VELLIX_TAB_RIGHT}, {80, VELLIX_TAB_RIGHT}}, {0, 24, 32, 40, 76, 80}},
        // Sorted; of the two at 40 the first given counts.
        {"unsorted and duplicate",
         "\tBB\tI",
         {{80, VELLIX_TAB_RIGHT}, {40, VELLIX_TAB_LEFT}, {40, VELLIX_TAB_RIGHT}},
         {0, 40, 48, 56, 76, 80}},
        // 32 px of segment in the 9 px between the pen and the stop: the
        // tab takes no room.
        {"segment wider than its room", "xxx\tBBBB", {{30, VELLIX_TAB_RIGHT}}, {0, 7, 14, 21, 21, 29, 37, 45, 53}},
        // Past the stop at 10 the uniform stops go on: 32, then 64.
        {"past the last stop", "xx\tB\tB", {{10, VELLIX_TAB_LEFT}}, {0, 7, 14, 32, 40, 64, 72}},
        // The segment ends at the line end.
        {"segment ends at the line end", "\tB\nBB", {{40, VELLIX_TAB_RIGHT}}, {0, 32, 40, 0, 8, 16}},
    };
    for (const Case &c : cases) {
        for (const Uint32 flags : {0u, static_cast<Uint32>(VELLIX_TEXT_PER_CHARACTER)}) {
            SCOPED_TRACE(std::string(c.name) + (flags ? ", per character" : ", shaped"));
            Prepared text = make(c.text, flags);
            ASSERT_TRUE(text) << SDL_GetError();
            ASSERT_EQ(VellixTextSetTabStops(text.get(), c.stops.data(), static_cast<int>(c.stops.size())), 0)
                << SDL_GetError();
            EXPECT_EQ(carets_of(text.get()), c.carets);
            const std::vector<layout::LineBox> lines = lines_of(text.get());
            ASSERT_FALSE(lines.empty());
            const std::size_t first_line_end = std::string(c.text).find('\n');
            const Sint32 end = c.carets[first_line_end == std::string::npos ? c.carets.size() - 1 : first_line_end];
            EXPECT_EQ(lines[0].width, end);
            // No stops again: the text as made.
            Prepared fresh = make(c.text, flags);
            ASSERT_EQ(VellixTextSetTabStops(text.get(), nullptr, 0), 0) << SDL_GetError();
            EXPECT_EQ(state_of(text.get()), state_of(fresh.get()));
        }
    }
}

// Left stops at every multiple of a width are that tab width, set when the
// text is made.
TEST_F(TabStopsTest, UniformLeftStopsAreTheTabWidth) {
    const char *const text = "a\tbb\tccc dd\n\tx\t\ty zz words and\tmore\twords";
    std::vector<VellixTabStop> stops;
    for (Sint32 at = 40; at <= 400; at += 40) stops.push_back({at, VELLIX_TAB_LEFT});
    for (const Uint32 flags : {0u, static_cast<Uint32>(VELLIX_TEXT_PER_CHARACTER)}) {
        for (const Sint32 wrap : {0, 90}) {
            SCOPED_TRACE(std::string(flags ? "per character" : "shaped") + ", wrap " + std::to_string(wrap));
            desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
            const VellixTextOptions plain = options(wrap, VELLIX_ALIGN_LEFT, 0, 0, flags);
            const VellixTextOptions wide = options(wrap, VELLIX_ALIGN_LEFT, 0, 40, flags);
            Prepared set(VellixTextFromUTF8(text, &desc, nullptr, &plain));
            Prepared made(VellixTextFromUTF8(text, &desc, nullptr, &wide));
            ASSERT_TRUE(set && made) << SDL_GetError();
            ASSERT_EQ(VellixTextSetTabStops(set.get(), stops.data(), static_cast<int>(stops.size())), 0);
            EXPECT_EQ(state_of(set.get()), state_of(made.get()));
        }
    }
}

// In a right-to-left paragraph stops count from the right edge: a right
// stop puts the segment's far (left) end there, and a decimal stop the
// middle of the point of a number, which runs left to right.
TEST_F(TabStopsTest, RightToLeftParagraphsCountFromTheRightEdge) {
    desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    const VellixTextOptions o = options();
    const std::string name = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
    {
        const std::string source = name + "\t" + "\xD7\x90\xD7\x91";  // alef bet
        Prepared text(VellixTextFromUTF8(source.c_str(), &desc, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        const VellixTabStop stop{100, VELLIX_TAB_RIGHT};
        ASSERT_EQ(VellixTextSetTabStops(text.get(), &stop, 1), 0) << SDL_GetError();
        Sint32 width = 0, end = 0, name_end = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &width, nullptr), 0);
        EXPECT_EQ(width, 100);
        ASSERT_EQ(VellixTextGetCaret(text.get(), static_cast<Sint32>(source.size()), &end, nullptr, nullptr), 0);
        EXPECT_EQ(end, width - 100);
        // The name ends (on its left) before the tab, at the right edge.
        ASSERT_EQ(VellixTextGetCaret(text.get(), static_cast<Sint32>(name.size()), &name_end, nullptr, nullptr), 0);
        EXPECT_GT(name_end, 40);
        EXPECT_LT(name_end, width);
    }
    for (const char *number : {"12.5", "3.75", "100.0"}) {
        SCOPED_TRACE(number);
        const std::string source = name + "\t" + number;
        Prepared text(VellixTextFromUTF8(source.c_str(), &desc, nullptr, &o));
        ASSERT_TRUE(text) << SDL_GetError();
        const VellixTabStop stop{120, VELLIX_TAB_DECIMAL};
        ASSERT_EQ(VellixTextSetTabStops(text.get(), &stop, 1), 0) << SDL_GetError();
        Sint32 width = 0, before = 0, after = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &width, nullptr), 0);
        const auto point = static_cast<Sint32>(source.find('.'));
        ASSERT_EQ(VellixTextGetCaret(text.get(), point, &before, nullptr, nullptr), 0);
        ASSERT_EQ(VellixTextGetCaret(text.get(), point + 1, &after, nullptr, nullptr), 0);
        ASSERT_LT(before, after);  // the number runs left to right
        EXPECT_NEAR((before + after) / 2.0, width - 120, 1.0);
    }
}

// Lines wrapped in a text with stops: setting the width gives the text made
// at that width with the same stops, and no line that could break is wider
// than the width.
TEST_F(TabStopsTest, WrappedLinesKeepTheirStops) {
    const char *const text = "Name\tScore\tTime\nAnna Maria Lopez\t1 250.5\t3:10\nBo\t980\t12:45 and a long tail of words";
    const VellixTabStop stops[] = {{120, VELLIX_TAB_RIGHT}, {170, VELLIX_TAB_DECIMAL}, {220, VELLIX_TAB_CENTER}};
    for (const Uint32 flags : {0u, static_cast<Uint32>(VELLIX_TEXT_PER_CHARACTER)}) {
        desc = vtest::describe(VELLIX_DEJAVU_SANS, 14);
        const VellixTextOptions unwrapped = options(0, VELLIX_ALIGN_LEFT, 0, 0, flags);
        Prepared rewrapped(VellixTextFromUTF8(text, &desc, nullptr, &unwrapped));
        ASSERT_TRUE(rewrapped) << SDL_GetError();
        ASSERT_EQ(VellixTextSetTabStops(rewrapped.get(), stops, 3), 0);
        for (const Sint32 wrap : {300, 200, 120, 60, 0}) {
            SCOPED_TRACE(std::string(flags ? "per character" : "shaped") + ", wrap " + std::to_string(wrap));
            const VellixTextOptions o = options(wrap, VELLIX_ALIGN_LEFT, 0, 0, flags);
            Prepared made(VellixTextFromUTF8(text, &desc, nullptr, &o));
            ASSERT_TRUE(made) << SDL_GetError();
            ASSERT_EQ(VellixTextSetTabStops(made.get(), stops, 3), 0);
            ASSERT_EQ(VellixTextSetWrapWidth(rewrapped.get(), wrap), 0);
            EXPECT_EQ(state_of(rewrapped.get()), state_of(made.get()));
            if (wrap >= 200) {
                for (const layout::LineBox &l : lines_of(made.get())) EXPECT_LE(l.width, wrap) << l;
            }
        }
    }
}

// Stops the call can't take are refused with SDL's error naming them, and
// the text stays as it was.
TEST_F(TabStopsTest, BadStopsAreRefusedWithTheTextUnchanged) {
    Prepared text = make("x\tBB\tI", 0);
    ASSERT_TRUE(text) << SDL_GetError();
    const VellixTabStop kept{60, VELLIX_TAB_RIGHT};
    ASSERT_EQ(VellixTextSetTabStops(text.get(), &kept, 1), 0);
    const std::string before = state_of(text.get());
    struct Bad {
        std::vector<VellixTabStop> stops;
        int count;
        bool null;
        const char *message;
    };
    const Bad bad[] = {
        {{}, -1, false, "VellixTextSetTabStops: negative count"},
        {{}, 2, true, "VellixTextSetTabStops: null stops"},
        {{{10, 0}, {-1, 0}}, 2, false, "VellixTextSetTabStops: stop 1 at -1, outside 0 to 32767"},
        {{{32768, 0}}, 1, false, "VellixTextSetTabStops: stop 0 at 32768, outside 0 to 32767"},
        {{{10, 4}}, 1, false, "VellixTextSetTabStops: stop 0 has unknown alignment 4"},
        {{{10, -1}}, 1, false, "VellixTextSetTabStops: stop 0 has unknown alignment -1"},
    };
    for (const Bad &b : bad) {
        SDL_ClearError();
        EXPECT_EQ(VellixTextSetTabStops(text.get(), b.null ? nullptr : b.stops.data(), b.count), -1);
        EXPECT_STREQ(SDL_GetError(), b.message);
        EXPECT_EQ(state_of(text.get()), before) << b.message;
    }
    EXPECT_EQ(VellixTextSetTabStops(nullptr, &kept, 1), -1);
    EXPECT_STREQ(SDL_GetError(), "VellixText: null text");
}

// ---------------------------------------------------------------------------
// A box of set height
// ---------------------------------------------------------------------------

// Caret, hit test and selection agree on a text: every caret hit-tests to
// an offset with the same caret, and the whole text's selection lies in
// the box.
void expect_consistent(const VellixText *text, const std::string &name) {
    Sint32 width = 0, height = 0;
    ASSERT_EQ(VellixTextGetSize(text, &width, &height), 0);
    for (Sint32 offset = 0;; ++offset) {
        Sint32 x = 0, y = 0, h = 0;
        if (VellixTextGetCaret(text, offset, &x, &y, &h) != 0) break;
        const Sint32 hit = VellixTextHitTest(text, x, y + h / 2);
        Sint32 hx = 0, hy = 0;
        ASSERT_EQ(VellixTextGetCaret(text, hit, &hx, &hy, nullptr), 0);
        EXPECT_EQ(hx, x) << name << ": offset " << offset << " hit-tests to " << hit;
        EXPECT_EQ(hy, y) << name << ": offset " << offset << " hit-tests to " << hit;
    }
    Sint32 length = 0;
    while (VellixTextGetCaret(text, length + 1, nullptr, nullptr, nullptr) == 0) ++length;
    const int count = VellixTextGetSelection(text, 0, length, nullptr, 0);
    ASSERT_GE(count, 0) << name;
    std::vector<VellixTextRect> rects(static_cast<std::size_t>(count));
    ASSERT_EQ(VellixTextGetSelection(text, 0, length, rects.data(), count), count);
    for (const VellixTextRect &r : rects) {
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.width, width) << name;
        EXPECT_LE(r.y + r.height, height) << name;
    }
}

TEST_P(ParagraphTest, StopsKeepCaretsHitTestsAndSelectionsTogether) {
    const VellixTabStop stops[] = {{30, VELLIX_TAB_RIGHT}, {70, VELLIX_TAB_CENTER}, {110, VELLIX_TAB_DECIMAL}};
    for (const Sint32 wrap : {0, 90}) {
        Prepared text = make(wrap, VELLIX_ALIGN_LEFT);
        ASSERT_TRUE(text) << SDL_GetError();
        ASSERT_EQ(VellixTextSetTabStops(text.get(), stops, 3), 0) << SDL_GetError();
        expect_consistent(text.get(), "wrap " + std::to_string(wrap));
    }
}

// A box as tall as a text's first k lines keeps exactly the lines that
// the line limit k keeps, with the same ellipsis, carets and pixels; a
// larger line limit gives way to the box, a smaller one wins.
TEST_P(ParagraphTest, ABoxKeepsTheLinesThatFitAsALineLimitDoes) {
    const Paragraph &p = GetParam();
    Prepared all = make(90, VELLIX_ALIGN_CENTER);
    ASSERT_TRUE(all) << SDL_GetError();
    const std::vector<layout::LineBox> lines = lines_of(all.get());
    for (std::size_t k = 1; k < lines.size() && (p.max_lines == 0 || k < static_cast<std::size_t>(p.max_lines)); ++k) {
        SCOPED_TRACE("lines " + std::to_string(k));
        const Sint32 height = lines[k - 1].y + lines[k - 1].height;
        desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
        const VellixTextOptions limited =
            options(90, VELLIX_ALIGN_CENTER, static_cast<Sint32>(k), p.tab_width, p.flags);
        Prepared made(p.markup ? VellixTextFromMarkup(p.text, &desc, nullptr, &limited)
                               : VellixTextFromUTF8(p.text, &desc, nullptr, &limited));
        ASSERT_TRUE(made) << SDL_GetError();
        for (const Sint32 extra : {0, 1, lines[k].height - 1}) {
            Prepared boxed = make(90, VELLIX_ALIGN_CENTER);
            ASSERT_TRUE(boxed);
            ASSERT_EQ(VellixTextSetBox(boxed.get(), height + extra, VELLIX_VALIGN_TOP), 0) << SDL_GetError();
            EXPECT_EQ(lines_of(boxed.get()), lines_of(made.get())) << "extra " << extra;
            if (extra == 0) {
                EXPECT_EQ(state_of(boxed.get()), state_of(made.get()));
            }
            expect_consistent(boxed.get(), "boxed, extra " + std::to_string(extra));
        }
        // Both: the fewer lines.
        const VellixTextOptions more = options(90, VELLIX_ALIGN_CENTER, static_cast<Sint32>(k + 1), p.tab_width, p.flags);
        Prepared both(p.markup ? VellixTextFromMarkup(p.text, &desc, nullptr, &more)
                               : VellixTextFromUTF8(p.text, &desc, nullptr, &more));
        ASSERT_TRUE(both);
        ASSERT_EQ(VellixTextSetBox(both.get(), height, VELLIX_VALIGN_TOP), 0);
        EXPECT_EQ(state_of(both.get()), state_of(made.get()));
        const Sint32 tall = lines.back().y + lines.back().height + 100;
        ASSERT_EQ(VellixTextSetBox(made.get(), tall, VELLIX_VALIGN_TOP), 0);
        EXPECT_EQ(static_cast<std::size_t>(VellixTextGetLineCount(made.get())), k);
    }
    // Height 0: the text as made.
    Prepared boxed = make(90, VELLIX_ALIGN_CENTER);
    ASSERT_EQ(VellixTextSetBox(boxed.get(), 1, VELLIX_VALIGN_BOTTOM), 0);
    ASSERT_EQ(VellixTextSetBox(boxed.get(), 0, VELLIX_VALIGN_TOP), 0);
    EXPECT_EQ(state_of(boxed.get()), state_of(all.get()));
}

// In a box taller than its lines, they sit at its top, middle or bottom:
// lines, carets, hit tests and the ink box move down by the same rows, the
// box is the height tall, and a point above or below the lines still finds
// the first or last.
TEST_P(ParagraphTest, VerticalAlignmentMovesTheLinesInTheBox) {
    Prepared made = make(90, VELLIX_ALIGN_CENTER);
    ASSERT_TRUE(made) << SDL_GetError();
    Sint32 width = 0, content = 0;
    ASSERT_EQ(VellixTextGetSize(made.get(), &width, &content), 0);
    const Sint32 box = content + 41;
    Sint32 ix = 0, iy = 0, iw = 0, ih = 0;
    ASSERT_EQ(VellixTextGetInkBox(made.get(), &ix, &iy, &iw, &ih), 0);
    const struct {
        Sint32 valign, shift;
    } cases[] = {{VELLIX_VALIGN_TOP, 0}, {VELLIX_VALIGN_MIDDLE, 20}, {VELLIX_VALIGN_BOTTOM, 41}};
    for (const auto &c : cases) {
        SCOPED_TRACE("valign " + std::to_string(c.valign));
        Prepared text = make(90, VELLIX_ALIGN_CENTER);
        ASSERT_EQ(VellixTextSetBox(text.get(), box, c.valign), 0) << SDL_GetError();
        Sint32 w = 0, h = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, box);
        std::vector<layout::LineBox> moved = lines_of(made.get());
        for (layout::LineBox &l : moved) {
            l.y += c.shift;
            l.baseline += c.shift;
        }
        EXPECT_EQ(lines_of(text.get()), moved);
        for (Sint32 offset = 0;; ++offset) {
            Sint32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (VellixTextGetCaret(made.get(), offset, &x0, &y0, nullptr) != 0) break;
            ASSERT_EQ(VellixTextGetCaret(text.get(), offset, &x1, &y1, nullptr), 0);
            EXPECT_EQ(x1, x0) << "offset " << offset;
            EXPECT_EQ(y1, y0 + c.shift) << "offset " << offset;
        }
        for (const Sint32 x : {0, 30, 60}) {
            EXPECT_EQ(VellixTextHitTest(text.get(), x, 0), VellixTextHitTest(made.get(), x, 0)) << x;
            EXPECT_EQ(VellixTextHitTest(text.get(), x, box - 1), VellixTextHitTest(made.get(), x, content + 5)) << x;
        }
        Sint32 jx = 0, jy = 0, jw = 0, jh = 0;
        ASSERT_EQ(VellixTextGetInkBox(text.get(), &jx, &jy, &jw, &jh), 0);
        EXPECT_EQ(jx, ix);
        EXPECT_EQ(jy, iy + c.shift);
        EXPECT_EQ(jw, iw);
        EXPECT_EQ(jh, ih);
        expect_consistent(text.get(), "aligned");
    }
}

class TextBoxTest : public vtest::LibraryTest {};

// The first line stays however low the box; line spacing counts; bad values
// are refused with the text unchanged.
TEST_F(TextBoxTest, EdgesAndBadValues) {
    FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
    Prepared text(VellixTextFromUTF8("BB\nxx\nII\nBI", &desc, nullptr, nullptr));
    ASSERT_TRUE(text) << SDL_GetError();
    const std::vector<layout::LineBox> lines = lines_of(text.get());
    ASSERT_EQ(lines.size(), 4u);
    const Sint32 skip = lines[0].height;
    ASSERT_EQ(VellixTextSetBox(text.get(), 1, VELLIX_VALIGN_MIDDLE), 0);
    EXPECT_EQ(VellixTextGetLineCount(text.get()), 1);
    Sint32 height = 0;
    ASSERT_EQ(VellixTextGetSize(text.get(), nullptr, &height), 0);
    EXPECT_EQ(height, skip);  // the one line is taller than the box
    EXPECT_EQ(lines_of(text.get())[0].y, 0);
    // Two lines and a gap of 10 fit 2 * skip + 10, not one row less.
    ASSERT_EQ(VellixTextSetLineSpacing(text.get(), 10), 0);
    ASSERT_EQ(VellixTextSetBox(text.get(), 2 * skip + 10, VELLIX_VALIGN_TOP), 0);
    EXPECT_EQ(VellixTextGetLineCount(text.get()), 2);
    ASSERT_EQ(VellixTextSetBox(text.get(), 2 * skip + 9, VELLIX_VALIGN_TOP), 0);
    EXPECT_EQ(VellixTextGetLineCount(text.get()), 1);
    const std::string before = state_of(text.get());
    const struct {
        Sint32 height, valign;
        const char *message;
    } bad[] = {
        {-1, VELLIX_VALIGN_TOP, "VellixText: box height -1 outside 0 to 32767"},
        {32768, VELLIX_VALIGN_TOP, "VellixText: box height 32768 outside 0 to 32767"},
        {10, -1, "VellixText: unknown vertical alignment -1"},
        {10, VELLIX_VALIGN_BOTTOM + 1, "VellixText: unknown vertical alignment 3"},
    };
    for (const auto &b : bad) {
        EXPECT_EQ(VellixTextSetBox(text.get(), b.height, b.valign), -1);
        EXPECT_STREQ(SDL_GetError(), b.message);
        EXPECT_EQ(state_of(text.get()), before) << b.message;
    }
    EXPECT_EQ(VellixTextSetBox(nullptr, 10, VELLIX_VALIGN_TOP), -1);
    EXPECT_STREQ(SDL_GetError(), "VellixText: null text");
}

}  // namespace
