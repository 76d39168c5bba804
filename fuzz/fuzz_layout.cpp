// Fuzzes prepared text: creation from UTF-8, UNICODE and markup with
// options taken from the input, every query, drawing onto a small surface
// with a clip rectangle, and the label surface.
//
// Input: 12 bytes of settings, then the text as big-endian 16-bit units
// (markup and raw UTF-8 take each unit's low byte).
//   [0] bits 0-1 form: UTF-8 (each unit encoded, a valid surrogate pair as
//                one four-byte sequence, a lone one as a malformed
//                three-byte one), UNICODE, markup, raw UTF-8 bytes
//       bit  2   VELLIX_TEXT_NO_TAGS (markup must then be refused)
//       bit  3   VELLIX_TEXT_PER_CHARACTER
//       bits 4-5 direction: none, VELLIX_TEXT_LTR, VELLIX_TEXT_RTL, none
//       bits 6-7 destination: none, one of its own, the source itself, one
//                of its own and the library stopped before the queries
//   [1] wrap width: 0 to 199 pixels, or from a table of edges; from 248 on,
//       one option out of range instead (the text must be refused)
//   [2] bits 0-2 line limit (7: INT_MAX); bits 3-5 alignment (modulo 5);
//       bits 6-7 language (none, "en", "ja", "ko")
//   [3] bits 0-2 tab width; bits 3-5 surface depth; bit 6 the default font
//       ("font.ttf") is missing; bit 7 a fallback list
//   [4] bits 0-3 the source's font name; bits 4-5 its face index; bits 6-7
//       records the source carries in
//   [5] bits 0-3 the source's size; bits 4-6 its style
//   [6] bits 0-2 the source's opacity; bits 3-7 its colour
//   [7..10] the clip rectangle (x, y, w, h)
//   [11] the text's top-left: low nibble x, high nibble y
//   [12] paragraph properties set after the checks of the text as made:
//        bit 0 the wrap width ([13], as [1]: from 248 on out of range),
//        bit 1 the alignment ([14] bits 0-2; 5 to 7 out of range), bit 2
//        line spacing ([14] bits 3-7, times 3), bit 3 tab stops ([15] bits
//        0-1 of them, at multiples of [15] bits 2-7, kinds from [14]; [15]
//        255: one of unknown kind), bit 4 a box ([13] % 100 rows high,
//        vertical alignment bits 5-7 modulo 3, 7: out of range)
//   [13..15] their values
//
// Size tags are folded as in fuzz_text (sets above kMaxSetSize folded down,
// additions beyond kAddBudget made an unknown action); markup whose tags
// ask for more is skipped; a text with size tags starts from size 16 when
// the source's is outside 1 to kMaxSetSize.
//
// Checked, with abort():
//   - a refused text leaves SDL's error string set and the destination
//     unwritten;
//   - the lines' source ranges start at 0, follow one another without gap
//     or overlap and end at the source's length; lines stack from the top
//     without gaps, as tall as the text together; each lies within the
//     text's box (or at its left edge, when wider than a wrap width); the
//     box is the wrap width wide, or the widest line's width;
//   - carets: every offset in the source gives 0, and a caret lies on one
//     of the lines, inside the box; offsets outside the source give -1;
//   - hit tests inside the box give an offset whose caret exists; points
//     outside give what the point held to the box gives;
//   - caret moves: every move from every offset gives a grapheme boundary
//     (one of those NEXT steps through from 0 to the length), as the
//     boundary the offset snaps to gives; NEXT then PREVIOUS returns to a
//     boundary; selections' rectangles lie inside the box and cover the
//     caret of every boundary selected, on its line;
//   - drawing changes no pixel outside the clip rectangle nor outside the
//     text's box, and drawing far away changes nothing;
//   - the label surface is the box's size, transparent (0) wherever its
//     alpha is 0 (or, for a box wider than SDL 1.2's rows allow, refused);
//   - unwrapped, hit testing at a caret gives an offset whose caret is
//     there too;
//   - laid out per character, one line of text without tags, tabs, line
//     ends or code points above U+FFFF in a font that opens is as wide as
//     the plain measuring call measures it;
//   - drawn again after the label, the text gives the same pixels, and
//     made again from warm caches, the same box and lines;
//   - made with every span shaped whole instead of through the word
//     caches (which every text before it filled, in fonts whose contexts
//     see across the space among others), the same glyphs, lines and
//     carets;
//   - the messages at creation are the plain measuring call's, byte for
//     byte, when every font opens; drawing and querying say nothing;
//   - after shut-down every query fails, and freeing stays safe;
//   - segmentation (line opportunities, graphemes, words) asked at any
//     index answers as the boundaries walked from the text's start, on the
//     units read as code points;
//   - paragraph properties set in one order (a box, tab stops, spacing,
//     the alignment, then the wrap width, after a detour to another width)
//     give the size, lines and carets of a text made with that wrap width
//     and alignment and given the others in another order; a value out of
//     range is refused and changes nothing; the text so set passes the
//     checks of lines (stacked with the spacing, in the box), carets, hit
//     tests, editing, drawing and the label.
#include "vellix.h"
#include "fuzz_support.h"

// Internal: the prepared text's glyphs, the switch that shapes every span
// whole instead of through the word caches, and segmentation (the target
// links the library statically).
#include "layout/prepared_text.h"
#include "layout/segmentation.h"
#include "layout/word_cache.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

using vfuzz::check;
using vfuzz::value_of;

constexpr std::size_t kSettings = 16;
constexpr std::size_t kMaxUnits = 512;
constexpr unsigned kMaxSetSize = 120;
constexpr unsigned kAddBudget = 80;
constexpr int kSurfaceWidth = 48;
constexpr int kSurfaceHeight = 32;
constexpr long kMaxLabelArea = 16 * 1024;
constexpr Sint32 kWidestLabel = 65535 / 4;

constexpr const char *kNames[16] = {"t", "n", "c", "u", "l", "d", "b", "x",
                                    "k", "d", "g", "font.ttf", "nope", "", "T", "t"};
