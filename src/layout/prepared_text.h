// Prepared text: the arrays a VellixText owns and the passes that fill them.
//
// Creation runs a series of passes, each filling plain arrays that the next
// reads, so that another pass (a real shaper, bidi reordering, a fallback
// chain) can take the place of one without touching the others:
//
//   itemize   the shared text walk over the source (tags, faces and their
//             fallback, exactly as the drawing calls take them) gives one
//             Char per character, tags left out, and the Runs: spans of
//             characters drawn in one face with one paint;
//   shape     each run becomes Glyphs, each with the index of the character
//             it stands for (its cluster), its advance, offsets and the
//             kerning before it, in 26.6 pixels, by one of two shapers
//             that write the same records and take their glyphs through
//             one memo (glyph_memo.h).  The per-character shaper
//             (shape_plain.cpp) gives each printable character one glyph
//             with the plain calls' kern-table kerning and advance (whole
//             pixels), which are their positions, and takes characters
//             the face lacks from the fallback fonts; the HarfBuzz shaper
//             (shape_text.cpp) finds each paragraph's embedding levels and
//             scripts, takes missing characters from the fallback fonts,
//             and shapes each span of one face, script and level;
//   marks     the characters where grapheme clusters start are marked,
//             once: laying the text out again (below) keeps the marks;
//   break     the characters' break opportunities (UAX #14, ICU) and
//             the glyphs' advances cut the text into Lines: line ends,
//             wrapping with hanging spaces, characters of over-wide words,
//             and truncation with an ellipsis;
//   reorder   each line's shown characters are put in display order:
//             logical order per character and on shaped left-to-right
//             lines at level 0; otherwise the line's part of rule L1 and
//             rule L2's order, written as the line's visual slots;
//   position  each line's characters are given their pen positions in
//             display order, tab stops included; lines get
//             their alignment, height and baseline; and the draw list is
//             written;
//   draw      the draw list is composited: nothing else happens per glyph.
//
// Everything the queries answer (box, lines, carets, hit tests) is read
// from these arrays.
#pragma once

#include "core/common.h"
#include "text/composite.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace vellix::detail {

class Segmenter;

// A growable array of plain records in malloc'd storage.  Growth reports
// failure instead of throwing; the storage is released with the array.
// Room in the allocation of the record that owns it, from which arrays take
// their blocks before they go to the heap: a small text's arrays then cost
// no allocation of their own.  Blocks are taken in turn and never given
// back (a block outgrown stays unused); the room goes with its record.
class Arena {
public:
    void init(unsigned char *begin, std::size_t size) {
        begin_ = next_ = begin;
        end_ = begin + size;
    }
    // size bytes aligned for any record, or null when the room is used up.
    void *take(std::size_t size) {
        const std::size_t rounded = (size + 15) & ~static_cast<std::size_t>(15);
        if (rounded < size || rounded > static_cast<std::size_t>(end_ - next_)) return nullptr;
        void *block = next_;
        next_ += rounded;
        return block;
    }
    bool holds(const void *block) const {
        const auto *at = static_cast<const unsigned char *>(block);
        return at >= begin_ && at < end_;
    }

private:
    unsigned char *begin_ = nullptr;
    unsigned char *next_ = nullptr;
    unsigned char *end_ = nullptr;
};

// Blocks that freed texts' arrays leave, kept for the next texts' arrays
// (text_api.cpp): a text made and freed again and again then takes the
// same memory each time, where the allocator would hand the blocks back to
// the system at each free and the next creation would fault them in again.
// It keeps at most kSlots blocks of kSmallest to kBound bytes, kBound in
// all (smaller blocks the allocator reuses well on its own), and only
// while it is live: from the first creation to the next shut-down, which
// frees them.
class SpareBlocks {
public:
    static constexpr std::size_t kSlots = 8;
    static constexpr std::size_t kSmallest = std::size_t{16} << 10;
    static constexpr std::size_t kBound = std::size_t{1} << 20;

