// Readable markup into UNICODE text with format tags.
#include "text/markup.h"

#include "core/text_forms.h"
#include "text/utf8_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vellix::detail {
namespace {

// The syntax (documented for hosts in the README):
//   {b} {i} {u} {s}    add bold, italic, underline, strikethrough
//   {#rrggbb}          colour, hexadecimal components
//   {a=N}              opacity, 0 or 2..255
//   {size=N}           size, 1..65535
//   {size=+N}          size grown by N, 1..65535
//   {font=NAME}        font name, the bytes up to the closing brace
//   {face=N}           face index, 0..254
//   {/}                step back: closes the newest element still open
//   {{                 a literal brace; a lone } is literal anyway
// Every opening element becomes exactly one tag, so each {/} undoes exactly
// one element.  Elements left open at the end are allowed: they stay on the
// history of the drawing call, which hands them to its destination (carrying
// the change into the next call) or reports them as unended.
//
// Text runs are decoded like the UTF-8 entry points decode their text.  A raw
// U+0008 in them is refused: it would start a tag the markup doesn't know
// about, and the units after it would be read as that tag's parameters.

constexpr unsigned tag_introducer = 0x0008;
constexpr unsigned opacity_zero = 0x0001;    // the tag's value for opacity 0
constexpr unsigned component_zero = 0x0100;  // a non-zero unit whose low 8 bits are 0
constexpr unsigned name_end = 0x0001;
constexpr long max_size = 65535;
constexpr long max_face_index = 254;
constexpr std::size_t max_name_bytes = VELLIX_NAME_SIZE - 1;

// Collects units; counts them only while out is null.  Conversion runs twice
// over the same markup: once to check it and count, then to write exactly
// that many units.
struct Units {
    Uint16 *out;
    std::size_t count;
    // Prepared text's variant: code points above U+FFFF as surrogate pairs,
    // and the markup byte each unit comes from.
    bool pairs = false;
    Sint32 *offsets = nullptr;
    std::size_t source = 0;

    void put(unsigned value) {
        if (pairs && value > 0xFFFF) {
            put(0xD800 + ((value - 0x10000) >> 10));
            put(0xDC00 + ((value - 0x10000) & 0x3FF));
            return;
        }
        if (offsets) offsets[count] = static_cast<Sint32>(source);
        if (out) store_unit(&out[count], value);
        ++count;
    }
};

bool fail(std::size_t offset, const char *problem) {
    SDL_SetError("markup error at byte %d: %s", static_cast<int>(offset), problem);
    return false;
}

bool is_hex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hex_value(unsigned char c) {
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}

// A decimal number filling [begin, end) exactly, or -1.  Values above
// max_size are clamped to max_size + 1, which every range check refuses.
long parse_number(const unsigned char *begin, const unsigned char *end) {
    if (begin == end) return -1;
    long value = 0;
    for (const unsigned char *c = begin; c != end; ++c) {
        if (*c < '0' || *c > '9') return -1;
        value = value * 10 + (*c - '0');
        if (value > max_size) value = max_size + 1;
    }
    return value;
}

// Whether [begin, end) is the element name key followed by '='; on success
// *value points after the '='.
bool has_key(const unsigned char *begin, const unsigned char *end, const char *key,
             const unsigned char **value) {
    const std::size_t length = std::strlen(key);
    if (static_cast<std::size_t>(end - begin) <= length) return false;
    if (std::memcmp(begin, key, length) != 0 || begin[length] != '=') return false;
    *value = begin + length + 1;
    return true;
}

// For an unknown element that looks like one of two common slips, a hint
// at the fix, written after the problem; "" for every other element, whose
// message stays as it always was.  The slips: a closing element that names
// what it closes ({/b}: every element closes with {/}), and a known element
// name written with capitals ({B}, {Size=12}).
const char *slip_hint(const unsigned char *begin, const unsigned char *end) {
    if (begin[0] == '/') return "; close an element with {/}";
    // The name in lower case, with its '=' when a value follows.
    static constexpr const char *known[] = {"b", "i", "u", "s", "a=", "size=", "face=", "font="};
    char lower[6] = {};
    bool capitals = false;
    std::size_t length = 0;
    for (const unsigned char *c = begin; c != end; ++c) {
        if (length + 1 >= sizeof lower) return "";
        unsigned char letter = *c;
        if (letter >= 'A' && letter <= 'Z') {
            capitals = true;
            letter = static_cast<unsigned char>(letter - 'A' + 'a');
        }
        lower[length++] = static_cast<char>(letter);
        if (letter == '=') break;
    }
    if (!capitals) return "";
    for (const char *name : known) {
        if (std::strcmp(lower, name) == 0) return "; element names are lower case";
    }
    return "";
}

void put_style(Units &units, unsigned bits) {
    units.put(tag_introducer);
    units.put(TAG_STYLE);
    units.put(STYLE_ACTION_ADD);
    units.put(bits + 1);
}

// One element, its content between the braces in [begin, end); offset is
// where its opening brace stands in the markup.
bool convert_element(const unsigned char *begin, const unsigned char *end, std::size_t offset,
                     int &open, Units &units) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    const unsigned char *value = nullptr;

