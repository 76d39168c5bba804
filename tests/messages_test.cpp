// Messages: without a hook they are printed on standard output; with
// VellixMessageHook set, each one reaches the hook whole, in one call, with
// the very bytes it would have printed, and nothing is printed.
#include "walk_helpers.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using walk::Text;

// Provokes messages on purpose and compares what comes out with literal texts, first on captured
// standard output and then through record(). The hook receives nothing but the text, so record()
// has to collect into this file-level vector. SetUp empties it before each test, and the table
// test empties it again before each hooked run. Standard output shows only the joined bytes; the
// vector also shows where one call ended and the next began.
std::vector<std::string> received;

// Records each message.  "Invalid format tag" for a unit whose low byte is 0
// carries that zero byte, and the rest of the message follows it in the
// same buffer; the recorder reads on past it to keep the message whole.
void record(const char *message) {
    std::string whole(message);
    // Only this exact beginning is read past its zero byte; for other messages that byte is the
    // terminator, and reading on would leave the string. For unit 0x0100 the copy stops after 22
    // characters.
    if (whole == "Invalid format tag  : ") {
        whole.push_back('\0');
        // The zero byte has to be pushed first: size() is then 23 and message + 23 points at "
        // (100) !", which makes 31 bytes in all. With 22 the pointer would sit on the zero byte
        // and append nothing.
        whole += message + whole.size();
    }
    received.push_back(whole);
}

class MessagesTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        // A default font that loads lets the fallback succeed, so a missing font gives one message
        // unless a case breaks the default as well.
        std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", walk::crisp_path());
        received.clear();
    }
    void TearDown() override {
        // A failed ASSERT can leave a test with the hook still set, so it is cleared here, before
        // the base class shuts down.
        VellixMessageHook = nullptr;
        vtest::LibraryTest::TearDown();
    }
};

// Adds no separator, because some messages end in a line feed and others don't; on standard output
// the latter run straight into the next one.
std::string joined(const std::vector<std::string> &messages) {
    std::string all;
    for (const std::string &m : messages) all += m;
    return all;
}

// Has the same signature as draw(), so without_any_font() can take either. The result is left to
// the caller, and the callers here look only at the messages.
int measure(Text &text, const FontDesc *src, FontDesc *dst) {
    return SDL_GetTextSizeUNICODE(text.get(), src, dst, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr);
}

int draw(Text &text, const FontDesc *src, FontDesc *dst) {
    walk::Surface s(60, 30);
    return SDL_RenderTextUNICODE(s.get(), 2, 20, text.get(), src, dst);
}

// Walks "A" from a missing font while the default font is missing too.
void without_any_font(int (*walk_call)(Text &, const FontDesc *, FontDesc *)) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    FontDesc d = vtest::describe(FIXTURE_MISSING_FONT, 16);
    Text t("A");
    walk_call(t, &d, nullptr);
    // Puts the working default back, since the actions run twice and later cases, such as the
    // bitmap font, expect the fallback to succeed.
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", walk::crisp_path());
}

// A tag with parameters taken from units, for actions the Text builder
// doesn't write.
int apply_units(std::vector<unsigned> units) {
    Text tag;
    // Units go in exactly as given, so a case can hold an invalid value: in {8, TAG_STYLE, 7, 1}
    // the 7 is the action that the message reports.
    for (unsigned u : units) tag.unit(u);
    FontDesc desc = vtest::describe(walk::crisp_path(), FIXTURE_CRISP_SIZE);
    const int used = VellixFormatTagProc(tag.get(), &desc, 1);
    // desc is local, so records a tag may have hung on it must be released before it goes out of
    // scope.
    VellixClearFontChangeHistory(&desc);
    return used;
}

