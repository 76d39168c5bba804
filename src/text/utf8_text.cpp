// UTF-8 decoding and the UTF-8 drawing and measuring entry points.
#include "text/utf8_text.h"

#include "core/text_forms.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vellix::detail {

// Well-formed sequences, by their first byte: 00..7F alone; C2..DF and one
// continuation byte; E0..EF and two; F0..F4 and three.  A continuation byte
// lies in 80..BF, except that the second byte is narrowed after E0 (A0..BF:
// no overlong forms), ED (80..9F: no surrogates), F0 (90..BF: no overlong
// forms) and F4 (80..8F: nothing above U+10FFFF).  C0, C1 and F5..FF never
// start a sequence.  Checking each byte against its range as it comes is what
// makes a malformed sequence end at its maximal malformed subsequence.
std::size_t decode_utf8_full(const unsigned char *text, unsigned *code_point) {
    const unsigned lead = text[0];
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned value = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        *code_point = replacement_character;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned byte = text[i];
        if (byte < low || byte > high) {
            *code_point = replacement_character;
            return i;
        }
        value = (value << 6) | (byte & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    *code_point = value;
    return length;
}

std::size_t decode_utf8(const unsigned char *text, unsigned *code_point) {
    const std::size_t length = decode_utf8_full(text, code_point);
    if (*code_point > 0xFFFF) *code_point = replacement_character;
    return length;
}

// Every code point takes at least one byte, so the byte count bounds the
// units.
Uint16 *utf8_to_unicode(const char *text) {
    const std::size_t length = std::strlen(text);
    auto *out = static_cast<Uint16 *>(std::malloc((length + 1) * sizeof(Uint16)));
    if (!out) return nullptr;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    std::size_t units = 0;
    for (std::size_t at = 0; bytes[at] != 0;) {
        unsigned code_point = 0;
        at += decode_utf8(bytes + at, &code_point);
        store_unit(&out[units++], code_point);
    }
    out[units] = 0;
    return out;
}

}  // namespace vellix::detail

// Like their ASCII and WIDE siblings, the UTF-8 calls touch nothing for an
// empty text and refuse a missing source description.
extern "C" VELLIX_API int SDL_GetTextSizeUTF8(const char *text, const FontDesc *src, FontDesc *dst,
                                              Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                              Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                              Sint32 *descent) {
    return vellix::detail::through_unicode_copy(text, src, vellix::detail::utf8_to_unicode, [&](const Uint16 *units) {
        return SDL_GetTextSizeUNICODE(units, src, dst, width, max_rows, max_top, line_skip, height, ascent,
                                      descent);
    });
}

extern "C" VELLIX_API int SDL_RenderTextUTF8(SDL_Surface *surface, int x, int y, const char *text,
                                             const FontDesc *src, FontDesc *dst) {
    return vellix::detail::through_unicode_copy(text, src, vellix::detail::utf8_to_unicode, [&](const Uint16 *units) {
        return SDL_RenderTextUNICODE(surface, x, y, units, src, dst);
    });
}
