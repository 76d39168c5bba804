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

// Texts of many kinds of grapheme cluster, each with the indices of the
// code points its clusters start at, laid out shaped and per character.
// An offset inside a cluster has the caret of the cluster's start; the
// clusters' carets never go backward along a left-to-right run; hit tests
// anywhere on the line give a cluster's start, and each cluster's caret
// hit-tests back to it (or to one whose caret is the same point).
struct GraphemeCase {
    const char *name;
    const char *font;
    std::vector<unsigned> text;
    std::vector<std::size_t> starts;  // code points where clusters start
    std::size_t ltr_from, ltr_to;     // a left-to-right run [from, to) of them
    Uint32 flags;                     // paragraph direction
};

const GraphemeCase kGraphemeCases[] = {
    {"combining acute", VELLIX_DEJAVU_SANS, {'a', 'e', 0x0301, 'b'}, {0, 1, 3}, 0, 4, 0},
    {"two combining marks", VELLIX_DEJAVU_SANS, {'o', 0x0308, 0x0304, 'x', 0x0323}, {0, 3}, 0, 5, 0},
    {"emoji zwj family", VELLIX_DEJAVU_SANS, {'a', 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467, 'b'}, {0, 1, 6}, 0, 7, 0},
    {"emoji with a modifier", VELLIX_DEJAVU_SANS, {0x1F44D, 0x1F3FD, 'a'}, {0, 2}, 0, 3, 0},
    {"flags", VELLIX_DEJAVU_SANS, {0x1F1EB, 0x1F1F7, 0x1F1E9, 0x1F1EA, 0x1F1EB, 'a'}, {0, 2, 4, 5}, 0, 6, 0},
    {"hangul jamo", kNotoCjk, {0x1100, 0x1161, 0x11A8, 0xAC00, 0x1100, 0x1161}, {0, 3, 4}, 0, 6, 0},
    {"fixture ligature with a mark", FIXTURE_PATH(FIXTURE_FONT_LIGA), {'f', 'i', ' ', 'f', 'i', 0x0301, 'i'}, {0, 1, 2, 3, 4, 6}, 0, 7, 0},
    {"real ligatures", VELLIX_DEJAVU_SANS, {'f', 'f', 'i', ' ', 'f', 'i', 0x0301}, {0, 1, 2, 3, 4, 5}, 0, 7, 0},
    {"latin in a right-to-left paragraph", VELLIX_DEJAVU_SANS, {0x05E9, 0x05B8, 0x05DC, 0x05D5, 0x05DD, ' ', 'a', 'e', 0x0301, 'b'}, {0, 2, 3, 4, 5, 6, 7, 9}, 6, 10, 0},
    {"latin forced right to left", VELLIX_DEJAVU_SANS, {'a', 'e', 0x0301, 'f', 'i'}, {0, 1, 3, 4}, 0, 5, VELLIX_TEXT_RTL},
};

TEST_F(CaretTest, CaretsAndHitTestsStopOnGraphemeBoundaries) {
    for (const GraphemeCase &c : kGraphemeCases) {
        for (const Uint32 mode : {0u, kPerCharacter}) {
            SCOPED_TRACE(std::string(c.name) + (mode ? ", per character" : ", shaped"));
            const Utf8 text = utf8_of(c.text);
            Prepared prepared = prepare(c.font, text, options(0, VELLIX_ALIGN_LEFT, 0, 0, c.flags | mode));
            ASSERT_TRUE(prepared) << SDL_GetError();
            std::vector<Sint32> boundaries;  // the clusters' starts and the text's end
            for (const std::size_t k : c.starts) boundaries.push_back(text.offsets[k]);
            boundaries.push_back(text.offsets.back());
            for (std::size_t k = 0, start = 0; k < c.text.size(); ++k) {
                if (std::find(c.starts.begin(), c.starts.end(), k) != c.starts.end()) start = k;
                EXPECT_EQ(caret(prepared.get(), text.offsets[k]), caret(prepared.get(), text.offsets[start]))
                    << "code point " << k << " lies in the cluster starting at " << start;
            }
            Sint32 last = -1;
            for (const std::size_t k : c.starts) {
                if (k < c.ltr_from || k >= c.ltr_to) continue;
                const Sint32 x = caret(prepared.get(), text.offsets[k]).x;
                EXPECT_GE(x, last) << "the caret of code point " << k << " goes backward";
                last = x;
            }
            Sint32 width = 0, height = 0;
            ASSERT_EQ(VellixTextGetSize(prepared.get(), &width, &height), 0);
            for (Sint32 x = 0; x <= width; ++x) {
                const Sint32 hit = VellixTextHitTest(prepared.get(), x, height / 2);
                EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), hit), boundaries.end())
                    << "a hit at " << x << " gives " << hit << ", inside a cluster";
            }
            expect_hits_give_back(prepared.get(), boundaries);
        }
    }
}

