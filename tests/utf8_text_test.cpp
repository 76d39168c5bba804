// UTF-8 text: the code points well-formed and malformed input decodes to,
// and the UTF-8 drawing and measuring calls against the UNICODE calls.
#include "test_support.h"
#include "unicode_units.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtest::code_points;
using vtest::same_pixels;
using vtest::unicode;

// The short name lets an expected list show one R for each replacement unit, so {R, R, R} reads as
// three malformed pieces.
constexpr unsigned R = 0xFFFD;  // the replacement character

// The text reaches the library through c_str(), so a case ends at its first zero byte and can't
// hold U+0000. The expected list leaves the terminator out, as code_points() does.
struct DecodeCase {
    const char *name;
    std::string utf8;
    std::vector<unsigned> code_points;
};

// Well-formed input, the edges of each sequence length, and malformed input
// with one U+FFFD per maximal malformed subsequence.
const std::vector<DecodeCase> &decode_cases() {
    // Some literals are split because a \x escape takes every hex digit that follows: "\x80B"
    // would be one escape, while "\x80" "B" is two characters. The counts follow from where a
    // sequence stops being valid. E2 82 before 'A' is a good start cut short and gives one R, but
    // in E0 80 80 the second byte can't follow E0, so each byte stands alone and gives R, R, R.
    static const std::vector<DecodeCase> cases = {
        {"ASCII", "Ab ~\x7F", {'A', 'b', ' ', '~', 0x7F}},
        {"two bytes", "\xC3\xA9\xC2\x80\xDF\xBF", {0xE9, 0x80, 0x7FF}},
        {"three bytes", "\xE2\x82\xAC\xE0\xA0\x80\xEF\xBF\xBF", {0x20AC, 0x800, 0xFFFF}},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
        {"U+FFFD itself", "\xEF\xBF\xBD", {R}},
        {"above U+FFFF is one U+FFFD",
         "A\xF0\x9F\x98\x80"
         "B\xF4\x8F\xBF\xBF",
         {'A', R, 'B', R}},
        {"stray continuation bytes",
         "A\x80\xBF"
         "B",
         {'A', R, R, 'B'}},
        {"overlong two bytes", "\xC0\x80\xC1\xBF", {R, R, R, R}},
        {"overlong three bytes", "\xE0\x80\x80\xE0\x9F\xBF", {R, R, R, R, R, R}},
        {"overlong four bytes", "\xF0\x80\x80\x80\xF0\x8F\xBF\xBF", {R, R, R, R, R, R, R, R}},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", {R, R, R, R, R, R}},
        {"bytes that never start a sequence", "\xF8\xFE\xFF", {R, R, R}},
        {"truncated at the end, two bytes", "A\xC3", {'A', R}},
        {"truncated at the end, three bytes", "A\xE2\x82", {'A', R}},
        {"truncated at the end, four bytes", "\xF0\x9F\x98", {R}},
        {"truncated before a new sequence",
         "\xE2\x82"
         "A\xF0\x9F\xC3\xA9",
         {R, 'A', R, 0xE9}},
        {"lead after lead", "\xC3\xC3\xA9", {R, 0xE9}},
        {"mixed maximal subparts",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         {'a', R, R, R, 'b', R, 'c', R, R, 'd'}},
    };
    return cases;
}

// The markup converter decodes its text runs with the decoder of the UTF-8
// calls, and hands back the units it made: without braces the markup is
// plain UTF-8 text.
TEST(Utf8Decoding, GivesOneUnitPerCodePointAndOneReplacementPerMaximalSubpart) {
    for (const auto &c : decode_cases()) {
        Uint16 *units = VellixMarkupToUNICODE(c.utf8.c_str());
        ASSERT_NE(units, nullptr) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(code_points(units), c.code_points) << c.name;
        // The converter hands over a malloc'ed buffer. code_points() has already copied the units
        // out of it, and a failed EXPECT above still reaches this line.
        std::free(units);
    }
}

// ---------------------------------------------------------------------------
// The UTF-8 calls against the UNICODE calls
// ---------------------------------------------------------------------------

class Utf8Calls : public vtest::LibraryTest {};

// Two surfaces made here start with equal pixels, so a difference found later comes from the
// drawing. The caller frees the surface, and the result may be null.
SDL_Surface *blank_surface() { return vtest::filled_surface(200, 40, 10, 20, 30); }

// The seven outputs are kept in the order of the call's arguments, width first, so that two
// measurements can be compared with a single memcmp.
struct Metrics {
    int result;
    Sint32 values[7];
};

