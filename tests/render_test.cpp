// Drawing text: glyph placement and colour, underline bars, kerning, bold,
// the fallback to the default font, tag state carried between calls, and
// the end of a call.
#include "walk_helpers.h"
#include "reference_face.h"
#include "surface_checks.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using walk::Colour;
using walk::GlyphBox;
using walk::Picture;
using walk::Probe;
using walk::sentinel;
using walk::Surface;
using walk::Text;

constexpr int kCrisp = FIXTURE_CRISP_SIZE;
constexpr Colour kBackground{10, 20, 30};

class RenderTest : public walk::CrispTest {};

// ---------------------------------------------------------------------------
// Glyphs
// ---------------------------------------------------------------------------

TEST_F(RenderTest, GlyphLandsAtPenPlusLeftAndBaselineMinusTopInItsColour) {
    struct Case {
        unsigned cp;
        const char *what;
    };
    const Case cases[] = {
        {'H', "left bearing 2"},
        {'A', "sits on the baseline"},
        {'p', "reaches below"},
        {'V', "raised bottom edge"},
        {FIXTURE_NBSP_CP, "no-break space is composited"},
        {FIXTURE_UNMAPPED_CP, "unmapped: glyph 0"},
        {FIXTURE_LATIN1_CP, "e acute"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Surface s(40, 40, kBackground.r, kBackground.g, kBackground.b);
        desc.r = 200, desc.g = 100, desc.b = 50;
        Text text;
        text.unit(c.cp);
        ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 7, 25, text.get(), &desc, nullptr), 0);
        Surface blank(40, 40, kBackground.r, kBackground.g, kBackground.b);
        Picture picture(blank);
        picture.glyph(crisp.glyph(c.cp), 7, 25, {200, 100, 50});
        EXPECT_EQ(picture.diff(s), "");
    }
}

// Embedded strikes of 2 and 4 bits per pixel (the strikes fixture's A at
// its two strike sizes) draw with their levels scaled to full coverage,
// level l of top level t as l * 255 / t: the plain call as SDL blends
// that coverage, printing nothing, and a prepared text, shaped and per
// character, with that coverage as its label's alpha.
TEST_F(RenderTest, GreyStrikesDrawWithTheirLevelsScaledToFullCoverage) {
    for (const int size : {FIXTURE_GREY2_SIZE, FIXTURE_GREY4_SIZE}) {
        SCOPED_TRACE("strike at " + std::to_string(size) + " px");
        vtest::ReferenceFace reference(FIXTURE_PATH(FIXTURE_FONT_STRIKES), 0, size);
        ASSERT_NE(reference.get(), nullptr);
        ASSERT_EQ(FT_Load_Glyph(reference.get(), FT_Get_Char_Index(reference.get(), 'A'), FT_LOAD_RENDER), 0);
        const FT_GlyphSlot slot = reference.get()->glyph;
        unsigned top = 0;
        const std::vector<unsigned> levels = vtest::packed_levels(slot->bitmap, top);
        ASSERT_GT(top, 1u) << "FreeType no longer hands this strike over as 2 or 4 bits";
        GlyphBox box;
        box.left = slot->bitmap_left;
        box.top = slot->bitmap_top;
        box.width = static_cast<int>(slot->bitmap.width);
        box.rows = static_cast<int>(slot->bitmap.rows);
        for (const unsigned level : levels) box.coverage.push_back(static_cast<unsigned char>(level * 255 / top));

        FontDesc strikes = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_STRIKES), size);
        Surface s(20, 20), blank(20, 20);
        {
            vtest::StdoutCapture out;
            ASSERT_EQ(SDL_RenderTextASCII(s.get(), 3, 12, "A", &strikes, nullptr), 0);
            EXPECT_EQ(out.take(), "");
        }
        Picture picture(blank);
        picture.glyph(box, 3, 12, {255, 255, 255});
        EXPECT_EQ(picture.diff(s), "");

        for (const Uint32 flags : {Uint32(0), Uint32(VELLIX_TEXT_PER_CHARACTER)}) {
            SCOPED_TRACE("prepared, flags " + std::to_string(flags));
            VellixTextOptions o;
            std::memset(&o, 0, sizeof o);
            o.flags = flags;
            VellixText *text = VellixTextFromUTF8("A", &strikes, nullptr, &o);
            ASSERT_NE(text, nullptr) << SDL_GetError();
            VellixTextLine line;
            ASSERT_EQ(VellixTextGetLine(text, 0, &line), 0);
            SDL_Surface *label = VellixTextToSurface(text);
            VellixTextFree(text);
            ASSERT_NE(label, nullptr) << SDL_GetError();
            std::vector<unsigned> alpha, expected;
            for (int y = 0; y < label->h; ++y)
                for (int x = 0; x < label->w; ++x) {
                    const Uint32 pixel = static_cast<const Uint32 *>(label->pixels)[y * label->pitch / 4 + x];
                    alpha.push_back((pixel & label->format->Amask) >> label->format->Ashift);
                    const int i = x - box.left, j = y - (line.baseline - box.top);
                    expected.push_back(i >= 0 && j >= 0 && i < box.width && j < box.rows ? box.at(i, j) : 0);
                }
            SDL_FreeSurface(label);
            EXPECT_EQ(alpha, expected);
        }
    }
}

