// The section on prepared text as a UI's text layer: a text-input field
// with its caret, a selection across a change of direction and its word
// steps; a score table on right and decimal tab stops; and one dialogue
// text re-wrapped to three widths, then held in a box of set height.
#include "sections.h"

#include "captions.h"
#include "prepared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace showcase {
namespace {

constexpr Colour kPanel = {34, 39, 52};
constexpr Colour kField = {16, 18, 24};
constexpr Colour kSelection = {52, 92, 160};
constexpr Colour kCaret = {255, 255, 255};
constexpr Colour kStep = {255, 150, 70};
constexpr Colour kStop = {70, 80, 104};

// A field holding a left-to-right line with a Hebrew name in it: the
// selection runs from the Latin text into the Hebrew, so it is two
// rectangles on screen; the caret stands at the selection's end, and the
// orange ticks under the text are the offsets VELLIX_CARET_WORD_NEXT steps
// to from the start.
void input_field(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 10;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "An input field: a selection from Latin into Hebrew (VellixTextGetSelection: two rectangles), the caret "
         "at its end, word steps (VELLIX_CARET_WORD_NEXT) as orange ticks");
    // "Send to <shalom olam> by noon", the Hebrew right to left inside.
    const char *const field_text = "Send to \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D by noon";
    const Prepared text = prepare_utf8(field_text, page.desc(fonts.sans, 22, kInk));
    if (!text) {
        unavailable(page, fonts, left, top);
        page.space(30);
        return;
    }
    const Size size = size_of(text.get());
    constexpr int pad = 10, field_w = 520;
    const int field_h = size.h + 2 * pad;
    page.fill(left, top, field_w, field_h, kField);
    page.frame(left, top, field_w, field_h, kAccent);
    const int tx = left + pad, ty = top + pad;

    // From inside "to" to inside the first Hebrew word (its second letter).
    const Sint32 from = 6;
    const Sint32 to = static_cast<Sint32>(std::strlen("Send to ")) + 4;
    VellixTextRect rects[8];
    const int count = VellixTextGetSelection(text.get(), from, to, rects, 8);
    for (int i = 0; i < count && i < 8; ++i) page.fill(tx + rects[i].x, ty + rects[i].y, rects[i].width, rects[i].height, kSelection);
    VellixTextDraw(page.surface(), tx, ty, text.get());

    Sint32 cx = 0, cy = 0, ch = 0;
    if (VellixTextGetCaret(text.get(), to, &cx, &cy, &ch) == 0) page.fill(tx + cx, ty + cy, 2, ch, kCaret);

    // Word steps from the text's start to its end.
    const Sint32 length = static_cast<Sint32>(std::strlen(field_text));
    for (Sint32 at = 0;;) {
        const Sint32 next = VellixTextMoveCaret(text.get(), at, VELLIX_CARET_WORD_NEXT);
        if (next < 0 || next == at) break;
        if (VellixTextGetCaret(text.get(), next, &cx, &cy, &ch) == 0) page.fill(tx + cx - 1, ty + cy + ch + 2, 3, 5, kStep);
        at = next;
        if (at >= length) break;
    }
    char says[160];
    std::snprintf(says, sizeof says, "selection %d to %d: %d rectangles", static_cast<int>(from), static_cast<int>(to),
                  count);
    note(page, fonts, left + field_w + 20, top + field_h / 2 + 4, says);
    page.space(10 + field_h);
}

// A score table in one text: wins on a right stop, the average on a decimal
// stop, points on a right stop; the faint lines mark the stops.
void score_table(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 10;
    const int left = page.margin();
    note(page, fonts, left, caption,
         "VellixTextSetTabStops: wins and points on right stops (at 230 and 420 px), the average on a decimal "
         "stop (at 310 px), all one text");
    const Prepared table = prepare_markup(
        "{b}{#7abeff}Player\tWins\tAverage\tPoints{/}{/}\n"
        "Asha\t12\t3.75\t48 200\n"
        "Bj\xC3\xB6rn\t9\t12.5\t1 950\n"
        "{#ffd25a}Chidi\t151\t0.333\t177 010{/}\n"
        "Dara\t0\t10.0\t0",
        page.desc(fonts.sans, 16, kInk));
    const VellixTabStop stops[] = {{230, VELLIX_TAB_RIGHT}, {310, VELLIX_TAB_DECIMAL}, {420, VELLIX_TAB_RIGHT}};
    if (!table || VellixTextSetTabStops(table.get(), stops, 3) != 0) {
        unavailable(page, fonts, left, top);
        page.space(30);
        return;
    }
    const Size size = size_of(table.get());
    for (const VellixTabStop &stop : stops) page.fill(left + stop.position, top - 4, 1, size.h + 8, kStop);
    VellixTextLine header;
    if (VellixTextGetLine(table.get(), 0, &header) == 0)
        page.fill(left, top + header.y + header.height, std::max(size.w, 430), 1, kFrame);
    VellixTextDraw(page.surface(), left, top, table.get());
    page.space(10 + size.h);
}

// One dialogue text, made once and re-wrapped to three widths with
// VellixTextSetWrapWidth (nothing shaped again), then held in a box 60 px
// high, its lines centred: the lines that don't fit are dropped
// and the last kept ends in an ellipsis.
void rewrapped_dialogue(Page &page, const Fonts &fonts) {
    const int caption = page.advance(30);
    const int top = caption + 10;
    int x = page.margin();
    note(page, fonts, x, caption,
         "One text re-wrapped with VellixTextSetWrapWidth to 160, 220 and 280 px; right, VellixTextSetBox: 60 px "
         "high, lines centred, the rest cut with an ellipsis");
    const Prepared text = prepare_markup(kDialogue, page.desc(fonts.sans, 15, kInk));
    if (!text) {
        unavailable(page, fonts, x, top);
        page.space(30);
        return;
    }
    constexpr int pad = 10, gap = 20;
    int tallest = 0;
    for (const Sint32 width : {160, 220, 280}) {
        if (VellixTextSetWrapWidth(text.get(), width) != 0) continue;
        const Size size = size_of(text.get());
        page.fill(x, top, size.w + 2 * pad, size.h + 2 * pad, kPanel);
        page.frame(x, top, size.w + 2 * pad, size.h + 2 * pad, kFrame);
        VellixTextDraw(page.surface(), x + pad, top + pad, text.get());
        tallest = std::max(tallest, size.h + 2 * pad);
        x += size.w + 2 * pad + gap;
    }
    if (VellixTextSetWrapWidth(text.get(), 180) == 0 && VellixTextSetBox(text.get(), 60, VELLIX_VALIGN_MIDDLE) == 0) {
        const Size size = size_of(text.get());
        page.fill(x, top, size.w + 2 * pad, size.h + 2 * pad, kPanel);
        page.frame(x, top, size.w + 2 * pad, size.h + 2 * pad, kFrame);
        page.frame(x + pad - 1, top + pad - 1, size.w + 2, size.h + 2, kStop);
        VellixTextDraw(page.surface(), x + pad, top + pad, text.get());
        tallest = std::max(tallest, size.h + 2 * pad);
    }
    page.space(10 + tallest);
}

}  // namespace

void ui_text_layer(Page &page, const Fonts &fonts) {
    page.heading("A UI's text layer",
                 "Prepared texts in a user interface: caret, selection and word steps in an input field, tab "
                 "stops for tables, re-wrapping and boxes set after the text is made.");
    input_field(page, fonts);
    score_table(page, fonts);
    rewrapped_dialogue(page, fonts);
}

}  // namespace showcase
