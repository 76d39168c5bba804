// Fonts held in memory for the fuzz targets, and a load filter that serves
// them by short names, so that a fuzzed name tag reaches a real font with a
// few bytes.
#pragma once

#include "vellix.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace vfuzz {

struct FontBytes {
    const unsigned char *data;
    std::size_t size;
};

// Reads the fixture fonts and DejaVu Sans once; aborts when one is missing,
// since a fuzzer without its fonts would explore nothing.
void load_fonts();

// The bytes of a font by its short name, or {nullptr, 0}.
FontBytes font(const char *name);

// The load filter: serves the fonts below from memory through
// SDL_RWFromConstMem, and "font.ttf" (the default description) as
// vellix-test.ttf unless default_font_available is false.  Any other name
// is a missing font.
//
//   "t" vellix-test.ttf       "n" vellix-test-nokern.ttf
//   "c" vellix-test-collection.ttc (2 faces)
//   "u" vellix-thin-underline.ttf  "l" vellix-test-tall.ttf
//   "d" DejaVu Sans           "b" vellix-test-bitmap.bdf (not scalable)
//   "x" not-a-font.ttf (FreeType error 2)
//   "o" vellix-test-colr.ttf (a layered colour glyph at U+E000)
SDL_RWops *memory_filter(const char *name);
extern bool default_font_available;

// One extra font served under the name "fuzz" by memory_filter.
void set_extra_font(const unsigned char *data, std::size_t size);

// Redirects standard output to /dev/null: the library's diagnostics would
// otherwise dominate the time of each run.
void silence_stdout();

}  // namespace vfuzz

namespace vfuzz {

// A software surface of the given depth (8, 16, 24 or 32; 33 stands for 32
// bits with an alpha channel), filled with a pattern so that any pixel
// written shows.  Aborts when SDL can't make it.
SDL_Surface *make_surface(int width, int height, int depth);

// A copy of a surface's pixels, to tell later what drawing changed.
struct Snapshot {
    unsigned char *pixels = nullptr;
    std::size_t size = 0;
    explicit Snapshot(const SDL_Surface *surface);
    ~Snapshot();
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;
    void restore(SDL_Surface *surface) const;
};

// True when no pixel outside the surface's clip rectangle differs from the
// snapshot.
bool unchanged_outside_clip(const SDL_Surface *surface, const Snapshot &before);

// The value of a UNICODE unit (big-endian in memory).
inline unsigned value_of(const Uint16 *unit) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(unit);
    return (static_cast<unsigned>(bytes[0]) << 8) | bytes[1];
}

// Length of the tag at text[0] as the tag syntax gives it, or -1 when the
// text's terminator comes before the tag's last unit.
inline long tag_length(const Uint16 *text) {
    long pos = 1;
    const auto take = [&](unsigned &value) {
        value = value_of(&text[pos]);
        if (value == 0) return false;
        ++pos;
        return true;
    };
    unsigned flags = 0, unit = 0;
    if (!take(flags)) return -1;
    flags &= 0xFF;
    if (flags == TAG_STEP_BACK) return 2;
    constexpr int kUnits[5] = {2, 2, 1, 3, 1};  // style, size, alpha, colour, face index
    for (int bit = 0; bit < 5; ++bit)
        if (flags & (1u << bit))
            for (int i = 0; i < kUnits[bit]; ++i)
                if (!take(unit)) return -1;
    if (flags & TAG_NAME) {
        do {
            if (!take(unit)) return -1;
        } while (unit != 1);
    }
    return pos;
}

// Writes code point v as UTF-8 at out and returns how many bytes that took
// (1 to 4); v is a valid scalar value, below 0x110000.
inline std::size_t put_utf8(unsigned v, unsigned char *out) {
    if (v < 0x80) {
        out[0] = static_cast<unsigned char>(v);
        return 1;
    }
    if (v < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (v >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (v & 0x3F));
        return 2;
    }
    if (v < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (v >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((v >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (v & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (v >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((v >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((v >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (v & 0x3F));
    return 4;
}

// Calls abort() when the condition is false, after naming the line of the
// check that failed: the fuzzer then keeps the input.
inline void check(bool condition, const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

}  // namespace vfuzz
