// The effects section: one prepared text each, drawn with a style at draw
// time (VellixTextDrawStyled) instead of being laid out again: an outlined
// HUD counter over a busy picture, a title with a blurred drop shadow, a
// label faded in five steps, struck-through text and a chat line whose
// emoji come from a bitmap colour font in the fallback chain.
#include "sections.h"

#include "captions.h"
#include "prepared.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace showcase {
namespace {

// Clears the record, then stores its size; the order matters because memset would wipe the size as
// well. The drawing helpers start from this record and set just the fields their effect needs, so
// a field they leave alone stays zero. The HUD outline, for example, sets no colour and comes out
// black.
VellixDrawStyle blank_style() {
    VellixDrawStyle s;
    std::memset(&s, 0, sizeof s);
    s.size = sizeof s;
    return s;
}

// Stripes over the gradient: a background no single colour reads on.
void busy_picture(Page &page, int x, int y, int w, int h) {
    page.gradient(x, y, w, h);
    for (int i = 0; i < w; i += 14) {
        const Colour c = (i / 14) % 2 ? Colour{250, 250, 240} : Colour{30, 30, 40};
        page.fill(x + i, y, 7, h, c);
    }
}

void hud_counter(Page &page, const Fonts &fonts) {
    // advance() moves the page cursor to the caption's baseline, and the text starts 14 rows below
    // it. The later space() call counts those 14 rows again, because the cursor is still on the
    // caption.
    const int caption = page.advance(30);
    const int top = caption + 14;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "A 3-pixel black outline (FreeType's stroker, round joins) keeps a HUD counter readable over stripes; "
         "left, the same text drawn plain");
    const Prepared text = prepare_markup("{b}SCORE 004 250{/}", page.desc(fonts.sans, 34, kInk));
    // With no text to measure, only the caption stays on the page, and the next helper continues
    // 30 rows below it.
    if (!text) return;
    const Size size = size_of(text.get());
    // The width holds 20 px, the plain text, a 40 px gap, the outlined text and 30 px: 2 * size.w
    // + 90. The second text therefore starts at size.w + 60. The 24 extra rows are 12 above and 12
    // below.
    const int w = 2 * size.w + 90, h = size.h + 24;
    busy_picture(page, left, top, w, h);
    VellixTextDraw(page.surface(), left + 20, top + 12, text.get());
    VellixDrawStyle s = blank_style();
    s.outline = 3;
    s.outline_alpha = 255;
    VellixTextDrawStyled(page.surface(), left + size.w + 60, top + 12, text.get(), &s);
    page.space(14 + h);
}

void shadowed_title(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 14;
    const int left = page.margin();
    note(page, fonts, left, caption, "A drop shadow 5 pixels down and right, blurred by a radius of 6");
    const Prepared text = prepare_markup("{i}The Long Winter{/}", page.desc(fonts.serif, 44, kAccent));
    if (!text) return;
    VellixDrawStyle s = blank_style();
    s.shadow_x = s.shadow_y = 5;
    s.shadow_blur = 6;
    s.shadow_alpha = 230;
    VellixTextDrawStyled(page.surface(), left + 10, top, text.get(), &s);
    // 14 rows lead from the caption to the title's top; the other 6 leave room under its box,
    // since the shadow is shifted downwards.
    page.space(20 + size_of(text.get()).h);
}

void faded_label(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 14;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "One label faded in five steps by VELLIX_DRAW_OPACITY (255, 190, 125, 60, 20), outline and all; the last "
         "recoloured by VELLIX_DRAW_RECOLOR");
    const Prepared text = prepare_markup("Saved!", page.desc(fonts.sans, 26, kInk));
    if (!text) return;
    const Size size = size_of(text.get());
    const int steps[] = {255, 190, 125, 60, 20};
    int x = left;
    for (int i = 0; i < 5; ++i) {
        // A new record for each step keeps settings from carrying over. The prepared text itself
        // is laid out once and reused for all five draws.
        VellixDrawStyle s = blank_style();
        // The colour below is filled in on each pass, but the recolour flag is set just for i ==
        // 4, the step with opacity 20.
        s.flags = VELLIX_DRAW_OPACITY | (i == 4 ? VELLIX_DRAW_RECOLOR : 0);
        s.opacity = static_cast<Uint8>(steps[i]);
        s.r = 120, s.g = 255, s.b = 140;
        s.outline = 2;
        s.outline_r = 40, s.outline_g = 90, s.outline_b = 200, s.outline_alpha = 255;
        VellixTextDrawStyled(page.surface(), x, top, text.get(), &s);
        // Steps sit 30 px apart, measured from the width of the text's box; the 2 px outline is
        // not counted in that width.
        x += size.w + 30;
    }
    page.space(14 + size.h);
}

void struck_through(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 14;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "{s} in markup (STYLE_STRIKETHROUGH): a bar at the face's OS/2 strikeout position and thickness");
    const Prepared text =
        prepare_markup("Price: {s}{#ff7070}49.99{/}{/} 29.99, {u}{s}both{/}{/} at once", page.desc(fonts.sans, 24, kInk));
    if (!text) return;
    VellixTextDraw(page.surface(), left, top, text.get());
    page.space(14 + size_of(text.get()).h);
}

// Debian's fonts-noto-color-emoji: one strike of 109 px per em, scaled to
// the line's size.  Without it the emoji draw the missing-glyph box.
constexpr const char *kColourEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

void chat_line(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 14;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "Noto Color Emoji in the fallback chain: a ZWJ family, a flag and a skin tone, each one glyph scaled from "
         "its 109-pixel strike; right, the same line at opacity 110");
    // The list ends with a null pointer, as it carries no count. Layout stores just the pointer,
    // so this array has to outlive the prepare_markup call.
    const char *const chain[] = {kColourEmoji, nullptr};
    Layout layout;
    layout.fallbacks = chain;
    const Prepared text = prepare_markup(
        "{b}mira:{/} we made it \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
        page.desc(fonts.sans, 22, kInk), layout);
    if (!text) return;
    const Size size = size_of(text.get());
    VellixTextDraw(page.surface(), left, top, text.get());
    // The right-hand copy uses the same prepared text, so the fallback fonts are set once, at
    // layout, and the style changes nothing but the opacity.
    VellixDrawStyle s = blank_style();
    s.flags = VELLIX_DRAW_OPACITY;
    s.opacity = 110;
    VellixTextDrawStyled(page.surface(), left + size.w + 40, top, text.get(), &s);
    page.space(14 + size.h);
}

}  // namespace

// The call order is the order down the page: each helper starts at the shared cursor and leaves it
// below what it drew. A helper whose text can't be prepared returns early without stopping the
// ones after it.
void effects(Page &page, const Fonts &fonts) {
    page.heading("Effects",
                 "Chosen when a prepared text is drawn (VellixTextDrawStyled): one laid-out text, "
                 "drawn plain or styled.");
    hud_counter(page, fonts);
    shadowed_title(page, fonts);
    faded_label(page, fonts);
    struck_through(page, fonts);
    chat_line(page, fonts);
}

}  // namespace showcase