    // A kept block of at least bytes and at most twice that, taken out of
    // the pool (its size in *got), or null.
    void *take(std::size_t bytes, std::size_t *got);
    // Keeps a block of the given size, or refuses it (the caller frees it).
    bool give(void *block, std::size_t bytes);
    bool live() const { return live_; }
    void start() { live_ = true; }
    // Frees every block kept and keeps no more until started again.
    void release();

private:
    struct Slot {
        void *block;
        std::size_t bytes;
    };
    Slot slots_[kSlots] = {};
    std::size_t bytes_ = 0;
    bool live_ = false;
};

template <class T>
class Array {
    static_assert(std::is_trivially_copyable_v<T>, "Array holds plain records");

public:
    Array() = default;
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;
    ~Array() {
        if (in_arena()) return;
        if (data_ && spares_ && spares_->give(data_, capacity_ * sizeof(T))) return;
        std::free(data_);
    }

    // Takes blocks from arena while it has room, before the heap; only
    // before the first block is taken.
    void use_arena(Arena *arena) { arena_ = arena; }
    // Takes its first heap block from spares when they have one of the
    // size, and gives its block to them when it goes (null: neither).
    void use_spares(SpareBlocks *spares) { spares_ = spares; }

    bool reserve(std::size_t capacity) {
        if (capacity <= capacity_) return true;
        if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) return false;
        if (arena_ && (!data_ || in_arena())) {
            // A block in the arena moves to a larger one, there or on the
            // heap, by copying.
            void *moved = arena_->take(capacity * sizeof(T));
            std::size_t bytes = capacity * sizeof(T);
            if (!moved && spares_) moved = spares_->take(bytes, &bytes);
            if (!moved) moved = std::malloc(bytes);
            if (!moved) return false;
            if (size_ > 0) std::memcpy(moved, static_cast<void *>(data_), size_ * sizeof(T));
            data_ = static_cast<T *>(moved);
            capacity_ = bytes / sizeof(T);
            return true;
        }
        if (!data_ && spares_) {
            std::size_t bytes = 0;
            if (void *spare = spares_->take(capacity * sizeof(T), &bytes)) {
                data_ = static_cast<T *>(spare);
                capacity_ = bytes / sizeof(T);
                return true;
            }
        }
        void *grown = std::realloc(data_, capacity * sizeof(T));
        if (!grown) return false;
        data_ = static_cast<T *>(grown);
        capacity_ = capacity;
        return true;
    }
    // Room for more records after the last, growing the storage at least
    // twofold when it has to grow.
    bool make_room(std::size_t more) {
        if (more <= capacity_ - size_) return true;
        if (more > static_cast<std::size_t>(-1) - size_) return false;
        const std::size_t needed = size_ + more;
        return reserve(needed > 2 * capacity_ ? needed : 2 * capacity_);
    }
    bool push(const T &value) {
        if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : capacity_ * 2)) return false;
        data_[size_++] = value;
        return true;
    }
    // A new last record, all bytes 0, to be filled in place (a record built
    // elsewhere and copied in is read back before its last stores have
    // landed, a stall per record); null when memory runs out.
    T *append() {
        if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : capacity_ * 2)) return nullptr;
        T *record = data_ + size_++;
        std::memset(static_cast<void *>(record), 0, sizeof(T));
        return record;
    }
    // A new last record left unwritten, for a caller that sets every field
    // (and its padding is never read); null when memory runs out.
    T *append_unset() {
        if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : capacity_ * 2)) return nullptr;
        return data_ + size_++;
    }
    // count new last records left unwritten, for a caller that sets every
    // field of each; null when memory runs out (and possibly for a count of
    // 0, which needs no records).
    T *append_unset(std::size_t count) {
        if (!make_room(count)) return nullptr;
        T *first = data_ + size_;
        size_ += count;
        return first;
    }
    void clear() { size_ = 0; }
    // Gives the heap back the room past the last record when it is more
    // than a quarter of the block (a block in the arena stays as it is):
    // growth that was left unused would otherwise be held as long as the
    // array lives.  Less is kept, so that the block fits the next text of
    // the same length when it is a spare.
    void shrink_to_fit() {
        if (capacity_ - size_ <= capacity_ / 4 || in_arena()) return;
        if (size_ == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        // Should the smaller block not be had, the larger one stays.
        if (void *shrunk = std::realloc(data_, size_ * sizeof(T))) {
            data_ = static_cast<T *>(shrunk);
            capacity_ = size_;
        }
    }
    void truncate(std::size_t size) {
        if (size < size_) size_ = size;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T &operator[](std::size_t i) { return data_[i]; }
    const T &operator[](std::size_t i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }
    const T &back() const { return data_[size_ - 1]; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }

private:
    bool in_arena() const { return arena_ && data_ && arena_->holds(data_); }

    T *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    Arena *arena_ = nullptr;
    SpareBlocks *spares_ = nullptr;
};

// What a character is to the layout.
enum class CharKind : Uint8 {
    printable,  // shaped into glyphs (a space included)
    tab,        // moves the pen to the next tab stop
    line_end,   // LF, CR, CR LF (the pair is one character), U+2028, U+2029
    control,    // any other control character: skipped, takes no room
};

// One character of the text, in logical order, tags left out.
//
//   field           written by                  read by
//   code_point      itemize                     shape (glyphs, fallback chain,
//                                               HarfBuzz's buffer), marks, break
//                                               (Latin letters around an
//                                               apostrophe), reorder (FriBidi's
//                                               type for rule L1), word steps
//   offset, length  itemize                     position (line ranges), carets
//                                               (offsets), dump
//   run             itemize; rewritten by the   shape (spans of one face), break
//                   fallback chain (shape)      (ellipsis face), position (line
//                                               height, underlines, tab width), dump
//   kind            itemize                     shape, break, position, carets,
//                                               selection, dump
//   hangs           itemize                     break, dump
//   level           shape (bidi)                shape (spans), reorder (rules L1
//                                               and L2), position (carets in a
//                                               cluster), carets, selection, dump
//   continues       shape                       break, position, selection, dump
//   first_glyph,    shape                       break (widths), position,
//   glyph_count                                 selection, dump
//   paragraph_rtl   shape                       break (line direction)
//   grapheme_start  marks                       carets, caret moves, selection,
//                                               dump
//   line, x         position                    carets, caret moves, selection,
//                                               position (underlines), dump
//
// A text holds one per character as long as it lives, so the record is
// kept small (32 bytes): the flags share a byte, and what is cheap to find
// again (FriBidi's type of the code point) isn't kept.
struct Char {
    // Itemizing.
    Uint32 code_point;
    Sint32 offset;  // where it starts in the source, in the source's units
    Uint32 run;     // the run whose face and paint are in force at it
    CharKind kind;
    // Source units it takes (a CR LF pair: both; a character of UTF-8
    // takes at most 4, an escaped brace of markup 2).
    Uint8 length;

    // Shaping.  Shaped text: its resolved embedding level (odd: right to
    // left).  (FriBidi's type of it, which the line's rule L1 needs, is its
    // code point's: bidi_type_of in layout/bidi.h.)
    Uint8 level;

    // One bit each, in one byte.
    bool hangs : 1;  // itemizing: white space that hangs at the end of a wrapped line
    // Shaping: it lies inside a cluster that a character before it starts
    // (no line starts there, and it has no glyphs of its own).
    bool continues : 1;
    bool paragraph_rtl : 1;  // shaping: its paragraph runs right to left
    // Marks: a grapheme cluster (UAX #29, from ICU) starts at it; carets
    // and hit tests stop only there.
    bool grapheme_start : 1;

    // Shaping: the glyphs [first_glyph, first_glyph + glyph_count).  A
    // character inside a cluster that another character starts has none.
    Uint32 first_glyph;
    Uint32 glyph_count;

    // Positioning: its line, and its caret within the line's box: per
    // character, the pen where it starts (before the kerning of its first
    // glyph); shaped, its leading edge.
    Uint32 line;
    Sint32 x;
};
static_assert(sizeof(Char) == 32, "a character's record stays packed: the text holds one per character");

// A face and a paint the characters are drawn with.  The walk starts a run
// wherever a tag or its own fallback changes the face or the paint; the
// fallback chain adds runs (copies of a run in another face) after those,
// which characters anywhere may refer to.  The shaper shapes spans of one
// face, script and level, across runs of different paint.
//
// Every field is written by itemizing, or by the fallback chain (shaping)
// for the runs it adds, and never rewritten.
//
//   field             read by
//   face              shape (glyphs, HarfBuzz's font), break (ellipsis),
//                     position (tab width), draw (colour layers, outlines)
//   paint             shape (bold advance, opacity), break (ellipsis), draw
//   underline,        position (bars)
//   underline_height
//   strike,           position (bars)
//   strike_top,
//   strike_height
//   colour            draw
//   line_skip,        position (line height and baseline), dump
//   ascender
struct Run {
    FaceCacheEntry *face;  // null only when no font at all could be had
    GlyphPaint paint;
    bool underline;
    Sint32 underline_height;
    // A strikethrough bar: whether it has one, and where (its top row above
    // the baseline, and its rows), set with set_strike_bar for its face.
    bool strike;
    Sint32 strike_top;
    Sint32 strike_height;
    // Its face has colour glyphs: a glyph with colour layers is drawn
    // layer by layer (fonts/colour_glyphs.h).
    bool colour;
    Sint32 line_skip;  // the face entry's
    Sint32 ascender;   // the face's size->metrics.ascender >> 6
};

// One shaped glyph.  Moves are in 26.6 pixels (whole pixels times 64 in
// the per-character layout), accumulated along the line; each glyph's
// origin is rounded to a whole pixel only where it is placed.  A line's
// ellipsis is a glyph too (Line::ellipsis_glyph), made by breaking.
//
//   field              written by                   read by
//   cluster            shape                        dump
//   run                shape (the fallback chain    position (draw list,
//                      rewrites it)                 underlines), draw
//                                                   (through DrawList), dump
//   entry, composite   shape                        position (draw list),
//                                                   draw (through DrawList),
//                                                   dump
//   kerning, advance   shape                        break (widths), position
//                                                   (pens), dump
//   x_offset, y_offset shape (HarfBuzz; 0 per       position, dump
//                      character)
//   x, pen, pen_end    position (0 until placed)    position (draw list,
//                                                   underlines, carets),
//                                                   draw (x, through
//                                                   DrawList), selection, dump
//
// How far up from the baseline its origin goes is its y_offset rounded
// (glyph_rise), which a record of its own would only repeat.
struct Glyph {
    // Shaping.
    Uint32 cluster;                // the character it stands for (its first, for a cluster)
    Uint32 run;                    // the paint (and face) it is drawn with
    const GlyphCacheEntry *entry;  // null: takes room, draws nothing
    bool composite;                // entry is drawn (has ink, opacity not 0)
    Sint32 kerning;                // pen move before it; dropped at a line's start
    Sint32 advance;                // pen move after it, bold extra included
    Sint32 x_offset;               // shaped: origin right of the pen
    Sint32 y_offset;               // shaped: origin up from the baseline

    // Positioning, in whole pixels within the line: where its origin goes,
    // and the pen before and after it (its underline's ends).
    Sint32 x, pen, pen_end;
};
static_assert(sizeof(Glyph) == 40 + sizeof(void *), "a glyph's record stays packed: the text holds one per glyph");

// A 26.6 value held to the 32 bits it is kept in, and whole pixels in
// 26.6: a glyph of a face at a size FreeType can't take as it is may
// advance by a hundred million pixels, which 26.6 can't carry.
inline Sint32 clamp_26_6(long long v) {
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF
                                                         : static_cast<Sint32>(v);
}
inline Sint32 to_26_6(long long pixels) { return clamp_26_6(pixels * 64); }

// 26.6 to whole pixels, halves rounded up (towards the right).
inline Sint32 round_26_6(long long v) {
    const long long r = (v + 32) >> 6;
    return r > 0x3FFFFFFF ? 0x3FFFFFFF : r < -0x3FFFFFFF ? -0x3FFFFFFF
                                                         : static_cast<Sint32>(r);
}

// How far up from the baseline a glyph's origin goes, in whole pixels.
inline Sint32 glyph_rise(const Glyph &glyph) { return glyph.y_offset == 0 ? 0 : round_26_6(glyph.y_offset); }

// One line of the laid-out text.
//
//   field                  written by               read by
//   first_char, end_char   break                    reorder, position, carets,
//                                                   caret moves, selection, dump
//   shown_end              break (the ellipsis's    reorder, position, carets,
//                          cut included)            caret moves, selection, dump
//   ellipsis,              break (the glyph's       position, carets,
//   ellipsis_glyph         x, y, pen, pen_end:      selection, dump
//                          position)
//   right_to_left          break                    reorder, position, caret
//                                                   moves, dump
//   placed                 break (the fused path)   position
//   logical, first_slot    reorder                  position, dump
//   end_x, end_caret,      position                 position, carets,
//   after_caret, width                              selection, dump
//   height, baseline       position                 position, the line and
//                                                   caret queries, dump
//   x, y                   position                 position (draw list),
//                                                   carets, selection, the
//                                                   queries, dump
//   start, length          position                 the line query, dump
//   glyph_range,           position                 position (draw list)
//   first_glyph, end_glyph
struct Line {
    // Breaking.
    Uint32 first_char;   // [first_char, end_char): the characters it holds,
    Uint32 end_char;     // hanging spaces and its line end included
    Uint32 shown_end;    // characters from here on are hidden (hanging or cut off)
    bool ellipsis;       // ends with the ellipsis glyph (the last line kept)
    bool right_to_left;  // its paragraph runs right to left
    // Placed by break_and_place_per_character (its characters' pens, its
    // glyphs, end_x, end_caret, after_caret and width), which positioning
    // then leaves.
    bool placed;
    Glyph ellipsis_glyph;  // its glyph, when it has one

    // Reordering.  Its shown characters are shown in logical order, or
    // else in the order of its visual slots: the characters
    // visual[first_slot + i] from the left, and visual_levels[first_slot +
    // i] the level (after rule L1) of its i-th shown character in logical
    // order, for i up to shown_end - first_char.
    bool logical;
    Uint32 first_slot;

    // Positioning.
    Sint32 end_x;        // the pen after its last shown character (or the ellipsis)
    Sint32 end_caret;    // the caret after its shown characters: end_x, or 0 right to left
    Sint32 after_caret;  // the caret after all its characters, hanging white space included
    Sint32 width;
    Sint32 x, y, height, baseline;
    Sint32 start, length;  // the source range it holds
    // Shaped left to right: its shown characters' glyphs are the glyphs
    // [first_glyph, end_glyph), in the order they are drawn.
    bool glyph_range;
    Uint32 first_glyph, end_glyph;
};

// One thing to draw: a glyph bitmap with its top-left, or an underline bar;
// positions relative to the text's top-left corner.  Written by position
// (the draw list), read by draw, the ink box and dump.
struct DrawOp {
    const FT_Bitmap *bitmap;  // null: a bar w x h
    Sint32 x, y;
    Uint32 run;  // the paint
    // A bar's size; a wider or taller bar is drawn as several (no surface
    // is wider or taller than 65 535 pixels).
    Uint16 w, h;
};
static_assert(sizeof(DrawOp) == 16 + sizeof(void *), "a draw's record stays packed");

// A span of one line's glyphs, [first_glyph, end_glyph), drawn as they are
// placed (those whose composite is set, each at its origin on the line's
// baseline) before the kept draw draw[before]: the draws of a line whose
// glyphs are drawn in the order of the glyph array, without a record per
// glyph.  Written by position (the draw list), read through DrawList
// (layout/draw_list.h) by draw, the ink box and dump.
struct DrawSpan {
    Uint32 line;
    Uint32 first_glyph, end_glyph;
    Uint32 before;
};

// A blurred shadow mask kept between draws: made from the draws in ops
// (as the draw list gave them) with the blur radius, outline width and
// outline alpha given, over the area x0, y0 to x1, y1 in the text's
// coordinates; pixels is empty when none is kept.
struct KeptShadow {
    Array<DrawOp> ops;
    Array<Uint8> pixels;
    long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int blur = 0, outline = 0, outline_alpha = 0;
};

enum class SourceForm {
    utf8,
    unicode,
    markup,
};

}  // namespace vellix::detail

