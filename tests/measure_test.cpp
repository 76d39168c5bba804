// Measuring text: width with kerning and the bold extra, glyph sizes, the
// folding of the line metrics, the fallback, the end of a call and the
// out-parameters.
#include "walk_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using walk::LineMetrics;
using walk::Probe;
using walk::sentinel;
using walk::Text;

constexpr int kCrisp = FIXTURE_CRISP_SIZE;

// All seven results of one measurement.
struct Size {
    Sint32 width = 777, max_rows = 777, max_top = 777, line_skip = 777, height = 777, ascent = 777,
           descent = 777;
    bool untouched() const {
        return width == 777 && max_rows == 777 && max_top == 777 && line_skip == 777 && height == 777 &&
               ascent == 777 && descent == 777;
    }
};

int measure(Text &text, const FontDesc *src, FontDesc *dst, Size &out) {
    return SDL_GetTextSizeUNICODE(text.get(), src, dst, &out.width, &out.max_rows, &out.max_top, &out.line_skip,
                                  &out.height, &out.ascent, &out.descent);
}

void expect_lines(const Size &got, const LineMetrics &want) {
    EXPECT_EQ(got.line_skip, want.line_skip);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.ascent, want.ascent);
    EXPECT_EQ(got.descent, want.descent);
}

// The line metrics of several faces, each folded on its own.
LineMetrics fold(std::initializer_list<LineMetrics> faces) {
    LineMetrics m{0, 0, 0, 0, 0, 0};
    for (const LineMetrics &f : faces) {
        m.ascent = std::max(m.ascent, f.ascent);
        m.descent = std::min(m.descent, f.descent);
        m.height = std::max(m.height, f.height);
        m.line_skip = std::max(m.line_skip, f.line_skip);
    }
    return m;
}

class MeasureTest : public walk::CrispTest {};

// ---------------------------------------------------------------------------
// Width and glyph sizes
// ---------------------------------------------------------------------------

TEST_F(MeasureTest, WidthIsThePenAdvanceWithKerningAndBold) {
    ASSERT_NE(crisp.kern('A', 'V'), 0);
    struct Case {
        const char *text;
        int style;
    };
    const Case cases[] = {
        {"A", 0},
        {"AHIx.", 0},
        {"AV", 0},
        {"AVA", 0},
        {"AW", 0},
        {"A\x01\x1FV", 0},
        {"VV", 0},
        {"AA", STYLE_BOLD},
        {"A V", STYLE_BOLD},
        {"AV", STYLE_ITALIC},
        {"Zp", 0},
        {"ZV", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.style);
        desc.style = c.style;
        int rows = 0, top = 0;
        for (const char *p = c.text; *p; ++p) {
            if (static_cast<unsigned char>(*p) < 0x20) continue;
            rows = std::max(rows, crisp.glyph(static_cast<unsigned char>(*p)).rows);
            top = std::max(top, crisp.glyph(static_cast<unsigned char>(*p)).top);
        }
        Text text(c.text);
        Size got;
        ASSERT_EQ(measure(text, &desc, nullptr, got), 0);
        EXPECT_EQ(got.width, crisp.width(c.text, c.style & STYLE_BOLD));
        EXPECT_EQ(got.max_rows, rows);
        EXPECT_EQ(got.max_top, top);
        expect_lines(got, crisp.metrics());
    }
}

// A glyph FreeType can't load adds its kerning and nothing else: no
// advance, no bold extra, no rows.  The character after it is still kerned
// against it.
TEST_F(MeasureTest, GlyphThatFailsToLoadAddsOnlyItsKerning) {
    const walk::TempFont font{walk::font_with_broken_glyph('V')};
    const std::string &path = font.path;
    ASSERT_FALSE(path.empty());
    Probe broken(path.c_str(), kCrisp);
    ASSERT_TRUE(broken.ok());
    ASSERT_EQ(broken.glyph('V').rows, 0) << "V still loads";
    ASSERT_NE(crisp.kern('A', 'V'), 0);
    const int a = crisp.advance('A'), bold = crisp.metrics().bold_offset;
    for (int style : {0, STYLE_BOLD}) {
        SCOPED_TRACE(style);
        FontDesc d = vtest::describe(path.c_str(), kCrisp);
        d.style = style;
        Text text("AVA");
        Size got;
        vtest::StdoutCapture out;
        ASSERT_EQ(measure(text, &d, nullptr, got), 0);
        EXPECT_EQ(out.take(), "");
        const int extra = style ? bold : 0;
        EXPECT_EQ(got.width, a + extra + crisp.kern('A', 'V') + crisp.kern('V', 'A') + a + extra);
        EXPECT_EQ(got.max_rows, crisp.glyph('A').rows);
        EXPECT_EQ(got.max_top, crisp.glyph('A').top);
    }
}

