// Fuzzes measuring and drawing whole texts, with their tags, in the four
// text forms, from descriptions with huge, negative and missing fonts, onto
// a small surface with a clip rectangle.
//
// Input: 10 bytes of settings, then the text as big-endian 16-bit units.
//   [0] bits 0-1 text form: UNICODE, WIDE, ASCII (low byte of each unit),
//                UTF-8 (each unit encoded)
//       bit  2   the default font ("font.ttf") is missing
//       bits 3-5 surface depth
//       bit  6   draw and measure once more with the same description as
//                source and destination, carrying its tags
//   [1] bits 0-3 the source's font name; bits 4-5 its face index
//   [2] bits 0-3 the source's size; bits 4-6 its style
//   [3] bits 0-2 the source's opacity; bit 3 with UTF-8: the units' low
//                bytes go in as raw UTF-8 bytes (malformed or not, tags
//                excepted); bits 4-7 the colour
//   [4..7] the clip rectangle (x, y, w, h)
//   [8..9] the pen column and the baseline row
//
// Names in tags reach the fonts of fuzz_support.h by one letter ("t", "d",
// ...), anything else is a missing font.  A size tag is a size the test
// itself could blow up: to keep runs fast, set sizes above kMaxSetSize are
// folded down and additions beyond kAddBudget turned into an unknown size
// action.  Large and negative sizes come in through the source description:
// up to 200 pixels, and beyond what FreeType accepts (65536, near INT_MAX,
// INT_MIN, negative).  An undo record keeps only the low 16 bits of a size,
// so the out-of-range sizes are chosen to come back small when a step back
// restores them.  Sizes near 65535 are left to extremes_test: there one
// glyph renders to hundreds of megabytes, which the glyph cache keeps by
// design, and a fuzzer would only report that as running out of memory.
// Texts are cut to kMaxUnits units, so that every input runs in about a
// millisecond.
//
// Checked, with abort():
//   - drawing leaves every pixel outside the clip rectangle unchanged;
//   - measuring and drawing the same text give the same result;
//   - the measured width is the pen's movement: the text is drawn followed
//     by a tag that switches to a known font, underline on, in a marker
//     colour, and a space; drawn twice in two marker colours, the pixels
//     that differ are exactly the space's underline bar, which starts where
//     the pen stopped;
//   - the line metrics keep their signs (line_skip, height, ascent >= 0,
//     descent <= 0).
#include "vellix.h"
#include "fuzz_support.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

using vfuzz::check;

constexpr std::size_t kSettings = 10;
constexpr std::size_t kMaxUnits = 256;
constexpr unsigned kMaxSetSize = 96;
constexpr unsigned kAddBudget = 64;
constexpr int kSurfaceWidth = 40;
constexpr int kSurfaceHeight = 24;

constexpr const char *kNames[16] = {"t", "n", "c", "u", "l", "d", "b", "x",
                                    "t", "d", "c", "font.ttf", "nope", "", "T", "t"};
constexpr int kFaceIndexes[4] = {0, 1, -1, 7};
constexpr int kSizes[16] = {14, 16, 0, 1, -65535, -65536 + 20, 7, 33, 60, 90, INT_MIN, 0x7FFF0010, 200, 65536, 3, 20};
constexpr int kDepths[8] = {32, 33, 16, 24, 8, 32, 16, 32};
constexpr int kAlphas[8] = {255, 0, 128, 1, 254, 77, 255, 255};
constexpr int kExtremes[8] = {INT_MIN, INT_MAX, -32768, 32767, 65536 + 5, -65536 - 3, 40000, -40000};

enum Form {
    kUnicode,
    kWide,
    kAscii,
    kUtf8,
};

int position(std::uint8_t byte, int span) {
    if (byte >= 248) return kExtremes[byte - 248];
    return byte % (span + 40) - 20;
}