// Inside one glyph that stands for several grapheme clusters (a ligature,
// or a base and its marks composed into one glyph), the clusters' carets
// are spread evenly across its advance; a character inside a cluster adds
// no caret of its own.
TEST_F(CaretTest, LigatureCaretsAreSpreadOverItsGraphemes) {
    struct Case {
        const char *name;
        const char *font;
        std::vector<unsigned> text;
        std::vector<Sint32> carets;  // at each code point and the end
    };
    const Case cases[] = {
        // f_i is 9 px: two clusters, the second one i and its mark.
        {"fixture f_i and a mark", FIXTURE_PATH(FIXTURE_FONT_LIGA), {'f', 'i', 0x0301}, {0, 5, 5, 9}},
        // e and U+0301 compose into the one glyph e acute, 7 px: one cluster.
        {"composed acute", FIXTURE_PATH(FIXTURE_FONT), {'e', 0x0301, 'x'}, {0, 0, 7, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8 text = utf8_of(c.text);
        Prepared prepared = prepare(c.font, text, options());
        ASSERT_TRUE(prepared) << SDL_GetError();
        std::vector<Sint32> carets;
        for (const Sint32 offset : text.offsets) carets.push_back(caret(prepared.get(), offset).x);
        EXPECT_EQ(carets, c.carets);
    }
    // DejaVu Sans draws "ffi" as one glyph: its three carets split it in
    // thirds, and "fi" as one, halved.
    for (const char *word : {"ffi", "fi"}) {
        SCOPED_TRACE(word);
        const Utf8 text = utf8_of(ascii(word));
        Prepared prepared = prepare(VELLIX_DEJAVU_SANS, text, options());
        ASSERT_TRUE(prepared) << SDL_GetError();
        Sint32 width = 0;
        ASSERT_EQ(VellixTextGetSize(prepared.get(), &width, nullptr), 0);
        const Sint32 n = static_cast<Sint32>(std::strlen(word));
        for (Sint32 k = 0; k <= n; ++k) EXPECT_NEAR(caret(prepared.get(), k).x, width * k / n, 1) << "caret " << k;
    }
    // Lam, shadda and alef are one glyph in a right-to-left paragraph, two
    // clusters (lam with its shadda, alef): the first at the glyph's right
    // edge, the second at its middle, the end at its left edge.
    const Utf8 lam_alef = utf8_of({0x0644, 0x0651, 0x0627});
    Prepared prepared = prepare(VELLIX_DEJAVU_SANS, lam_alef, options());
    ASSERT_TRUE(prepared) << SDL_GetError();
    Sint32 width = 0;
    ASSERT_EQ(VellixTextGetSize(prepared.get(), &width, nullptr), 0);
    EXPECT_EQ(caret(prepared.get(), lam_alef.offsets[0]).x, width);
    EXPECT_EQ(caret(prepared.get(), lam_alef.offsets[1]).x, width);
    EXPECT_NEAR(caret(prepared.get(), lam_alef.offsets[2]).x, width / 2, 1);
    EXPECT_EQ(caret(prepared.get(), lam_alef.offsets[3]).x, 0);
}

// Many clusters of every kind in one text wrapped at several widths, both
// ways: hit tests anywhere give clusters' starts, and every cluster's caret
// hit-tests back to it.
TEST_F(CaretTest, EveryClustersCaretHitTestsBackOnWrappedLines) {
    std::vector<unsigned> all;
    std::vector<std::size_t> starts;
    for (const GraphemeCase &c : kGraphemeCases) {
        if (std::strcmp(c.font, VELLIX_DEJAVU_SANS) != 0 || c.flags != 0) continue;
        for (const std::size_t k : c.starts) starts.push_back(all.size() + k);
        all.insert(all.end(), c.text.begin(), c.text.end());
        starts.push_back(all.size());
        all.push_back(' ');
    }
    const Utf8 text = utf8_of(all);
    std::vector<Sint32> boundaries;
    for (const std::size_t k : starts) boundaries.push_back(text.offsets[k]);
    boundaries.push_back(text.offsets.back());
    for (const Uint32 mode : {0u, kPerCharacter, static_cast<Uint32>(VELLIX_TEXT_RTL)}) {
        for (const Sint32 wrap : {40, 70, 130}) {
            SCOPED_TRACE("flags " + std::to_string(mode) + ", wrap " + std::to_string(wrap));
            Prepared prepared = prepare(VELLIX_DEJAVU_SANS, text, options(wrap, VELLIX_ALIGN_CENTER, 0, 0, mode));
            ASSERT_TRUE(prepared) << SDL_GetError();
            EXPECT_GT(VellixTextGetLineCount(prepared.get()), 1);
            for (const layout::LineBox &line : layout::lines_of(prepared.get())) {
                for (Sint32 x = 0; x <= wrap; ++x) {
                    const Sint32 hit = VellixTextHitTest(prepared.get(), x, line.y);
                    EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), hit), boundaries.end())
                        << "a hit at " << x << ", " << line.y << " gives " << hit << ", inside a cluster";
                }
            }
            expect_hits_give_back(prepared.get(), boundaries);
        }
    }
}

}  // namespace