TEST_F(RenderTest, AsciiByteE9IsDrawnAsEAcute) {
    Surface s(40, 40), blank(40, 40);
    ASSERT_EQ(SDL_RenderTextASCII(s.get(), 5, 20, "\xE9", &desc, nullptr), 0);
    Picture picture(blank);
    picture.glyph(crisp.glyph(FIXTURE_LATIN1_CP), 5, 20, {255, 255, 255});
    EXPECT_EQ(picture.diff(s), "");
    ASSERT_NE(crisp.index(FIXTURE_LATIN1_CP), 0u);
}

TEST_F(RenderTest, WideTextIsDrawnInTheMachinesByteOrder) {
    const Uint16 wide[] = {'H', 'A', 0};
    Surface s(60, 40), blank(60, 40);
    ASSERT_EQ(SDL_RenderTextWIDE(s.get(), 5, 20, wide, &desc, nullptr), 0);
    Picture picture(blank);
    picture.glyph(crisp.glyph('H'), 5, 20, {255, 255, 255});
    picture.glyph(crisp.glyph('A'), 5 + crisp.advance('H') + crisp.kern('H', 'A'), 20, {255, 255, 255});
    EXPECT_EQ(picture.diff(s), "");
}

// Bold strikes every glyph twice, bold_offset apart, and widens each
// advance by bold_offset; italic leaves the advance alone.
TEST_F(RenderTest, BoldWidensTheAdvanceAndItalicDoesNot) {
    const int bold = crisp.metrics().bold_offset;
    Surface s(80, 40), blank(80, 40);
    desc.style = STYLE_BOLD;
    ASSERT_EQ(SDL_RenderTextASCII(s.get(), 5, 20, "HI", &desc, nullptr), 0);
    Picture picture(blank);
    picture.glyph(crisp.glyph('H'), 5, 20, {255, 255, 255}, 255, bold);
    picture.glyph(crisp.glyph('I'), 5 + crisp.advance('H') + bold, 20, {255, 255, 255}, 255, bold);
    EXPECT_EQ(picture.diff(s), "");

    // An italic glyph leans right of its box, so look at the underline,
    // which runs from pen to pen.
    Surface t(80, 40);
    desc.style = STYLE_ITALIC | STYLE_UNDERLINE;
    ASSERT_EQ(SDL_RenderTextASCII(t.get(), 5, 20, "HI", &desc, nullptr), 0);
    const Uint32 white = t.rgb(255, 255, 255);
    EXPECT_EQ(t.at(5, 20), white);
    EXPECT_EQ(t.at(5 + crisp.advance('H') + crisp.advance('I') - 1, 20), white);
    EXPECT_NE(t.at(5 + crisp.advance('H') + crisp.advance('I'), 20), white);
}

