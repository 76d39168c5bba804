// The one walk over a UNICODE text that drawing and measuring share.
//
// Tags, control characters, the choice of face with its fallback to
// SDL_DefaultFont, the glyph index, kerning, the glyph and its advance (with
// the bold extra) are all handled here; a visitor only sees the result for
// each printable character.  Because the pen that drawing moves is the very
// value measuring reports as its width, the two agree by construction.
#pragma once

#include "core/font_desc.h"
#include "core/text_forms.h"
#include "fonts/face_cache.h"
#include "fonts/glyph_cache.h"

#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace vellix::detail {

// Which of the two callers is walking; they print the fallback messages
// differently (drawing ends them with a line break, measuring does not).
enum class WalkMessages {
    drawing,
    measuring,
};

// One printable character as the walk laid it out.
struct WalkStep {
    Uint32 code_point;
    FaceCacheEntry *face;          // the face in use, never null
    const GlyphCacheEntry *glyph;  // null when FreeType can't load the glyph
    Sint32 pen;                    // the pen before kerning
    Sint32 kerned_pen;             // where the glyph's origin goes
    Sint32 new_pen;                // kerned pen + advance (+ bold_offset), or the kerned pen without a glyph
    const Uint16 *at;              // the character's first unit in the text walked
    int units;                     // units it takes: 1, or 2 for a surrogate pair the rules join
};

// How a walk reads its text.  The plain drawing and measuring calls use the
// defaults; prepared text asks for the others.
struct WalkRules {
    // U+0008 starts a format tag; without tags it is a control character.
    bool tags = true;
    // A high surrogate followed by a low one is one code point above U+FFFF.
    bool surrogate_pairs = false;
    // A font that can't be opened swaps only the name and face index for
    // SDL_DefaultFont's, keeping size, colour, opacity, style and history;
    // only when that fails too does the whole default take over.
    bool swap_font_only = false;
    // Each character's glyph, kerning and advance are looked up; without,
    // the visitor gets the face alone (no glyph, the pen standing still),
    // for a caller that finds glyphs its own way (a shaper).
    bool glyphs = true;
};

// A visitor that also wants the control characters the walk skips defines
// control(work, code_point, at); the drawing and measuring visitors don't.
template <class Visitor, class = void>
struct sees_controls : std::false_type {};
template <class Visitor>
struct sees_controls<Visitor, std::void_t<decltype(std::declval<Visitor &>().control(
                                  std::declval<const FontDesc &>(), Uint32{}, std::declval<const Uint16 *>()))>>
    : std::true_type {};

// Pen arithmetic is signed 32-bit and wraps rather than overflowing.
inline Sint32 pen_add(Sint32 pen, Sint32 delta) {
    return static_cast<Sint32>(static_cast<Uint32>(pen) + static_cast<Uint32>(delta));
}

// A walk owns the working copy of the caller's description for one call.
//
// History: the working copy starts with the source's history, so the call
// takes over those records; the text pushes and pops on top of them.  The
// walk keeps count of how many records at the top the text itself pushed,
// so that a fallback to the default description, which replaces the whole
// working copy, can release them instead of leaking them.  The source's own
// records cut off by a fallback are kept aside: a call that ends well
// releases them, since nothing can reach them any more.  A call that fails
// with -1 writes no destination, with one exception: a destination that is
// also the source gets, in its history field, the source's records that are
// still alive, since a step back in the text may have released the newest
// ones and the description must not be left referring to released records.
// Otherwise the surviving records are released, as the source handed them
// over and nothing else can reach them.
// The memory a walk's working copy lives in.  One is kept between walks,
// so that a walk copies what its source holds (the fields and the name up
// to the key's last nonzero byte) instead of all 8 KB: the name's bytes
// from dirty on are known to be zero.
struct WorkBuffer {
    FontDesc desc;
    std::size_t dirty;
};

class TextWalk {
    // Where the working copy lives when no kept buffer can be had; declared
    // before work, which may refer to it.
    WorkBuffer own_;

public:
    TextWalk(const FontDesc &src, WalkMessages messages, WalkRules rules = WalkRules{});
    ~TextWalk();
    TextWalk(const TextWalk &) = delete;
    TextWalk &operator=(const TextWalk &) = delete;

    // Walks text from pen onwards, handing every printable character to
    // visitor.glyph(work, step) and every face that was looked up (not merely
    // reused) to visitor.face(entry).  Returns 0 with pen at the end of the
    // text, or -1 when neither the font in force nor the default font can be
    // opened.
    template <class Visitor>
    int run(const Uint16 *text, Sint32 &pen, Visitor &visitor);