// A prepared text: what creation kept, then each pass's arrays.
//
//   field                 written by          read by
//   generation, form,     creation            every call (usable), position
//   source_length,                            (the last line's range), carets
//   options,
//   option_storage
//   line_spacing,         the paragraph       break (the box), position
//   tab_stops,            property setters    (pens: line_pen.h, box)
//   tab_stop_count,
//   box_height,
//   box_valign
//   shaped                shape               break, reorder, position, dump
//   left_to_right         shape               reorder
//   chars, runs           itemize (shape      every later pass and query
//                         adds fallback runs
//                         and fills fields)
//   end_run               itemize             break (ellipsis), position (an
//                                             empty text's line)
//   glyphs                shape               break, position, selection,
//                                             draw (DrawList), dump
//   lines                 break (reorder and  position, the queries, draw, dump
//                         position fill
//                         fields)
//   visual,               reorder             position, dump
//   visual_levels
//   width, height, draw,  position            the queries, draw, dump
//   draw_spans
//   scratch, kept_shadow  draw                draw
//   word_boundaries       the first word step the word steps
//   line_breaks           laying out again    breaking (when laid out again)
struct VellixText {
    // Creation: the text may be used while the face cache it refers into
    // is the one of that generation.
    unsigned long generation;
    vellix::detail::SourceForm form;
    Sint32 source_length;       // in the source's units
    VellixTextOptions options;  // language and fallbacks point into option_storage
    void *option_storage;
    // Set when laying out again ran out of memory twice (a paragraph
    // property's setter): the lines are partial, so every call but
    // freeing refuses the text.
    bool unlaid;
    // Pixels added between lines (not after the last), set after creation.
    Sint32 line_spacing;
    // Tab stops set after creation: sorted by position, one per position,
    // malloc'd (null when there are none; tab_width's stops alone apply).
    VellixTabStop *tab_stops;
    Sint32 tab_stop_count;
    // The box's height set after creation (0: as tall as its lines), and
    // where the lines sit in it (VELLIX_VALIGN_*).
    Sint32 box_height;
    Sint32 box_valign;