// ---------------------------------------------------------------------------
// Underline
// ---------------------------------------------------------------------------

// Each character's bar runs from its pen to the next, in its own colour:
// the colours meet without gap or overlap, a space gets its bar, and a bar
// covers the glyph it belongs to (p at half opacity shows full colour in
// the bar's rows only).
TEST_F(RenderTest, UnderlineBarsJoinAndCoverTheirGlyphs) {
    const int thick = crisp.metrics().underline_height;
    const Colour c1{200, 1, 1}, c2{1, 200, 1}, c3{1, 1, 200}, c4{200, 200, 1};
    desc.style = STYLE_UNDERLINE;
    desc.r = c1.r, desc.g = c1.g, desc.b = c1.b;
    Text text("A");
    text.colour(c2.r, c2.g, c2.b).chars("H").colour(c3.r, c3.g, c3.b).chars(" ");
    text.colour(c4.r, c4.g, c4.b).alpha(128).chars("p");

    Surface s(80, 40), blank(80, 40);
    ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &desc, &desc), 0);
    VellixClearFontChangeHistory(&desc);

    Picture picture(blank);
    int pen = 5;
    const int a = crisp.advance('A'), h = crisp.advance('H'), sp = crisp.advance(' '), p = crisp.advance('p');
    picture.glyph(crisp.glyph('A'), pen, 20, c1);
    picture.bar(pen, 20, a, thick, c1);
    pen += a;
    picture.glyph(crisp.glyph('H'), pen + crisp.kern('A', 'H'), 20, c2);
    picture.bar(pen, 20, crisp.kern('A', 'H') + h, thick, c2);
    pen += crisp.kern('A', 'H') + h;
    picture.bar(pen, 20, sp, thick, c3);
    pen += sp;
    picture.glyph(crisp.glyph('p'), pen, 20, c4, 128);
    picture.bar(pen, 20, p, thick, c4);
    EXPECT_EQ(picture.diff(s), "");
}

TEST_F(RenderTest, UnderlineAtAlphaZeroAndUnderSpacesIsDrawnWithoutCompositing) {
    struct Case {
        const char *text;
        int alpha;
    };
    for (const Case &c : {Case{"AH", 0}, Case{"   ", 255}}) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(VellixCharSurface, nullptr);
        desc.style = STYLE_UNDERLINE;
        desc.alpha = c.alpha;
        desc.r = 90, desc.g = 80, desc.b = 70;
        Surface s(80, 40), blank(80, 40);
        ASSERT_EQ(SDL_RenderTextASCII(s.get(), 5, 20, c.text, &desc, nullptr), 0);
        Picture picture(blank);
        picture.bar(5, 20, crisp.width(c.text), crisp.metrics().underline_height, {90, 80, 70});
        EXPECT_EQ(picture.diff(s), "");
        // Nothing went through the scratch surface.
        EXPECT_EQ(VellixCharSurface, nullptr);
    }
}

TEST_F(RenderTest, ThickUnderlineReachesDownFromTheBaseline) {
    // Face 1 of the collection has an underline thicker than one pixel.
    const char *path = FIXTURE_PATH(FIXTURE_FONT_COLLECTION);
    Probe wide(path, kCrisp, FIXTURE_COLLECTION_WIDE_FACE);
    ASSERT_GT(wide.metrics().underline_height, 1);
    FontDesc d = vtest::describe(path, kCrisp);
    d.face_index = FIXTURE_COLLECTION_WIDE_FACE;
    d.style = STYLE_UNDERLINE;
    Surface s(80, 40), blank(80, 40);
    ASSERT_EQ(SDL_RenderTextASCII(s.get(), 5, 20, "  ", &d, nullptr), 0);
    Picture picture(blank);
    picture.bar(5, 20, 2 * wide.advance(' '), wide.metrics().underline_height, {255, 255, 255});
    EXPECT_EQ(picture.diff(s), "");
}

