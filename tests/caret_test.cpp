// Carets and hit tests of prepared texts on grapheme cluster boundaries:
// offsets inside a cluster take the caret of the boundary before them,
// a ligature's carets are spread over its graphemes, hit tests give
// boundaries only and give each caret's offset back; and the carets of
// the characters a line hides (cut off by truncation, hanging after a run
// of the other direction) stay out of its visible glyphs.
#include "layout_helpers.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using layout::options;
using layout::Prepared;

constexpr const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr Uint32 kPerCharacter = VELLIX_TEXT_PER_CHARACTER;

// A UTF-8 text of the given code points, with each code point's byte
// offset and the text's length after the last.
struct Utf8 {
    std::string bytes;
    std::vector<Sint32> offsets;
};

Utf8 utf8_of(const std::vector<unsigned> &code_points) {
    Utf8 out;
    for (const unsigned c : code_points) {
        out.offsets.push_back(static_cast<Sint32>(out.bytes.size()));
        if (c < 0x80) {
            out.bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            out.bytes += static_cast<char>(0xC0 | c >> 6);
            out.bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out.bytes += static_cast<char>(0xE0 | c >> 12);
            out.bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out.bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out.bytes += static_cast<char>(0xF0 | c >> 18);
            out.bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out.bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out.bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.offsets.push_back(static_cast<Sint32>(out.bytes.size()));
    return out;
}

std::vector<unsigned> ascii(const char *s) { return std::vector<unsigned>(s, s + std::strlen(s)); }

std::vector<unsigned> join(std::initializer_list<std::vector<unsigned>> parts) {
    std::vector<unsigned> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::vector<unsigned> kShalom{0x05E9, 0x05DC, 0x05D5, 0x05DD};  // שלום

struct Caret {
    Sint32 x, y;
    bool operator==(const Caret &o) const { return x == o.x && y == o.y; }
};

std::ostream &operator<<(std::ostream &out, const Caret &c) { return out << "(" << c.x << ", " << c.y << ")"; }

class CaretTest : public vtest::LibraryTest {
protected:
    Prepared prepare(const char *font, const Utf8 &text, const VellixTextOptions &o) {
        desc = vtest::describe(font, 16);
        return Prepared(VellixTextFromUTF8(text.bytes.c_str(), &desc, nullptr, &o));
    }

    static Caret caret(const VellixText *text, Sint32 offset) {
        Caret c{-1, -1};
        EXPECT_EQ(VellixTextGetCaret(text, offset, &c.x, &c.y, nullptr), 0) << "offset " << offset << ": "
                                                                             << SDL_GetError();
        return c;
    }

    // Each offset's caret hit-tests to that offset, or to another whose
    // caret is the same point.
    static void expect_hits_give_back(const VellixText *text, const std::vector<Sint32> &offsets) {
        for (const Sint32 offset : offsets) {
            const Caret at = caret(text, offset);
            const Sint32 hit = VellixTextHitTest(text, at.x, at.y);
            ASSERT_GE(hit, 0) << SDL_GetError();
            EXPECT_EQ(caret(text, hit), at) << "offset " << offset << " hit-tests to " << hit;
        }
    }

    FontDesc desc;
};

// A truncated line's cut characters and the text's end all have their
// carets before the ellipsis, per character as shaped, and hit testing
// the ellipsis finds that caret.
TEST_F(CaretTest, TruncatedLineCaretsSitBeforeTheEllipsis) {
    const Utf8 text = utf8_of(ascii("Wavy words wrap here and there"));
    for (const Uint32 flags : {0u, kPerCharacter}) {
        SCOPED_TRACE(flags ? "per character" : "shaped");
        Prepared ellipsis = prepare(VELLIX_DEJAVU_SANS, utf8_of({0x2026}), options(0, VELLIX_ALIGN_LEFT, 0, 0, flags));
        ASSERT_TRUE(ellipsis) << SDL_GetError();
        Sint32 ellipsis_width = 0;
        ASSERT_EQ(VellixTextGetSize(ellipsis.get(), &ellipsis_width, nullptr), 0);
        ASSERT_GT(ellipsis_width, 0);

        Prepared cut = prepare(VELLIX_DEJAVU_SANS, text, options(60, VELLIX_ALIGN_LEFT, 1, 0, flags));
        ASSERT_TRUE(cut) << SDL_GetError();
        ASSERT_EQ(VellixTextGetLineCount(cut.get()), 1);
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(cut.get(), 0, &line), 0);
        const Caret end = caret(cut.get(), text.offsets.back());
        EXPECT_EQ(end.x, line.x + line.width - ellipsis_width) << "the end caret is before the ellipsis";
        // Carets before it grow up to it; every later one is at it.
        Sint32 before = 0;
        std::vector<Sint32> hidden;
        for (const Sint32 offset : text.offsets) {
            const Caret c = caret(cut.get(), offset);
            EXPECT_LE(c.x, end.x) << "offset " << offset;
            if (c.x == end.x) hidden.push_back(offset);
            EXPECT_GE(c.x, before) << "offset " << offset;
            before = c.x;
        }
        EXPECT_GT(hidden.size(), 1u) << "characters are cut";
        EXPECT_EQ(VellixTextHitTest(cut.get(), line.x + line.width, 0), hidden.front());
        expect_hits_give_back(cut.get(), text.offsets);
    }
}

// White space hanging at the end of a wrapped line lies at the paragraph's
// end edge.  After a run of the other direction (Latin ending a line of a
// right-to-left paragraph, Hebrew ending one of a left-to-right paragraph)
// the caret after the shown characters is that run's trailing edge, inside
// the line; the hanging spaces' carets after it must still not land among
// the run's glyphs, and each hit-tests back.
TEST_F(CaretTest, HangingSpacesAfterARunOfTheOtherDirectionStayOutOfItsGlyphs) {
    struct Case {
        const char *name;
        std::vector<unsigned> first_line;  // its last word is of the other direction
        std::vector<unsigned> next_line;
        bool rtl;
    };
    const Case cases[] = {
        {"latin ending a right-to-left line", join({kShalom, ascii(" abc")}), kShalom, true},
        {"hebrew ending a left-to-right line", join({ascii("abc "), kShalom}), ascii("abc"), false},
    };
    constexpr Sint32 kSpaces = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepared alone = prepare(VELLIX_DEJAVU_SANS, utf8_of(c.first_line), options());
        ASSERT_TRUE(alone) << SDL_GetError();
        Sint32 width = 0;
        ASSERT_EQ(VellixTextGetSize(alone.get(), &width, nullptr), 0);
        const std::vector<unsigned> spaces(kSpaces, 0x20);
        const Utf8 text = utf8_of(join({c.first_line, spaces, c.next_line}));
        Prepared wrapped = prepare(VELLIX_DEJAVU_SANS, text, options(width + 2, VELLIX_ALIGN_CENTER));
        ASSERT_TRUE(wrapped) << SDL_GetError();
        ASSERT_EQ(VellixTextGetLineCount(wrapped.get()), 2);
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(wrapped.get(), 0, &line), 0);
        ASSERT_EQ(line.width, width);
        // The other direction's run: from its first character's caret to
        // the caret after the shown characters (its trailing edge).
        const std::size_t n = c.first_line.size();
        const Sint32 run_start = caret(wrapped.get(), text.offsets[n - (c.rtl ? 3 : 4)]).x;
        const Sint32 run_end = caret(wrapped.get(), text.offsets[n]).x;
        const Sint32 low = std::min(run_start, run_end), high = std::max(run_start, run_end);
        ASSERT_LT(low, high);
        std::vector<Sint32> offsets;
        for (std::size_t k = n; k < n + kSpaces; ++k) {
            const Sint32 offset = text.offsets[k];
            offsets.push_back(offset);
            const Caret at = caret(wrapped.get(), offset);
            EXPECT_EQ(at.y, line.y);
            if (k == n) continue;
            EXPECT_TRUE(at.x <= line.x || at.x >= line.x + line.width)
                << "hanging space " << k - n << " has its caret at " << at.x << ", inside the line "
                << line.x << " to " << line.x + line.width;
            EXPECT_FALSE(at.x > low && at.x < high) << "hanging space " << k - n << " inside the run";
        }
        expect_hits_give_back(wrapped.get(), offsets);
    }
}

}  // namespace
