// Prepared text: creation through the passes, release, and the queries,
// which are look-ups in the arrays the passes filled.
#include "layout/carets.h"
#include "layout/itemize.h"
#include "layout/segmentation.h"

#include "core/teardown.h"
#include "text/markup.h"
#include "text/utf8_text.h"

namespace vellix::detail {
namespace {

// Widths travel in the 16 bits of an SDL_Rect when drawn.
constexpr Sint32 kMaxWidth = 32767;
constexpr Uint32 kKnownFlags = VELLIX_TEXT_NO_TAGS | VELLIX_TEXT_PER_CHARACTER | VELLIX_TEXT_LTR | VELLIX_TEXT_RTL;

bool check_options(const VellixTextOptions &o) {
    if (o.wrap_width < 0 || o.wrap_width > kMaxWidth) {
        SDL_SetError("VellixText: wrap width %d outside 0 to %d", static_cast<int>(o.wrap_width), kMaxWidth);
        return false;
    }
    if (o.tab_width < 0 || o.tab_width > kMaxWidth) {
        SDL_SetError("VellixText: tab width %d outside 0 to %d", static_cast<int>(o.tab_width), kMaxWidth);
        return false;
    }
    if (o.max_lines < 0) {
        SDL_SetError("VellixText: negative line limit %d", static_cast<int>(o.max_lines));
        return false;
    }
    if (o.align < VELLIX_ALIGN_LEFT || o.align > VELLIX_ALIGN_END) {
        SDL_SetError("VellixText: unknown alignment %d", static_cast<int>(o.align));
        return false;
    }
    if ((o.flags & ~kKnownFlags) != 0 || (o.flags & VELLIX_TEXT_LTR && o.flags & VELLIX_TEXT_RTL)) {
        SDL_SetError("VellixText: unknown or conflicting flags 0x%x", static_cast<unsigned>(o.flags));
        return false;
    }
    return true;
}

// The options with copies of the language and the fallback list, in one
// allocation that *storage receives (null when there is nothing to copy).
bool copy_options(const VellixTextOptions &o, VellixTextOptions &copy, void **storage) {
    copy = o;
    *storage = nullptr;
    std::size_t names = 0;
    std::size_t bytes = o.language ? std::strlen(o.language) + 1 : 0;
    if (o.fallbacks) {
        for (; o.fallbacks[names]; ++names) bytes += std::strlen(o.fallbacks[names]) + 1;
        bytes += (names + 1) * sizeof(char *);
    }
    if (bytes == 0) return true;
    char *block = static_cast<char *>(std::malloc(bytes));
    if (!block) {
        SDL_OutOfMemory();
        return false;
    }
    *storage = block;
    char *at = block;
    if (o.fallbacks) {
        auto **list = reinterpret_cast<const char **>(block);
        at += (names + 1) * sizeof(char *);
        for (std::size_t i = 0; i < names; ++i) {
            const std::size_t length = std::strlen(o.fallbacks[i]) + 1;
            std::memcpy(at, o.fallbacks[i], length);
            list[i] = at;
            at += length;
        }
        list[names] = nullptr;
        copy.fallbacks = list;
    }
    if (o.language) {
        std::memcpy(at, o.language, std::strlen(o.language) + 1);
        copy.language = at;
    }
    return true;
}

// The UNICODE units of a UTF-8 text with code points above U+FFFF as
// surrogate pairs, and each unit's byte offset; both malloc'd.
bool utf8_source(const char *text, Uint16 **units, Sint32 **offsets) {
    const std::size_t length = std::strlen(text);
    auto *out = static_cast<Uint16 *>(std::malloc((length + 1) * sizeof(Uint16)));
    auto *map = static_cast<Sint32 *>(std::malloc((length + 1) * sizeof(Sint32)));
    if (!out || !map) {
        std::free(out);
        std::free(map);
        SDL_OutOfMemory();
        return false;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    std::size_t n = 0;
    std::size_t at = 0;
    while (bytes[at] != 0) {
        if (bytes[at] < 0x80) {  // ASCII, one byte a unit
            map[n] = static_cast<Sint32>(at);
            store_unit(&out[n++], bytes[at++]);
            continue;
        }
        unsigned code_point = 0;
        const std::size_t taken = decode_utf8_full(bytes + at, &code_point);
        if (code_point > 0xFFFF) {
            map[n] = static_cast<Sint32>(at);
            store_unit(&out[n++], 0xD800 + ((code_point - 0x10000) >> 10));
            code_point = 0xDC00 + ((code_point - 0x10000) & 0x3FF);
        }
        map[n] = static_cast<Sint32>(at);
        store_unit(&out[n++], code_point);
        at += taken;
    }
    map[n] = static_cast<Sint32>(at);
    out[n] = 0;
    *units = out;
    *offsets = map;
    return true;
}

struct Source {
    Uint16 *units = nullptr;  // owned, unless borrowed
    Sint32 *offsets = nullptr;
    const Uint16 *borrowed = nullptr;
    Sint32 length = 0;

    Source() = default;
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;
    ~Source() {
        std::free(units);
        std::free(offsets);
    }
    WalkSource walk() const { return WalkSource{borrowed ? borrowed : units, offsets}; }
};

// The one pool, for every text (the library runs on one thread).
SpareBlocks spare_blocks;

void free_spares() { spare_blocks.release(); }

}  // namespace

void *SpareBlocks::take(std::size_t bytes, std::size_t *got) {
    if (bytes < kSmallest || bytes > kBound) return nullptr;
    // The smallest that holds bytes, and not twice as many.
    Slot *best = nullptr;
    for (Slot &slot : slots_)
        if (slot.block && slot.bytes >= bytes && slot.bytes / 2 <= bytes && (!best || slot.bytes < best->bytes))
            best = &slot;
    if (!best) return nullptr;
    void *block = best->block;
    *got = best->bytes;
    bytes_ -= best->bytes;
    *best = Slot{nullptr, 0};
    return block;
}

bool SpareBlocks::give(void *block, std::size_t bytes) {
    if (!live_ || bytes < kSmallest || bytes > kBound - bytes_) return false;
    for (Slot &slot : slots_) {
        if (slot.block) continue;
        slot = Slot{block, bytes};
        bytes_ += bytes;
        return true;
    }
    return false;
}

void SpareBlocks::release() {
    for (Slot &slot : slots_) {
        std::free(slot.block);
        slot = Slot{nullptr, 0};
    }
    bytes_ = 0;
    live_ = false;
}

namespace {

void free_segmenter(Segmenter *&segmenter) {
    if (!segmenter) return;
    segmenter->~Segmenter();
    std::free(segmenter);
    segmenter = nullptr;
}

void destroy(VellixText *text) {
    if (!text) return;
    if (text->scratch) SDL_FreeSurface(text->scratch);
    std::free(text->word_boundaries);
    free_segmenter(text->line_breaks);
    std::free(text->option_storage);
    std::free(text->tab_stops);
    text->~VellixText();
    std::free(text);
}

// The record rounded up to the arena's alignment, and the arena's room.
constexpr std::size_t kTextRecordSize = (sizeof(VellixText) + 15) & ~static_cast<std::size_t>(15);
constexpr std::size_t kTextArenaSize = 4096;

VellixText *create(const Source &source, SourceForm form, const FontDesc *src, FontDesc *dst,
                   const VellixTextOptions &options) {
    void *storage = nullptr;
    VellixTextOptions copy;
    if (!copy_options(options, copy, &storage)) return nullptr;
    // A small text's arrays fit in room allocated with the record: a label
    // of a few dozen characters is one allocation.
    void *memory = std::malloc(kTextRecordSize + kTextArenaSize);
    if (!memory) {
        std::free(storage);
        SDL_OutOfMemory();
        return nullptr;
    }
    auto *text = new (memory) VellixText();
    text->arena.init(static_cast<unsigned char *>(memory) + kTextRecordSize, kTextArenaSize);
    text->chars.use_arena(&text->arena);
    text->runs.use_arena(&text->arena);
    text->glyphs.use_arena(&text->arena);
    text->lines.use_arena(&text->arena);
    text->visual.use_arena(&text->arena);
    text->visual_levels.use_arena(&text->arena);
    text->draw.use_arena(&text->arena);
    text->draw_spans.use_arena(&text->arena);
    text->chars.use_spares(&spare_blocks);
    text->glyphs.use_spares(&spare_blocks);
    text->lines.use_spares(&spare_blocks);
    text->draw.use_spares(&spare_blocks);
    text->generation = face_cache_generation();
    text->form = form;
    text->source_length = source.length;
    text->options = copy;
    text->option_storage = storage;

    WalkRules rules;
    rules.tags = (options.flags & VELLIX_TEXT_NO_TAGS) == 0;
    rules.surrogate_pairs = true;
    rules.swap_font_only = true;
    // The shapers find the glyphs.
    rules.glyphs = false;
    TextWalk walk(*src, WalkMessages::drawing, rules);
    const int itemized = itemize(*text, source.walk(), walk);
    if (itemized == -1) {
        walk.abandon(dst, src);
        SDL_SetError("VellixText: neither the font in force nor the default font can be opened");
        destroy(text);
        return nullptr;
    }
    const bool shaped = (options.flags & VELLIX_TEXT_PER_CHARACTER) == 0;
    if (itemized != 0 || !(shaped ? shape_text(*text) : shape_per_character(*text))) {
        walk.discard(dst, src);
        destroy(text);
        return nullptr;
    }
    mark_graphemes(*text);
    if (!lay_out(*text)) {
        walk.discard(dst, src);
        destroy(text);
        return nullptr;
    }
    walk.finish(dst);
    // What the passes grew beyond their records goes back to the heap: the
    // text holds its records and no more while it lives.
    text->chars.shrink_to_fit();
    text->runs.shrink_to_fit();
    text->glyphs.shrink_to_fit();
    text->lines.shrink_to_fit();
    text->draw.shrink_to_fit();
    text->draw_spans.shrink_to_fit();
    // From now until shut-down, freed texts leave their blocks to the
    // next ones.
    if (!spare_blocks.live()) {
        spare_blocks.start();
        release_at_shut_down(free_spares);
    }
    return text;
}

}  // namespace

bool lay_out(VellixText &text) {
    const bool fused = !text.shaped && text.options.wrap_width > 0;
    return (fused ? break_and_place_per_character(text) : break_lines(text)) && reorder_lines(text) &&
           position_lines(text);
}

void clear_layout(VellixText &text) {
    text.lines.clear();
    text.visual.clear();
    text.visual_levels.clear();
    text.draw.clear();
    text.draw_spans.clear();
    text.width = text.height = 0;
    // The characters' and glyphs' fields stay: positioning gives every
    // character its line and caret again, and places every glyph or sets
    // it back to 0 (those of hidden characters), so nothing of the layout
    // before is left.
}

bool lay_out_again(VellixText &text) {
    clear_layout(text);
    // The line break opportunities are kept from one re-layout to the next.
    // Without memory for them, breaking makes its own; an iterator that
    // failed is dropped, so that the next re-layout asks ICU anew.
    if (!text.line_breaks) {
        void *memory = std::malloc(sizeof(Segmenter));
        if (memory)
            text.line_breaks =
                new (memory) Segmenter(text.chars.begin(), text.chars.size(), SegmentKind::line, text.options.language);
    }
    const bool laid = lay_out(text);
    if (text.line_breaks && text.line_breaks->failed()) free_segmenter(text.line_breaks);
    return laid;
}

bool usable(const VellixText *text) {
    if (!text) {
        SDL_SetError("VellixText: null text");
        return false;
    }
    if (text->generation != face_cache_generation()) {
        SDL_SetError("VellixText: the library was shut down since this text was made");
        return false;
    }
    if (text->unlaid) {
        SDL_SetError("VellixText: memory ran out laying this text out again; it can only be freed");
        return false;
    }
    return true;
}

namespace {

// A paragraph property's setter: the option checked as creation checks it,
// then the text laid out again.  When memory runs out the old value is put
// back and the text laid out as before; when even that fails the text is
// marked unlaid.  Setting the value in force lays nothing out.
// Sets a checked value and lays the text out again.
int lay_out_with(VellixText *text, Sint32 &slot, Sint32 value) {
    const Sint32 old = slot;
    if (old == value) return 0;
    slot = value;
    if (lay_out_again(*text)) return 0;
    slot = old;
    // SDL's error stays the one of the pass that ran out.
    if (!lay_out_again(*text)) text->unlaid = true;
    return -1;
}

int set_paragraph_option(VellixText *text, Sint32 VellixTextOptions::*field, Sint32 value) {
    if (!usable(text)) return -1;
    VellixTextOptions changed = text->options;
    changed.*field = value;
    if (!check_options(changed)) return -1;
    return lay_out_with(text, text->options.*field, value);
}

}  // namespace

namespace {

bool check_call(const void *text, const FontDesc *src, const VellixTextOptions *options, VellixTextOptions &out) {
    if (!text) {
        SDL_SetError("VellixText: null text");
        return false;
    }
    if (!src) {
        SDL_SetError("VellixText: null source description");
        return false;
    }
    if (!VellixLibrary) {
        SDL_SetError("VellixText: the library is not started");
        return false;
    }
    std::memset(&out, 0, sizeof out);
    if (options) out = *options;
    return check_options(out);
}

}  // namespace
}  // namespace vellix::detail

using namespace vellix::detail;

extern "C" VELLIX_API VellixText *VellixTextFromUTF8(const char *text, const FontDesc *src, FontDesc *dst,
                                                     const VellixTextOptions *options) {
    VellixTextOptions o;
    if (!check_call(text, src, options, o)) return nullptr;
    Source source;
    if (!utf8_source(text, &source.units, &source.offsets)) return nullptr;
    source.length = static_cast<Sint32>(std::strlen(text));
    return create(source, SourceForm::utf8, src, dst, o);
}

extern "C" VELLIX_API VellixText *VellixTextFromUNICODE(const Uint16 *text, const FontDesc *src, FontDesc *dst,
                                                        const VellixTextOptions *options) {
    VellixTextOptions o;
    if (!check_call(text, src, options, o)) return nullptr;
    Source source;
    source.borrowed = text;
    source.length = VellixUNICODEstrlen(text);
    return create(source, SourceForm::unicode, src, dst, o);
}

extern "C" VELLIX_API VellixText *VellixTextFromMarkup(const char *markup, const FontDesc *src, FontDesc *dst,
                                                       const VellixTextOptions *options) {
    VellixTextOptions o;
    if (!check_call(markup, src, options, o)) return nullptr;
    // Markup holds no raw U+0008 (the conversion refuses one): every tag in
    // it is an element the host wrote, so "no tags" has nothing to disarm,
    // and taking the elements' units for characters would draw their
    // parameters.  A text that isn't the host's own belongs in a text of
    // its own, not in markup.
    if (o.flags & VELLIX_TEXT_NO_TAGS) {
        SDL_SetError("VellixTextFromMarkup: VELLIX_TEXT_NO_TAGS doesn't apply to markup, whose elements are tags");
        return nullptr;
    }
    Source source;
    source.units = markup_to_unicode_mapped(markup, &source.offsets);
    if (!source.units) return nullptr;
    source.length = static_cast<Sint32>(std::strlen(markup));
    return create(source, SourceForm::markup, src, dst, o);
}

extern "C" VELLIX_API void VellixTextFree(VellixText *text) { destroy(text); }

extern "C" VELLIX_API int VellixTextGetSize(const VellixText *text, Sint32 *width, Sint32 *height) {
    if (!usable(text)) return -1;
    if (width) *width = text->width;
    if (height) *height = text->height;
    return 0;
}

extern "C" VELLIX_API int VellixTextGetLineCount(const VellixText *text) {
    if (!usable(text)) return -1;
    return static_cast<int>(text->lines.size());
}

extern "C" VELLIX_API int VellixTextGetLine(const VellixText *text, int index, VellixTextLine *line) {
    if (!usable(text)) return -1;
    if (!line) {
        SDL_SetError("VellixTextGetLine: null line");
        return -1;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= text->lines.size()) {
        SDL_SetError("VellixTextGetLine: no line %d (the text has %d)", index, static_cast<int>(text->lines.size()));
        return -1;
    }
    const Line &l = text->lines[static_cast<std::size_t>(index)];
    line->x = l.x;
    line->y = l.y;
    line->width = l.width;
    line->height = l.height;
    line->baseline = l.y + l.baseline;
    line->start = l.start;
    line->length = l.length;
    return 0;
}

extern "C" VELLIX_API int VellixTextGetCaret(const VellixText *text, Sint32 offset, Sint32 *x, Sint32 *y,
                                             Sint32 *height) {
    if (!usable(text) || !check_offset(*text, offset, "VellixTextGetCaret")) return -1;
    const Uint32 k = snap_offset(*text, offset);
    const Line &line = text->lines[line_of(*text, k)];
    const Sint32 cx = caret_x(*text, k);
    if (x) *x = cx;
    if (y) *y = line.y;
    if (height) *height = line.height;
    return 0;
}

extern "C" VELLIX_API Sint32 VellixTextHitTest(const VellixText *text, Sint32 x, Sint32 y) {
    if (!usable(text)) return -1;
    // A point outside the box is taken to the nearest line, and within it
    // to the nearest caret.
    return offset_of(*text, nearest_on_line(*text, line_at(*text, y), x));
}

extern "C" VELLIX_API int VellixTextSetWrapWidth(VellixText *text, Sint32 wrap_width) {
    return set_paragraph_option(text, &VellixTextOptions::wrap_width, wrap_width);
}

extern "C" VELLIX_API int VellixTextSetAlign(VellixText *text, Sint32 align) {
    return set_paragraph_option(text, &VellixTextOptions::align, align);
}

extern "C" VELLIX_API int VellixTextSetLineSpacing(VellixText *text, Sint32 extra) {
    if (!usable(text)) return -1;
    // The box's height travels in the 16 bits of an SDL_Rect when drawn.
    if (extra < 0 || extra > kMaxWidth) {
        SDL_SetError("VellixText: line spacing %d outside 0 to %d", static_cast<int>(extra), kMaxWidth);
        return -1;
    }
    return lay_out_with(text, text->line_spacing, extra);
}

namespace vellix::detail {
namespace {

// The stops checked, then copied in position order, one per position (the
// first given of those at one position), into a malloc'd array; *copy is
// null for count 0.
bool copy_stops(const VellixTabStop *stops, int count, VellixTabStop **copy, Sint32 *kept) {
    *copy = nullptr;
    *kept = 0;
    if (count < 0 || (count > 0 && !stops)) {
        SDL_SetError("VellixTextSetTabStops: %s", count < 0 ? "negative count" : "null stops");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (stops[i].position < 0 || stops[i].position > kMaxWidth) {
            SDL_SetError("VellixTextSetTabStops: stop %d at %d, outside 0 to %d", i, static_cast<int>(stops[i].position),
                         kMaxWidth);
            return false;
        }
        if (stops[i].align < VELLIX_TAB_LEFT || stops[i].align > VELLIX_TAB_DECIMAL) {
            SDL_SetError("VellixTextSetTabStops: stop %d has unknown alignment %d", i, static_cast<int>(stops[i].align));
            return false;
        }
    }
    if (count == 0) return true;
    auto *out = static_cast<VellixTabStop *>(std::malloc(static_cast<std::size_t>(count) * sizeof(VellixTabStop)));
    if (!out) {
        SDL_OutOfMemory();
        return false;
    }
    // Insertion in order: a later stop at a position already held is
    // dropped.
    Sint32 n = 0;
    for (int i = 0; i < count; ++i) {
        Sint32 at = n;
        while (at > 0 && out[at - 1].position > stops[i].position) --at;
        if (at > 0 && out[at - 1].position == stops[i].position) continue;
        std::memmove(out + at + 1, out + at, static_cast<std::size_t>(n - at) * sizeof(VellixTabStop));
        out[at] = stops[i];
        ++n;
    }
    *copy = out;
    *kept = n;
    return true;
}

}  // namespace
}  // namespace vellix::detail

extern "C" VELLIX_API int VellixTextSetTabStops(VellixText *text, const VellixTabStop *stops, int count) {
    if (!usable(text)) return -1;
    VellixTabStop *copy = nullptr;
    Sint32 kept = 0;
    if (!copy_stops(stops, count, &copy, &kept)) return -1;
    VellixTabStop *const old = text->tab_stops;
    const Sint32 old_count = text->tab_stop_count;
    text->tab_stops = copy;
    text->tab_stop_count = kept;
    if (lay_out_again(*text)) {
        std::free(old);
        return 0;
    }
    // SDL's error stays the one of the pass that ran out.
    std::free(copy);
    text->tab_stops = old;
    text->tab_stop_count = old_count;
    if (!lay_out_again(*text)) text->unlaid = true;
    return -1;
}

extern "C" VELLIX_API int VellixTextSetBox(VellixText *text, Sint32 height, Sint32 valign) {
    if (!usable(text)) return -1;
    // The box's height travels in the 16 bits of an SDL_Rect when drawn.
    if (height < 0 || height > kMaxWidth) {
        SDL_SetError("VellixText: box height %d outside 0 to %d", static_cast<int>(height), kMaxWidth);
        return -1;
    }
    if (valign < VELLIX_VALIGN_TOP || valign > VELLIX_VALIGN_BOTTOM) {
        SDL_SetError("VellixText: unknown vertical alignment %d", static_cast<int>(valign));
        return -1;
    }
    const Sint32 old_height = text->box_height, old_valign = text->box_valign;
    if (old_height == height && old_valign == valign) return 0;
    text->box_height = height;
    text->box_valign = valign;
    if (lay_out_again(*text)) return 0;
    text->box_height = old_height;
    text->box_valign = old_valign;
    if (!lay_out_again(*text)) text->unlaid = true;
    return -1;
}
