// Fuzzes font files: the input is the bytes of a font (the seeds are the
// fixture fonts), served from memory through a load filter.  Each run opens
// it through the face cache, then measures and draws a short text with it
// at one of a few sizes, face indexes and styles (chosen by the input's
// length) onto a small clipped surface.  Checked: no pixel outside the clip
// rectangle changes, drawing and measuring agree on success, and (under
// the sanitizers) no bad access and no leak.
#include "vellix.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstring>

namespace {

using vfuzz::check;

// "AVWx.p" U+00E9 'Z' ' ' U+00A0 'H' U+4E2D, in UNICODE byte order.
Uint16 text[13];

void make_text() {
    const unsigned code_points[] = {'A', 'V', 'W', 'x', '.', 'p', 0xE9, 'Z', ' ', 0xA0, 'H', 0x4E2D};
    for (std::size_t i = 0; i < 12; ++i) {
        auto *bytes = reinterpret_cast<unsigned char *>(&text[i]);
        bytes[0] = static_cast<unsigned char>(code_points[i] >> 8);
        bytes[1] = static_cast<unsigned char>(code_points[i]);
    }
    text[12] = 0;
}

// Pixels of glyph bitmap a pass may composite: about its tallest glyph
// times the text's width.
constexpr long long kInkBudget = 64 * 1024;

struct Pass {
    int size;
    int face_index;
    int style;
    int alpha;
};

constexpr Pass kPasses[] = {
    {16, 0, 0, 255},
    {14, 1, STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE, 128},
    {40, 0, STYLE_ITALIC, 255},
};

SDL_Surface *surface;
const vfuzz::Snapshot *pattern;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    vfuzz::silence_stdout();
    vfuzz::load_fonts();
    make_text();
    surface = vfuzz::make_surface(48, 24, 32);
    SDL_Rect clip = {4, 3, 40, 18};
    SDL_SetClipRect(surface, &clip);
    pattern = new vfuzz::Snapshot(surface);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const unsigned char empty = 0;
    vfuzz::set_extra_font(size ? data : &empty, size);
    VellixLoad_Filter = vfuzz::memory_filter;
    vfuzz::default_font_available = true;
    check(SDL_InitFreeType() == 0);
    pattern->restore(surface);

    // One pass per input, chosen by its length: the passes differ in what
    // the library does with a face, not in what FreeType parses, so a font
    // needs only one of them to be explored.
    const Pass &pass = kPasses[size % (sizeof kPasses / sizeof kPasses[0])];
    static FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.r = 200;
    desc.g = 100;
    desc.b = 50;
    desc.alpha = pass.alpha;
    desc.style = pass.style;
    desc.size = pass.size;
    desc.face_index = pass.face_index;
    std::strcpy(desc.name, "fuzz");

    // A font whose units per em shrank under mutation, while its outlines
    // kept their 2048-unit coordinates, scales them into glyphs of thousands
    // of pixels: valid work, but every draw then writes a whole bitmap of a
    // hundred megabytes, far too slow under instrumentation to leave time
    // for anything else.  Such a font is only opened; huge glyphs have tests
    // of their own.
    // A font that can't be opened falls back to the default, as a host
    // would see it.
    const bool opened = VellixGetFontFace(&desc) == 0;
    if (!opened || desc.face->face->units_per_EM >= 256) {
        Sint32 width = 0, rows = 0;
        const int measured = SDL_GetTextSizeUNICODE(text, &desc, nullptr, &width, &rows, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
        // Compositing writes every glyph's whole bitmap, however little of it
        // the clip keeps; a mutated font whose glyphs are hundreds of pixels
        // big would spend each run there and explore nothing else.
        const long long span = width < 0 ? -static_cast<long long>(width) : width;
        if (measured != 0 || static_cast<long long>(rows) * (span + rows) <= kInkBudget) {
            const int drawn = SDL_RenderTextUNICODE(surface, 6, 16, text, &desc, nullptr);
            check(measured == drawn);
            check(vfuzz::unchanged_outside_clip(surface, *pattern));
        }
    }

    SDL_DoneFreeType();
    VellixLoad_Filter = VellixFaceLoad_FileFilter;
    return 0;
}