    // Room after the record itself, in the same allocation, for the first
    // blocks of the arrays below (text_api.cpp).
    vellix::detail::Arena arena;

    // Itemizing (and shaping's fallback chain, which adds runs).
    vellix::detail::Array<vellix::detail::Char> chars;
    vellix::detail::Array<vellix::detail::Run> runs;
    Uint32 end_run;  // the run in force at the end

    // Shaping.
    vellix::detail::Array<vellix::detail::Glyph> glyphs;
    bool shaped;  // shaped with bidi; otherwise the per-character layout
    // Shaped, and every paragraph plainly left to right (BidiParagraph):
    // every character is at level 0.
    bool left_to_right;

    // Breaking.
    vellix::detail::Array<vellix::detail::Line> lines;

    // Reordering: the visual slots of the lines not in logical order (see
    // Line::first_slot).
    vellix::detail::Array<Uint32> visual;
    vellix::detail::Array<Uint8> visual_levels;

    // Positioning: the box and the draw list: the draws kept one by one,
    // and the spans of glyphs drawn as placed in between (DrawList in
    // layout/draw_list.h reads them in order).
    Sint32 width, height;
    vellix::detail::Array<vellix::detail::DrawOp> draw;
    vellix::detail::Array<vellix::detail::DrawSpan> draw_spans;

