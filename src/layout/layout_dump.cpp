// The dump of a prepared text's passes (see layout_dump.h).  Only what a
// pass hands to the next is written: no pointers, no fields that only
// speed a later pass up.
#include "layout/layout_dump.h"

#include "layout/draw_list.h"

#include <cstdio>
#include <cstring>

namespace vellix::detail {
namespace {

// Appends one formatted piece to the dump; a piece longer than a line of
// the dump is cut, and memory running out leaves the rest unwritten.
template <class... Values>
void put(Array<char> &out, const char *format, Values... values) {
    char piece[256];
    const int length = std::snprintf(piece, sizeof piece, format, values...);
    if (length <= 0) return;
    // snprintf returns the length the whole piece would have had, not what it wrote: a piece of
    // 300 characters returns 300, and the 255 that fit beside the terminator are kept. The
    // terminator itself is never copied.
    const std::size_t size = static_cast<std::size_t>(length) < sizeof piece ? static_cast<std::size_t>(length)
                                                                             : sizeof piece - 1;
    char *at = out.append_unset(size);
    if (at) std::memcpy(at, piece, size);
}

const char *kind_name(CharKind kind) {
    switch (kind) {
    case CharKind::printable:
        return "char";
    case CharKind::tab:
        return "tab";
    case CharKind::line_end:
        return "end";
    case CharKind::control:
        return "ctrl";
    }
    // Reached only by a value that is none of the four cases above.
    return "?";
}

// The file part of a face's font name.
const char *face_file(const FaceCacheEntry *face) {
    const char *name = face->key.name;
    const char *slash = std::strrchr(name, '/');
    // The result points into the face's key, so it lasts no longer than the face. A name without a
    // slash is returned whole.
    return slash ? slash + 1 : name;
}

void dump_chars(const VellixText &text, Array<char> &out) {
    put(out, "itemize: %zu characters\n", text.chars.size());
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        const Char &c = text.chars[i];
        // The part after @ is the source offset and length, so CR LF, which itemizing folds into
        // one character, shows as one U+000A: with no offset table, a CR at 5 and its LF at 6 give
        // @5+2.
        put(out, "  c%zu U+%04X %s @%d+%d run %u%s\n", i, static_cast<unsigned>(c.code_point),
            kind_name(c.kind), static_cast<int>(c.offset), static_cast<int>(c.length),
            static_cast<unsigned>(c.run), c.hangs ? " hangs" : "");
    }
}

void dump_runs(const VellixText &text, Array<char> &out) {
    put(out, "itemize: %zu runs\n", text.runs.size());
    for (std::size_t i = 0; i < text.runs.size(); ++i) {
        const Run &r = text.runs[i];
        put(out, "  r%zu ", i);
        // The face is null when not even the default font could be opened. Itemizing then leaves
        // line_skip and ascender at 0 and doesn't set bold, whatever the style asks.
        if (r.face) {
            put(out, "%s#%d %dpx", face_file(r.face), static_cast<int>(r.face->key.face_index),
                static_cast<int>(r.face->key.size));
        } else {
            // Constant text goes in as a value: with no values, put would call snprintf with a
            // non-literal format and no arguments, which -Wformat-security warns about.
            put(out, "%s", "no face");
        }
        const GlyphPaint &p = r.paint;
        put(out, " rgb %02x%02x%02x alpha %d%s%s%s%s line_skip %d ascender %d\n", p.r, p.g, p.b, p.alpha,
            p.bold ? " bold" : "", p.italic ? " italic" : "", r.underline ? " underline" : "",
            r.strike ? " strike" : "", static_cast<int>(r.line_skip), static_cast<int>(r.ascender));
    }
}

void dump_shaping(const VellixText &text, Array<char> &out) {
    put(out, "shape: %s, %zu glyphs\n", text.shaped ? "shaped" : "per character", text.glyphs.size());
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        const Char &c = text.chars[i];
        // Characters with no glyphs, no cluster to continue and level 0 are left out, so gaps in
        // the c numbers are normal here. A character without glyphs is still listed when its level
        // isn't 0.
        if (c.glyph_count == 0 && !c.continues && c.level == 0) continue;
        put(out, "  c%zu level %u%s glyphs %u+%u\n", i, static_cast<unsigned>(c.level),
            c.continues ? " continues" : "", static_cast<unsigned>(c.first_glyph),
            static_cast<unsigned>(c.glyph_count));
    }
    for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
        const Glyph &g = text.glyphs[i];
        put(out, "  g%zu c%u run %u ", i, static_cast<unsigned>(g.cluster), static_cast<unsigned>(g.run));
        // A glyph whose entry is null keeps its line, so the g numbers stay the indices that the
        // characters' first glyph and count refer to.
        if (g.entry) {
            put(out, "glyph %u", static_cast<unsigned>(g.entry->index));
        } else {
            put(out, "%s", "no glyph");
        }
        put(out, " kern %d advance %d offset %d,%d\n", static_cast<int>(g.kerning),
            static_cast<int>(g.advance), static_cast<int>(g.x_offset), static_cast<int>(g.y_offset));
    }
}

