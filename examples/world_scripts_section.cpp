// The scripts section: shaped prepared texts in Debian's Noto fonts, one
// row per script, each with the font's family name and its package.
#include "sections.h"

#include "prepared.h"

#include <cstdio>
#include <string>

namespace showcase {
namespace {

constexpr const char *kNotoDir = "/usr/share/fonts/truetype/noto/";
constexpr int kTextSize = 24;

std::string noto(const char *file) { return std::string(kNotoDir) + file; }

bool readable(const std::string &path) {
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

// One row: a script's text in a font, laid out with a language and
// optionally through a fallback chain, and what to say under it.
struct Row {
    const char *name;
    // Held as a string of its own, since noto() returns a temporary whose characters would be gone
    // once the table is built.
    std::string font;
    const char *package;
    const char *text;
    const char *language;
    // A list of font paths ended by a null pointer, or null for no chain. The row only borrows it,
    // so the list and its strings must outlive the drawing.
    const char *const *fallbacks;
    Uint32 flags;
    const char *what;
};

// The family name VellixGetFontMetrics gives for a font, or its file name.
std::string family_of(const Page &page, const std::string &font) {
    FontDesc desc = page.desc(font, kTextSize, kInk);
    VellixFontMetrics metrics;
    // The result is tested before metrics is read, and the name before it is returned, because a
    // std::string must not be built from a null pointer.
    if (VellixGetFontMetrics(&desc, &metrics) == 0 && metrics.family_name) return metrics.family_name;
    // Gives "NotoSans-Regular.ttf" for "/a/NotoSans-Regular.ttf". Without a slash rfind returns
    // npos, and npos + 1 wraps to 0, so the whole string comes back.
    return font.substr(font.rfind('/') + 1);
}

// "Family (package): what", with the first fallback font when the row has
// a chain.
std::string caption(const Page &page, const Row &row) {
    std::string fonts = family_of(page, row.font);
    // The pointer is tested before its first entry, so a row without a chain and a chain without
    // fonts both get the font's name alone.
    if (row.fallbacks && row.fallbacks[0]) fonts += " with " + family_of(page, row.fallbacks[0]) + " as its fallback";
    return fonts + " (" + row.package + "): " + row.what;
}

// Draws a row below the cursor: its name in the label column, the text and
// its caption in the content column, both at the start of the text's
// paragraph direction (the right edge for a right-to-left one).
void draw_row(Page &page, const Fonts &fonts, const Row &row) {
    const int left = page.column();
    const int width = page.width() - page.margin() - left;
    const int top = page.advance(14);
    // Tested before the text is prepared, because the library may put the default font in place of
    // one it can't open, and the row would then show another font under this caption.
    if (!readable(row.font)) {
        page.label(top + 18, row.name);
        const std::string missing = std::string("(") + row.font + " is missing: install " + row.package + ")";
        page.draw(left, top + 18, TaggedText().text(missing.c_str()), page.desc(fonts.sans, 12, kMuted));
        page.space(26);
        return;
    }
    Layout layout;
    // A wrap width also fixes the box's width at this value, which the test for the caption's side
    // below relies on.
    layout.wrap_width = width;
    layout.align = VELLIX_ALIGN_START;
    layout.language = row.language;
    layout.fallbacks = row.fallbacks;
    layout.flags = row.flags;
    const Prepared text = prepare_utf8(row.text, page.desc(row.font, kTextSize, kInk), layout);
    VellixTextLine first;
    // A null text must be caught before the line query. The first line serves twice below, for the
    // label's baseline and the caption's side, so failing to read it ends the row too.
    if (!text || VellixTextGetLine(text.get(), 0, &first) != 0) {
        char why[256];
        // SDL's message is copied before anything else is drawn, since a later call may replace
        // it; a long one is cut to fit the buffer.
        std::snprintf(why, sizeof why, "(no prepared text: %s)", SDL_GetError());
        page.label(top + 18, row.name);
        page.draw(left, top + 18, TaggedText().text(why), page.desc(fonts.sans, 12, kMuted));
        page.space(26);
        return;
    }
    page.label(top + first.baseline, row.name);
    VellixTextDraw(page.surface(), left, top, text.get());
    const Size size = size_of(text.get());

    // The caption follows the text's side, which the first line's box
    // tells; it is drawn with the plain call, whose ink isn't cut at a
    // line's box (a small face's underscores reach below its line skip).
    const std::string note = caption(page, row);
    const FontDesc small = page.desc(fonts.sans, 12, kMuted);
    Sint32 note_width = 0;
    SDL_GetTextSizeUTF8(note.c_str(), &small, nullptr, &note_width, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
    // A line set from the right ends at the wrap width but starts inside it: with a width of 760,
    // x 300 and width 460 give true, while x 0 and width 420 give false. A line that fills the
    // whole width starts at 0 and leaves the caption at the left.
    const bool from_right = first.x > 0 && first.x + first.width == width;
    const int baseline = top + size.h + 12;
    SDL_RenderTextUTF8(page.surface(), from_right ? left + width - note_width : left, baseline, note.c_str(), &small,
                       nullptr);
    // Uses the measured height, so a text that wraps to several lines pushes the next row down
    // instead of running into it.
    page.space(size.h + 16);
}

}  // namespace

void scripts_of_the_world(Page &page, const Fonts &fonts) {
    page.heading("Scripts of the world",
                 "Prepared texts are shaped with HarfBuzz, put in display order with FriBidi, and take characters "
                 "their font lacks from a chain of fallback fonts.");
    const std::string arabic = noto("NotoSansArabic-Regular.ttf");
    const std::string latin = noto("NotoSans-Regular.ttf");
    const char *const latin_chain[] = {latin.c_str(), nullptr};
    // The CJK font of the page (WenQuanYi Micro Hei, or --cjk) as the chain.
    const char *const cjk_chain[] = {fonts.cjk.c_str(), nullptr};
    const Row rows[] = {
        {"Arabic", arabic, "fonts-noto-core",
         "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85:"
         " \xD8\xA7\xD9\x84\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1"
         "\xD8\xA8\xD9\x8A\xD8\xA9 \xD9\x85\xD9\x86 \xD8\xA7\xD9\x84\xD9\x8A\xD9\x85\xD9\x8A\xD9\x86"
         " \xD8\xA5\xD9\x84\xD9\x89 \xD8\xA7\xD9\x84\xD9\x8A\xD8\xB3\xD8\xA7\xD8\xB1",
         "ar", nullptr, 0, "letters joined in their contextual forms, lam and alef as one glyph, right to left"},
        {"Hebrew", noto("NotoSansHebrew-Regular.ttf"), "fonts-noto-core",
         "\xD7\xA2\xD6\xB4\xD7\x91\xD6\xB0\xD7\xA8\xD6\xB4\xD7\x99\xD7\xAA \xD7\xA0\xD6\xB4\xD7\x9B"
         "\xD6\xB0\xD7\xAA\xD6\xB6\xD6\xBC\xD7\x91\xD6\xB6\xD7\xAA \xD7\x9E\xD6\xB4\xD7\x99\xD7\x9E"
         "\xD6\xB4\xD7\x99\xD7\x9F \xD7\x9C\xD6\xB4\xD7\xA9\xD6\xB0\xD7\x82\xD7\x9E\xD6\xB9\xD7\x90"
         "\xD7\x9C",
         "he", nullptr, 0, "right to left, with the vowel points under and over their letters"},
        {"Devanagari", noto("NotoSansDevanagari-Regular.ttf"), "fonts-noto-core",
         "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 \xE0\xA4\xA6"
         "\xE0\xA5\x87\xE0\xA4\xB5\xE0\xA4\xA8\xE0\xA4\xBE\xE0\xA4\x97\xE0\xA4\xB0\xE0\xA5\x80 "
         "\xE0\xA4\xB2\xE0\xA4\xBF\xE0\xA4\xAA\xE0\xA4\xBF \xE0\xA4\xAE\xE0\xA5\x87\xE0\xA4\x82 "
         "\xE0\xA4\xB2\xE0\xA4\xBF\xE0\xA4\x96\xE0\xA5\x80 \xE0\xA4\x9C\xE0\xA4\xBE\xE0\xA4\xA4"
         "\xE0\xA5\x80 \xE0\xA4\xB9\xE0\xA5\x88: \xE0\xA4\xA7\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE, "
         "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF"
         "\xE0\xA4\xAF, \xE0\xA4\xB6\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80",
         "hi", nullptr, 0, "conjuncts, the vowel sign i before its consonant, the reph above"},
        {"Thai", noto("NotoSansThai-Regular.ttf"), "fonts-noto-core",
         "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB8\x84"
         "\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A \xE0\xB8\xA2\xE0\xB8\xB4\xE0\xB8\x99\xE0\xB8\x94"
         "\xE0\xB8\xB5\xE0\xB8\x95\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\x99\xE0\xB8\xA3\xE0\xB8\xB1"
         "\xE0\xB8\x9A\xE0\xB8\xAA\xE0\xB8\xB9\xE0\xB9\x88\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9"
         "\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 \xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88"
         "\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x88",
         "th", nullptr, 0, "vowels above and below their consonants, tone marks stacked over them"},
        {"Latin, shaped", fonts.serif, "fonts-dejavu-core", "official fluffy waffles, affluent flowers", "en",
         nullptr, 0, "the ligatures ff, fl and ffl form, and OpenType kerning applies"},
        {"Latin, plain", fonts.serif, "fonts-dejavu-core", "official fluffy waffles, affluent flowers", "en",
         nullptr, VELLIX_TEXT_PER_CHARACTER, "the same with VELLIX_TEXT_PER_CHARACTER: one glyph per letter"},
        {"mixed, left to right", fonts.sans, "fonts-dejavu-core",
         "Peace is \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D in Hebrew and \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 i"
         "n Arabic, both written from the right.",
         nullptr, nullptr, 0, "a left-to-right paragraph; each right-to-left word runs from the right"},
        {"mixed, right to left", arabic, "fonts-noto-core",
         "\xD8\xB5\xD8\xAF\xD8\xB1\xD8\xAA \xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9 Star Voyager \xD9\x81"
         "\xD9\x8A \xD8\xB9\xD8\xA7\xD9\x85 2026",
         "ar", latin_chain, 0, "a right-to-left paragraph; the English name and the year run from the left"},
        {"CJK by fallback", fonts.sans, "fonts-wqy-microhei",
         "DejaVu Sans has no Han, kana or Hangul: \xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA8\xE3\x81\x8B"
         "\xE3\x81\xAA\xE3\x80\x81\xED\x95\x9C\xEA\xB8\x80",
         nullptr, cjk_chain, 0, "what the line's font lacks comes from the fallback chain"},
        {"CJK, no chain", fonts.sans, "fonts-dejavu-core",
         "DejaVu Sans has no Han, kana or Hangul: \xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA8\xE3\x81\x8B"
         "\xE3\x81\xAA\xE3\x80\x81\xED\x95\x9C\xEA\xB8\x80",
         nullptr, nullptr, 0, "the same without a fallback chain: the font's missing-glyph boxes"},
    };
    for (const Row &row : rows) draw_row(page, fonts, row);
}

}  // namespace showcase