    // Drawing: ARGB 8888, grown to the largest glyph drawn; drawing a text
    // that is otherwise read only changes it.
    mutable SDL_Surface *scratch;
    // Drawing a shadow: the last blurred shadow mask of a label-sized text,
    // kept with what it was made from, so that drawing the text again with
    // the same shadow blurs nothing (layout/draw_effects.cpp).
    mutable vellix::detail::KeptShadow kept_shadow;
    // Word steps: the word boundaries of the characters as ICU finds them,
    // one bit a boundary (bit i: before character i), walked (malloc'd) at
    // the first word step and kept, so that later steps ask nothing.
    mutable Uint32 *word_boundaries;
    // Laying out again: the line break opportunities of the characters,
    // made (malloc'd) the first time the text is laid out again and kept,
    // so that a re-wrap neither copies the characters to ICU again nor
    // clones its iterator.  Creation breaks with one of its own.
    vellix::detail::Segmenter *line_breaks;
};

namespace vellix::detail {

// The source as the walk reads it: UNICODE units, and the map from each
// unit (and the terminator) to the source offset it comes from; a null map
// means unit i is offset i.
struct WalkSource {
    const Uint16 *units;
    const Sint32 *offsets;
};

// Whether the text may be used: not null, and made since the last
// shut-down.  Sets SDL's error string when not.
bool usable(const VellixText *text);

// Passes after itemizing (itemize.h); each returns false only when memory
// runs out, with SDL's error set.
bool shape_per_character(VellixText &text);
bool shape_text(VellixText &text);
bool break_lines(VellixText &text);
bool reorder_lines(VellixText &text);
bool position_lines(VellixText &text);

// The per-character layout's fused path for wrapped lines: break_lines,
// placing each line's characters and glyphs as they are stepped over,
// exactly as position_lines would (which then leaves those lines), so
// that a wrapped per-character text is walked once, not twice.  A test
// compares it with break_lines, reorder_lines and position_lines.
bool break_and_place_per_character(VellixText &text);

// Marks the characters where grapheme clusters start (UAX #29, from ICU),
// once, after shaping: the marks depend on the characters alone, so laying
// the text out again keeps them.
void mark_graphemes(VellixText &text);

// Empties the lines, the visual slots and the draw list that breaking,
// reordering and positioning wrote, and the box.  The characters' lines and
// carets and the glyphs' positions stay as they are: positioning writes
// every one of them again (a hidden character's glyphs back to 0, as
// shaping left them).
void clear_layout(VellixText &text);

// The passes after shaping: breaking, reordering, then positioning (pens,
// lines and the draw list), on a text with no lines, no visual slots and an
// empty draw list (its positions may be a layout's before); a wrapped
// per-character text takes the fused path.  Creation's last step.
bool lay_out(VellixText &text);

// Lays the text out anew from what creation kept (its characters, runs and
// glyphs; nothing is itemized or shaped again), after its options' wrap
// width, line limit, alignment or tab width, or its line spacing, tab
// stops or box changed: the lines and the draw list are cleared and
// everything positioning writes is written again, so that the text ends as
// one made with those options.  False only when memory runs out,
// with SDL's error set; the text must then be laid out again or freed
// before it is used.
bool lay_out_again(VellixText &text);

// The face that a description's font key resolves to, without printing:
// its own, or the default font at its size, or the default description's.
// Null when none opens.
FaceCacheEntry *quiet_face(const FontDesc &desc);

// A run's strikethrough bar for face: the OS/2 table's strikeout position
// and size, or where the face has none, centred on half the x-height with
// the underline's thickness.
void set_strike_bar(Run &run, FaceCacheEntry *face);

// A line's height and baseline: the largest line skip and typographic
// ascender of the runs it uses (its ellipsis's included).  Returns the
// embedding levels of its shown characters or'ed together: 0 when they all
// run left to right.
Uint8 measure_line(VellixText &text, Line &line);

// Tab stops: the next stop after pen, in a line of the given tab width.
inline Sint32 next_tab_stop(Sint32 pen, Sint32 tab_width) {
    if (tab_width <= 0) return pen;
    if (pen < 0) return 0;
    const long long stop = (static_cast<long long>(pen) / tab_width + 1) * tab_width;
    return stop > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<Sint32>(stop);
}

// The tab width in force in a run: the option's, or 8 spaces of its face.
Sint32 tab_width_of(const VellixText &text, const Run &run);

// The first of the text's set tab stops after pen (whole pixels), or null
// past the last.
const VellixTabStop *next_set_stop(const VellixText &text, Sint32 pen);

// How far before an aligned stop the segment after the tab at character
// tab starts (26.6): its width for a right stop, half of it for a centred
// one, and for a decimal one the width up to the middle of its first
// U+002E (see VellixTextSetTabStops()).
long long segment_lead(VellixText &text, Uint32 tab, Sint32 align);

}  // namespace vellix::detail
