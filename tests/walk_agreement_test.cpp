// Measuring and drawing walk a text the same way: the measured width is the
// distance the pen moves when the same text is drawn from the same
// description.  The pen's end is made visible by drawing a marker after the
// text: a tag that switches to an underlined marker colour, then a space,
// whose bar starts exactly at the pen.
//
// They also keep a description's history alike when a walk fails.
#include "walk_helpers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using walk::Surface;
using walk::Text;

constexpr int kStart = 5;
constexpr int kBaseline = 40;

class WalkAgreementTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", walk::crisp_path());
    }
};

struct Case {
    const char *what;
    const char *font;
    int size;
    int style;
    Text text;
};

TEST_F(WalkAgreementTest, MeasuredWidthIsThePensMovementInDrawing) {
    const char *crisp = walk::crisp_path();
    const char *nokern = FIXTURE_PATH(FIXTURE_FONT_NOKERN);
    const char *collection = FIXTURE_PATH(FIXTURE_FONT_COLLECTION);
    const char *dejavu = VELLIX_DEJAVU_SANS;
    const int crisp_size = FIXTURE_CRISP_SIZE;
    Case cases[] = {
        {"plain", crisp, crisp_size, 0, Text("AHIx.p")},
        {"bold", crisp, crisp_size, STYLE_BOLD, Text("AHV A")},
        {"italic", crisp, crisp_size, STYLE_ITALIC, Text("AVA")},
        {"underlined", crisp, crisp_size, STYLE_UNDERLINE, Text("AV W")},
        {"kerned pairs across tags and control characters", crisp, crisp_size, 0,
         Text("A\x01").colour(9, 9, 9).chars("V\x02").nothing().chars("A").step_back().chars("W")},
        {"bold switched on between a pair", crisp, crisp_size, 0,
         Text("A").style_set(STYLE_BOLD).chars("VA").alpha(0).chars("V")},
        {"unmapped characters", crisp, crisp_size, 0, Text("ZAZV")},
        {"size changes by tags", crisp, crisp_size, 0, Text("A").size_set(20).chars("AV").step_back().chars("AV")},
        {"font change by a tag", crisp, crisp_size, 0, Text("AV").name(nokern).chars("AV")},
        {"face index change by a tag", collection, crisp_size, 0,
         Text("AV").face_index(FIXTURE_COLLECTION_WIDE_FACE).chars("AV").step_back().chars("V")},
        {"missing font", FIXTURE_MISSING_FONT, crisp_size, STYLE_BOLD, Text("AVp")},
        {"missing font named by a tag", crisp, crisp_size, 0,
         Text("AV").size_set(20).name(FIXTURE_MISSING_FONT).chars("AV")},
        {"empty text", crisp, crisp_size, 0, Text()},
        {"tags only", crisp, crisp_size, 0, Text().size_set(20).colour(9, 9, 9).unit(0x1F)},
        {"real font", dejavu, 14, 0, Text("Hello, World! AV To Wa LT yo")},
        {"real font, bold at 20", dejavu, 20, STYLE_BOLD, Text("AVAT Ty fi \xE9")},
    };

    const walk::Colour marker{0x11, 0x22, 0x33};
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc src = vtest::describe(c.font, c.size);
        src.style = c.style;
        src.r = 200, src.g = 180, src.b = 160;

        vtest::StdoutCapture out;
        Sint32 width = -1;
        ASSERT_EQ(SDL_GetTextSizeUNICODE(c.text.get(), &src, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr),
                  0);

        Text drawn = c.text;
        drawn.colour(marker.r, marker.g, marker.b).style_set(STYLE_UNDERLINE).chars(" ");
        Surface s(700, 60);
        ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), kStart, kBaseline, drawn.get(), &src, nullptr), 0);
        out.take();

        EXPECT_EQ(s.first_in_row(kBaseline, s.rgb(marker.r, marker.g, marker.b)), kStart + width);
    }
}

