// The prepared-text section: one paragraph of markup laid out three ways,
// truncated, a table on tab stops, a label surface, ink boxes and carets from
// hit tests.
#include "sections.h"

#include "captions.h"
#include "prepared.h"

#include <algorithm>
#include <cstdio>

namespace showcase {
namespace {

constexpr Colour kPanel = {34, 39, 52};
// Faint guide colour, also used for the tab stop lines and for the plain text box in ink_boxes.
constexpr Colour kLineBox = {52, 60, 78};
// Marks the ink boxes as well as the hit test points.
constexpr Colour kProbe = {255, 150, 70};

// The paragraph in a panel of the given width with the text's own box
// inside it, optionally framing each line's box; returns the panel's height.
int dialogue_panel(Page &page, const Fonts &fonts, int x, int top, int width, Sint32 align, bool line_boxes) {
    constexpr int pad = 14;
    Layout layout;
    // The wrap width is what remains between the paddings: 320 - 2 * 14 = 292. The first caption
    // in alignments quotes this number, so a change to the padding or the panel width must be
    // repeated there.
    layout.wrap_width = width - 2 * pad;
    layout.align = align;
    const Prepared text = prepare_markup(kDialogue, page.desc(fonts.sans, 15, kInk), layout);
    if (!text) {
        unavailable(page, fonts, x, top);
        // The message's baseline is 14 rows below top, so 24 rows give the caller enough height to
        // keep later content clear of it.
        return 24;
    }
    const Size size = size_of(text.get());
    const int height = size.h + 2 * pad;
    // Painted back to front: panel, border, line boxes, then the text, so that no fill or frame
    // covers the glyphs.
    page.fill(x, top, width, height, kPanel);
    page.frame(x, top, width, height, kFrame);
    if (line_boxes) {
        VellixTextLine line;
        // No line count is asked for: the loop stops at the first index for which
        // VellixTextGetLine returns non-zero. Line positions are relative to the text's box, so
        // the padding is added to each.
        for (int i = 0; VellixTextGetLine(text.get(), i, &line) == 0; ++i)
            page.frame(x + pad + line.x, top + pad + line.y, line.width, line.height, kLineBox);
    }
    VellixTextDraw(page.surface(), x + pad, top + pad, text.get());
    return height;
}

void alignments(Page &page, const Fonts &fonts) {
    constexpr int width = 320, gap = 30;
    const struct {
        const char *caption;
        Sint32 align;
        bool line_boxes;
    } columns[] = {
        {"a dialogue box: wrapped at 292 px, tags across lines", VELLIX_ALIGN_LEFT, false},
        {"centred, with each line's box", VELLIX_ALIGN_CENTER, true},
        {"right-aligned, with each line's box", VELLIX_ALIGN_RIGHT, true},
    };
    // The cursor moves once for the whole row, and the three panels share caption and top. With a
    // margin of 40 they start at x = 40, 390 and 740.
    const int caption = page.advance(18);
    const int top = caption + 8;
    int tallest = 0, x = page.margin();
    for (const auto &c : columns) {
        note(page, fonts, x, caption, c.caption);
        const int h = dialogue_panel(page, fonts, x, top, width, c.align, c.line_boxes);
        // Wrapping or a failed text can make the heights differ, so the tallest panel decides how
        // far the cursor moves.
        tallest = h > tallest ? h : tallest;
        x += width + gap;
    }
    page.space(8 + tallest);
}

// The paragraph cut to two lines, then a score table on tab stops.
void truncation_and_tabs(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 10;
    const int left = page.margin();
    note(page, fonts, left, caption, "max_lines 2, wrapped at 440 px: the last line kept ends in an ellipsis");
    Layout cut;
    cut.wrap_width = 440;
    cut.max_lines = 2;
    const Prepared truncated = prepare_markup(kDialogue, page.desc(fonts.sans, 15, kInk), cut);
    // Rows taken by the taller of the two halves. The truncated text and the table are
    // independent: if one can't be made, its message is shown and the other is still drawn.
    int used = 0;
    if (truncated) {
        const Size size = size_of(truncated.get());
        // The frame follows the wrap width, not the text's own width, to show the limit the lines
        // were broken at. It starts one pixel outside on each side to stay off the text.
        page.frame(left - 1, top - 1, cut.wrap_width + 2, size.h + 2, kFrame);
        VellixTextDraw(page.surface(), left, top, truncated.get());
        used = size.h;
    } else {
        unavailable(page, fonts, left, top);
    }

    // 440 px of wrapped text plus a 60 px gap.
    const int table_x = left + 500;
    constexpr int tab = 120;
    note(page, fonts, table_x, caption, "tab stops every 120 px (tab_width); the faint lines mark them");
    Layout stops;
    stops.tab_width = tab;
    const Prepared table = prepare_markup(
        "{b}{#7abeff}Player\tLevel\tScore\tTime{/}{/}\n"
        "Asha\t12\t48 200\t3:41\n"
        "Bj\xC3\xB6rn\t9\t31 950\t4:05\n"
        "{#ffd25a}Chidi\t15\t77 010\t2:58{/}",
        page.desc(fonts.sans, 15, kInk), stops);
    if (table) {
        const Size size = size_of(table.get());
        // Lines fall at 0, 120, 240 and so on up to the table's width, and are drawn before the
        // text so that it stays on top. The same constant feeds tab_width, which keeps the lines
        // and the columns together.
        for (int stop = 0; stop <= size.w; stop += tab) page.fill(table_x + stop, top, 1, size.h, kLineBox);
        VellixTextLine header;
        if (VellixTextGetLine(table.get(), 0, &header) == 0)
            page.fill(table_x, top + header.y + header.height, size.w, 1, kFrame);
        VellixTextDraw(page.surface(), table_x, top, table.get());
        used = size.h > used ? size.h : used;
    } else {
        unavailable(page, fonts, table_x, top);
    }
    page.space(10 + used);
}

// A copy of a label's alpha channel as grey on black, for showing it.
SDL_Surface *alpha_as_grey(SDL_Surface *label) {
    // The alpha mask is 0, so the copy has no transparency of its own and its black areas are
    // drawn too.
    SDL_Surface *grey = SDL_CreateRGBSurface(SDL_SWSURFACE, label->w, label->h, 32, 0x00FF0000, 0x0000FF00,
                                             0x000000FF, 0);
    if (!grey) return nullptr;
    const SDL_PixelFormat *f = label->format;
    for (int row = 0; row < label->h; ++row) {
        // pitch counts bytes and may be larger than 4 * w, so the row offset is added to a byte
        // pointer before the cast. The two surfaces can have different pitches.
        const Uint32 *in = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(label->pixels) +
                                                            row * label->pitch);
        Uint32 *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(grey->pixels) + row * grey->pitch);
        for (int col = 0; col < label->w; ++col) {
            // The label's own mask and shift locate alpha. The value is then repeated in red,
            // green and blue: an alpha of 0x80 becomes 0x808080.
            const Uint32 a = (in[col] & f->Amask) >> f->Ashift;
            out[col] = a << 16 | a << 8 | a;
        }
    }
    return grey;
}