constexpr int kFaceIndexes[4] = {0, 1, -1, 7};
constexpr int kSizes[16] = {14, 16, 0, 1, -1, 7, 33, 100, 3, 20, INT_MAX, 65536, 12, 24, 9, 48};
constexpr int kDepths[8] = {32, 33, 16, 24, 8, 32, 16, 32};
constexpr int kAlphas[8] = {255, 0, 128, 1, 254, 77, 255, 255};
constexpr Sint32 kTabWidths[8] = {0, 0, 1, 7, 16, 33, 100, 32767};
constexpr Sint32 kWrapEdges[16] = {32767, 32766, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 500, 1000, 4096, 20000};
constexpr const char *kLanguages[4] = {nullptr, "en", "ja", "ko"};
constexpr const char *const kFallbacks[] = {"d", "nope", "t", nullptr};

enum Form {
    kUtf8,
    kUnicode,
    kMarkup,
    kRawUtf8,
};

enum Destination {
    kNone,
    kOwn,
    kSource,
    kOwnThenStop,
};

struct Settings {
    Form form;
    Destination destination;
    VellixTextOptions options;
    bool refused;  // an option lies out of range
    int depth;
    int carried;
    FontDesc src;
    SDL_Rect clip;
    int x, y;
};

// One option out of range, for the creation to refuse.
void break_option(VellixTextOptions &o, unsigned which) {
    switch (which & 7) {
    case 0: o.wrap_width = -1; break;
    case 1: o.wrap_width = 32768; break;
    case 2: o.max_lines = -1; break;
    case 3: o.tab_width = -1; break;
    case 4: o.tab_width = INT_MAX; break;
    case 5: o.align = -1; break;
    case 6: o.align = VELLIX_ALIGN_END + 1; break;
    default: o.flags |= VELLIX_TEXT_LTR | VELLIX_TEXT_RTL; break;
    }
}

void read_settings(const std::uint8_t *data, Settings &s) {
    s.form = static_cast<Form>(data[0] & 3);
    s.destination = static_cast<Destination>(data[0] >> 6);
    VellixTextOptions &o = s.options;
    std::memset(&o, 0, sizeof o);
    if (data[0] & 4) o.flags |= VELLIX_TEXT_NO_TAGS;
    if (data[0] & 8) o.flags |= VELLIX_TEXT_PER_CHARACTER;
    if (((data[0] >> 4) & 3) == 1) o.flags |= VELLIX_TEXT_LTR;
    if (((data[0] >> 4) & 3) == 2) o.flags |= VELLIX_TEXT_RTL;
    o.wrap_width = data[1] < 200 ? data[1] : kWrapEdges[(data[1] - 200) % 16];
    o.max_lines = (data[2] & 7) == 7 ? INT_MAX : data[2] & 7;
    o.align = ((data[2] >> 3) & 7) % 5;
    o.language = kLanguages[data[2] >> 6];
    o.tab_width = kTabWidths[data[3] & 7];
    if (data[3] & 0x80) o.fallbacks = kFallbacks;
    s.refused = data[1] >= 248;
    if (s.refused) break_option(o, data[1]);
    if (s.form == kMarkup && (o.flags & VELLIX_TEXT_NO_TAGS)) s.refused = true;

    s.depth = kDepths[(data[3] >> 3) & 7];
    vfuzz::default_font_available = !(data[3] & 0x40);

    FontDesc &d = s.src;
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.name, kNames[data[4] & 15]);
    d.face_index = kFaceIndexes[(data[4] >> 4) & 3];
    s.carried = data[4] >> 6;
    d.size = kSizes[data[5] & 15];
    d.style = (data[5] >> 4) & 7;
    d.alpha = kAlphas[data[6] & 7];
    const unsigned colour = data[6] >> 3;
    d.r = static_cast<Uint8>(colour * 8);
    d.g = static_cast<Uint8>(255 - colour * 7);
    d.b = static_cast<Uint8>(colour * 3 + 1);

    s.clip.x = static_cast<Sint16>(data[7] % 56 - 4);
    s.clip.y = static_cast<Sint16>(data[8] % 40 - 4);
    s.clip.w = static_cast<Uint16>(data[9] % 56);
    s.clip.h = static_cast<Uint16>(data[10] % 40);
    s.x = (data[11] & 15) * 5 - 20;
    s.y = (data[11] >> 4) * 3 - 12;
}

// Walks the tags of a UNICODE text; with fold set, rewrites their sizes as
// the header says.  Returns false when, not folding, a tag asks for a size
// beyond those limits.  *sized tells whether any tag changes the size.
bool fold_sizes(Uint16 *text, bool fold, bool *sized) {
    unsigned added = 0;
    for (long at = 0; value_of(&text[at]) != 0;) {
        if (value_of(&text[at]) != 0x0008) {
            ++at;
            continue;
        }
        const long length = vfuzz::tag_length(&text[at]);
        if (length < 0) return true;  // a cut tag changes nothing
        const unsigned flags = value_of(&text[at + 1]) & 0xFF;
        if (flags != TAG_STEP_BACK && (flags & TAG_SIZE)) {
            *sized = true;
            Uint16 *parameters = &text[at + 2 + ((flags & TAG_STYLE) ? 2 : 0)];
            const unsigned action = value_of(&parameters[0]) & 0xFF;
            unsigned value = value_of(&parameters[1]);
            bool over = false;
            if (action == SIZE_ACTION_SET && value > kMaxSetSize) {
                over = true;
                value = value % kMaxSetSize + 1;
            }
            if (action == SIZE_ACTION_ADD) {
                if (added + value > kAddBudget) {
                    over = true;
                    auto *bytes = reinterpret_cast<unsigned char *>(&parameters[0]);
                    if (fold) bytes[0] = 0, bytes[1] = 0x77;
                } else {
                    added += value;
                }
            }
            if (over && !fold) return false;
            auto *bytes = reinterpret_cast<unsigned char *>(&parameters[1]);
            bytes[0] = static_cast<unsigned char>(value >> 8);
            bytes[1] = static_cast<unsigned char>(value);
        }
        at += length;
    }
    return true;
}

// The source in every form it may take.
struct Source {
    Uint16 units[kMaxUnits + 1];  // UNICODE
    char bytes[4 * kMaxUnits + 1];
    Sint32 length;  // in the form's own units

    void store(long at, unsigned v) {
        auto *b = reinterpret_cast<unsigned char *>(&units[at]);
        b[0] = static_cast<unsigned char>(v >> 8);
        b[1] = static_cast<unsigned char>(v);
    }