void dump_lines(const VellixText &text, Array<char> &out) {
    put(out, "break: %zu lines\n", text.lines.size());
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const Line &l = text.lines[i];
        // Both ends are exclusive. With wrapping on, "ab", a space and a line feed print as c0..c4
        // shown to c2: the line owns all four characters, but its line end and hanging space
        // aren't shown.
        put(out, "  l%zu c%u..c%u shown to c%u source @%d+%d%s\n", i, static_cast<unsigned>(l.first_char),
            static_cast<unsigned>(l.end_char), static_cast<unsigned>(l.shown_end),
            static_cast<int>(l.start), static_cast<int>(l.length), l.ellipsis ? " ellipsis" : "");
    }
}

// Each line's display order: logical, or its shown characters from the
// left, each with its level after rule L1.
void dump_reordering(const VellixText &text, Array<char> &out) {
    put(out, "reorder: %zu lines\n", text.lines.size());
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const Line &l = text.lines[i];
        // A line in logical order has no use for the visual arrays, so they aren't read for it.
        if (l.logical) {
            put(out, "  l%zu logical order\n", i);
            continue;
        }
        put(out, "  l%zu", i);
        // The subtraction is unsigned and relies on shown_end never being below first_char, which
        // breaking keeps to; a line with nothing shown gives no rounds.
        for (Uint32 s = 0; s < l.shown_end - l.first_char; ++s) {
            const Uint32 c = text.visual[l.first_slot + s];
            // The two arrays share first_slot but are indexed differently: visual by place from
            // the left, visual_levels by the character's logical place in the line. With
            // first_char 10 and first_slot 3, a leftmost character 12 is read from visual[3] and
            // its level from visual_levels[5].
            put(out, " c%u/%u", static_cast<unsigned>(c),
                static_cast<unsigned>(text.visual_levels[l.first_slot + (c - l.first_char)]));
        }
        put(out, "%s", "\n");
    }
}

void dump_positions(const VellixText &text, Array<char> &out) {
    put(out, "position: %dx%d\n", static_cast<int>(text.width), static_cast<int>(text.height));
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const Line &l = text.lines[i];
        put(out, "  l%zu box %d,%d %dx%d baseline %d end %d caret %d%s\n", i, static_cast<int>(l.x),
            static_cast<int>(l.y), static_cast<int>(l.width), static_cast<int>(l.height),
            static_cast<int>(l.baseline), static_cast<int>(l.end_x), static_cast<int>(l.end_caret),
            l.right_to_left ? " rtl" : "");
        // The ellipsis glyph is kept in the line and not in text.glyphs, so the glyph loop below
        // doesn't print it. Its advance is in 26.6 units, 640 for 10 pixels.
        if (l.ellipsis) {
            const Glyph &g = l.ellipsis_glyph;
            put(out, "    ellipsis run %u advance %d at %d,%d pen %d..%d\n", static_cast<unsigned>(g.run),
                static_cast<int>(g.advance), static_cast<int>(g.x), static_cast<int>(glyph_rise(g)),
                static_cast<int>(g.pen), static_cast<int>(g.pen_end));
        }
        // Runs to end_char, not shown_end: hidden characters, such as hanging spaces and those an
        // ellipsis replaced, have carets too.
        for (Uint32 c = l.first_char; c < l.end_char && c < text.chars.size(); ++c) {
            put(out, "    c%u caret %d%s\n", static_cast<unsigned>(c), static_cast<int>(text.chars[c].x),
                text.chars[c].grapheme_start ? "" : " inside a grapheme cluster");
        }
    }
    // Every glyph is listed, also those of characters cut for an ellipsis; the fused path resets
    // the x and pens of these to 0 when it truncates.
    for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
        const Glyph &g = text.glyphs[i];
        put(out, "  g%zu at %d,%d pen %d..%d\n", i, static_cast<int>(g.x), static_cast<int>(glyph_rise(g)),
            static_cast<int>(g.pen), static_cast<int>(g.pen_end));
    }
}

void dump_draw(const VellixText &text, Array<char> &out) {
    std::size_t count = 0;
    // The count is written ahead of the operations, so the list is walked once to count them and
    // once more to print them.
    const DrawList list(text);
    for (auto at = list.begin(); at != list.end(); ++at) ++count;
    put(out, "draw: %zu\n", count);
    for (const DrawOp &op : DrawList(text)) {
        // A null bitmap marks a bar, which carries its own size in w and h; otherwise the size is
        // the bitmap's.
        if (op.bitmap) {
            put(out, "  bitmap %ux%u at %d,%d run %u\n", static_cast<unsigned>(op.bitmap->width),
                static_cast<unsigned>(op.bitmap->rows), static_cast<int>(op.x), static_cast<int>(op.y),
                static_cast<unsigned>(op.run));
        } else {
            put(out, "  bar %dx%d at %d,%d run %u\n", static_cast<int>(op.w), static_cast<int>(op.h),
                static_cast<int>(op.x), static_cast<int>(op.y), static_cast<unsigned>(op.run));
        }
    }
}

}  // namespace

// Call it only once all the passes have run. Breaking leaves a line's logical flag at 0, so a line
// that reordering hasn't handled would be looked up in the visual arrays. The text is only read,
// and out is appended to, never cleared.
void dump_layout(const VellixText &text, Array<char> &out) {
    dump_chars(text, out);
    dump_runs(text, out);
    dump_shaping(text, out);
    dump_lines(text, out);
    dump_reordering(text, out);
    dump_positions(text, out);
    dump_draw(text, out);
}

}  // namespace vellix::detail