// A label rendered once into a surface of its own, blitted over a gradient,
// beside its alpha channel.
void label_surface(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 10;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "VellixTextToSurface: an ARGB 8888 label with per-pixel alpha, made once and blitted over a gradient; "
         "right, its alpha channel");
    const Prepared text =
        prepare_markup("{b}LEVEL {#ffd25a}3{/} CLEARED{/}  {i}{a=150}+2 400 points{/}{/}", page.desc(fonts.sans, 24, kInk));
    // A failed layout and a failed rendering both end up as a null label, so one branch reports
    // either.
    SDL_Surface *label = text ? VellixTextToSurface(text.get()) : nullptr;
    if (!label) {
        unavailable(page, fonts, left, top);
        page.space(30);
        return;
    }
    constexpr int pad = 18;
    const int w = label->w + 2 * pad, h = label->h + 2 * pad;
    page.gradient(left, top, w, h);
    // SDL_BlitSurface takes only the position from a destination rectangle, so width and height
    // can stay 0.
    SDL_Rect at = {Sint16(left + pad), Sint16(top + pad), 0, 0};
    SDL_BlitSurface(label, nullptr, page.surface(), &at);
    // The alpha picture is an extra: if the copy can't be made, the label alone is shown.
    if (SDL_Surface *grey = alpha_as_grey(label)) {
        SDL_Rect beside = {Sint16(left + w + 30), Sint16(top + pad), 0, 0};
        // Drawn before the blit, which writes the clipped rectangle back into beside.
        page.frame(beside.x - 1, beside.y - 1, label->w + 2, label->h + 2, kFrame);
        SDL_BlitSurface(grey, nullptr, page.surface(), &beside);
        SDL_FreeSurface(grey);
    }
    // Freed only now, because alpha_as_grey reads its pixels and the frame its size.
    SDL_FreeSurface(label);
    page.space(10 + h);
}