// A glyph FreeType can't load draws nothing and moves the pen by its
// kerning alone.  After the negative kerning of A,V that move is backwards:
// its span is negative and draws no bar (cut to 16 bits, it would be a bar
// almost 65536 columns wide).  The next character is kerned against it and
// drawn from where the pen went back to.
TEST_F(RenderTest, GlyphThatFailsToLoadMovesThePenByItsKerningOnly) {
    const walk::TempFont font{walk::font_with_broken_glyph('V')};
    const std::string &path = font.path;
    ASSERT_FALSE(path.empty());
    Probe broken(path.c_str(), kCrisp);
    ASSERT_TRUE(broken.ok());
    ASSERT_GT(crisp.glyph('V').rows, 0);
    ASSERT_EQ(broken.glyph('V').rows, 0) << "V still loads";
    const int a = crisp.advance('A'), av = crisp.kern('A', 'V'), va = crisp.kern('V', 'A');
    ASSERT_LT(av, 0);
    ASSERT_EQ(broken.kern('A', 'V'), av);

    const Colour c1{200, 1, 1}, c2{1, 200, 1}, c3{1, 1, 200};
    FontDesc d = vtest::describe(path.c_str(), kCrisp);
    d.style = STYLE_UNDERLINE;
    d.r = c1.r, d.g = c1.g, d.b = c1.b;
    Text text("A");
    text.colour(c2.r, c2.g, c2.b).chars("V").colour(c3.r, c3.g, c3.b).chars("A");
    Surface s(80, 40), blank(80, 40);
    vtest::StdoutCapture out;
    ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &d, &d), 0);
    EXPECT_EQ(out.take(), "");
    VellixClearFontChangeHistory(&d);

    const int thick = crisp.metrics().underline_height;
    const int pen = 5 + a + av;
    Picture picture(blank);
    picture.glyph(crisp.glyph('A'), 5, 20, c1);
    picture.bar(5, 20, a, thick, c1);
    picture.glyph(crisp.glyph('A'), pen + va, 20, c3);
    picture.bar(pen, 20, va + a, thick, c3);
    EXPECT_EQ(picture.diff(s), "");
}

// ---------------------------------------------------------------------------
// Kerning
// ---------------------------------------------------------------------------

// The second glyph of a kerned pair moves by the kerning while its bar
// starts at the unkerned pen; tags and control characters between the two
// don't stop the kerning.
TEST_F(RenderTest, KerningMovesTheSecondGlyphButNotItsUnderline) {
    const char *nokern = FIXTURE_PATH(FIXTURE_FONT_NOKERN);
    Probe plain(nokern, kCrisp);
    ASSERT_LT(crisp.kern('A', 'V'), 0);
    ASSERT_GT(crisp.kern('A', 'W'), 0);
    struct Case {
        const char *what;
        const char *font;
        Text between;
        unsigned right;
        int kerning;
    };
    Case cases[] = {
        {"AV", walk::crisp_path(), Text(), 'V', crisp.kern('A', 'V')},
        {"AW widens", walk::crisp_path(), Text(), 'W', crisp.kern('A', 'W')},
        {"control characters between", walk::crisp_path(), Text("\x01\x1F"), 'V', crisp.kern('A', 'V')},
        {"tags between", walk::crisp_path(), Text().nothing().style_set(STYLE_UNDERLINE).unit(2), 'V',
         crisp.kern('A', 'V')},
        {"face without kerning", nokern, Text(), 'V', 0},
    };
    const Colour left{200, 1, 1}, right{1, 200, 1};
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc d = vtest::describe(c.font, kCrisp);
        d.style = STYLE_UNDERLINE;
        d.r = left.r, d.g = left.g, d.b = left.b;
        Text text("A");
        text.append(c.between).colour(right.r, right.g, right.b).unit(c.right);
        Surface s(80, 40), blank(80, 40);
        ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &d, &d), 0);
        VellixClearFontChangeHistory(&d);

        const int thick = crisp.metrics().underline_height;
        const int pen = 5 + crisp.advance('A');
        Picture picture(blank);
        picture.glyph(crisp.glyph('A'), 5, 20, left);
        picture.bar(5, 20, crisp.advance('A'), thick, left);
        picture.glyph(crisp.glyph(c.right), pen + c.kerning, 20, right);
        picture.bar(pen, 20, c.kerning + crisp.advance(c.right), thick, right);
        EXPECT_EQ(picture.diff(s), "");
    }
}