// Zeroing m first gives an output the call doesn't write a defined value, so comparing two results
// never reads indeterminate memory.
Metrics measure_utf8(const char *text, const FontDesc &src, FontDesc *dst) {
    Metrics m{};
    m.result = SDL_GetTextSizeUTF8(text, &src, dst, &m.values[0], &m.values[1], &m.values[2], &m.values[3],
                                   &m.values[4], &m.values[5], &m.values[6]);
    return m;
}

// The pointers must keep the same order as in measure_utf8, since the values are compared by
// position.
Metrics measure_unicode(const Uint16 *text, const FontDesc &src, FontDesc *dst) {
    Metrics m{};
    m.result = SDL_GetTextSizeUNICODE(text, &src, dst, &m.values[0], &m.values[1], &m.values[2], &m.values[3],
                                      &m.values[4], &m.values[5], &m.values[6]);
    return m;
}

// The tag cases carry their tag parameters above U+007F as UTF-8.
const std::vector<DecodeCase> &tag_cases() {
    // The parameters are code points, not bytes: C3 BF is the one unit 0xFF, and C4 80 is (4 << 6)
    // | 0 = 0x100. A raw byte FF would decode to U+FFFD instead and change the tag.
    static const std::vector<DecodeCase> cases = {
        {"bracketed colour",
         "A\x08\x08\xC3\xBF\x01\x01"
         "B\x08\xC2\x80"
         "C",
         {'A', 8, 8, 0xFF, 1, 1, 'B', 8, 0x80, 'C'}},
        {"colour component 0 as U+0100", "\x08\x08\xC4\x80\xC3\xBF\xC4\x80\xE2\x82\xAC", {8, 8, 0x100, 0xFF, 0x100, 0x20AC}},
        {"size and bold left open", "\x08\x03\x02\x02\x02\x18\xC3\xA9", {8, 3, 2, 2, 2, 0x18, 0xE9}},
        {"opacity 128 and a step back",
         "\x08\x04\xC2\x80"
         "x\x08\xC2\x80"
         "x",
         {8, 4, 0x80, 'x', 8, 0x80, 'x'}},
    };
    return cases;
}

// DejaVu Sans has a glyph for U+FFFD and for the letters used, so a wrong
// unit shows in the measures and the pixels.
TEST_F(Utf8Calls, MeasureAndDrawLikeTheUnicodeCalls) {
    // This is a copy, so adding the tag cases leaves the shared static list of the decoding test
    // as it was.
    std::vector<DecodeCase> cases = decode_cases();
    cases.insert(cases.end(), tag_cases().begin(), tag_cases().end());
    for (const auto &c : cases) {
        const FontDesc src = vtest::describe(VELLIX_DEJAVU_SANS, 16);
        const std::vector<Uint16> expected = unicode(c.code_points);

        // Both destinations begin as copies of src, so fields that a call leaves alone also match
        // in the comparison of whole structures below.
        FontDesc dst_utf8 = src, dst_unicode = src;
        const Metrics utf8 = measure_utf8(c.utf8.c_str(), src, &dst_utf8);
        const Metrics uni = measure_unicode(expected.data(), src, &dst_unicode);
        EXPECT_EQ(utf8.result, 0) << c.name;
        EXPECT_EQ(utf8.result, uni.result) << c.name;
        EXPECT_EQ(std::memcmp(utf8.values, uni.values, sizeof utf8.values), 0) << c.name;
        // Equality alone would also hold if both calls did nothing and left the zeros in place.
        EXPECT_GT(utf8.values[0], 0) << c.name;
        // Clearing has to come before the memcmp: each destination owns its own records, so the
        // history pointers would differ even when the histories agree. It also releases the
        // records before the drawing calls reuse the destinations.
        EXPECT_EQ(VellixClearFontChangeHistory(&dst_utf8), VellixClearFontChangeHistory(&dst_unicode)) << c.name;
        EXPECT_EQ(std::memcmp(&dst_utf8, &dst_unicode, sizeof dst_utf8), 0) << c.name;

        // Fresh surfaces for each case keep the pixels of an earlier text from hiding or adding a
        // difference.
        SDL_Surface *drawn_utf8 = blank_surface();
        SDL_Surface *drawn_unicode = blank_surface();
        ASSERT_TRUE(drawn_utf8 && drawn_unicode);
        EXPECT_EQ(SDL_RenderTextUTF8(drawn_utf8, 3, 28, c.utf8.c_str(), &src, &dst_utf8), 0) << c.name;
        EXPECT_EQ(SDL_RenderTextUNICODE(drawn_unicode, 3, 28, expected.data(), &src, &dst_unicode), 0) << c.name;
        EXPECT_TRUE(same_pixels(drawn_utf8, drawn_unicode)) << c.name;
        EXPECT_EQ(VellixClearFontChangeHistory(&dst_utf8), VellixClearFontChangeHistory(&dst_unicode)) << c.name;
        EXPECT_EQ(std::memcmp(&dst_utf8, &dst_unicode, sizeof dst_utf8), 0) << c.name;
        SDL_FreeSurface(drawn_utf8);
        SDL_FreeSurface(drawn_unicode);
    }
}