// Italic and bold italic overhangs drawn whole: each text's box (grey
// frame) and ink box (orange frame), drawn, then as labels blitted at
// (min(0, ink x), min(0, ink y)) from the box.
void ink_boxes(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 14;
    int x = page.margin();
    note(page, fonts, x, caption,
         "VellixTextGetInkBox: the box (grey) and the ink box (orange); overhangs are drawn whole, and labels "
         "(right) cover both");
    const char *const texts[] = {"{i}fly{/}", "{b}{i}WWW{/}{/}"};
    int tallest = 0;
    // x is not reset between the passes, so all four samples stand in one row: both texts drawn
    // directly, then both as labels.
    for (const bool as_label : {false, true}) {
        for (const char *markup : texts) {
            const Prepared text = prepare_markup(markup, page.desc(fonts.sans, 40, kInk));
            if (!text) {
                unavailable(page, fonts, x, top);
                page.space(30);
                return;
            }
            const Size size = size_of(text.get());
            Sint32 ix = 0, iy = 0, iw = 0, ih = 0;
            VellixTextGetInkBox(text.get(), &ix, &iy, &iw, &ih);
            page.frame(x, top, size.w, size.h, kLineBox);
            page.frame(x + ix, top + iy, iw, ih, kProbe);
            if (!as_label) {
                VellixTextDraw(page.surface(), x, top, text.get());
            } else if (SDL_Surface *label = VellixTextToSurface(text.get())) {
                // A label covers the text box and the ink box, so its corner is the upper left of
                // the two. With ix = -3 it is placed at x - 3; with ix = 2 the box begins first
                // and it stays at x.
                SDL_Rect at = {Sint16(x + std::min<Sint32>(0, ix)), Sint16(top + std::min<Sint32>(0, iy)), 0, 0};
                SDL_BlitSurface(label, nullptr, page.surface(), &at);
                SDL_FreeSurface(label);
            }
            // The next sample starts 40 px after whichever box reaches further right. For size.w =
            // 50, ix = -3 and iw = 60 the ink ends at 57, so x grows by 97.
            x += std::max<int>(size.w, ix + iw) + 40;
            tallest = std::max<int>(tallest, std::max<int>(size.h, iy + ih));
        }
    }
    page.space(14 + tallest);
}

// Points handed to the hit test (orange dots) and the carets of the offsets
// it returns (blue bars).
void carets(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 14;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "Hit testing: each orange dot is a point given to VellixTextHitTest; the blue bar is the caret "
         "(VellixTextGetCaret) of the offset it returns");
    const Prepared text = prepare_markup(
        "Hit testing finds the {b}nearest{/} character boundary,\n"
        "on the line under the point: {i}where typing would go{/}.",
        page.desc(fonts.sans, 22, kInk));
    if (!text) {
        unavailable(page, fonts, left, top);
        page.space(30);
        return;
    }
    const Size size = size_of(text.get());
    VellixTextDraw(page.surface(), left, top, text.get());
    VellixTextLine line;
    for (int i = 0; VellixTextGetLine(text.get(), i, &line) == 0; ++i) {
        // Halfway down the line, so that the point clearly belongs to this line and not to a
        // neighbour.
        const int probe_y = line.y + line.height / 2;
        for (int x = 23 + 31 * i; x < size.w; x += 67) {
            const Sint32 offset = VellixTextHitTest(text.get(), x, probe_y);
            Sint32 cx = 0, cy = 0, ch = 0;
            // A negative offset is tested first, so it never reaches VellixTextGetCaret. A point
            // that fails either call gets neither bar nor dot.
            if (offset < 0 || VellixTextGetCaret(text.get(), offset, &cx, &cy, &ch) != 0) continue;
            page.fill(left + cx, top + cy, 2, ch, kBaseline);
            // The 3 by 3 dot is centred on the point, hence the - 1, and drawn after the caret so
            // that it stays visible where they meet.
            page.fill(left + x - 1, top + probe_y - 1, 3, 3, kProbe);
        }
    }
    page.space(14 + size.h);
}

}  // namespace

// Helpers run in page order and share the page's cursor, each leaving it below its own output.
// When a text can't be made, they print the SDL error in its place and the section goes on.
void laid_out_text(Page &page, const Fonts &fonts) {
    page.heading("Prepared text",
                 "Made once from text and a description (VellixTextFromMarkup and friends): lines, "
                 "wrapping, alignment, truncation and tab stops, drawn as often as needed.");
    alignments(page, fonts);
    truncation_and_tabs(page, fonts);
    label_surface(page, fonts);
    ink_boxes(page, fonts);
    carets(page, fonts);
}

}  // namespace showcase
