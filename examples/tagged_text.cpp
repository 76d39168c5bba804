/*
 * Builds a zero-terminated string of big-endian 16-bit units in which format tags are mixed with
 * text. Every method appends through unit, which keeps the terminator in place, and tags begin
 * with U+0008 and a flag unit. The builders return the object, so calls chain in reading order,
 * and back adds a tag that undoes the newest open change.
 */
#include "tagged_text.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace showcase {

// Appends one unit. At kCapacity it aborts rather than cut the text; the last unit accepted puts
// the terminator at index kCapacity, so the array needs one element more than that.
void TaggedText::unit(unsigned value) {
    if (length_ == kCapacity) {
        std::fprintf(stderr, "showcase text too long\n");
        std::abort();
    }
    // UNICODE text keeps the high byte first in memory on every machine.
    Uint8 *bytes = reinterpret_cast<Uint8 *>(&units_[length_]);
    bytes[0] = Uint8(value >> 8);
    bytes[1] = Uint8(value);
    units_[++length_] = 0;
}

void TaggedText::tag(unsigned flags) {
    unit(0x0008);
    unit(flags);
}

TaggedText &TaggedText::text(const char *utf8) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8);
    while (*p) {
        unsigned cp = *p++;
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2
                                : cp >= 0xC0   ? 1
                                               : 0;
        // Keeps the lead byte's payload bits: for E2 82 AC, more is 2, the mask is 0x0F, and the
        // loop builds 2, 0x82, 0x20AC. A sequence cut short stops at the first byte that doesn't
        // continue it, the final zero included.
        if (more) cp &= 0x3F >> more;
        while (more-- > 0 && (*p & 0xC0) == 0x80) cp = cp << 6 | (*p++ & 0x3F);
        // A unit holds 16 bits, so a code point above 0xFFFF becomes one replacement character.
        unit(cp > 0xFFFF ? 0xFFFD : cp);
    }
    return *this;
}

// A parameter unit can't be 0 (that ends the text): a colour component of 0
// is written as U+0100, whose low byte is 0, and an opacity of 0 as 1.
TaggedText &TaggedText::color(int r, int g, int b) {
    tag(TAG_COLOR);
    for (int c : {r, g, b}) unit(c ? unsigned(c) : 0x100);
    return *this;
}

TaggedText &TaggedText::alpha(int alpha) {
    tag(TAG_ALPHA);
    unit(alpha ? unsigned(alpha) : 1);
    return *this;
}

TaggedText &TaggedText::size_set(int size) {
    tag(TAG_SIZE);
    unit(SIZE_ACTION_SET);
    unit(unsigned(size));
    return *this;
}

TaggedText &TaggedText::size_add(int amount) {
    tag(TAG_SIZE);
    unit(SIZE_ACTION_ADD);
    // A negative amount keeps its low 16 bits, so -2 is stored as 0xFFFE. An amount of 0 would be
    // the unit that ends the text.
    unit(unsigned(amount));
    return *this;
}

TaggedText &TaggedText::style_add(int bits) {
    tag(TAG_STYLE);
    unit(STYLE_ACTION_ADD);
    // Stored one higher, so that a style of 0 doesn't end the text; face_index shifts its index
    // likewise.
    unit(unsigned(bits) + 1);
    return *this;
}

TaggedText &TaggedText::style_remove(int bits) {
    tag(TAG_STYLE);
    unit(STYLE_ACTION_REMOVE);
    unit(unsigned(bits) + 1);
    return *this;
}

TaggedText &TaggedText::style_set(int bits) {
    tag(TAG_STYLE);
    unit(STYLE_ACTION_SET);
    unit(unsigned(bits) + 1);
    return *this;
}

TaggedText &TaggedText::face_index(int index) {
    tag(TAG_FACE_INDEX);
    unit(unsigned(index) + 1);
    return *this;
}

TaggedText &TaggedText::font(const char *name) {
    tag(TAG_NAME);
    // Name bytes go in one per unit without UTF-8 decoding, and U+0001 marks where the name stops.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) unit(*p);
    unit(0x0001);
    return *this;
}

TaggedText &TaggedText::back() {
    tag(TAG_STEP_BACK);
    return *this;
}

}  // namespace showcase