    // The end of a walk that returned 0: the working copy goes to dst, or
    // without dst its history is released and unended tags are reported.
    void finish(FontDesc *dst);

    // The end of a walk that returned -1: when dst is src, only its history
    // changes, to the source's records still alive; otherwise those are
    // released.
    void abandon(FontDesc *dst, const FontDesc *src);

    // The end of a walk that returned 0 whose caller then failed: nothing
    // is printed and dst is not written, except that a dst that is src gets
    // the history the walk left, so that it refers to live records only.
    // Otherwise that history is released.
    void discard(FontDesc *dst, const FontDesc *src);

    FontDesc &work;

    // Counts what may have changed the working copy's font key or face
    // (tags, and faces looked up): while it stays, so do they.
    unsigned long changes() const { return changes_; }

    // The working copy's face when its key is known to be the face's (the
    // walk compared them since the key last changed); null when unknown.
    FaceCacheEntry *checked_face() const { return key_checked_ ? work.face : nullptr; }

private:
    int take_tag(const Uint16 *tag);
    FaceCacheEntry *resolve_face(bool &looked_up);
    void fall_back();
    bool swap_font();
    void print_fallback();

    WalkMessages messages_;
    WalkRules rules_;
    // The working copy's key may differ from its face's key only at the
    // start, after a tag and after a fallback; the 8200-byte comparison is
    // made then and skipped for the characters in between.
    bool key_checked_ = false;
    // The working copy's key digest, taken when a face is first resolved
    // after the key may have changed; valid while key_digested_ holds.
    KeyDigest key_digest_{};
    bool key_digested_ = false;
    // The working copy's face was found in the face cache by this walk, not
    // handed in with the source or the default description: being an entry
    // of the cache, it has the key of no other entry.
    bool face_found_ = false;
    std::size_t pushed_ = 0;
    FontChangeRecord *orphaned_ = nullptr;
    bool swapped_ = false;  // a swap of the font alone failed and printed the message
    unsigned long changes_ = 0;
    // The name bytes the source filled in, and whether the walk wrote the
    // name since (a tag, a swap or a fallback): the buffer's dirty extent
    // when it is given back.
    std::size_t name_bytes_ = 0;
    bool name_written_ = false;
};

template <class Visitor>
int TextWalk::run(const Uint16 *text, Sint32 &pen, Visitor &visitor) {
    Uint32 previous = 0;
    FaceCacheEntry *face = nullptr;
    for (const Uint16 *at = text;;) {
        const Uint32 code_point = unit_value(at);
        if (code_point == 0) return 0;
        if (code_point == 0x0008 && rules_.tags) {
            at += take_tag(at);
            continue;
        }
        // Other control characters leave pen, kerning state and face alone.
        if (code_point < 0x0020) {
            if constexpr (sees_controls<Visitor>::value) visitor.control(static_cast<const FontDesc &>(work), code_point, at);
            ++at;
            continue;
        }
        Uint32 character = code_point;
        int units = 1;
        if (rules_.surrogate_pairs && code_point >= 0xD800 && code_point < 0xDC00) {
            const Uint32 low = unit_value(at + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                character = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
                units = 2;
            }
        }

        // A walk run again starts without a face even when its key was
        // checked by the run before.
        if (!key_checked_ || !face) {
            bool looked_up = false;
            face = resolve_face(looked_up);
            if (!face) return -1;
            if (looked_up) visitor.face(*face);
        }

        Sint32 kerned_pen = pen;
        const GlyphCacheEntry *glyph = nullptr;
        Sint32 new_pen = kerned_pen;
        if (rules_.glyphs) {
            // Tags and control characters in between keep previous, so a
            // pair is kerned across them (in the new face, if a tag changed
            // it).
            const Uint32 index = char_index(face, character);
            if (face->kerning && previous && index) {
                kerned_pen = pen_add(pen, kerning_pixels(face, previous, index));
            }
            previous = index;
            glyph = vellix::detail::glyph(face, index);
            new_pen = kerned_pen;
            if (glyph) {
                new_pen = pen_add(new_pen, glyph->advance);
                if (work.style & STYLE_BOLD) new_pen = pen_add(new_pen, face->bold_offset);
            }
        }
        visitor.glyph(static_cast<const FontDesc &>(work),
                      WalkStep{character, face, glyph, pen, kerned_pen, new_pen, at, units});
        pen = new_pen;
        at += units;
    }
}

}  // namespace vellix::detail