// A U+FFFD too many or too few changes the width.
TEST_F(Utf8Calls, EachReplacementCharacterTakesItsOwnAdvance) {
    const FontDesc src = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    const std::vector<Uint16> one = unicode({R}), two = unicode({R, R});
    const Sint32 single = measure_unicode(one.data(), src, nullptr).values[0];
    // With a width of 0 the multiples below would hold for any number of replacement characters.
    ASSERT_GT(single, 0);
    // Two in a row measure exactly twice one, so nothing such as kerning is added between them,
    // and the widths below can be read as counts: F0 9F 98 80 gives one, E0 80 80 gives three.
    EXPECT_EQ(measure_unicode(two.data(), src, nullptr).values[0], 2 * single);
    EXPECT_EQ(measure_utf8("\xF0\x9F\x98\x80", src, nullptr).values[0], single);
    EXPECT_EQ(measure_utf8("\xE0\x80\x80", src, nullptr).values[0], 3 * single);
}

// A null or empty text returns at once: no output, no destination, no
// history, nothing drawn or printed.
TEST_F(Utf8Calls, NullOrEmptyTextTouchesNothing) {
    FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    const std::vector<Uint16> tag = unicode({8, 4, 0x80});
    // The result 3 is the number of units the tag takes up: the introducer, the tag code and its
    // parameter. The call pushes one record onto src, which the calls below must leave there.
    ASSERT_EQ(VellixFormatTagProc(tag.data(), &src, 1), 3);
    ASSERT_NE(src.history, nullptr);
    FontDesc dst;
    // The history pointer in dst is now filler too, so dst may only be compared, never cleared or
    // followed.
    std::memset(&dst, 0x5A, sizeof dst);
    const FontDesc dst_before = dst;
    SDL_Surface *surface = blank_surface();
    SDL_Surface *untouched = blank_surface();
    ASSERT_TRUE(surface && untouched);

    // The cast gives both list elements the type const char *; a bare nullptr beside "" would
    // leave the list's type undeducible.
    for (const char *text : {static_cast<const char *>(nullptr), ""}) {
        vtest::StdoutCapture capture;
        Sint32 out[7];
        std::memset(out, 0x5A, sizeof out);
        EXPECT_EQ(SDL_GetTextSizeUTF8(text, &src, &dst, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                      &out[6]),
                  0);
        // Four filler bytes of 0x5A make up each Sint32, so any output written, even with 0, shows
        // here.
        for (Sint32 value : out) EXPECT_EQ(value, 0x5A5A5A5A);
        EXPECT_EQ(SDL_RenderTextUTF8(surface, 2, 20, text, &src, &dst), 0);
        // Drawing is repeated without a destination because src carries an open record, and
        // unended tags are what such a call may print about.
        EXPECT_EQ(SDL_RenderTextUTF8(surface, 2, 20, text, &src, nullptr), 0);
        EXPECT_EQ(capture.take(), "");
        EXPECT_EQ(std::memcmp(&dst, &dst_before, sizeof dst), 0);
        EXPECT_TRUE(same_pixels(surface, untouched));
    }
    // Without a source description there is nothing to start from: -1.
    {
        vtest::StdoutCapture capture;
        // The text is not empty here, since an empty one would return 0 before the missing source
        // mattered.
        EXPECT_EQ(SDL_GetTextSizeUTF8("A", nullptr, &dst, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
                  -1);
        EXPECT_EQ(SDL_RenderTextUTF8(surface, 2, 20, "A", nullptr, &dst), -1);
        EXPECT_EQ(capture.take(), "");
        EXPECT_EQ(std::memcmp(&dst, &dst_before, sizeof dst), 0);
        EXPECT_TRUE(same_pixels(surface, untouched));
    }
    // The count of 1 shows that the record pushed at the start is still the only one, and the call
    // releases it.
    EXPECT_EQ(VellixClearFontChangeHistory(&src), 1) << "the source's history was left alone";
    SDL_FreeSurface(surface);
    SDL_FreeSurface(untouched);
}

}  // namespace