// ---------------------------------------------------------------------------
// Fallback to the default font
// ---------------------------------------------------------------------------

// The rest of the text is drawn in the default description, whatever
// colour a tag asked for earlier; the tag's record is released with the
// working copy it belonged to.
TEST_F(RenderTest, MissingFontFallsBackToTheDefaultDescription) {
    Probe fallback(walk::crisp_path(), SDL_DefaultFont.size);
    Text text("H");
    text.colour(200, 1, 1).name(FIXTURE_MISSING_FONT).chars("A");
    Surface s(80, 40), blank(80, 40);
    FontDesc dst = sentinel();
    vtest::StdoutCapture out;
    ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &desc, &dst), 0);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT " - using default\n");

    Picture picture(blank);
    picture.glyph(crisp.glyph('H'), 5, 20, {255, 255, 255});
    picture.glyph(fallback.glyph('A'), 5 + crisp.advance('H'), 20, {255, 255, 255});
    EXPECT_EQ(picture.diff(s), "");

    EXPECT_EQ(dst.size, SDL_DefaultFont.size);
    EXPECT_STREQ(dst.name, SDL_DefaultFont.name);
    EXPECT_EQ(dst.history, nullptr);
    EXPECT_NE(dst.face, nullptr);
}

TEST_F(RenderTest, MissingDefaultFontStopsWithMinusOneKeepingWhatWasDrawn) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    Text text("H");
    text.name(FIXTURE_MISSING_FONT).chars("A");
    Surface s(80, 40), blank(80, 40);

    // With a destination that is also the source: neither its fields nor
    // the history it carries in are touched.
    walk::push_records(desc, 1);
    FontChangeRecord *const carried = desc.history;
    const FontDesc before = desc;
    vtest::StdoutCapture out;
    EXPECT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &desc, &desc), -1);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT " - using default\nPermanent font error !\n");
    EXPECT_EQ(std::memcmp(&before, &desc, sizeof desc), 0);
    EXPECT_EQ(desc.history, carried);
    EXPECT_EQ(walk::history_length(desc), 1);
    VellixClearFontChangeHistory(&desc);

    Picture picture(blank);
    picture.glyph(crisp.glyph('H'), 5, 20, {255, 255, 255});
    EXPECT_EQ(picture.diff(s), "");
}

// The default's own history stays the default's: the working copy starts
// with none, so the step back finds nothing to pop.
// As for measuring: a failed call leaves a description shared with its
// destination on the records a step back in the text left alive.
TEST_F(RenderTest, MinusOneAfterAStepBackLeavesNoReleasedRecordBehind) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_MISSING_FONT);
    walk::push_records(desc, 2);
    FontChangeRecord *const older = desc.history->next;
    Text text;
    text.step_back().name(FIXTURE_MISSING_FONT).chars("A");
    Surface s(40, 20);
    vtest::StdoutCapture out;
    EXPECT_EQ(SDL_RenderTextUNICODE(s.get(), 2, 10, text.get(), &desc, &desc), -1);
    out.take();
    EXPECT_EQ(desc.history, older);
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 1);

    FontDesc alone = desc;
    walk::push_records(alone, 2);
    vtest::StdoutCapture quiet;
    EXPECT_EQ(SDL_RenderTextUNICODE(s.get(), 2, 10, text.get(), &alone, nullptr), -1);
    quiet.take();
}