    if (length == 0) return fail(offset, "empty element {}");
    if (length == 1 && begin[0] == '/') {
        if (open == 0) return fail(offset, "{/} with no element open");
        --open;
        units.put(tag_introducer);
        units.put(TAG_STEP_BACK);
        return true;
    }

    if (length == 1 && (begin[0] == 'b' || begin[0] == 'i' || begin[0] == 'u' || begin[0] == 's')) {
        put_style(units, begin[0] == 'b'   ? STYLE_BOLD
                         : begin[0] == 'i' ? STYLE_ITALIC
                         : begin[0] == 'u' ? STYLE_UNDERLINE
                                           : STYLE_STRIKETHROUGH);
    } else if (begin[0] == '#') {
        if (length != 7) return fail(offset, "colour needs 6 hex digits, as in {#ff8000}");
        for (std::size_t i = 1; i < 7; ++i) {
            if (!is_hex(begin[i])) return fail(offset, "colour needs 6 hex digits, as in {#ff8000}");
        }
        units.put(tag_introducer);
        units.put(TAG_COLOR);
        for (std::size_t i = 1; i < 7; i += 2) {
            const unsigned component = hex_value(begin[i]) * 16 + hex_value(begin[i + 1]);
            units.put(component == 0 ? component_zero : component);
        }
    } else if (has_key(begin, end, "a", &value)) {
        const long opacity = parse_number(value, end);
        if (opacity < 0 || opacity > 255) return fail(offset, "opacity must be a number from 0 to 255");
        if (opacity == 1) return fail(offset, "opacity 1 can't be expressed; use 0 or 2");
        units.put(tag_introducer);
        units.put(TAG_ALPHA);
        units.put(opacity == 0 ? opacity_zero : static_cast<unsigned>(opacity));
    } else if (has_key(begin, end, "size", &value)) {
        unsigned action = SIZE_ACTION_SET;
        if (value != end && *value == '-') {
            return fail(offset, "sizes can only grow; set a smaller size with {size=N}");
        }
        if (value != end && *value == '+') {
            action = SIZE_ACTION_ADD;
            ++value;
        }
        const long size = parse_number(value, end);
        if (size < 1 || size > max_size) {
            return fail(offset, action == SIZE_ACTION_ADD ? "size step must be a number from 1 to 65535"
                                                          : "size must be a number from 1 to 65535");
        }
        units.put(tag_introducer);
        units.put(TAG_SIZE);
        units.put(action);
        units.put(static_cast<unsigned>(size));
    } else if (has_key(begin, end, "face", &value)) {
        const long index = parse_number(value, end);
        if (index < 0 || index > max_face_index) return fail(offset, "face index must be a number from 0 to 254");
        units.put(tag_introducer);
        units.put(TAG_FACE_INDEX);
        units.put(static_cast<unsigned>(index) + 1);
    } else if (has_key(begin, end, "font", &value)) {
        // The name travels as bytes, as the load filter will see it; a UTF-8
        // file name keeps its encoded bytes, one unit each.
        if (static_cast<std::size_t>(end - value) > max_name_bytes) {
            return fail(offset, "font name longer than 8191 bytes");
        }
        for (const unsigned char *c = value; c != end; ++c) {
            if (*c < 0x20) return fail(offset, "control byte in font name");
        }
        units.put(tag_introducer);
        units.put(TAG_NAME);
        for (const unsigned char *c = value; c != end; ++c) units.put(*c);
        units.put(name_end);
    } else {
        char problem[96];
        // At most 16 bytes of the element are quoted: the message always fits.
        (void)std::snprintf(problem, sizeof problem, "unknown element {%.*s%s}%s",
                            static_cast<int>(length > 16 ? 16 : length), reinterpret_cast<const char *>(begin),
                            length > 16 ? "..." : "", slip_hint(begin, end));
        return fail(offset, problem);
    }
    ++open;
    return true;
}

