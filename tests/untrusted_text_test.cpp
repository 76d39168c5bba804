// Making untrusted text inert for the plain calls: what the helpers remove
// and keep, and that a disarmed text opens nothing, keeps nothing and draws
// what the text would draw with its introducers as ordinary control
// characters.
#include "counting_source.h"
#include "test_support.h"
#include "unicode_units.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using vtest::code_points;
using vtest::unicode;

struct Utf8Case {
    const char *name;
    std::string text, disarmed;
    int removed;
};

TEST(DisarmUTF8, RemovesEveryIntroducerByteAndNothingElse) {
    const Utf8Case cases[] = {
        {"no tag", "plain \xC3\xA9t\xC3\xA9", "plain \xC3\xA9t\xC3\xA9", 0},
        {"empty", "", "", 0},
        {"name tag",
         "A\x08\x20/dev/stdin\x01"
         "B",
         "A\x20/dev/stdin\x01"
         "B",
         1},
        {"step back keeps its flags", "\x08\xC2\x80x", "\xC2\x80x", 1},
        {"only introducers", "\x08\x08\x08", "", 3},
        {"introducer inside a sequence", "\xE2\x08\x82\xAC", "\xE2\x82\xAC", 1},
        // An overlong form decodes to U+FFFD, never to a tag: it stays.
        {"overlong U+0008", "\xC0\x88\xE0\x80\x88", "\xC0\x88\xE0\x80\x88", 0},
        {"other control bytes", "\x01\x07\x09\x18\x7F", "\x01\x07\x09\x18\x7F", 0},
    };
    for (const Utf8Case &c : cases) {
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back(0);
        text.push_back('!');  // past the terminator: never touched
        EXPECT_EQ(VellixDisarmUTF8(text.data()), c.removed) << c.name;
        EXPECT_EQ(std::string(text.data()), c.disarmed) << c.name;
        EXPECT_EQ(text.back(), '!') << c.name;
    }
}

TEST(DisarmUNICODE, RemovesEveryUnitU0008AndNothingElse) {
    struct Case {
        const char *name;
        std::vector<unsigned> text, disarmed;
        int removed;
    };
    const Case cases[] = {
        {"no tag", {'a', 0xE9, 0x4E2D}, {'a', 0xE9, 0x4E2D}, 0},
        {"empty", {}, {}, 0},
        {"colour tag", {'a', 0x08, 0x08, 0xFF, 0x100, 0x100, 'b'}, {'a', 0xFF, 0x100, 0x100, 'b'}, 2},
        // Only the whole code point 8 introduces a tag: U+0108 has the low
        // byte 08 and U+0800 the high one.
        {"near misses", {0x108, 0x800, 0x0808, 0x08, 0x0180}, {0x108, 0x800, 0x0808, 0x0180}, 1},
    };
    for (const Case &c : cases) {
        std::vector<Uint16> text = unicode(c.text);
        text.push_back(0x2121);  // past the terminator: never touched
        EXPECT_EQ(VellixDisarmUNICODE(text.data()), c.removed) << c.name;
        EXPECT_EQ(code_points(text.data()), c.disarmed) << c.name;
        EXPECT_EQ(text.back(), 0x2121) << c.name;
    }
}

TEST(Disarm, NullTextIsRefused) {
    SDL_SetError("stale");
    EXPECT_EQ(VellixDisarmUTF8(nullptr), -1);
    EXPECT_STRNE(SDL_GetError(), "stale");
    SDL_SetError("stale");
    EXPECT_EQ(VellixDisarmUNICODE(nullptr), -1);
    EXPECT_STRNE(SDL_GetError(), "stale");
}

using DisarmedDrawing = vtest::LibraryTest;

// A chat line that names a file, steps the size up a hundred times and
// leaves its tags open: disarmed, it opens only the source's font, keeps one
// face, prints nothing and hands no history on, and it draws and measures
// exactly as the same text with each introducer replaced by another control
// character, kerning pairs across them included.
TEST_F(DisarmedDrawing, OpensNothingAndDrawsTheCharactersAlone) {
    std::string hostile =
        "AV\x08\x20/dev/stdin\x01"
        "AW";
    for (int i = 0; i < 100; ++i) hostile += "\x08\x02\x01\x30";
    hostile +=
        "A\x08"
        "VA";
    std::string as_control = hostile;
    for (char &c : as_control)
        if (c == '\x08') c = '\x1F';
    std::vector<char> disarmed(hostile.begin(), hostile.end());
    disarmed.push_back(0);
    ASSERT_EQ(VellixDisarmUTF8(disarmed.data()), 102);

    FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
    SDL_Surface *expected = vtest::filled_surface(640, 32, 10, 20, 30);
    SDL_Surface *drawn = vtest::filled_surface(640, 32, 10, 20, 30);
    ASSERT_TRUE(expected && drawn);
    ASSERT_EQ(SDL_RenderTextUTF8(expected, 2, 20, as_control.c_str(), &desc, nullptr), 0);

    vtest::CountingFilter filter;
    vtest::StdoutCapture out;
    FontDesc dst;
    std::memset(&dst, 0, sizeof dst);
    EXPECT_EQ(SDL_RenderTextUTF8(drawn, 2, 20, disarmed.data(), &desc, &dst), 0);
    Sint32 width = 0, control_width = -1;
    EXPECT_EQ(SDL_GetTextSizeUTF8(disarmed.data(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(SDL_GetTextSizeUTF8(as_control.c_str(), &desc, nullptr, &control_width, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
              0);

    EXPECT_EQ(filter.calls(), 0);  // the source's face was cached by the first call
    EXPECT_EQ(vtest::face_list().size(), 1u);
    EXPECT_EQ(dst.history, nullptr);
    EXPECT_EQ(dst.size, FIXTURE_CRISP_SIZE);
    EXPECT_EQ(width, control_width);
    EXPECT_TRUE(vtest::same_pixels(drawn, expected));
    SDL_FreeSurface(expected);
    SDL_FreeSurface(drawn);
}

}  // namespace