// Every situation in which the library prints, with the messages it prints,
// one string per message.  Each situation gives the same messages every
// time it runs.
TEST_F(MessagesTest, EveryMessageReachesTheHookWholeAndUnchanged) {
    const std::string missing = FIXTURE_MISSING_FONT;
    // 18 + 400 + 4 = 422 characters, and the case using it expects every one of them back in the
    // message.
    const std::string long_name = "no-such-directory/" + std::string(400, 'x') + ".ttf";
    const std::string bitmap_font = FIXTURE_PATH(FIXTURE_FONT_BITMAP);
    // The action runs twice, so it must build its own descriptions and texts and undo any change
    // to shared state. The lambdas capture the strings above by reference and must not outlive
    // this test.
    struct Case {
        const char *what;
        std::function<void()> action;
        std::function<std::vector<std::string>()> expected;
    };
    const std::vector<Case> cases = {
        {"measuring, a missing font",
         [] {
             FontDesc d = vtest::describe(FIXTURE_MISSING_FONT, 16);
             // Two characters but one expected message: after the first fallback the rest of the
             // text is walked with the default font.
             Text t("AV");
             measure(t, &d, nullptr);
         },
         [&] { return std::vector<std::string>{"Can`t find font " + missing + " - using default"}; }},
        {"drawing, a missing font",
         [] {
             FontDesc d = vtest::describe(FIXTURE_MISSING_FONT, 16);
             Text t("AV");
             // Drawing ends this message with a line feed and measuring doesn't, so the two
             // expected strings differ in that byte.
             draw(t, &d, nullptr);
         },
         [&] { return std::vector<std::string>{"Can`t find font " + missing + " - using default\n"}; }},
        {"drawing, a missing font with a name longer than a short message",
         [&] {
             FontDesc d = vtest::describe(long_name.c_str(), 16);
             Text t("A");
             draw(t, &d, nullptr);
         },
         [&] { return std::vector<std::string>{"Can`t find font " + long_name + " - using default\n"}; }},
        {"drawing, the default font missing too",
         [] { without_any_font(draw); },
         [&] {
             return std::vector<std::string>{"Can`t find font " + missing + " - using default\n",
                                             "Permanent font error !\n"};
         }},
        {"measuring, the default font missing too",
         [] { without_any_font(measure); },
         [&] {
             // Two entries mean two hook calls, though without line feeds standard output shows
             // them as one unbroken line.
             return std::vector<std::string>{"Can`t find font " + missing + " - using default",
                                             "Permanent font error !"};
         }},
        {"a bitmap font",
         [&] {
             FontDesc d = vtest::describe(bitmap_font.c_str(), 16);
             Text t("A");
             measure(t, &d, nullptr);
         },
         [&] {
             return std::vector<std::string>{"Font " + bitmap_font + " is not scalable !",
                                             "Can`t find font " + bitmap_font + " - using default"};
         }},
        {"drawing, unended tags without a destination",
         [] {
             FontDesc d = vtest::describe(walk::crisp_path(), 16);
             Text t("A");
             // The colour and the size each open a tag that no step back closes, which gives the 2
             // in the message.
             t.colour(1, 2, 3).size_set(20).chars("B");
             // The null destination matters: with one, the open tags would be handed on to it
             // instead of being reported.
             draw(t, &d, nullptr);
         },
         [] { return std::vector<std::string>{"Invalid font change tagging - 2 unended tag(s) !\n"}; }},
        {"measuring, a step back with nothing open",
         [] {
             FontDesc d = vtest::describe(walk::crisp_path(), 16);
             Text t("A");
             t.step_back().chars("B");
             measure(t, &d, nullptr);
         },
         [] { return std::vector<std::string>{"Can`t step back in font change history !"}; }},
        {"an unknown style action", [] { apply_units({8, TAG_STYLE, 7, 1}); },
         [] { return std::vector<std::string>{"Unknown style set action 7 !"}; }},
        {"an unknown size action", [] { apply_units({8, TAG_SIZE, 9, 12}); },
         [] { return std::vector<std::string>{"Unknown size set action 9 !"}; }},
        {"a tag that doesn't start with U+0008", [] { apply_units({'A'}); },
         [] { return std::vector<std::string>{"Invalid format tag  : A (41) !"}; }},
        {"a tag whose first unit has a low byte of 0", [] { apply_units({0x0100}); },
         [] { return std::vector<std::string>{std::string("Invalid format tag  : \0 (100) !", 31)}; }},
        {"a bitmap that isn't 8-bit grey",
         [] {
             std::vector<unsigned char> bytes(8 * 8, 0xFF);
             FT_Bitmap bitmap;
             std::memset(&bitmap, 0, sizeof bitmap);
             bitmap.width = bitmap.rows = 8;
             // At one bit per pixel, 8 columns fit in one byte, so the bitmap describes 8 of the
             // 64 bytes.
             bitmap.pitch = 1;
             bitmap.buffer = bytes.data();
             bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
             walk::Surface s(16, 16);
             const FontDesc d = vtest::describe(walk::crisp_path(), 16);
             VellixBlitFTBitmap(s.get(), &bitmap, 2, 2, &d);
         },
         [] { return std::vector<std::string>{"Unknown pixel type in font !"}; }},
        {"a prepared text naming a missing font",
         [] {
             FontDesc d = vtest::describe(FIXTURE_MISSING_FONT, 16);
             // Nothing is drawn; the message comes from preparing the text, and freeing it at once
             // lets the second run prepare it afresh.
             VellixTextFree(VellixTextFromUTF8("AV", &d, nullptr, nullptr));
         },
         [&] { return std::vector<std::string>{"Can`t find font " + missing + " - using default\n"}; }},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VellixMessageHook = nullptr;
        vtest::StdoutCapture printed;
        c.action();
        const std::string on_stdout = printed.take();
        const std::vector<std::string> expected = c.expected();
        EXPECT_EQ(on_stdout, joined(expected));

        // Without this, the previous case's messages would stand in front of this one's.
        received.clear();
        VellixMessageHook = record;
        vtest::StdoutCapture silent;
        c.action();
        const std::string nothing = silent.take();
        VellixMessageHook = nullptr;
        EXPECT_EQ(nothing, "");
        // Compares element by element, so a message split over two calls, or two merged into one,
        // fails here even though the joined text would match.
        EXPECT_EQ(received, expected);
    }
}