TEST_F(RenderTest, FallbackLeavesTheDefaultsOwnHistoryAlone) {
    walk::push_records(SDL_DefaultFont, 1);
    FontChangeRecord *const own = SDL_DefaultFont.history;
    FontDesc missing = vtest::describe(FIXTURE_MISSING_FONT, kCrisp);
    Text text("H");
    text.step_back();
    Surface s(40, 40);
    vtest::StdoutCapture out;
    ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &missing, nullptr), 0);
    EXPECT_EQ(out.take(), "Can`t find font " FIXTURE_MISSING_FONT
                          " - using default\n"
                          "Can`t step back in font change history !");
    EXPECT_EQ(SDL_DefaultFont.history, own);
    EXPECT_EQ(walk::history_length(SDL_DefaultFont), 1);
    VellixClearFontChangeHistory(&SDL_DefaultFont);
}

// ---------------------------------------------------------------------------
// Tag state across calls, and the end of a call
// ---------------------------------------------------------------------------

TEST_F(RenderTest, SameSourceAndDestinationCarryAnOpenColourTag) {
    const GlyphBox h = crisp.glyph('H');
    Text first("H");
    first.colour(200, 1, 1);
    Surface s1(40, 40), s2(40, 40), s3(40, 40), blank(40, 40);
    ASSERT_EQ(SDL_RenderTextUNICODE(s1.get(), 5, 20, first.get(), &desc, &desc), 0);
    EXPECT_EQ(walk::history_length(desc), 1);

    Text second("H");
    ASSERT_EQ(SDL_RenderTextUNICODE(s2.get(), 5, 20, second.get(), &desc, &desc), 0);
    Picture red(blank);
    red.glyph(h, 5, 20, {200, 1, 1});
    EXPECT_EQ(red.diff(s2), "");

    Text third;
    third.step_back().chars("H");
    ASSERT_EQ(SDL_RenderTextUNICODE(s3.get(), 5, 20, third.get(), &desc, &desc), 0);
    Picture white(blank);
    white.glyph(h, 5, 20, {255, 255, 255});
    EXPECT_EQ(white.diff(s3), "");
    EXPECT_EQ(desc.history, nullptr);
}

TEST_F(RenderTest, UnendedTagsAreCountedWithoutADestination) {
    walk::UnendedCase cases[] = {
        {"two left open", 0, Text("A").colour(9, 9, 9).chars("H").size_set(20).chars("A"),
         "Invalid font change tagging - 2 unended tag(s) !\n"},
        {"three carried in, two more", 3, Text("A").colour(9, 9, 9).nothing(),
         "Invalid font change tagging - 5 unended tag(s) !\n"},
        {"bracketed", 0, Text("A").colour(9, 9, 9).chars("H").step_back(), ""},
        {"empty text, one carried in", 1, Text(), "Invalid font change tagging - 1 unended tag(s) !\n"},
    };
    for (walk::UnendedCase &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc src = desc;
        walk::push_records(src, c.carried);
        Surface s(80, 40);
        vtest::StdoutCapture out;
        ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, c.text.get(), &src, nullptr), 0);
        EXPECT_EQ(out.take(), c.printed);
    }
}

TEST_F(RenderTest, TagsAndControlCharactersAloneOpenNoFace) {
    Text text;
    text.unit(1).colour(9, 9, 9).unit(0x1F).size_set(20);
    Surface s(40, 40), blank(40, 40);
    FontDesc dst = sentinel();
    ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 20, text.get(), &desc, &dst), 0);
    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(Picture(blank).diff(s), "");
    EXPECT_EQ(dst.size, 20);
    EXPECT_EQ(walk::history_length(dst), 2);
    VellixClearFontChangeHistory(&dst);
}