// A description carries a record into a call that is also its destination;
// the text pushes a change, steps back over it, then names a missing font
// while the default font is missing too.  The fallback releases only what
// the text itself still has pushed (the name tag's record), so the call
// returns -1 with the carried record kept, alive, as the description's
// history.
TEST_F(WalkAgreementTest, FailedWalkKeepsTheCarriedRecordAfterAStepBack) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    const std::string fallback = "Can`t find font " FIXTURE_MISSING_FONT " - using default";
    struct Case {
        const char *what;
        int (*call)(Text &, FontDesc *);
        std::string printed;
    };
    const Case cases[] = {
        {"drawing",
         [](Text &text, FontDesc *desc) {
             Surface s(40, 20);
             return SDL_RenderTextUNICODE(s.get(), 2, 10, text.get(), desc, desc);
         },
         fallback + "\nPermanent font error !\n"},
        {"measuring",
         [](Text &text, FontDesc *desc) {
             return SDL_GetTextSizeUNICODE(text.get(), desc, desc, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
         },
         fallback + "Permanent font error !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc desc = vtest::describe(walk::crisp_path(), FIXTURE_CRISP_SIZE);
        walk::push_records(desc, 1);
        FontChangeRecord *const carried = desc.history;
        Text text("A");
        text.colour(1, 2, 3).chars("B").step_back().name(FIXTURE_MISSING_FONT).chars("C");

        vtest::StdoutCapture out;
        EXPECT_EQ(c.call(text, &desc), -1);
        EXPECT_EQ(out.take(), c.printed);
        ASSERT_EQ(desc.history, carried);
        EXPECT_EQ(walk::history_length(desc), 1);
        // Still the record it was: stepping back over it consumes it quietly.
        Text step;
        step.step_back();
        vtest::StdoutCapture quiet;
        EXPECT_EQ(VellixFormatTagProc(step.get(), &desc, 1), 2);
        EXPECT_EQ(quiet.take(), "");
        EXPECT_EQ(desc.history, nullptr);
    }
}

// A walk's working copy is its source, byte for byte, whatever the walks
// before it left in memory: a long name, bytes after a name's terminator,
// a name a tag wrote.  The destination shows the working copy.
TEST_F(WalkAgreementTest, EachWalkStartsFromItsOwnSourceAlone) {
    FontDesc plain = vtest::describe(walk::crisp_path(), FIXTURE_CRISP_SIZE);
    FontDesc leftovers = plain;
    leftovers.name[5000] = 1;
    leftovers.name[sizeof leftovers.name - 1] = 2;
    Text letters("Ab");
    // The same font by a longer name, written by a tag over a short one.
    ASSERT_EQ(walk::crisp_path()[0], '/');
    const std::string longer = std::string("/./.") + walk::crisp_path();
    Text tagged("A");
    tagged.name(longer.c_str()).chars("b");
    struct Step {
        const char *what;
        const FontDesc *src;
        Text *text;
        bool same_key;  // the destination's key is the source's (no tag)
    };
    const Step steps[] = {
        {"leftovers", &leftovers, &letters, true},
        {"plain after leftovers", &plain, &letters, true},
        {"a name tag", &plain, &tagged, false},
        {"plain after the tag", &plain, &letters, true},
        {"leftovers again", &leftovers, &letters, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        FontDesc dst;
        std::memset(&dst, 0x5A, sizeof dst);
        Sint32 width = 0;
        ASSERT_EQ(SDL_GetTextSizeUNICODE(step.text->get(), step.src, &dst, &width, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr),
                  0);
        EXPECT_GT(width, 0);
        EXPECT_EQ(dst.r, step.src->r);
        EXPECT_EQ(dst.alpha, step.src->alpha);
        EXPECT_EQ(dst.style, step.src->style);
        if (step.same_key) {
            EXPECT_EQ(std::memcmp(&dst.size, &step.src->size, sizeof(FontKey)), 0);
        } else {
            EXPECT_STREQ(dst.name, longer.c_str());
        }
        // The tag's unended change comes back as history.
        VellixClearFontChangeHistory(&dst);
        // The prepared texts' walk, through the same kept working copy.
        VellixText *made = VellixTextFromUNICODE(step.text->get(), step.src, &dst, nullptr);
        ASSERT_NE(made, nullptr);
        VellixTextFree(made);
        if (step.same_key) {
            EXPECT_EQ(std::memcmp(&dst.size, &step.src->size, sizeof(FontKey)), 0);
        }
        VellixClearFontChangeHistory(&dst);
    }
}

}  // namespace