// Tags between the two characters of a pair don't stop the kerning.
TEST_F(MeasureTest, KerningReachesAcrossTags) {
    Text text("A");
    text.colour(9, 9, 9).nothing().unit(2).chars("V");
    Size got;
    ASSERT_EQ(measure(text, &desc, &desc, got), 0);
    VellixClearFontChangeHistory(&desc);
    EXPECT_EQ(got.width, crisp.advance('A') + crisp.kern('A', 'V') + crisp.advance('V'));
}

// A tag that changes the font key mid-text changes the face of the
// characters after it, and a step back changes it back.
TEST_F(MeasureTest, TagsChangeTheFaceMidText) {
    const char *collection = FIXTURE_PATH(FIXTURE_FONT_COLLECTION);
    Probe at20(walk::crisp_path(), 20), wide(collection, kCrisp, FIXTURE_COLLECTION_WIDE_FACE);
    Probe nokern(FIXTURE_PATH(FIXTURE_FONT_NOKERN), kCrisp);
    struct Case {
        const char *what;
        const char *font;
        Text text;
        int width;
    };
    const int a = crisp.advance('A');
    Case cases[] = {
        {"size", walk::crisp_path(), Text("A").size_set(20).chars("A").step_back().chars("A"),
         a + at20.advance('A') + a},
        {"face index", collection, Text("A").face_index(FIXTURE_COLLECTION_WIDE_FACE).chars("H"),
         a + wide.advance('H')},
        {"name", walk::crisp_path(), Text("A").name(FIXTURE_PATH(FIXTURE_FONT_NOKERN)).chars("V"),
         a + nokern.advance('V')},
    };
    ASSERT_NE(at20.advance('A'), a);
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc src = vtest::describe(c.font, kCrisp);
        Size got;
        ASSERT_EQ(measure(c.text, &src, &src, got), 0);
        VellixClearFontChangeHistory(&src);
        EXPECT_EQ(got.width, c.width);
    }
}