// The text as code point values, ended by 0, and what it becomes in one
// text form.
struct Text {
    unsigned units[kMaxUnits + 64];
    std::size_t length = 0;

    void push(unsigned value) {
        if (length < sizeof units / sizeof units[0] - 1) units[length++] = value;
        units[length] = 0;
    }
};

struct Encoded {
    unsigned char bytes[4 * (kMaxUnits + 64) + 4];

    const Uint16 *wide() const { return reinterpret_cast<const Uint16 *>(bytes); }
    const char *chars() const { return reinterpret_cast<const char *>(bytes); }

    void encode(const Text &text, Form form, bool raw_utf8) {
        std::size_t at = 0;
        for (std::size_t i = 0; i <= text.length; ++i) {
            const unsigned v = text.units[i];
            switch (form) {
            case kUnicode:
                bytes[at++] = static_cast<unsigned char>(v >> 8);
                bytes[at++] = static_cast<unsigned char>(v);
                break;
            case kWide: {
                const Uint16 unit = static_cast<Uint16>(v);
                std::memcpy(bytes + at, &unit, 2);
                at += 2;
                break;
            }
            case kAscii: bytes[at++] = static_cast<unsigned char>(v); break;
            case kUtf8:
                if (raw_utf8) {
                    bytes[at++] = static_cast<unsigned char>(v);
                } else {
                    at += vfuzz::put_utf8(v, bytes + at);
                }
                break;
            }
        }
    }
};

// Parses the tag at units[at] by the tag syntax; returns its length, or 0
// when the text ends inside it.  When fold is set, rewrites its size
// parameter as the header says.
std::size_t scan_tag(unsigned *units, std::size_t at, bool fold, unsigned &added) {
    std::size_t pos = at + 1;
    if (units[pos] == 0) return 0;
    const unsigned flags = units[pos++] & 0xFF;
    if (flags == TAG_STEP_BACK) return 2;
    constexpr int kUnits[5] = {2, 2, 1, 3, 1};
    for (int bit = 0; bit < 5; ++bit) {
        if (!(flags & (1u << bit))) continue;
        for (int i = 0; i < kUnits[bit]; ++i)
            if (units[pos + i] == 0) return 0;
        if (bit == 1 && fold) {
            unsigned &action = units[pos];
            unsigned &value = units[pos + 1];
            if ((action & 0xFF) == SIZE_ACTION_SET && value > kMaxSetSize) value = value % kMaxSetSize + 1;
            if ((action & 0xFF) == SIZE_ACTION_ADD) {
                if (added + value > kAddBudget) action = 0x77;
                else added += value;
            }
        }
        pos += kUnits[bit];
    }
    if (flags & TAG_NAME) {
        for (;;) {
            if (units[pos] == 0) return 0;
            if (units[pos++] == 1) break;
        }
    }
    return pos - at;
}

// Folds the sizes of the text's tags and returns the length of its longest
// prefix that ends on no cut tag.
std::size_t prepare(Text &text) {
    unsigned added = 0;
    std::size_t at = 0;
    while (at < text.length) {
        if (text.units[at] != 0x0008) {
            ++at;
            continue;
        }
        const std::size_t length = scan_tag(text.units, at, true, added);
        if (length == 0) return at;
        at += length;
    }
    return text.length;
}