TEST_F(RenderTest, EmptyTextHandsAnUnchangedCopyToTheDestination) {
    walk::push_records(desc, 1);
    FontDesc dst = sentinel();
    Surface s(20, 20), blank(20, 20);
    Text empty;
    ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 10, empty.get(), &desc, &dst), 0);
    EXPECT_EQ(std::memcmp(&dst, &desc, sizeof desc), 0);
    EXPECT_EQ(Picture(blank).diff(s), "");
    VellixClearFontChangeHistory(&dst);
}

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

TEST_F(RenderTest, NullOrEmptyArgumentsTouchNothing) {
    walk::push_records(desc, 1);
    const FontDesc before = desc;
    FontDesc dst = sentinel();
    const FontDesc dst_before = dst;
    Surface s(20, 20), blank(20, 20);
    Text a("A");
    const Uint16 wide_a[] = {'A', 0}, wide_empty[] = {0};

    vtest::StdoutCapture out;
    // Nothing to walk or nothing to start from: -1.
    EXPECT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 10, nullptr, &desc, &dst), -1);
    EXPECT_EQ(SDL_RenderTextUNICODE(s.get(), 5, 10, a.get(), nullptr, &dst), -1);
    EXPECT_EQ(SDL_RenderTextWIDE(s.get(), 5, 10, wide_a, nullptr, &dst), -1);
    EXPECT_EQ(SDL_RenderTextASCII(s.get(), 5, 10, "A", nullptr, &dst), -1);
    // No WIDE or ASCII text: 0 at once.
    EXPECT_EQ(SDL_RenderTextWIDE(s.get(), 5, 10, nullptr, &desc, &dst), 0);
    EXPECT_EQ(SDL_RenderTextWIDE(s.get(), 5, 10, wide_empty, &desc, &dst), 0);
    EXPECT_EQ(SDL_RenderTextASCII(s.get(), 5, 10, nullptr, &desc, &dst), 0);
    EXPECT_EQ(SDL_RenderTextASCII(s.get(), 5, 10, "", &desc, &dst), 0);
    EXPECT_EQ(SDL_RenderTextASCII(s.get(), 5, 10, "", &desc, nullptr), 0);
    EXPECT_EQ(out.take(), "");

    EXPECT_EQ(std::memcmp(&dst, &dst_before, sizeof dst), 0);
    EXPECT_EQ(std::memcmp(&desc, &before, sizeof desc), 0);
    EXPECT_EQ(walk::history_length(desc), 1);
    EXPECT_EQ(Picture(blank).diff(s), "");
    VellixClearFontChangeHistory(&desc);
}