TEST_F(MeasureTest, AsciiByteE9IsMeasuredAsEAcute) {
    const walk::GlyphBox e = crisp.glyph(FIXTURE_LATIN1_CP), missing = crisp.glyph(FIXTURE_UNMAPPED_CP);
    ASSERT_TRUE(e.advance != missing.advance || e.rows != missing.rows);
    Size got;
    ASSERT_EQ(SDL_GetTextSizeASCII("\xE9", &desc, nullptr, &got.width, &got.max_rows, &got.max_top, nullptr,
                                   nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(got.width, e.advance);
    EXPECT_EQ(got.max_rows, e.rows);
    EXPECT_EQ(got.max_top, e.top);
}

TEST_F(MeasureTest, WideTextIsReadInTheMachinesByteOrder) {
    const Uint16 wide[] = {'A', 'V', 0x00E9, 0};
    Sint32 width = 0;
    ASSERT_EQ(SDL_GetTextSizeWIDE(wide, &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(width, crisp.width("AV") + crisp.advance(FIXTURE_LATIN1_CP));
}

// max_rows is written before width, so a shared variable ends up holding
// the width.
TEST_F(MeasureTest, WidthWinsWhenItSharesAVariableWithMaxRows) {
    const walk::GlyphBox p = crisp.glyph('p');
    ASSERT_NE(p.advance, p.rows);
    Sint32 shared = 0;
    ASSERT_EQ(SDL_GetTextSizeASCII("p", &desc, nullptr, &shared, &shared, nullptr, nullptr, nullptr, nullptr,
                                   nullptr),
              0);
    EXPECT_EQ(shared, p.advance);
}

// ---------------------------------------------------------------------------
// Line metrics
// ---------------------------------------------------------------------------

TEST_F(MeasureTest, EmptyAndControlOnlyTextsGiveTheSourceFacesLines) {
    for (const char *t : {"", "\x01\x02\x1F"}) {
        SCOPED_TRACE(t[0] ? "control characters" : "empty");
        // Without a face: nothing looked up, all zero.
        FontDesc bare = desc;
        Text text(t);
        Size got;
        FaceCacheEntry *const cache = SDL_FaceCache;
        ASSERT_EQ(measure(text, &bare, nullptr, got), 0);
        EXPECT_EQ(SDL_FaceCache, cache);
        EXPECT_EQ(got.width, 0);
        EXPECT_EQ(got.max_rows, 0);
        EXPECT_EQ(got.max_top, 0);
        expect_lines(got, LineMetrics{0, 0, 0, 0, 0, 0});

        // With a face: its lines.
        FontDesc resolved = desc;
        ASSERT_EQ(VellixGetFontFace(&resolved), 0);
        Size with;
        ASSERT_EQ(measure(text, &resolved, nullptr, with), 0);
        EXPECT_EQ(with.width, 0);
        EXPECT_EQ(with.max_rows, 0);
        EXPECT_EQ(with.max_top, 0);
        expect_lines(with, crisp.metrics());
    }
}

// The source's face is folded in before the walk, whatever its key: with a
// size tag at the start the lines come from both sizes.
TEST_F(MeasureTest, SourceFaceIsFoldedBesideTheFacesOfTheText) {
    Probe at14(walk::crisp_path(), 14), at20(walk::crisp_path(), 20);
    struct Case {
        const char *what;
        int resolved_at;  // size of the source's face, 0 for none
        int size;         // the source's size when measured
        int tag_size;     // size set by a tag at the start, 0 for none
        LineMetrics lines;
        const Probe &glyphs;
    };
    const Case cases[] = {
        {"no source face", 0, 14, 0, at14.metrics(), at14},
        {"tag to a smaller size", 20, 20, 14, fold({at20.metrics(), at14.metrics()}), at14},
        {"tag to a larger size", 14, 14, 20, fold({at14.metrics(), at20.metrics()}), at20},
        {"face left from an earlier size", 20, 14, 0, fold({at20.metrics(), at14.metrics()}), at14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc src = vtest::describe(walk::crisp_path(), c.resolved_at ? c.resolved_at : c.size);
        if (c.resolved_at) {
            ASSERT_EQ(VellixGetFontFace(&src), 0);
        }
        src.size = c.size;
        Text text;
        if (c.tag_size) text.size_set(c.tag_size);
        text.chars("A");
        Size got;
        ASSERT_EQ(measure(text, &src, &src, got), 0);
        VellixClearFontChangeHistory(&src);
        expect_lines(got, c.lines);
        EXPECT_EQ(got.width, c.glyphs.advance('A'));
        EXPECT_EQ(got.max_rows, c.glyphs.glyph('A').rows);
        EXPECT_GE(got.line_skip, 0);
        EXPECT_LE(got.descent, 0);
    }
}

// Each line metric is folded on its own, so they may come from different
// faces: here the ascent from one and the descent from the other.
TEST_F(MeasureTest, EachLineMetricIsFoldedOnItsOwn) {
    const char *thin_path = FIXTURE_PATH(FIXTURE_FONT_THIN_UNDERLINE);
    const char *wide_path = FIXTURE_PATH(FIXTURE_FONT_COLLECTION);
    Probe thin(thin_path, 20), wide(wide_path, 14, FIXTURE_COLLECTION_WIDE_FACE);
    ASSERT_GT(thin.metrics().ascent, wide.metrics().ascent);
    ASSERT_GT(thin.metrics().descent, wide.metrics().descent);

    FontDesc src = vtest::describe(thin_path, 20);
    Text text("A");
    text.name(wide_path).face_index(FIXTURE_COLLECTION_WIDE_FACE).size_set(14).chars("A");
    Size got;
    ASSERT_EQ(measure(text, &src, &src, got), 0);
    VellixClearFontChangeHistory(&src);
    expect_lines(got, fold({thin.metrics(), wide.metrics()}));
    EXPECT_EQ(got.ascent, thin.metrics().ascent);
    EXPECT_EQ(got.descent, wide.metrics().descent);
    EXPECT_EQ(got.width, thin.advance('A') + wide.advance('A'));
}

// ---------------------------------------------------------------------------
// Fallback
// ---------------------------------------------------------------------------

// Measures chars from a description of the missing font in the given
// style, which falls back to the default with its message.
void measure_missing(const char *chars, int style, FontDesc *dst, Size &got) {
    FontDesc missing = vtest::describe(FIXTURE_MISSING_FONT, kCrisp);
    missing.style = style;
    Text text(chars);
    vtest::StdoutCapture out;
    ASSERT_EQ(measure(text, &missing, dst, got), 0);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT " - using default");
}

TEST_F(MeasureTest, MissingFontIsMeasuredInTheDefaultWithoutLineBreaks) {
    Probe fallback(walk::crisp_path(), SDL_DefaultFont.size);
    Size got;
    FontDesc dst = sentinel();
    // The default's style replaces bold.
    measure_missing("AV", STYLE_BOLD, &dst, got);
    EXPECT_EQ(got.width, fallback.width("AV"));
    EXPECT_EQ(got.max_rows, std::max(fallback.glyph('A').rows, fallback.glyph('V').rows));
    expect_lines(got, fallback.metrics());
    EXPECT_EQ(dst.size, SDL_DefaultFont.size);
    EXPECT_STREQ(dst.name, SDL_DefaultFont.name);
    EXPECT_EQ(dst.style, 0);
    EXPECT_EQ(dst.history, nullptr);
}

// Records the text pushed before the fallback are gone from the working
// copy (and released); the rest of the text starts a history of its own.
TEST_F(MeasureTest, FallbackDropsTheRecordsPushedBeforeIt) {
    Text text("A");
    text.colour(9, 9, 9).nothing().name(FIXTURE_MISSING_FONT).chars("A").size_set(20);
    Size got;
    vtest::StdoutCapture out;
    ASSERT_EQ(measure(text, &desc, &desc, got), 0);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT " - using default");
    EXPECT_EQ(walk::history_length(desc), 1);
    EXPECT_EQ(desc.size, 20);
    VellixClearFontChangeHistory(&desc);

    // Records carried in by the source go the same way: they are neither
    // counted as unended nor leaked.
    FontDesc carrying = vtest::describe(FIXTURE_MISSING_FONT, kCrisp);
    walk::push_records(carrying, 2);
    Text more("A");
    more.colour(9, 9, 9).chars("A");
    vtest::StdoutCapture again;
    ASSERT_EQ(measure(more, &carrying, nullptr, got), 0);
    EXPECT_EQ(again.take(), "Can`t find font " FIXTURE_MISSING_FONT
                            " - using default"
                            "Invalid font change tagging - 1 unended tag(s) !\n");
}

// The fallback takes the default's face as it is, without comparing keys,
// even when it was left there from another size; the next character
// compares them and finds the face of the default's own key.
TEST_F(MeasureTest, FallbackTakesTheDefaultsFaceAsItIsAndTheNextCharacterComparesKeys) {
    Probe at14(walk::crisp_path(), SDL_DefaultFont.size), at20(walk::crisp_path(), 20);
    ASSERT_NE(at14.advance('A'), at20.advance('A'));
    FontDesc larger = SDL_DefaultFont;
    larger.size = 20;
    ASSERT_EQ(VellixGetFontFace(&larger), 0);
    SDL_DefaultFont.face = larger.face;

    Size got;
    FontDesc dst = sentinel();
    measure_missing("AA", 0, &dst, got);
    EXPECT_EQ(got.width, at20.advance('A') + at14.kern('A', 'A') + at14.advance('A'));
    expect_lines(got, fold({at20.metrics(), at14.metrics()}));

    FontDesc own = SDL_DefaultFont;
    own.face = nullptr;
    ASSERT_EQ(VellixGetFontFace(&own), 0);
    EXPECT_NE(own.face, larger.face);
    EXPECT_EQ(dst.face, own.face);
    EXPECT_EQ(SDL_DefaultFont.face, larger.face);
}

TEST_F(MeasureTest, MissingDefaultFontGivesMinusOneAndWritesNothing) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    walk::push_records(desc, 1);
    FontChangeRecord *const carried = desc.history;
    const FontDesc before = desc;
    Text text("A");
    text.colour(9, 9, 9).name(FIXTURE_MISSING_FONT).chars("A");
    Size got;
    vtest::StdoutCapture out;
    EXPECT_EQ(measure(text, &desc, &desc, got), -1);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT " - using defaultPermanent font error !");
    EXPECT_TRUE(got.untouched());
    EXPECT_EQ(std::memcmp(&before, &desc, sizeof desc), 0);
    EXPECT_EQ(desc.history, carried);
    EXPECT_EQ(walk::history_length(desc), 1);
    VellixClearFontChangeHistory(&desc);
}

// A step back in the text releases the newest record the description
// carried in; when the call then fails, the description it shares with the
// destination must refer to the records still alive, not the released one.
// Without a destination the surviving records are released (leak checks
// watch that).
TEST_F(MeasureTest, MinusOneAfterAStepBackLeavesNoReleasedRecordBehind) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    walk::push_records(desc, 2);
    FontChangeRecord *const older = desc.history->next;
    Text text;
    text.step_back().name(FIXTURE_MISSING_FONT).chars("A");
    Size got;
    vtest::StdoutCapture out;
    EXPECT_EQ(measure(text, &desc, &desc, got), -1);
    out.take();
    EXPECT_TRUE(got.untouched());
    EXPECT_EQ(desc.history, older);
    EXPECT_EQ(walk::history_length(desc), 1);
    // The next call with the same description steps back over the survivor.
    Text next;
    next.step_back();
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_PATH(FIXTURE_FONT));
    EXPECT_EQ(measure(next, &desc, &desc, got), 0);
    EXPECT_EQ(desc.history, nullptr);

    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    FontDesc alone = desc;
    walk::push_records(alone, 2);
    vtest::StdoutCapture quiet;
    EXPECT_EQ(measure(text, &alone, nullptr, got), -1);
    quiet.take();
}

