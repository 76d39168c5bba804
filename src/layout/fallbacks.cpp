// The fallback chain: which face each character a face lacks is drawn from.
#include "layout/fallbacks.h"

#include "fonts/face_cache.h"

#include <hb.h>

namespace vellix::detail {
namespace {

constexpr Uint32 kZeroWidthJoiner = 0x200D;

// Characters that belong with the character before them in one cluster:
// marks, joiners and variation selectors take the face their base took.
bool joins_previous(Uint32 c) {
    if (c == kZeroWidthJoiner || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return false;
    }
}

}  // namespace

Fallbacks::Fallbacks(VellixText &text) : text_(text) {
    if (text.options.fallbacks)
        while (text.options.fallbacks[count_]) ++count_;
}

bool Fallbacks::assign(Uint32 first, Uint32 end) {
    FaceCacheEntry *previous = nullptr;  // the fallback face of the character before, if it took one
    for (Uint32 k = first; k < end; ++k) {
        Char &c = text_.chars[k];
        if (c.kind != CharKind::printable) {
            previous = nullptr;
            continue;
        }
        FaceCacheEntry *own = text_.runs[c.run].face;
        if (!own) continue;
        FaceCacheEntry *face = nullptr;
        if (previous && joins_previous(c.code_point) && char_index(previous, c.code_point) != 0) {
            face = previous;
        } else if (c.code_point > 0x0020 && char_index(own, c.code_point) == 0) {
            face = find(c.code_point, own->key.size);
        }
        previous = face;
        if (!face || face == own) continue;
        Uint32 run = 0;
        if (!run_in(c.run, face, run)) return false;
        c.run = run;
    }
    return true;
}

FaceCacheEntry *Fallbacks::find(Uint32 code_point, Sint32 size) {
    for (std::size_t i = 0; i < count_; ++i) {
        FaceCacheEntry *face = open(i, size);
        if (face && char_index(face, code_point) != 0) return face;
    }
    return nullptr;
}

// Opened without a message: a name that can't be opened is passed over.
FaceCacheEntry *Fallbacks::open(std::size_t i, Sint32 size) {
    for (const Opened &o : opened_)
        if (o.index == i && o.size == size) return o.face;
    const char *name = text_.options.fallbacks[i];
    FaceCacheEntry *face = nullptr;
    const std::size_t length = std::strlen(name);
    if (length < VELLIX_NAME_SIZE) {
        FontDesc probe;
        std::memset(&probe, 0, sizeof probe);
        std::memcpy(probe.name, name, length);
        probe.size = size;
        if (VellixGetFontFace(&probe) == 0) face = probe.face;
    }
    // Without room to remember it, it is simply looked up again.
    opened_.push(Opened{i, size, face});
    return face;
}

// The run like run_index but in face: one made earlier for the text, or a
// new one.  Runs may move in memory; indices stay.
bool Fallbacks::run_in(Uint32 run_index, FaceCacheEntry *face, Uint32 &out) {
    for (const Swap &s : swaps_) {
        if (s.from == run_index && s.face == face) {
            out = s.to;
            return true;
        }
    }
    Run run = text_.runs[run_index];
    run.face = face;
    run.colour = face->face && FT_HAS_COLOR(face->face);
    run.paint.bold_offset = face->bold_offset;
    run.underline_height = face->underline_height;
    if (run.strike) set_strike_bar(run, face);
    run.line_skip = face->line_skip;
    run.ascender = face->face && face->face->size ? static_cast<Sint32>(face->face->size->metrics.ascender >> 6) : 0;
    out = static_cast<Uint32>(text_.runs.size());
    return text_.runs.push(run) && swaps_.push(Swap{run_index, face, out});
}

}  // namespace vellix::detail
