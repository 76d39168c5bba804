// vellix-showcase: draws one page that shows what libvellix does and writes
// it as a PNG file; with --window it also shows the page in an SDL window.
//
//   vellix-showcase [--font DejaVuSans.ttf] [--cjk wqy-microhei.ttc]
//                   [--out showcase.png] [--window]
#include "vellix.h"

#include "memory_fonts.h"
#include "page.h"
#include "png_writer.h"
#include "sections.h"
#include "tagged_text.h"
#include "window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef VELLIX_SHOWCASE_DEFAULT_OUT
// A build can define this macro beforehand to change where the PNG goes when --out isn't given.
#define VELLIX_SHOWCASE_DEFAULT_OUT "showcase.png"
#endif

namespace showcase {
namespace {

// Used when --font is absent. This font is required: main stops if the file can't be opened,
// whereas a missing CJK or serif font is replaced by the sans one.
constexpr const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// No file may exist under this name: the fallback row in cjk_and_fallback works only while opening
// it fails. That row's text also spells the name out, so change both together.
constexpr const char *kMissingFont = "no-such-font.ttf";

// Holds the settings as main parses them. Each field starts at its default, so an option left off
// the command line needs no handling of its own.
struct Options {
    std::string sans = kDejaVuSans;
    std::string cjk = kMicroHei;
    std::string out = VELLIX_SHOWCASE_DEFAULT_OUT;
    bool window = false;
};

// Tests by opening for reading, so a file that is there but can't be read counts as missing, which
// is what the callers need before handing the path to the library.
bool file_exists(const std::string &path) {
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

// A sibling of the sans font (DejaVu ships its families side by side), or
// the sans font itself when the sibling is missing.
std::string sibling(const std::string &sans, const char *file) {
    // Taking slash + 1 characters keeps the slash itself: "/fonts/DejaVuSans.ttf" gives "/fonts/"
    // and then "/fonts/DejaVuSerif.ttf". A bare "DejaVuSans.ttf" has no slash, so the sibling is
    // looked up in the current directory.
    const std::size_t slash = sans.rfind('/');
    std::string path = (slash == std::string::npos ? std::string() : sans.substr(0, slash + 1)) + file;
    return file_exists(path) ? path : sans;
}

// Returns the exit status for main to pass on: 2 marks a bad command line, apart from the 1 used
// when something fails while running.
int usage(const char *self) {
    std::printf("usage: %s [--font DejaVuSans.ttf] [--cjk CJK-font] [--out file.png] [--window]\n", self);
    return 2;
}

// ---- sections -----------------------------------------------------------

void title(Page &page, const Fonts &fonts) {
    page.space(22);
    FontDesc big = page.desc(fonts.sans, 40, kInk);
    TaggedText t;
    t.text("libvellix ").color(kAccent.r, kAccent.g, kAccent.b).text(VellixGetVersion()).back();
    page.draw(page.margin(), page.advance(44), t, big);
    page.draw(page.margin(), page.advance(30),
              TaggedText().text("Text on SDL 1.2 surfaces, with fonts that FreeType 2 opens and renders."),
              page.desc(fonts.sans, 17, kMuted));
    page.space(6);
}

// Draws four rows, one per entry point. The first two share one Latin-1 string; the others spell
// the text in UTF-8, so this source file must stay saved and compiled as UTF-8.
void text_forms(Page &page, const Fonts &fonts) {
    page.heading("Four text forms",
                 "One line of Latin-1 text given as bytes, as native 16-bit units, as big-endian "
                 "16-bit units and as UTF-8, which reaches past Latin-1.");
    FontDesc desc = page.desc(fonts.sans, 18, kInk);
    // The literal is split after \xE7 because a hex escape takes in every hex digit that follows:
    // written together, the "ade" of "façade" would become part of the escape. The other escapes
    // are followed by a space, a comma or a letter that isn't a hex digit.
    const char *ascii =
        "Caf\xE9 cr\xE8me, na\xEFve fa\xE7"
        "ade, \xA9 \xBD \xB1 \xB5";

    int y = page.advance(28);
    page.label(y, "ASCII");
    SDL_RenderTextASCII(page.surface(), page.column(), y, ascii, &desc, nullptr);

    Uint16 wide[128];
    std::size_t n = 0;
    // Latin-1 codes equal the first 256 Unicode values, so widening each byte is the whole
    // conversion. The Uint8 cast matters where char is signed: without it 0xE9 would widen to
    // 0xFFE9. The bound n + 1 < 128 stops at 127 units and leaves room for the terminating zero.
    for (const char *c = ascii; *c && n + 1 < sizeof wide / sizeof wide[0]; ++c) wide[n++] = Uint8(*c);
    wide[n] = 0;
    y = page.advance(28);
    page.label(y, "WIDE");
    SDL_RenderTextWIDE(page.surface(), page.column(), y, wide, &desc, nullptr);

    y = page.advance(28);
    page.label(y, "UNICODE");
    page.draw(page.column(), y, TaggedText().text("Café crème, naïve façade, © ½ ± µ"), desc);

    y = page.advance(28);
    page.label(y, "UTF-8");
    SDL_RenderTextUTF8(page.surface(), page.column(), y, "Café crème, naïve façade, © ½ ± µ  → €  Ωμέγα  Жук",
                       &desc, nullptr);
}

// Each tag and the text it applies to share a line.
// clang-format off
void format_tags(Page &page, const Fonts &fonts) {
    page.heading("Format tags", "U+0008 starts a tag that changes the description from there on; "
                                "a step back undoes the newest change still open.");
    // The common starting description for most rows below. Rows that need another style, or that
    // let a call write a description back, work on a copy so that later rows still start plain.
    FontDesc desc = page.desc(fonts.sans, 18, kInk);

    int y = page.advance(30);
    page.label(y, "colour, nested");
    // Open changes behave as a stack: red, green and blue are opened in turn, and each back()
    // uncovers the colour before it, so three opens need three step backs to reach white again.
    page.draw(page.column(), y,
              TaggedText()
                  .text("white ")
                  .color(255, 110, 90).text("red ")
                  .color(110, 220, 120).text("green ")
                  .color(110, 160, 255).text("blue ").back()
                  .text("green ").back()
                  .text("red ").back()
                  .text("white again, three step backs later"),
              desc);

    // Opacity over a gradient, so the reader sees what shows through.
    y = page.advance(40);
    page.label(y, "opacity");
    const int bar_width = 640;
    // Painted before the text so that the faint words blend with it. The band runs from 24 rows
    // above the baseline to 10 below it.
    page.gradient(page.column() - 8, y - 24, bar_width, 34);
    TaggedText fade;
    // Each alpha is closed inside its own pass, so the values don't nest and every word starts
    // from the description's own opacity. The longest word, "alpha 255  ", takes 12 bytes with its
    // terminator and fits the buffer.
    for (int a : {255, 200, 150, 100, 60, 25}) {
        char word[32];
        std::snprintf(word, sizeof word, "alpha %d  ", a);
        fade.alpha(a).text(word).back();
    }
    FontDesc bold = desc;
    bold.style = STYLE_BOLD;
    page.draw(page.column(), y, fade, bold);

    y = page.advance(42);
    page.label(y, "size");
    // The sizes go 14, 24, 34, then back to 24 and 14: size_add works on the size in force, not on
    // the base, and each step back restores the size before its tag.
    page.draw(page.column(), y,
              TaggedText()
                  .text("14 ")
                  .size_set(24).text("set to 24 ")
                  .size_add(10).text("then +10 ").back()
                  .text("back to 24 ").back()
                  .text("and to 14"),
              page.desc(fonts.sans, 14, kInk));

    y = page.advance(32);
    page.label(y, "style");
    // Four changes are opened: bold, italic, underline and the removal of bold. The underline is
    // closed at once; the three step backs after "italic only" then undo the removal, the italic
    // and the bold. A removal counts as a change and needs its own step back.
    page.draw(page.column(), y,
              TaggedText()
                  .text("plain ")
                  .style_add(STYLE_BOLD).text("bold ")
                  .style_add(STYLE_ITALIC).text("bold italic ")
                  .style_add(STYLE_UNDERLINE).text("underlined").back()
                  .text(", ")
                  .style_remove(STYLE_BOLD).text("italic only").back().back().back()
                  .text(", plain"),
              desc);

    y = page.advance(32);
    page.label(y, "font name");
    // The font is opened before the colour, so the first step back undoes the colour alone and
    // leaves the serif face in force; the second returns to the sans font.
    page.draw(page.column(), y,
              TaggedText()
                  .text("DejaVu Sans, ")
                  .font(fonts.serif.c_str()).color(240, 200, 120).text("DejaVu Serif by name, ").back()
                  .text("still serif, ").back()
                  .text("sans again"),
              desc);

    y = page.advance(32);
    page.label(y, "face index");
    // Three changes are open by the second half: font, face index and colour. Two step backs undo
    // the colour and the index, and the last one undoes the font.
    page.draw(page.column(), y,
              TaggedText()
                  .font(fonts.cjk.c_str())
                  .text("face 0: WenQuanYi Micro Hei  iiiii WWWWW   ")
                  .face_index(1).color(240, 200, 120).text("face 1: Micro Hei Mono  iiiii WWWWW").back().back()
                  .back(),
              desc);

    // The destination of the first call is its source: the colour tag that
    // it leaves open is still in force when the second call starts, whose
    // step back then closes it.
    y = page.advance(32);
    page.label(y, "across calls");
    // A copy, because the calls below write the state they end in back into it, and desc is needed
    // unchanged for the markup row.
    FontDesc carried = desc;
    const TaggedText first = TaggedText().text("One call opens a colour, ").color(255, 170, 60).text("orange, ");
    // Measuring carries tag state the same way; its open tag is dropped here.
    FontDesc probe = desc;
    // The width of the first text is where the second one starts. It is measured on probe rather
    // than carried, so that the orange tag isn't opened twice in the description that the drawing
    // calls share.
    Sint32 width = 0;
    SDL_GetTextSizeUNICODE(first.units(), &probe, &probe, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    VellixClearFontChangeHistory(&probe);
    // These two calls must stay in this order: the first leaves the orange open in carried, and
    // the second starts from it. With a null destination here, the second text would start in
    // white.
    SDL_RenderTextUNICODE(page.surface(), page.column(), y, first.units(), &carried, &carried);
    SDL_RenderTextUNICODE(page.surface(), page.column() + width, y,
                          TaggedText().text("the next call carries on in it").back().text(" until it steps back.")
                              .units(),
                          &carried, &carried);
    VellixClearFontChangeHistory(&carried);

    y = page.advance(32);
    page.label(y, "markup");
    // The converted units belong to the caller and are released with std::free once drawn. A null
    // result means the conversion failed, and a muted note takes the row's place.
    if (Uint16 *marked = VellixMarkupToUNICODE(
            "Readable markup: {b}bold{/}, {i}{#ff8c5a}italic orange{/}{/}, {u}underlined{/}, "
            "{size=+8}bigger{/}, {a=120}faint{/}.")) {
        SDL_RenderTextUNICODE(page.surface(), page.column(), y, marked, &desc, nullptr);
        std::free(marked);
    } else {
        page.draw(page.column(), y, TaggedText().text("(markup unavailable)"), page.desc(fonts.sans, 14, kMuted));
    }
}
// clang-format on

void kerning(Page &page, const Fonts &fonts) {
    page.heading("Kerning",
                 "The same pairs from DejaVu Sans and from a copy in memory, served by a load filter, "
                 "whose kern table is hidden. The blue tick marks where the pen ends.");
    const TaggedText pairs = TaggedText().text("AVATAR  To  Wa  Yo  LT  Ty");
    // The second name isn't a path on disk: main has to install the memory fonts before this
    // section runs. The c_str() pointer stays valid because fonts outlives the loop.
    const struct {
        const char *label;
        const char *font;
    } rows[] = {{"kerned", fonts.sans.c_str()}, {"no kerning", kSansNoKernName}};
    for (const auto &row : rows) {
        FontDesc desc = page.desc(row.font, 40, kInk);
        const int y = page.advance(50);
        page.label(y, row.label);
        page.draw(page.column(), y, pairs, desc);
        Sint32 width = 0;
        // Measures the same units with the same description as the line just drawn, so the width
        // is the pen's end for that row. Text, size and style match in both rows, which leaves
        // kerning to account for the gap between the ticks.
        SDL_GetTextSizeUNICODE(pairs.units(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
        char note[64];
        std::snprintf(note, sizeof note, "pen ends at %d px", int(width));
        page.draw(page.column() + 600, y, TaggedText().text(note), page.desc(fonts.sans, 14, kMuted));
        // A tick at the measured end of each line.
        page.fill(page.column() + width - 1, y + 3, 2, 10, kAccent);
    }
}

// The rows and columns a text's pixels reach, relative to the pen start and
// the baseline: drawn in white onto a black scratch surface with room around
// the measured box, then scanned.  Empty (w 0) when nothing was drawn.
SDL_Rect ink_box(const TaggedText &text, const FontDesc &desc, Sint32 width, Sint32 ascent, Sint32 descent) {
    // The empty result, returned both when the scratch surface can't be made and when no pixel was
    // drawn.
    SDL_Rect box = {0, 0, 0, 0};
    // Room for ink outside the measured box, one font size on each side. Ink reaching further
    // would be cut off by the scratch surface and missed by the scan.
    const int pad = desc.size;
    // The descent is negative below the baseline, so subtracting it adds to the height. With width
    // 200, ascent 28, descent -7 and size 30 the surface is 260 by 95 pixels, and the baseline
    // lies on row 58.
    SDL_Surface *scratch = SDL_CreateRGBSurface(SDL_SWSURFACE, width + 2 * pad, ascent - descent + 2 * pad, 32,
                                                0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!scratch) return box;
    SDL_FillRect(scratch, nullptr, 0);
    FontDesc white = desc;
    // White on black makes anything other than black count as ink, whatever colour the caller's
    // description has.
    white.r = white.g = white.b = 255;
    SDL_RenderTextUNICODE(scratch, pad, pad + ascent, text.units(), &white, nullptr);
    // The limits start inside out, so the first ink pixel sets all four. If there is none, right
    // stays at -1, which is the test for an empty result below.
    int left = scratch->w, right = -1, top = scratch->h, bottom = -1;
    for (int row = 0; row < scratch->h; ++row) {
        // The pitch is counted in bytes and may exceed the width times four, so the row's address
        // is worked out on a byte pointer before it is read as 32-bit pixels.
        const Uint32 *pixels = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(scratch->pixels) +
                                                                row * scratch->pitch);
        for (int col = 0; col < scratch->w; ++col) {
            // The surface has no alpha mask, so its top byte carries no colour and is left out of
            // the comparison.
            if ((pixels[col] & 0xFFFFFF) == 0) continue;
            left = std::min(left, col), right = std::max(right, col);
            top = std::min(top, row), bottom = std::max(bottom, row);
        }
    }
    SDL_FreeSurface(scratch);
    if (right < 0) return box;
    // Turns scratch positions into offsets from the pen by taking away the pen's own place. With
    // pad 30 and ascent 28, ink starting at column 32 and row 36 gives x 2 and y -22, that is 22
    // rows above the baseline. The limits are inclusive, hence the + 1 in both sizes.
    box = {Sint16(left - pad), Sint16(top - pad - ascent), Uint16(right - left + 1), Uint16(bottom - top + 1)};
    return box;
}

// One entry of a colour key: a small sample of the colour, then what it means.
int legend(Page &page, int x, int y, Colour colour, bool outline, const char *meaning, const FontDesc &desc) {
    if (outline)
        page.frame(x, y - 10, 16, 11, colour);
    else
        page.fill(x, y - 5, 16, 2, colour);
    const TaggedText text = TaggedText().text(meaning);
    page.draw(x + 22, y, text, desc);
    Sint32 width = 0;
    SDL_GetTextSizeUNICODE(text.units(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    // Returns where the next entry starts: 16 pixels of sample and a gap of 6, the text, then 26
    // more. With x 40 and a text 100 wide, the next entry begins at 188.
    return x + 22 + width + 26;
}

// Draws the key, then sets the samples side by side on one baseline, each with its measured box,
// its ink box, the two lines and the numbers under it.
void measuring(Page &page, const Fonts &fonts) {
    page.heading("Measuring",
                 "The measured box is where the pen moves: from its start to the measured width, "
                 "and from the ascent to the descent of the faces used. Ink may reach past it.");
    const FontDesc key = page.desc(fonts.sans, 12, kMuted);
    int y = page.advance(22);
    int x = page.margin();
    x = legend(page, x, y, kFrame, true, "measured box: width, ascent, descent", key);
    x = legend(page, x, y, kInkBox, true, "ink box: every pixel drawn", key);
    x = legend(page, x, y, kBaseline, false, "baseline", key);
    legend(page, x, y, kInkTop, false, "highest ink (max_top)", key);
    struct Sample {
        const std::string *font;
        int size;
        int style;
        const char *text;
    };
    const Sample samples[] = {
        {&fonts.sans, 30, 0, "Hamburgefonts"},
        {&fonts.serif, 30, 0, "Quixotic"},
        {&fonts.sans, 22, STYLE_BOLD, "Bold pjgy"},
        {&fonts.sans, 30, STYLE_ITALIC, "Italic fly"},
        {&fonts.cjk, 30, 0, "汉字排版"},
    };
    // One baseline for all samples; only x moves in the loop below.
    y = page.advance(62);
    x = page.margin();
    for (const Sample &s : samples) {
        FontDesc desc = page.desc(s.font->c_str(), s.size, kInk);
        desc.style = s.style;
        TaggedText text;
        text.text(s.text);
        Sint32 width = 0, rows = 0, top = 0, skip = 0, height = 0, ascent = 0, descent = 0;
        // A sample that can't be measured is left out. Because x hasn't moved yet, the next one
        // takes its place without a gap.
        if (SDL_GetTextSizeUNICODE(text.units(), &desc, nullptr, &width, &rows, &top, &skip, &height, &ascent,
                                   &descent) != 0)
            continue;
        const SDL_Rect ink = ink_box(text, desc, width, ascent, descent);
        // Heights count up from the baseline while rows count down, so the box starts at y -
        // ascent. The + 1 takes in both end rows: ascent 28 and descent -7 give the 36 rows from y
        // - 28 to y + 7.
        page.frame(x, y - ascent, width, ascent - descent + 1, kFrame);
        // Drawn one pixel outside the ink on each side, so the frame doesn't cover the pixels it
        // marks. A width of 0 means there is no ink to frame.
        if (ink.w) page.frame(x + ink.x - 1, y + ink.y - 1, ink.w + 2, ink.h + 2, kInkBox);
        page.fill(x, y, width, 1, kBaseline);
        page.fill(x, y - top, width, 1, kInkTop);
        // Drawn after the frames and lines so that the glyphs lie on top of them.
        page.draw(x, y, text, desc);
        char note[64];
        std::snprintf(note, sizeof note, "w %d  a %d  d %d", int(width), int(ascent), int(descent));
        page.draw(x, y - descent + 16, TaggedText().text(note), page.desc(fonts.sans, 11, kMuted));
        // Moves past whichever reaches further right, the pen or the ink. With width 200 and ink
        // from 3 that is 205 wide, the ink ends at 208 and the next sample starts 244 further on.
        x += std::max<int>(width, ink.x + ink.w) + 36;
    }
    page.space(30);
}

// The second row relies on SDL_DefaultFont, which main must have pointed at an existing font
// before the sections run.
void cjk_and_fallback(Page &page, const Fonts &fonts) {
    page.heading("CJK and the default font",
                 "A CJK font through the same calls, and a tag naming a font "
                 "that doesn't exist: the default description takes over.");
    int y = page.advance(34);
    page.label(y, "CJK");
    page.draw(page.column(), y,
              TaggedText().text("你好，世界！文字直接画在 SDL 表面上。 かな カナ 한국어"),
              page.desc(fonts.cjk.c_str(), 22, kInk));

    y = page.advance(32);
    page.label(y, "fallback");
    // The library reports the fallback on standard output.
    std::printf("the fallback row makes the library say: ");
    // The line above has no newline and may still sit in the buffer; flushing it here shows it
    // before the draw that sets off the library's report.
    std::fflush(stdout);
    page.draw(page.column(), y,
              TaggedText()
                  .text("This font exists; ")
                  .font(kMissingFont)
                  .text("\"no-such-font.ttf\" doesn't, so SDL_DefaultFont draws the rest"),
              page.desc(fonts.serif.c_str(), 18, kInk));
}

void surface_formats(Page &page, const Fonts &fonts) {
    page.heading("Surface formats",
                 "The same text drawn onto 32-, 24- and 16-bit surfaces, "
                 "then blitted side by side onto this page.");
    struct Format {
        const char *name;
        int depth;
        Uint32 r, g, b, a;
    };
    // Only the first format has an alpha mask. SDL 1.2 therefore blends that panel by its pixels'
    // alpha when it is blitted, while the other two are copied as opaque.
    const Format formats[] = {
        {"32-bit ARGB 8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
        {"24-bit RGB 888", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
        {"16-bit RGB 565", 16, 0xF800, 0x07E0, 0x001F, 0},
    };
    const int panel_w = 318, panel_h = 96, gap = 14;
    // The row that advance returns serves as the panels' bottom edge, so taking off panel_h gives
    // the top: 300 becomes 204. The extra 8 rows leave space above. Three panels and two gaps take
    // 982 pixels of the page's width of 1100, so a wider or a fourth panel needs new sizes.
    const int top = page.advance(panel_h + 8) - panel_h;
    int x = page.margin();
    for (const Format &f : formats) {
        SDL_Surface *panel = SDL_CreateRGBSurface(SDL_SWSURFACE, panel_w, panel_h, f.depth, f.r, f.g, f.b, f.a);
        // A format that can't be created is skipped before x moves, so the next panel closes the
        // gap.
        if (!panel) continue;
        paint_gradient(panel, 0, 0, panel_w, panel_h);
        FontDesc desc = page.desc(fonts.sans, 20, kInk);
        desc.style = STYLE_BOLD;
        // Coordinates are relative to the panel here, not to the page; the blit below puts the
        // finished panel in its place.
        SDL_RenderTextUNICODE(panel, 14, 36, TaggedText().text(f.name).units(), &desc, nullptr);
        FontDesc small = page.desc(fonts.sans, 15, kInk);
        SDL_RenderTextUNICODE(panel, 14, 66,
                              TaggedText().text("opaque, ").alpha(110).text("faint, ").back().style_add(STYLE_ITALIC).color(255, 220, 120).text("italic").back().back().units(),
                              &small, nullptr);
        const FontDesc cjk = page.desc(fonts.cjk, 14, kInk);
        SDL_RenderTextUNICODE(panel, 14, 86, TaggedText().text("你好 Ωμέγα").units(), &cjk, nullptr);
        // A blit reads only the position from this rectangle and writes the clipped size back into
        // it, so the zero size is fine and each panel gets a fresh one.
        SDL_Rect at = {Sint16(x), Sint16(top), 0, 0};
        SDL_BlitSurface(panel, nullptr, page.surface(), &at);
        // The blit has copied the pixels onto the page, so the panel can go before the next is
        // made.
        SDL_FreeSurface(panel);
        x += panel_w + gap;
    }
}

// Must run last before the crop: the rule, the credit line and the closing space settle where the
// page ends.
void footer(Page &page, const Fonts &fonts, const std::string &out) {
    page.space(8);
    page.fill(page.margin(), page.advance(1), page.width() - 2 * page.margin(), 1, kRule);
    std::string line = "Drawn by vellix-showcase with libvellix " + std::string(VellixGetVersion()) + " into " + out;
    page.draw(page.margin(), page.advance(24), TaggedText().text(line.c_str()), page.desc(fonts.sans, 12, kMuted));
    page.space(14);
}

}  // namespace
}  // namespace showcase

// Reads the options, settles the fonts, starts the library, draws the sections onto one page and
// writes it. Returns 2 for a bad command line, 1 when a needed font, the library, the page, the
// PNG or the shut-down fails, and 0 otherwise.
int main(int argc, char **argv) {
    using namespace showcase;
    Options options;
    // An option with a value consumes the next argument, whatever it looks like, and the last use
    // wins. If nothing follows it, as in a trailing "--out", the i + 1 test fails and the usage
    // text is printed.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            options.window = true;
        } else if ((arg == "--font" || arg == "--cjk" || arg == "--out") && i + 1 < argc) {
            (arg == "--font" ? options.sans : arg == "--cjk" ? options.cjk
                                                             : options.out) = argv[++i];
        } else {
            return usage(argv[0]);
        }
    }
    // Checked before the library starts, so this early return has nothing to shut down.
    if (!file_exists(options.sans)) {
        std::printf("can't open %s: install fonts-dejavu-core or pass --font\n", options.sans.c_str());
        return 1;
    }
    Fonts fonts;
    fonts.sans = options.sans;
    fonts.serif = sibling(options.sans, "DejaVuSerif.ttf");
    // A missing CJK font isn't fatal: the sans path stands in, and the comparison below notices
    // the swap and tells the user.
    fonts.cjk = file_exists(options.cjk) ? options.cjk : options.sans;
    if (fonts.cjk != options.cjk)
        std::printf(
            "no CJK font at %s (install fonts-wqy-microhei or pass --cjk): "
            "CJK shows as missing glyphs\n",
            options.cjk.c_str());

    if (SDL_InitFreeType() != 0) {
        std::printf("can't start libvellix: %s\n", SDL_GetError());
        return 1;
    }
    // The default description draws whatever names a missing font: point it
    // at DejaVu Sans, in a colour that shows where it took over.
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", fonts.sans.c_str());
    // The same size as the text around it in the fallback row, so only the face and the colour
    // change there.
    SDL_DefaultFont.size = 18;
    SDL_DefaultFont.r = 255;
    SDL_DefaultFont.g = 210;
    SDL_DefaultFont.b = 90;
    // Declared outside the page's block, so its destructor runs when main returns, after
    // SDL_DoneFreeType.
    MemoryFonts memory;
    if (!memory.install(fonts.sans.c_str()))
        std::printf("can't read %s into memory: the no-kerning row falls back\n", fonts.sans.c_str());

    // Failures from here on are recorded instead of returned at once, so that the shut-down below
    // still runs.
    int status = 0;
    {
        // The inner block ends the page's life before SDL_DoneFreeType is called.
        Page page(fonts, 1100, 4000);  // cut to the rows used at the end
        if (!page.surface()) {
            std::printf("can't create the page: %s\n", SDL_GetError());
            status = 1;
        } else {
            // The sections share the page's cursor, so the order of these calls is their order on
            // the page, and all must come before the crop.
            title(page, fonts);
            text_forms(page, fonts);
            format_tags(page, fonts);
            kerning(page, fonts);
            measuring(page, fonts);
            cjk_and_fallback(page, fonts);
            surface_formats(page, fonts);
            laid_out_text(page, fonts);
            ui_text_layer(page, fonts);
            scripts_of_the_world(page, fonts);
            effects(page, fonts);
            footer(page, fonts, options.out);
            // Has to come after the last section and before the write, because the PNG, the
            // printed size and the window all take the surface as it stands then.
            page.crop();
            if (!write_png(page.surface(), options.out.c_str())) {
                status = 1;
            } else {
                std::printf("wrote %dx%d showcase to %s\n", page.surface()->w, page.surface()->h,
                            options.out.c_str());
                // Reached only once the PNG has been written; a failed write skips the window too.
                if (options.window) show_in_window(page.surface(), options.out);
            }
        }
    }
    // Runs whether or not the page succeeded. An error reported here makes the exit status 1 even
    // though the PNG may already be complete.
    if (SDL_DoneFreeType() != 0) {
        std::printf("libvellix shut-down reported: %s\n", SDL_GetError());
        status = 1;
    }
    // The memory fonts outlive the faces that read them: released last.
    return status;
}