// A record the text pushed and stepped back over is gone before the
// fallback: the fallback must release none of the records carried in, so a
// failing call leaves the description that is also its destination on the
// record it carried, for measuring and drawing alike.
TEST_F(MeasureTest, MinusOneAfterTheTextStepsBackOverItsOwnPushKeepsTheCarriedRecord) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    Text text;
    text.colour(9, 9, 9).step_back().name(FIXTURE_MISSING_FONT).chars("A");
    walk::Surface s(40, 30);
    for (const bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "drawing" : "measuring");
        walk::push_records(desc, 1);
        FontChangeRecord *const carried = desc.history;
        const FontDesc before = desc;
        Size got;
        vtest::StdoutCapture out;
        const int result =
            drawing ? SDL_RenderTextUNICODE(s.get(), 2, 20, text.get(), &desc, &desc) : measure(text, &desc, &desc, got);
        out.take();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(std::memcmp(&before, &desc, sizeof desc), 0);
        EXPECT_EQ(desc.history, carried);
        EXPECT_EQ(walk::history_length(desc), 1);
        EXPECT_EQ(VellixClearFontChangeHistory(&desc), 1);
    }
}

TEST_F(MeasureTest, FallbackLeavesTheDefaultsOwnHistoryAlone) {
    walk::push_records(SDL_DefaultFont, 2);
    FontChangeRecord *const own = SDL_DefaultFont.history;
    FontDesc missing = vtest::describe(FIXTURE_MISSING_FONT, kCrisp);
    Text text("A");
    text.step_back().colour(9, 9, 9);
    Size got;
    vtest::StdoutCapture out;
    ASSERT_EQ(measure(text, &missing, nullptr, got), 0);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT
                          " - using default"
                          "Can`t step back in font change history !"
                          "Invalid font change tagging - 1 unended tag(s) !\n");
    EXPECT_EQ(SDL_DefaultFont.history, own);
    EXPECT_EQ(walk::history_length(SDL_DefaultFont), 2);
    VellixClearFontChangeHistory(&SDL_DefaultFont);
}