bool convert(const unsigned char *markup, Units &units) {
    int open = 0;
    std::size_t at = 0;
    while (markup[at] != 0) {
        units.source = at;
        if (markup[at] == '{') {
            if (markup[at + 1] == '{') {
                units.put('{');
                at += 2;
                continue;
            }
            const unsigned char *begin = markup + at + 1;
            const unsigned char *end = begin;
            while (*end != 0 && *end != '}') ++end;
            if (*end == 0) return fail(at, "{ without a closing }");
            if (!convert_element(begin, end, at, open, units)) return false;
            at = static_cast<std::size_t>(end - markup) + 1;
            continue;
        }
        if (markup[at] == tag_introducer) return fail(at, "raw format tag byte 0x08; write markup elements");
        unsigned code_point = 0;
        const std::size_t taken =
            units.pairs ? decode_utf8_full(markup + at, &code_point) : decode_utf8(markup + at, &code_point);
        units.put(code_point);
        at += taken;
    }
    units.source = at;
    units.put(0);
    return true;
}

}  // namespace

Uint16 *markup_to_unicode(const char *markup) {
    if (!markup) {
        fail(0, "no markup (null text)");
        return nullptr;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(markup);
    Units counted{nullptr, 0};
    if (!convert(bytes, counted)) return nullptr;
    auto *out = static_cast<Uint16 *>(std::malloc(counted.count * sizeof(Uint16)));
    if (!out) {
        SDL_OutOfMemory();
        return nullptr;
    }
    Units written{out, 0};
    (void)convert(bytes, written);  // the same markup: it passed the first time
    return out;
}

Uint16 *markup_to_unicode_mapped(const char *markup, Sint32 **offsets) {
    if (!markup) {
        fail(0, "no markup (null text)");
        return nullptr;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(markup);
    Units counted{nullptr, 0};
    counted.pairs = true;
    if (!convert(bytes, counted)) return nullptr;
    auto *out = static_cast<Uint16 *>(std::malloc(counted.count * sizeof(Uint16)));
    auto *map = static_cast<Sint32 *>(std::malloc(counted.count * sizeof(Sint32)));
    if (!out || !map) {
        std::free(out);
        std::free(map);
        SDL_OutOfMemory();
        return nullptr;
    }
    Units written{out, 0};
    written.pairs = true;
    written.offsets = map;
    (void)convert(bytes, written);
    *offsets = map;
    return out;
}

}  // namespace vellix::detail

extern "C" VELLIX_API Uint16 *VellixMarkupToUNICODE(const char *markup) {
    return vellix::detail::markup_to_unicode(markup);
}
