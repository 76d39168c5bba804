// UNICODE text units and the conversions of the other text forms into it.
#pragma once

#include "core/common.h"

#include <cstdlib>
#include <memory>

namespace vellix::detail {

// A UNICODE unit holds its code point high byte first in memory, whatever
// the machine's byte order.
inline Uint16 unit_value(const Uint16 *unit) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(unit);
    return static_cast<Uint16>((bytes[0] << 8) | bytes[1]);
}

inline void store_unit(Uint16 *unit, unsigned value) {
    unsigned char *bytes = reinterpret_cast<unsigned char *>(unit);
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
}

// Newly allocated UNICODE copies (malloc; the caller frees them), null when
// memory runs out.  Each byte of ASCII text is the code point of its value;
// each WIDE unit is a code point in the machine's byte order.
Uint16 *ascii_to_unicode(const char *text);
Uint16 *wide_to_unicode(const Uint16 *text);

struct FreeUnits {
    void operator()(Uint16 *units) const { std::free(units); }
};

// The WIDE, ASCII and UTF-8 entry points all come down to this: a null or
// empty text returns 0 and touches nothing; otherwise the whole text is
// converted into a temporary UNICODE copy, handed to call (the UNICODE entry
// point with the caller's other arguments) and freed when it returns.  A
// missing source description returns -1 before anything is converted, and
// a copy that can't be had returns -1 with SDL's out-of-memory error.
template <class Unit, class Call>
int through_unicode_copy(const Unit *text, const FontDesc *src, Uint16 *(*convert)(const Unit *), Call call) {
    if (!text || text[0] == 0) return 0;
    if (!src) return -1;
    const std::unique_ptr<Uint16, FreeUnits> copy(convert(text));
    if (!copy) {
        SDL_OutOfMemory();
        return -1;
    }
    return call(static_cast<const Uint16 *>(copy.get()));
}

}  // namespace vellix::detail