// VellixCharSurface can't be a destination: a glyph larger than it would
// replace it in the middle of the call, and SDL would then blit into the
// freed surface.  Each drawing call and VellixBlitFTBitmap refuse it with -1
// and SDL's error string before drawing anything: the scratch surface keeps
// its address and its pixels, no description is written, nothing printed.
TEST_F(RenderTest, ScratchSurfaceAsDestinationIsRefused) {
    Surface s(40, 40);
    ASSERT_EQ(SDL_RenderTextASCII(s.get(), 2, 20, ".", &desc, nullptr), 0);
    SDL_Surface *const scratch = VellixCharSurface;
    ASSERT_NE(scratch, nullptr);

    // Glyphs larger than the scratch surface, reaching over its top-left
    // corner from a pen at column -8 and a baseline at row 10, underlined as
    // well.
    FontDesc big = desc;
    big.size = 40;
    big.style = STYLE_BOLD | STYLE_UNDERLINE;
    ASSERT_EQ(VellixGetFontFace(&big), 0);
    walk::push_records(big, 1);
    const GlyphCacheEntry *glyph = VellixGetGlyph(&big, crisp.index('H'));
    ASSERT_NE(glyph, nullptr);
    ASSERT_GT(static_cast<int>(glyph->bitmap.rows), scratch->h);
    Text text("HW");
    const Uint16 wide[] = {'H', 'W', 0};

    struct Case {
        const char *what;
        int (*call)(const Case &, SDL_Surface *, FontDesc *, FontDesc *);
        Text *text;
        const Uint16 *wide;
        const FT_Bitmap *bitmap;
    };
    const Case cases[] = {
        {"UNICODE", [](const Case &c, SDL_Surface *to, FontDesc *src, FontDesc *dst) { return SDL_RenderTextUNICODE(to, -8, 10, c.text->get(), src, dst); },
         &text, nullptr, nullptr},
        {"WIDE", [](const Case &c, SDL_Surface *to, FontDesc *src, FontDesc *dst) { return SDL_RenderTextWIDE(to, -8, 10, c.wide, src, dst); },
         nullptr, wide, nullptr},
        {"ASCII", [](const Case &, SDL_Surface *to, FontDesc *src, FontDesc *dst) { return SDL_RenderTextASCII(to, -8, 10, "HW", src, dst); },
         nullptr, nullptr, nullptr},
        {"UTF8", [](const Case &, SDL_Surface *to, FontDesc *src, FontDesc *dst) { return SDL_RenderTextUTF8(to, -8, 10, "HW\xC3\xA9", src, dst); },
         nullptr, nullptr, nullptr},
        {"VellixBlitFTBitmap", [](const Case &c, SDL_Surface *to, FontDesc *src, FontDesc *) { return VellixBlitFTBitmap(to, c.bitmap, -1, -1, src); },
         nullptr, nullptr, &glyph->bitmap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Uint8> pixels = vtest::pixels_of(scratch);
        const FontDesc before = big;
        FontDesc dst = sentinel();
        const FontDesc dst_before = dst;
        SDL_ClearError();
        vtest::StdoutCapture out;
        EXPECT_EQ(c.call(c, scratch, &big, &dst), -1);
        EXPECT_EQ(out.take(), "");
        EXPECT_NE(std::strstr(SDL_GetError(), "VellixCharSurface"), nullptr) << SDL_GetError();
        ASSERT_EQ(VellixCharSurface, scratch);
        EXPECT_EQ(vtest::pixels_of(scratch), pixels);
        EXPECT_EQ(std::memcmp(&big, &before, sizeof big), 0);
        EXPECT_EQ(std::memcmp(&dst, &dst_before, sizeof dst), 0);
        EXPECT_EQ(walk::history_length(big), 1);
    }

    // Any other surface still takes the same calls.
    Surface other(80, 60);
    EXPECT_EQ(SDL_RenderTextUNICODE(other.get(), 0, 40, text.get(), &big, &big), 0);
    EXPECT_EQ(VellixBlitFTBitmap(other.get(), &glyph->bitmap, 2, 2, &big), 0);
    VellixClearFontChangeHistory(&big);
}

// Positions are cut to 16 bits in an SDL_Rect; a glyph or bar that doesn't
// fit one is left out rather than wrapped onto the visible surface.
TEST_F(RenderTest, PositionsBeyondSixteenBitsDrawNothing) {
    desc.style = STYLE_UNDERLINE;
    struct Case {
        int x, y;
    };
    for (const Case &c : {Case{65536 + 5, 20}, Case{5, 65536 + 20}, Case{-65536 + 5, 20}}) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.y);
        Surface s(40, 40), blank(40, 40);
        ASSERT_EQ(SDL_RenderTextASCII(s.get(), c.x, c.y, "HA", &desc, nullptr), 0);
        EXPECT_EQ(Picture(blank).diff(s), "");
    }
    // The same text in range does show.
    Surface s(40, 40), blank(40, 40);
    ASSERT_EQ(SDL_RenderTextASCII(s.get(), 5, 20, "HA", &desc, nullptr), 0);
    EXPECT_NE(Picture(blank).diff(s), "");
}

}  // namespace