// ---------------------------------------------------------------------------
// The end of a call
// ---------------------------------------------------------------------------

TEST_F(MeasureTest, UnendedTagsAreCountedWithoutADestination) {
    walk::UnendedCase cases[] = {
        {"two left open", 0, Text("A").size_set(20).chars("A").colour(9, 9, 9),
         "Invalid font change tagging - 2 unended tag(s) !\n"},
        {"three carried in, two more", 3, Text("A").nothing().chars("V").colour(9, 9, 9),
         "Invalid font change tagging - 5 unended tag(s) !\n"},
        {"three carried in, one stepped back", 3, Text().step_back().chars("A"),
         "Invalid font change tagging - 2 unended tag(s) !\n"},
        {"empty text, one carried in", 1, Text(), "Invalid font change tagging - 1 unended tag(s) !\n"},
        {"bracketed", 0, Text().size_set(20).chars("A").step_back(), ""},
    };
    for (walk::UnendedCase &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc src = desc;
        walk::push_records(src, c.carried);
        Size got;
        vtest::StdoutCapture out;
        ASSERT_EQ(measure(c.text, &src, nullptr, got), 0);
        EXPECT_EQ(out.take(), c.printed);
        EXPECT_FALSE(got.untouched());
    }
}

TEST_F(MeasureTest, EmptyTextHandsAnUnchangedCopyToTheDestination) {
    walk::push_records(desc, 1);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    FontDesc dst = sentinel();
    Text empty;
    Size got;
    ASSERT_EQ(measure(empty, &desc, &dst, got), 0);
    EXPECT_EQ(std::memcmp(&dst, &desc, sizeof desc), 0);
    VellixClearFontChangeHistory(&dst);
}

