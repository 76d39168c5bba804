// UNICODE text units and the conversions of the other text forms into it.
#pragma once

#include "core/common.h"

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

}  // namespace vellix::detail
