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

    // Everything a host can read of a text's layout: its size, lines, every
    // caret, and the pixels of its label surface.
    static std::string state_of(const VellixText *text) {
        std::string out;
        Sint32 w = -1, h = -1;
        if (VellixTextGetSize(text, &w, &h) != 0) return "unusable";
        out += "size " + std::to_string(w) + "x" + std::to_string(h) + "\n";
        for (const layout::LineBox &l : lines_of(text)) {
            out += "line " + std::to_string(l.x) + "," + std::to_string(l.y) + " " + std::to_string(l.width) + "x" +
                   std::to_string(l.height) + " b" + std::to_string(l.baseline) + " " + std::to_string(l.start) + "+" +
                   std::to_string(l.length) + "\n";
        }
        out += "carets";
        for (Sint32 offset = 0;; ++offset) {
            Sint32 x = 0, y = 0, height = 0;
            if (VellixTextGetCaret(text, offset, &x, &y, &height) != 0) break;
            out += " " + std::to_string(x) + "," + std::to_string(y);
        }
        SDL_Surface *label = VellixTextToSurface(text);
        if (!label) return out + "\nno surface";
        std::size_t sum = 0;
        SDL_LockSurface(label);
        const auto *bytes = static_cast<const Uint8 *>(label->pixels);
        for (int y = 0; y < label->h; ++y) {
            for (int x = 0; x < label->w * 4; ++x) sum = sum * 131 + bytes[y * label->pitch + x];
        }
        SDL_UnlockSurface(label);
        out += "\nsurface " + std::to_string(label->w) + "x" + std::to_string(label->h) + " " + std::to_string(sum);
        SDL_FreeSurface(label);
        return out;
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

}  // namespace