TEST_F(MeasureTest, SameSourceAndDestinationCarryAnOpenSizeTag) {
    Probe at20(walk::crisp_path(), 20);
    Text first("A");
    first.size_set(20);
    Size got;
    ASSERT_EQ(measure(first, &desc, &desc, got), 0);
    EXPECT_EQ(got.width, crisp.advance('A'));
    EXPECT_EQ(desc.size, 20);

    Text second("A");
    ASSERT_EQ(measure(second, &desc, &desc, got), 0);
    EXPECT_EQ(got.width, at20.advance('A'));

    Text third;
    third.step_back().chars("A");
    ASSERT_EQ(measure(third, &desc, &desc, got), 0);
    EXPECT_EQ(got.width, crisp.advance('A'));
    EXPECT_EQ(desc.size, kCrisp);
    EXPECT_EQ(desc.history, nullptr);
}

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

TEST_F(MeasureTest, NullOrEmptyArgumentsWriteNothing) {
    walk::push_records(desc, 1);
    const FontDesc before = desc;
    FontDesc dst = sentinel();
    const FontDesc dst_before = dst;
    Text a("A");
    const Uint16 wide_a[] = {'A', 0}, wide_empty[] = {0};
    Size got;
    Sint32 *const o[] = {&got.width, &got.max_rows, &got.max_top, &got.line_skip, &got.height, &got.ascent,
                         &got.descent};

    vtest::StdoutCapture out;
    EXPECT_EQ(SDL_GetTextSizeUNICODE(nullptr, &desc, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), -1);
    EXPECT_EQ(SDL_GetTextSizeUNICODE(a.get(), nullptr, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), -1);
    EXPECT_EQ(SDL_GetTextSizeWIDE(wide_a, nullptr, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), -1);
    EXPECT_EQ(SDL_GetTextSizeASCII("A", nullptr, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), -1);
    EXPECT_EQ(SDL_GetTextSizeWIDE(nullptr, &desc, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), 0);
    EXPECT_EQ(SDL_GetTextSizeWIDE(wide_empty, &desc, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), 0);
    EXPECT_EQ(SDL_GetTextSizeASCII(nullptr, &desc, &dst, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), 0);
    EXPECT_EQ(SDL_GetTextSizeASCII("", &desc, nullptr, o[0], o[1], o[2], o[3], o[4], o[5], o[6]), 0);
    EXPECT_EQ(out.take(), "");
    EXPECT_TRUE(got.untouched());
    EXPECT_EQ(std::memcmp(&dst, &dst_before, sizeof dst), 0);
    EXPECT_EQ(std::memcmp(&desc, &before, sizeof desc), 0);
    EXPECT_EQ(walk::history_length(desc), 1);

    // Every out-parameter may be null.
    EXPECT_EQ(SDL_GetTextSizeUNICODE(a.get(), &desc, &desc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr),
              0);
    VellixClearFontChangeHistory(&desc);
}

}  // namespace