int measure(const Encoded &text, Form form, const FontDesc *src, FontDesc *dst, Sint32 metrics[7]) {
    Sint32 *m = metrics;
    switch (form) {
    case kUnicode: return SDL_GetTextSizeUNICODE(text.wide(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    case kWide: return SDL_GetTextSizeWIDE(text.wide(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    case kAscii: return SDL_GetTextSizeASCII(text.chars(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    default: return SDL_GetTextSizeUTF8(text.chars(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    }
}

int draw(SDL_Surface *surface, int x, int y, const Encoded &text, Form form, const FontDesc *src, FontDesc *dst) {
    switch (form) {
    case kUnicode: return SDL_RenderTextUNICODE(surface, x, y, text.wide(), src, dst);
    case kWide: return SDL_RenderTextWIDE(surface, x, y, text.wide(), src, dst);
    case kAscii: return SDL_RenderTextASCII(surface, x, y, text.chars(), src, dst);
    default: return SDL_RenderTextUTF8(surface, x, y, text.chars(), src, dst);
    }
}

void check_metrics(const Sint32 metrics[7]) {
    check(metrics[3] >= 0 && metrics[4] >= 0 && metrics[5] >= 0 && metrics[6] <= 0);
}

// The marker: a tag that sets underline alone, size 16, full opacity, the
// given colour, face 0 and vellix-test.ttf, then a space, whose underline
// bar is 4 pixels wide and 1 row high there.
void append_marker(Text &text, std::size_t at, unsigned r, unsigned g, unsigned b) {
    text.length = at;
    const unsigned marker[] = {0x08, 0x3F, STYLE_ACTION_SET, STYLE_UNDERLINE + 1, SIZE_ACTION_SET, 16, 255,
                               r, g, b, 1, 't', 1, ' '};
    for (unsigned unit : marker) text.push(unit);
}
constexpr int kMarkerBar = 4;

struct Settings {
    Form form;
    bool raw_utf8;
    int depth;
    bool carry;
    FontDesc src;
    SDL_Rect clip;
    int x, y;
};

void read_settings(const std::uint8_t *data, Settings &s) {
    s.form = static_cast<Form>(data[0] & 3);
    vfuzz::default_font_available = !(data[0] & 4);
    s.depth = kDepths[(data[0] >> 3) & 7];
    s.carry = data[0] & 0x40;

    FontDesc &d = s.src;
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.name, kNames[data[1] & 15]);
    d.face_index = kFaceIndexes[(data[1] >> 4) & 3];
    d.size = kSizes[data[2] & 15];
    d.style = (data[2] >> 4) & 7;
    d.alpha = kAlphas[data[3] & 7];
    s.raw_utf8 = s.form == kUtf8 && (data[3] & 8);
    const unsigned colour = data[3] >> 4;
    d.r = static_cast<Uint8>(colour * 17);
    d.g = static_cast<Uint8>(255 - colour * 13);
    d.b = static_cast<Uint8>(colour * 5 + 1);

    s.clip.x = static_cast<Sint16>(data[4] % 48 - 4);
    s.clip.y = static_cast<Sint16>(data[5] % 32 - 4);
    s.clip.w = static_cast<Uint16>(data[6] % 48);
    s.clip.h = static_cast<Uint16>(data[7] % 32);
    s.x = position(data[8], kSurfaceWidth);
    s.y = position(data[9], kSurfaceHeight);
}

// Pixels of surface that differ from other, which has the same format.
bool same_pixel(const SDL_Surface *a, const SDL_Surface *b, int x, int y) {
    const int bpp = a->format->BytesPerPixel;
    const auto *pa = static_cast<const unsigned char *>(a->pixels) + y * a->pitch + x * bpp;
    const auto *pb = static_cast<const unsigned char *>(b->pixels) + y * b->pitch + x * bpp;
    return std::memcmp(pa, pb, bpp) == 0;
}

bool in_int16(long value) { return value >= -32768 && value <= 32767; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    vfuzz::silence_stdout();
    vfuzz::load_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < kSettings) return 0;
    static Settings s;
    read_settings(data, s);

    static Text text;
    text.length = 0;
    text.units[0] = 0;
    for (std::size_t at = kSettings; at + 1 < size && text.length < kMaxUnits; at += 2) {
        unsigned unit = (static_cast<unsigned>(data[at]) << 8) | data[at + 1];
        if (s.form == kAscii || s.raw_utf8) unit &= 0xFF;
        if (s.raw_utf8 && unit == 0x08) unit = 0x09;  // raw UTF-8 carries no tags
        if (s.form == kUtf8 && unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
        if (unit == 0) break;
        text.push(unit);
    }
    const std::size_t clean = prepare(text);

    VellixLoad_Filter = vfuzz::memory_filter;
    check(SDL_InitFreeType() == 0);
    SDL_Surface *surface = vfuzz::make_surface(kSurfaceWidth, kSurfaceHeight, s.depth);
    SDL_SetClipRect(surface, &s.clip);
    const SDL_Rect clip = surface->clip_rect;
    const vfuzz::Snapshot pattern(surface);

    static Encoded encoded;
    static FontDesc carried;
    Sint32 metrics[7] = {};

    // The whole text, cut tags and all.
    encoded.encode(text, s.form, s.raw_utf8);
    const int measured = measure(encoded, s.form, &s.src, nullptr, metrics);
    if (measured == 0) check_metrics(metrics);
    check(draw(surface, s.x, s.y, encoded, s.form, &s.src, nullptr) == measured);
    check(vfuzz::unchanged_outside_clip(surface, pattern));
    if (s.carry) {
        std::memcpy(&carried, &s.src, sizeof carried);
        for (int round = 0; round < 2; ++round) {
            measure(encoded, s.form, &carried, &carried, metrics);
            draw(surface, s.x, s.y, encoded, s.form, &carried, &carried);
        }
        VellixClearFontChangeHistory(&carried);
        check(vfuzz::unchanged_outside_clip(surface, pattern));
    }

    // Pen movement: the clean prefix, then the marker in two colours.
    text.length = clean;
    text.units[clean] = 0;
    encoded.encode(text, s.form, s.raw_utf8);
    const int prefix = measure(encoded, s.form, &s.src, nullptr, metrics);
    const Sint32 width = metrics[0];

    append_marker(text, clean, 0x10, 0xF0, 0x20);
    encoded.encode(text, s.form, s.raw_utf8);
    pattern.restore(surface);
    const int first = draw(surface, s.x, s.y, encoded, s.form, &s.src, nullptr);
    check(first == prefix);
    check(vfuzz::unchanged_outside_clip(surface, pattern));
    SDL_Surface *first_image = vfuzz::make_surface(kSurfaceWidth, kSurfaceHeight, s.depth);
    std::memcpy(first_image->pixels, surface->pixels, static_cast<std::size_t>(surface->h) * surface->pitch);
    if (prefix == 0) {
        check(measure(encoded, s.form, &s.src, nullptr, metrics) == 0);
        check(metrics[0] == width + kMarkerBar);
    }

    append_marker(text, clean, 0xE0, 0x08, 0xD0);
    encoded.encode(text, s.form, s.raw_utf8);
    pattern.restore(surface);
    check(draw(surface, s.x, s.y, encoded, s.form, &s.src, nullptr) == prefix);

    const bool colours_differ = SDL_MapRGB(surface->format, 0x10, 0xF0, 0x20) != SDL_MapRGB(surface->format, 0xE0, 0x08, 0xD0);
    const long bar_x = static_cast<long>(s.x) + width;
    const bool exact = prefix == 0 && colours_differ && in_int16(s.x) && in_int16(s.y) && in_int16(bar_x) &&
                       in_int16(bar_x + kMarkerBar);
    for (int py = 0; py < surface->h; ++py) {
        for (int px = 0; px < surface->w; ++px) {
            const bool differs = !same_pixel(surface, first_image, px, py);
            const bool inside = px >= clip.x && px < clip.x + clip.w && py >= clip.y && py < clip.y + clip.h;
            if (!inside) check(!differs);
            if (exact) check(differs == (inside && py == s.y && px >= bar_x && px < bar_x + kMarkerBar));
        }
    }

    SDL_FreeSurface(first_image);
    SDL_FreeSurface(surface);
    SDL_DoneFreeType();
    VellixLoad_Filter = VellixFaceLoad_FileFilter;
    return 0;
}