    // UTF-8 from the units.
    void encode() {
        std::size_t at = 0;
        for (long i = 0; value_of(&units[i]) != 0; ++i) {
            unsigned v = value_of(&units[i]);
            const unsigned next = value_of(&units[i + 1]);
            if (v >= 0xD800 && v < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
                v = 0x10000 + ((v - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
            at += vfuzz::put_utf8(v, reinterpret_cast<unsigned char *>(bytes) + at);
        }
        bytes[at] = 0;
        length = static_cast<Sint32>(at);
    }
};

VellixText *create(const Settings &s, const Source &text, const FontDesc *src, FontDesc *dst) {
    switch (s.form) {
    case kUnicode: return VellixTextFromUNICODE(text.units, src, dst, &s.options);
    case kMarkup: return VellixTextFromMarkup(text.bytes, src, dst, &s.options);
    default: return VellixTextFromUTF8(text.bytes, src, dst, &s.options);
    }
}

// The lines of the text being checked, read once.
struct Lines {
    VellixTextLine line[4 * kMaxUnits + 2];
    int count = 0;
};
Lines lines;

// The paragraph properties set after creation, for the checks of lines.
struct Extras {
    Sint32 spacing = 0;
    Sint32 box = 0;  // height, or 0
};

// The lines, checked against one another and the box.
void check_lines(const VellixText *text, const Settings &s, Sint32 length, Sint32 width, Sint32 height,
                 const Extras &extras = Extras()) {
    lines.count = VellixTextGetLineCount(text);
    check(lines.count >= 1 && lines.count <= static_cast<int>(sizeof lines.line / sizeof lines.line[0]));
    Sint32 next_start = 0, next_y = 0, widest = 0;
    for (int i = 0; i < lines.count; ++i) {
        VellixTextLine &line = lines.line[i];
        check(VellixTextGetLine(text, i, &line) == 0);
        check(line.start == next_start && line.length >= 0);
        check(static_cast<long long>(line.start) + line.length <= length);
        next_start = line.start + line.length;
        // In a box the lines may start lower.
        if (i == 0 && extras.box > 0) next_y = line.y;
        check(line.y == next_y && line.height >= 0);
        next_y += line.height + (i + 1 < lines.count ? extras.spacing : 0);
        check(line.width >= 0 && line.x >= 0);
        check(line.x == 0 || static_cast<long long>(line.x) + line.width <= width);
        if (line.width > widest) widest = line.width;
        if (s.options.max_lines > 0) check(i < s.options.max_lines);
    }
    check(next_start == length);
    if (extras.box > 0) {
        // The lines that fit, or the first alone.
        check(height == std::max(extras.box, next_y) && (next_y <= extras.box || lines.count == 1));
    } else {
        check(next_y == height);
    }
    check(width == (s.options.wrap_width > 0 ? s.options.wrap_width : widest));
    VellixTextLine outside;
    check(VellixTextGetLine(text, lines.count, &outside) == -1 && VellixTextGetLine(text, -1, &outside) == -1);
}

// A caret's top and height are those of one of the lines (which lie in
// order of their tops).
bool on_a_line(Sint32 y, Sint32 height) {
    int low = 0, high = lines.count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (lines.line[mid].y < y) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    for (int i = low; i < lines.count && lines.line[i].y == y; ++i)
        if (lines.line[i].height == height) return true;
    return false;
}

void check_carets(const VellixText *text, Sint32 length, Sint32 width, Sint32 height, bool round_trip) {
    Sint32 x = 0, y = 0, h = 0;
    for (Sint32 offset = 0; offset <= length; ++offset) {
        check(VellixTextGetCaret(text, offset, &x, &y, &h) == 0);
        check(x >= 0 && x <= width && y >= 0 && h >= 0 && static_cast<long long>(y) + h <= height);
        check(on_a_line(y, h));
        if (h > 0 && round_trip) {
            Sint32 hx = -1, hy = -1;
            const Sint32 hit = VellixTextHitTest(text, x, y);
            check(hit >= 0 && VellixTextGetCaret(text, hit, &hx, &hy, nullptr) == 0);
            check(hx == x && hy == y);
        }
    }
    for (int i = 0; i < lines.count; ++i)
        check(VellixTextGetCaret(text, lines.line[i].start, nullptr, nullptr, nullptr) == 0);
    for (const Sint32 offset : {-1, length + 1, INT_MAX, INT_MIN}) check(VellixTextGetCaret(text, offset, &x, &y, &h) == -1);
}

void check_hit_tests(const VellixText *text, Sint32 length, Sint32 width, Sint32 height) {
    const Sint32 columns[] = {0, 1, width / 5, width / 3, width / 2, width - 9, width - 1, width};
    for (int i = 0; i < lines.count; ++i) {
        const VellixTextLine &line = lines.line[i];
        if (line.height == 0) continue;
        for (const Sint32 x : columns) {
            if (x < 0 || x > width) continue;
            for (const Sint32 y : {line.y, line.y + line.height - 1}) {
                const Sint32 offset = VellixTextHitTest(text, x, y);
                check(offset >= 0 && offset <= length);
                check(VellixTextGetCaret(text, offset, nullptr, nullptr, nullptr) == 0);
            }
        }
    }
    // The last line may be empty, with no rows: below the text is its row.
    const Sint32 bottom = lines.line[lines.count - 1].y;
    for (const Sint32 x : {-1, width + 1, INT_MIN, INT_MAX}) {
        check(VellixTextHitTest(text, x, 0) == VellixTextHitTest(text, x < 0 ? 0 : width, 0));
    }
    for (const Sint32 y : {-1, height, INT_MIN, INT_MAX}) {
        // Above the text is the first line; row 0 may belong to a later one
        // when the first has no rows.
        if (y < 0 && lines.line[0].height == 0) continue;
        check(VellixTextHitTest(text, width / 2, y) == VellixTextHitTest(text, width / 2, y < 0 ? 0 : bottom));
    }
}

// Caret moves and selections (see the checks above).
void check_editing(const VellixText *text, Sint32 length, Sint32 width, Sint32 height) {
    // The boundaries, as NEXT steps through them.
    static Sint32 boundaries[kMaxUnits * 4 + 2];
    static bool is_boundary[kMaxUnits * 4 + 2];
    std::size_t count = 0;
    std::memset(is_boundary, 0, sizeof is_boundary);
    for (Sint32 at = 0;;) {
        check(at >= 0 && at <= length && count < sizeof boundaries / sizeof *boundaries);
        boundaries[count++] = at;
        is_boundary[at] = true;
        const Sint32 next = VellixTextMoveCaret(text, at, VELLIX_CARET_NEXT);
        if (next == at) {
            // The end (a text without characters has one boundary, 0).
            check(VellixTextMoveCaret(text, length, VELLIX_CARET_NEXT) == at);
            break;
        }
        check(next > at);
        check(VellixTextMoveCaret(text, next, VELLIX_CARET_PREVIOUS) == at);
        at = next;
    }
    for (Sint32 offset = 0; offset <= length; ++offset) {
        for (int move = VELLIX_CARET_PREVIOUS; move <= VELLIX_CARET_DOWN; ++move) {
            const Sint32 to = VellixTextMoveCaret(text, offset, move);
            check(to >= 0 && to <= length && is_boundary[to]);
            if (!is_boundary[offset]) {
                // As the boundary it snaps to: the one before it, or (in a
                // tag) the one after, whichever has its caret.
                const Sint32 *after = std::lower_bound(boundaries, boundaries + count, offset);
                Sint32 x = 0, y = 0, bx = 0, by = 0;
                check(VellixTextGetCaret(text, offset, &x, &y, nullptr) == 0);
                bool same = false;
                for (const Sint32 *b : {after - 1, after}) {
                    if (same || b < boundaries || b >= boundaries + count) continue;
                    check(VellixTextGetCaret(text, *b, &bx, &by, nullptr) == 0);
                    same = bx == x && by == y && VellixTextMoveCaret(text, *b, move) == to;
                }
                check(same);
            }
        }
    }
    check(VellixTextMoveCaret(text, 0, 0) == -1 && VellixTextMoveCaret(text, length + 1, VELLIX_CARET_NEXT) == -1);
    static VellixTextRect rects[64];
    for (std::size_t i = 0; i < count; ++i) {
        const Sint32 from = boundaries[i];
        const Sint32 to = boundaries[i + 3 < count ? i + 3 : count - 1];
        const int n = VellixTextGetSelection(text, to, from, rects, 64);
        check(n >= 0 && VellixTextGetSelection(text, from, to, nullptr, 0) == n);
        const int written = n < 64 ? n : 64;
        for (int r = 0; r < written; ++r) {
            const VellixTextRect &rect = rects[r];
            check(rect.x >= 0 && rect.width >= 0 && static_cast<long long>(rect.x) + rect.width <= width);
            check(rect.y >= 0 && rect.height >= 0 && static_cast<long long>(rect.y) + rect.height <= height);
        }
        if (n > 64) continue;
        for (std::size_t j = i; j < count && boundaries[j] < to; ++j) {
            Sint32 x = 0, y = 0;
            check(VellixTextGetCaret(text, boundaries[j], &x, &y, nullptr) == 0);
            bool covered = false;
            for (int r = 0; r < written && !covered; ++r)
                covered = rects[r].y == y && rects[r].x <= x && x <= rects[r].x + rects[r].width;
            check(covered);
        }
    }
}

// The surfaces drawn on, one per depth, made once; each drawing starts
// from the pattern they were made with.
struct Canvas {
    SDL_Surface *surface = nullptr;
    vfuzz::Snapshot *pattern = nullptr;
};

SDL_Surface *canvas(int depth, vfuzz::Snapshot *&pattern) {
    static Canvas canvases[34];
    Canvas &c = canvases[depth];
    if (!c.surface) {
        c.surface = vfuzz::make_surface(kSurfaceWidth, kSurfaceHeight, depth);
        c.pattern = new vfuzz::Snapshot(c.surface);
    }
    c.pattern->restore(c.surface);
    pattern = c.pattern;
    return c.surface;
}

// Records a source carries in, pushed by tags that change nothing.
void carry(FontDesc &src, int records) {
    const Uint16 nothing[] = {0x0800, 0x4000, 0};
    for (int i = 0; i < records; ++i) check(VellixFormatTagProc(nothing, &src, 1) == 2);
}

// The pixels the first drawing left, for drawing again.
unsigned char first_drawing[kSurfaceHeight * kSurfaceWidth * 4 + 64];

void check_drawing(const VellixText *text, const Settings &s, Sint32 width, Sint32 height) {
    vfuzz::Snapshot *before = nullptr;
    SDL_Surface *surface = canvas(s.depth, before);
    SDL_SetClipRect(surface, &s.clip);
    const SDL_Rect clip = surface->clip_rect;
    check(VellixTextDraw(surface, s.x, s.y, text) == 0);
    const SDL_Rect &now = surface->clip_rect;
    check(now.x == clip.x && now.y == clip.y && now.w == clip.w && now.h == clip.h);

    // Only pixels inside both the clip rectangle and the text's ink box
    // may change: rows outside are compared whole, rows inside left and
    // right of the columns they share.
    Sint32 ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;
    check(VellixTextGetInkBox(text, &ink_x, &ink_y, &ink_w, &ink_h) == 0);
    check(ink_w >= 0 && ink_h >= 0 && (ink_w == 0) == (ink_h == 0));
    (void)width, (void)height;
    const long long ink_left = static_cast<long long>(s.x) + ink_x, ink_top = static_cast<long long>(s.y) + ink_y;
    const long long left = std::max<long long>(clip.x, ink_left);
    const long long right = std::min<long long>(clip.x + clip.w, ink_left + ink_w);
    const long long top = std::max<long long>(clip.y, ink_top);
    const long long bottom = std::min<long long>(clip.y + clip.h, ink_top + ink_h);
    const std::size_t bpp = surface->format->BytesPerPixel;
    const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * bpp;
    const auto *pixels = static_cast<const unsigned char *>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * surface->pitch;
        if (right <= left || y < top || y >= bottom) {
            check(std::memcmp(pixels + row, before->pixels + row, row_bytes) == 0);
            continue;
        }
        const std::size_t from = static_cast<std::size_t>(left) * bpp, to = static_cast<std::size_t>(right) * bpp;
        check(std::memcmp(pixels + row, before->pixels + row, from) == 0);
        check(std::memcmp(pixels + row + to, before->pixels + row + to, row_bytes - to) == 0);
    }
    // Far away, nothing shows.
    const vfuzz::Snapshot drawn(surface);
    std::memcpy(first_drawing, drawn.pixels, drawn.size);
    const int far[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {-32768, -32768}, {32767, 32767}};
    for (const auto &at : far) check(VellixTextDraw(surface, at[0], at[1], text) == 0);
    check(std::memcmp(surface->pixels, drawn.pixels, drawn.size) == 0);
    SDL_SetClipRect(surface, nullptr);
}

void check_label(const VellixText *text, Sint32 width, Sint32 height) {
    if (static_cast<long>(width) * height > kMaxLabelArea) return;
    // A label covers the box and the ink box together.
    Sint32 ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;
    check(VellixTextGetInkBox(text, &ink_x, &ink_y, &ink_w, &ink_h) == 0);
    if (ink_w > 0) {
        const Sint32 left = std::min<Sint32>(0, ink_x), top = std::min<Sint32>(0, ink_y);
        width = std::max<Sint32>(width, ink_x + ink_w) - left;
        height = std::max<Sint32>(height, ink_y + ink_h) - top;
        if (static_cast<long>(width) * height > kMaxLabelArea) return;
    }
    SDL_SetError("fuzz: no error");
    SDL_Surface *label = VellixTextToSurface(text);
    // SDL 1.2 keeps a row's bytes in 16 bits: no label is wider than 16383.
    if (width > kWidestLabel) {
        check(!label && std::strcmp(SDL_GetError(), "fuzz: no error") != 0);
        return;
    }
    check(label != nullptr);
    check(label->w == width && label->h == height && label->format->BytesPerPixel == 4);
    check(label->format->Amask == 0xFF000000u);
    for (int y = 0; y < label->h; ++y) {
        const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(label->pixels) + y * label->pitch);
        for (int x = 0; x < label->w; ++x) check((row[x] >> 24) != 0 || row[x] == 0);
    }
    SDL_FreeSurface(label);
}

// Made with every span shaped whole instead of through the word caches,
// the text has the same glyphs (index, cluster, advance, offsets and
// place), lines and carets.
void check_shaped_whole(const VellixText *text, const Settings &s, const Source &source) {
    static FontDesc src;
    std::memcpy(&src, &s.src, sizeof src);
    carry(src, s.carried);
    vellix::detail::enable_word_caches(false);
    VellixText *whole = create(s, source, &src, nullptr);
    vellix::detail::enable_word_caches(true);
    check(whole != nullptr);
    check(whole->glyphs.size() == text->glyphs.size() && whole->chars.size() == text->chars.size());
    for (std::size_t i = 0; i < text->glyphs.size(); ++i) {
        const vellix::detail::Glyph &a = text->glyphs[i];
        const vellix::detail::Glyph &b = whole->glyphs[i];
        check(a.cluster == b.cluster && a.run == b.run && a.entry == b.entry && a.advance == b.advance &&
              a.x_offset == b.x_offset && a.y_offset == b.y_offset && a.x == b.x);
    }
    for (std::size_t i = 0; i < text->chars.size(); ++i)
        check(text->chars[i].first_glyph == whole->chars[i].first_glyph &&
              text->chars[i].glyph_count == whole->chars[i].glyph_count);
    check(VellixTextGetLineCount(whole) == lines.count);
    for (int i = 0; i < lines.count; ++i) {
        VellixTextLine line;
        check(VellixTextGetLine(whole, i, &line) == 0);
        check(std::memcmp(&line, &lines.line[i], sizeof line) == 0);
    }
    for (Sint32 offset = 0; offset <= source.length; ++offset) {
        Sint32 a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        check(VellixTextGetCaret(text, offset, &a[0], &a[1], &a[2]) ==
              VellixTextGetCaret(whole, offset, &b[0], &b[1], &b[2]));
        check(std::memcmp(a, b, sizeof a) == 0);
    }
    VellixTextFree(whole);
}

// Drawn again, after the label used its scratch surface, the text gives
// the same pixels; made again, now from warm caches, the same lines.
void check_again(const VellixText *text, const Settings &s, const Source &source) {
    vfuzz::Snapshot *before = nullptr;
    SDL_Surface *surface = canvas(s.depth, before);
    SDL_SetClipRect(surface, &s.clip);
    check(VellixTextDraw(surface, s.x, s.y, text) == 0);
    check(std::memcmp(surface->pixels, first_drawing, before->size) == 0);
    SDL_SetClipRect(surface, nullptr);

    static FontDesc src;
    std::memcpy(&src, &s.src, sizeof src);
    carry(src, s.carried);
    VellixText *again = create(s, source, &src, nullptr);
    check(again != nullptr);
    Sint32 w[2] = {-1, -2}, h[2] = {-1, -2};
    check(VellixTextGetSize(text, &w[0], &h[0]) == 0 && VellixTextGetSize(again, &w[1], &h[1]) == 0);
    check(w[0] == w[1] && h[0] == h[1]);
    check(VellixTextGetLineCount(again) == lines.count);
    for (int i = 0; i < lines.count; ++i) {
        VellixTextLine line;
        check(VellixTextGetLine(again, i, &line) == 0);
        check(std::memcmp(&line, &lines.line[i], sizeof line) == 0);
    }
    VellixTextFree(again);
}

// What a host reads of a text's layout, compared: size, lines and carets.
void check_same_layout(const VellixText *a, const VellixText *b, Sint32 length) {
    Sint32 w[2] = {-1, -2}, h[2] = {-1, -2};
    check(VellixTextGetSize(a, &w[0], &h[0]) == 0 && VellixTextGetSize(b, &w[1], &h[1]) == 0);
    check(w[0] == w[1] && h[0] == h[1]);
    const int count = VellixTextGetLineCount(a);
    check(count == VellixTextGetLineCount(b));
    for (int i = 0; i < count; ++i) {
        VellixTextLine la, lb;
        check(VellixTextGetLine(a, i, &la) == 0 && VellixTextGetLine(b, i, &lb) == 0);
        check(std::memcmp(&la, &lb, sizeof la) == 0);
    }
    for (Sint32 offset = 0; offset <= length; ++offset) {
        Sint32 ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
        check(VellixTextGetCaret(a, offset, &ca[0], &ca[1], &ca[2]) == 0);
        check(VellixTextGetCaret(b, offset, &cb[0], &cb[1], &cb[2]) == 0);
        check(std::memcmp(ca, cb, sizeof ca) == 0);
    }
}

// Sets a value through setter and checks the result: 0 for a value in
// range, else -1 with SDL's error set and the layout as it was.
template <class Set>
void check_set(VellixText *text, bool valid, Sint32 length, Set set) {
    if (valid) {
        check(set() == 0);
        return;
    }
    Sint32 w = -1, h = -1;
    check(VellixTextGetSize(text, &w, &h) == 0);
    const int count = VellixTextGetLineCount(text);
    Sint32 end_x = -1, end_y = -1;
    check(VellixTextGetCaret(text, length, &end_x, &end_y, nullptr) == 0);
    SDL_SetError("fuzz: no error");
    check(set() == -1 && std::strcmp(SDL_GetError(), "fuzz: no error") != 0);
    Sint32 w2 = -1, h2 = -1, x2 = -1, y2 = -1;
    check(VellixTextGetSize(text, &w2, &h2) == 0 && w2 == w && h2 == h && VellixTextGetLineCount(text) == count);
    check(VellixTextGetCaret(text, length, &x2, &y2, nullptr) == 0 && x2 == end_x && y2 == end_y);
}

// The paragraph properties of [12] to [15], set on text in one order and
// on a text made with the wrap width and alignment in another (see the
// checks above).
void check_setters(VellixText *text, const Settings &s, const Source &source, const std::uint8_t *data) {
    const unsigned which = data[12];
    Settings set = s;
    VellixTextOptions &o = set.options;
    const bool wrap_valid = data[13] < 248;
    if (which & 1) o.wrap_width = data[13] < 200 ? data[13] : wrap_valid ? kWrapEdges[(data[13] - 200) % 16]
                                                                         : 32768;
    const bool align_valid = (data[14] & 7) < 5;
    if (which & 2) o.align = data[14] & 7;
    Extras extras;
    if (which & 4) extras.spacing = (data[14] >> 3) * 3;
    VellixTabStop stops[3];
    const int count = (which & 8) ? data[15] & 3 : 0;
    for (int i = 0; i < count; ++i) {
        stops[i].position = (data[15] >> 2) * (3 - i) * 5;  // in falling order: sorted by the call
        stops[i].align = (data[14] >> (2 * i)) & 3;
    }
    const bool stops_valid = data[15] != 0xFF;
    if (!stops_valid) stops[0].align = 4;
    const bool box_valid = (which >> 5) != 7;
    const Sint32 valign = static_cast<Sint32>((which >> 5) % 3);
    if ((which & 16) && box_valid) extras.box = data[13] % 100;

    const Sint32 length = source.length;
    if (which & 16)
        check_set(text, box_valid, length, [&] { return VellixTextSetBox(text, data[13] % 100, box_valid ? valign : 7); });
    if (which & 8)
        check_set(text, stops_valid, length, [&] { return VellixTextSetTabStops(text, stops, stops_valid ? count : 1); });
    if (which & 4) check(VellixTextSetLineSpacing(text, extras.spacing) == 0);
    if (which & 2) check_set(text, align_valid, length, [&] { return VellixTextSetAlign(text, o.align); });
    if (which & 1) {
        // A detour first, which a refused width leaves in force.
        const Sint32 detour = data[11] % 150 + 1;
        check(VellixTextSetWrapWidth(text, detour) == 0);
        check_set(text, wrap_valid, length, [&] { return VellixTextSetWrapWidth(text, o.wrap_width); });
        if (!wrap_valid) o.wrap_width = detour;
    }
    if (!align_valid) o.align = s.options.align;

    static FontDesc src;
    std::memcpy(&src, &s.src, sizeof src);
    carry(src, s.carried);
    VellixText *made = create(set, source, &src, nullptr);
    check(made != nullptr);
    if (which & 4) check(VellixTextSetLineSpacing(made, extras.spacing) == 0);
    if ((which & 16) && box_valid) check(VellixTextSetBox(made, extras.box, valign) == 0);
    if ((which & 8) && stops_valid) check(VellixTextSetTabStops(made, stops, count) == 0);
    check_same_layout(text, made, length);
    VellixTextFree(made);

    Sint32 width = -1, height = -1;
    check(VellixTextGetSize(text, &width, &height) == 0);
    check_lines(text, set, length, width, height, extras);
    check_carets(text, length, width, height, false);
    check_hit_tests(text, length, width, height);
    check_editing(text, length, width, height);
    check_drawing(text, set, width, height);
    check_label(text, width, height);
}

void check_stopped(const VellixText *text) {
    Sint32 a = 0, b = 0, c = 0;
    VellixTextLine line;
    check(VellixTextGetSize(text, &a, &b) == -1);
    check(VellixTextGetLineCount(text) == -1);
    check(VellixTextGetLine(text, 0, &line) == -1);
    check(VellixTextGetCaret(text, 0, &a, &b, &c) == -1);
    check(VellixTextHitTest(text, 0, 0) == -1);
    check(VellixTextMoveCaret(text, 0, VELLIX_CARET_NEXT) == -1);
    check(VellixTextGetSelection(text, 0, 0, nullptr, 0) == -1);
    check(VellixTextToSurface(text) == nullptr);
    SDL_Surface *surface = vfuzz::make_surface(8, 8, 32);
    check(VellixTextDraw(surface, 0, 0, text) == -1);
    SDL_FreeSurface(surface);
}

// Whether the text is one the plain measuring call lays out alike: per
// character, unwrapped and untruncated, without fallback fonts, no tags (or
// none taken), and no
// character the layout treats apart (tab, line end) or keeps whole where
// the plain calls don't (a surrogate pair, a sequence above U+FFFF).
bool comparable(const Settings &s, const Source &text) {
    if (!(s.options.flags & VELLIX_TEXT_PER_CHARACTER) || s.options.wrap_width != 0 || s.options.max_lines != 0 ||
        s.options.fallbacks)
        return false;
    const bool tags = !(s.options.flags & VELLIX_TEXT_NO_TAGS);
    const auto plain = [&](unsigned v) {
        return !(v == 0x08 && tags) && v != 0x09 && v != 0x0A && v != 0x0D && v != 0x2028 && v != 0x2029 &&
               (v < 0xD800 || v > 0xDFFF);
    };
    if (s.form == kUnicode || s.form == kUtf8) {
        for (long i = 0; value_of(&text.units[i]) != 0; ++i)
            if (!plain(value_of(&text.units[i]))) return false;
    } else if (s.form == kRawUtf8) {
        // Removing an introducer from inside a malformed sequence can make
        // it another one (or a well-formed one): such texts are left out.
        bool introducer = false, high = false;
        for (const char *p = text.bytes; *p; ++p) {
            const auto byte = static_cast<unsigned char>(*p);
            if (!plain(byte) || byte >= 0xF0) return false;
            // U+2028 and U+2029 end a line in their UTF-8 form too.
            if (byte == 0xE2 && static_cast<unsigned char>(p[1]) == 0x80 &&
                (static_cast<unsigned char>(p[2]) | 1) == 0xA9)
                return false;
            introducer |= byte == 0x08;
            high |= byte >= 0x80;
        }
        if (introducer && high) return false;
    } else {
        return false;
    }
    // The source's own font must open: a missing one is swapped by a
    // prepared text and replaced whole by the plain calls.
    static FontDesc probe;
    std::memcpy(&probe, &s.src, sizeof probe);
    return VellixGetFontFace(&probe) == 0;
}

void check_against_plain(const Settings &s, const Source &text, Sint32 width) {
    // The same text without its introducers, which a text without tags
    // takes as control characters that take no room.
    static Source bare;
    static FontDesc src;
    std::memcpy(&src, &s.src, sizeof src);
    Sint32 plain = 0;
    int measured = 0;
    if (s.form == kUnicode || s.form == kUtf8) {
        long n = 0;
        for (long i = 0; value_of(&text.units[i]) != 0; ++i)
            if (value_of(&text.units[i]) != 0x08) bare.units[n++] = text.units[i];
        bare.store(n, 0);
        measured = SDL_GetTextSizeUNICODE(bare.units, &src, nullptr, &plain, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    } else {
        std::size_t n = 0;
        for (const char *p = text.bytes; *p; ++p)
            if (*p != 0x08) bare.bytes[n++] = *p;
        bare.bytes[n] = 0;
        measured = SDL_GetTextSizeUTF8(bare.bytes, &src, nullptr, &plain, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
    }
    check(measured == 0);
    check(lines.count == 1);
    check(width == (plain > 0 ? plain : 0));
}

// The messages since the last reset, run together, as the hook got them.
struct Heard {
    char text[16384];
    std::size_t length = 0;
    bool cut = false;
    void reset() { length = 0, cut = false; }
    bool has(const char *part) const {
        const std::size_t n = std::strlen(part);
        for (std::size_t i = 0; i + n <= length; ++i)
            if (std::memcmp(text + i, part, n) == 0) return true;
        return false;
    }
};
Heard heard;

void hear(const char *message) {
    const std::size_t n = std::strlen(message);
    if (heard.length + n > sizeof heard.text) {
        heard.cut = true;
        return;
    }
    std::memcpy(heard.text + heard.length, message, n);
    heard.length += n;
}

// A text whose messages the plain measuring call must repeat: one whose
// fonts all open (a prepared text swaps a missing font where the plain
// calls take the whole default, and the two go on differently), without a
// fallback list, and in UTF-8 without sequences above U+FFFF (which the
// plain calls read as one U+FFFD, also inside a tag).
bool same_messages_expected(const Settings &s, const Source &text) {
    if (heard.cut || heard.has("Can`t find font") || heard.has("Permanent font error") || s.options.fallbacks)
        return false;
    if (s.form == kUtf8)
        for (long i = 0; value_of(&text.units[i]) != 0; ++i)
            if (value_of(&text.units[i]) >= 0xD800 && value_of(&text.units[i]) < 0xE000) return false;
    return s.form != kRawUtf8 || !(s.options.flags & VELLIX_TEXT_NO_TAGS);
}

// The plain call on the same text, from the same source into the same kind
// of destination, says the same: without tags, on the text with its
// introducers removed.
void check_messages_against_plain(const Settings &s, const Source &text, const Heard &prepared) {
    static Source plain_text;
    static FontDesc src, dst;
    std::memcpy(&src, &s.src, sizeof src);
    carry(src, s.carried);
    FontDesc *to = s.destination == kNone ? nullptr : s.destination == kSource ? &src
                                                                               : &dst;
    const bool tags = !(s.options.flags & VELLIX_TEXT_NO_TAGS);
    Uint16 *converted = nullptr;
    const Uint16 *units = text.units;
    if (s.form == kMarkup) {
        converted = VellixMarkupToUNICODE(text.bytes);
        check(converted != nullptr);
        units = converted;
    } else if (s.form != kRawUtf8 && !tags) {
        long n = 0;
        for (long i = 0; value_of(&text.units[i]) != 0; ++i)
            if (value_of(&text.units[i]) != 0x08) plain_text.units[n++] = text.units[i];
        plain_text.store(n, 0);
        units = plain_text.units;
    }
    heard.reset();
    Sint32 width = 0;
    // The plain UTF-8 calls take an empty text for nothing to do at all;
    // an empty prepared text is walked like an empty UNICODE one.
    static const Uint16 empty[] = {0};
    if (s.form == kRawUtf8 && text.bytes[0] != 0) {
        SDL_GetTextSizeUTF8(text.bytes, &src, to, &width, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    } else {
        if (s.form == kRawUtf8) units = empty;
        SDL_GetTextSizeUNICODE(units, &src, to, &width, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    std::free(converted);
    if (to) VellixClearFontChangeHistory(to);
    if (heard.has("Can`t find font") || heard.has("Permanent font error")) return;
    if (heard.length != prepared.length || std::memcmp(heard.text, prepared.text, heard.length) != 0)
        std::fprintf(stderr, "messages differ: plain [%.*s], prepared [%.*s]\n", static_cast<int>(heard.length),
                     heard.text, static_cast<int>(prepared.length), prepared.text);
    check(heard.length == prepared.length && std::memcmp(heard.text, prepared.text, heard.length) == 0);
}

// Segmentation asked at random answers as the boundaries walked from the
// text's start: checked on the input's units read as code points (a valid
// surrogate pair as one), in the input's language, for every kind.
vellix::detail::Char segmented[kMaxUnits];
bool walked[kMaxUnits + 1];

void check_segmentation(const std::uint8_t *data, std::size_t size, const char *language) {
    using vellix::detail::Segmenter;
    using vellix::detail::SegmentKind;
    std::size_t n = 0;
    for (std::size_t at = kSettings; at + 1 < size && n < kMaxUnits; at += 2) {
        Uint32 c = (static_cast<Uint32>(data[at]) << 8) | data[at + 1];
        if (c >= 0xD800 && c < 0xDC00 && at + 3 < size) {
            const Uint32 low = (static_cast<Uint32>(data[at + 2]) << 8) | data[at + 3];
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        std::memset(&segmented[n], 0, sizeof segmented[n]);
        segmented[n++].code_point = c;
    }
    for (const SegmentKind kind : {SegmentKind::line, SegmentKind::grapheme, SegmentKind::word}) {
        std::fill(walked, walked + n + 1, false);
        Segmenter walk(segmented, n, kind, language);
        walked[0] = true;
        for (Uint32 at = 0; at < n;) {
            const Uint32 next = walk.following(at);
            check(next > at && next <= n);
            walked[next] = true;
            at = next;
        }
        Segmenter random(segmented, n, kind, language);
        Uint32 before = 0;
        for (Uint32 i = 0; i <= n; ++i) {
            if (i > 0) check(random.preceding(i) == before);
            check(random.is_boundary(i) == walked[i]);
            if (walked[i]) before = i;
        }
        check(!walk.failed() && !random.failed());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    vfuzz::silence_stdout();
    vfuzz::load_fonts();
    VellixMessageHook = hear;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < kSettings) return 0;
    static Settings s;
    read_settings(data, s);
    check_segmentation(data, size, s.options.language);
    const bool tags = !(s.options.flags & VELLIX_TEXT_NO_TAGS);

    static Source text;
    bool sized = false;
    long n = 0;
    for (std::size_t at = kSettings; at + 1 < size && n < static_cast<long>(kMaxUnits); at += 2) {
        unsigned unit = (static_cast<unsigned>(data[at]) << 8) | data[at + 1];
        if (s.form == kMarkup || s.form == kRawUtf8) unit &= 0xFF;
        if (s.form == kRawUtf8 && unit == 0x08 && tags) unit = 0x09;  // raw bytes carry no tags
        if (unit == 0) break;
        if (s.form == kMarkup || s.form == kRawUtf8) {
            text.bytes[n++] = static_cast<char>(unit);
        } else {
            text.store(n++, unit);
        }
    }
    if (s.form == kMarkup || s.form == kRawUtf8) {
        text.bytes[n] = 0;
        text.length = static_cast<Sint32>(n);
    } else {
        text.store(n, 0);
        if (tags) fold_sizes(text.units, true, &sized);
        text.length = static_cast<Sint32>(n);
        if (s.form == kUtf8) text.encode();
    }
    bool malformed = false;
    if (s.form == kMarkup) {
        Uint16 *converted = VellixMarkupToUNICODE(text.bytes);
        malformed = converted == nullptr;
        const bool small = malformed || !tags || fold_sizes(converted, false, &sized);
        std::free(converted);
        if (!small) return 0;
    }

    // A size's undo record keeps its low 16 bits: a step back over a size
    // tag turns a source size of -1 or INT_MAX into 65535, whose glyphs
    // take hundreds of megabytes (extremes_test has those).  Texts that
    // change the size start from an ordinary one.
    if (sized && (s.src.size < 1 || s.src.size > static_cast<int>(kMaxSetSize))) s.src.size = 16;

    VellixLoad_Filter = vfuzz::memory_filter;
    check(SDL_InitFreeType() == 0);

    static FontDesc src, dst, untouched;
    std::memcpy(&src, &s.src, sizeof src);
    carry(src, s.carried);
    std::memset(&dst, 0xA5, sizeof dst);
    std::memcpy(&untouched, &dst, sizeof dst);
    FontDesc *to = s.destination == kNone ? nullptr : s.destination == kSource ? &src
                                                                               : &dst;

    SDL_SetError("fuzz: no error");
    heard.reset();
    VellixText *prepared = create(s, text, &src, to);
    static Heard at_creation;
    std::memcpy(&at_creation, &heard, sizeof heard);
    if (s.refused || malformed) check(prepared == nullptr);
    if (!prepared) {
        check(std::strcmp(SDL_GetError(), "fuzz: no error") != 0);
        if (to == &dst) check(std::memcmp(&dst, &untouched, sizeof dst) == 0);
    }
    // The source's records: still its own when the text was refused before
    // its walk, or when it is the destination; taken over otherwise.
    if (s.destination == kSource || s.refused || malformed) VellixClearFontChangeHistory(&src);
    if (prepared && to == &dst) VellixClearFontChangeHistory(&dst);
    if (prepared && same_messages_expected(s, text)) check_messages_against_plain(s, text, at_creation);

    if (prepared) {
        heard.reset();
        if (s.destination == kOwnThenStop) {
            SDL_DoneFreeType();
            check_stopped(prepared);
            check(SDL_InitFreeType() == 0);
            check_stopped(prepared);
            check(heard.length == 0);
        } else {
            Sint32 width = -1, height = -1;
            check(VellixTextGetSize(prepared, &width, &height) == 0);
            check(width >= 0 && height >= 0);
            check_lines(prepared, s, text.length, width, height);
            // Wrapped lines have carets no point reaches: among the spaces
            // that hang past a line's end, and past the box's edge on a
            // line that a character wider than the wrap width widens.
            const bool round_trip = s.options.wrap_width == 0 && s.options.max_lines == 0;
            check_carets(prepared, text.length, width, height, round_trip);
            check_hit_tests(prepared, text.length, width, height);
            check_editing(prepared, text.length, width, height);
            check_drawing(prepared, s, width, height);
            check_label(prepared, width, height);
            check(heard.length == 0);
            check_again(prepared, s, text);
            check_shaped_whole(prepared, s, text);
            if (comparable(s, text)) check_against_plain(s, text, width);
            if (data[12] & 0x1F) check_setters(prepared, s, text, data);
        }
        heard.reset();
        VellixTextFree(prepared);
    }

    SDL_DoneFreeType();
    VellixLoad_Filter = VellixFaceLoad_FileFilter;
    return 0;
}