// The hook's buffer on the stack holds messages of up to 255 bytes and
// their end; from 256 bytes on a message is formatted again into one from
// the allocator.  A message of 255, 256 or 257 bytes reaches the hook
// whole, the same bytes standard output gets without a hook.
TEST_F(MessagesTest, MessagesAroundTheShortBuffersLengthReachTheHookWhole) {
    constexpr std::size_t kShortBuffer = 256;
    const std::string prefix = "Can`t find font ";
    const std::string suffix = " - using default\n";
    for (const std::size_t length : {kShortBuffer - 1, kShortBuffer, kShortBuffer + 1}) {
        SCOPED_TRACE("a message of " + std::to_string(length) + " bytes");
        const std::string name = "no-such-directory/" +
                                 std::string(length - prefix.size() - suffix.size() - 22, 'x') + ".ttf";
        const std::string expected = prefix + name + suffix;
        ASSERT_EQ(expected.size(), length);
        const auto action = [&] {
            FontDesc d = vtest::describe(name.c_str(), 16);
            Text t("A");
            draw(t, &d, nullptr);
        };

        vtest::StdoutCapture printed;
        action();
        EXPECT_EQ(printed.take(), expected);

        received.clear();
        VellixMessageHook = record;
        vtest::StdoutCapture silent;
        action();
        const std::string nothing = silent.take();
        VellixMessageHook = nullptr;
        EXPECT_EQ(nothing, "");
        EXPECT_EQ(received, std::vector<std::string>{expected});
    }
}

// A glyph too wide for an SDL surface: the message carries SDL's own error
// text, which only the call itself knows.
TEST_F(MessagesTest, ScratchSurfaceFailureReachesTheHookWithSdlsError) {
    // At 4 bytes a pixel a row takes 65536 bytes, one more than the 16-bit pitch of an SDL 1.2
    // surface can hold.
    constexpr int kTooWide = 16384;
    if (SDL_Surface *probe = SDL_CreateRGBSurface(SDL_SRCALPHA, kTooWide, 1, 32, 0xFF000000, 0x00FF0000,
                                                  0x0000FF00, 0x000000FF)) {
        // GTEST_SKIP returns from the test, so the probe has to be freed before it.
        SDL_FreeSurface(probe);
        GTEST_SKIP() << "this SDL makes surfaces of " << kTooWide << " columns";
    }
    std::vector<unsigned char> bytes(kTooWide, 0xFF);
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.width = kTooWide;
    bitmap.rows = 1;
    bitmap.pitch = kTooWide;
    bitmap.buffer = bytes.data();
    bitmap.num_grays = 256;
    // The grey mode gets the bitmap past the pixel type check, so the call goes on to ask for a
    // scratch surface and fails there.
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    walk::Surface s(16, 16);
    const FontDesc d = vtest::describe(walk::crisp_path(), 16);

    vtest::StdoutCapture printed;
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap, 0, 0, &d), -1);
    const std::string on_stdout = printed.take();
    // SDL keeps only its latest error, so it is read before anything else calls SDL.
    EXPECT_EQ(on_stdout, std::string("Can`t get char surface : ") + SDL_GetError());

    VellixMessageHook = record;
    vtest::StdoutCapture silent;
    EXPECT_EQ(VellixBlitFTBitmap(s.get(), &bitmap, 0, 0, &d), -1);
    EXPECT_EQ(silent.take(), "");
    // The text printed by the first call is the expected value, as one element: the prefix and
    // SDL's error must arrive in a single call.
    EXPECT_EQ(received, std::vector<std::string>{on_stdout});
}

// The hook is the host's: start-up and shut-down leave it, and clearing it
// sends the next message back to standard output.
TEST_F(MessagesTest, HookStaysUntilTheHostClearsIt) {
    VellixMessageHook = record;
    SDL_DoneFreeType();
    ASSERT_EQ(SDL_InitFreeType(), 0);
    EXPECT_EQ(VellixMessageHook, &record);

    Text step;
    step.step_back();
    FontDesc d = vtest::describe(walk::crisp_path(), 16);
    // One capture spans both calls, so finding the message once in it shows that the hooked call
    // printed nothing.
    vtest::StdoutCapture printed;
    VellixFormatTagProc(step.get(), &d, 1);
    VellixMessageHook = nullptr;
    // d still has no history, so the same tag fails again and gives the same message, this time on
    // standard output.
    VellixFormatTagProc(step.get(), &d, 1);
    EXPECT_EQ(printed.take(), "Can`t step back in font change history !");
    EXPECT_EQ(received, std::vector<std::string>{"Can`t step back in font change history !"});
}

}  // namespace
