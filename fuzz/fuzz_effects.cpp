// Fuzzes styled drawing of prepared texts: random styles (sizes, flags,
// colours, outline widths, shadow offsets and blur radii, in range and
// out), drawn onto a surface with a clip rectangle and rendered as labels.
//
// Input: 16 bytes of settings, then markup (invalid markup is skipped).
//   [0] font: vellix-test.ttf, DejaVu Sans, the collection, the COLR font
//   [1] size 8 to 39;  [2] bit 0 RECOLOR, bit 1 OPACITY, bits 2-7 opacity
//   [3] recolour: red, and green and blue from it
//   [4] outline width: 0 to 15, or 64, 65 (refused), -1 (refused)
//   [5] outline alpha;  [6] [7] shadow offset (signed), 255 and 128 stand
//       for 16385 and -16385 (refused);  [8] blur radius 0 to 15, or 64,
//       65 (refused); [9] shadow alpha
//   [10..13] clip rectangle (x, y, w, h) on a 96 x 64 surface
//   [14] the text's top-left: low nibble x, high nibble y (signed)
//   [15] the style's size: whole, 0, 4, 8, 12, 20 or 28 bytes
//
// Checked, with abort():
//   - a refused style fails every call, sets SDL's error string and draws
//     nothing;
//   - drawing changes no pixel outside the clip rectangle nor outside the
//     styled ink box;
//   - the styled label covers the box and the ink box, and every pixel the
//     drawing changed has alpha in the label;
//   - a zero style (size set, nothing else) draws what VellixTextDraw
//     draws, within the text's box (which the plain drawing keeps to).
#include "vellix.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 96, kHeight = 64;

void check(bool ok) {
    if (!ok) std::abort();
}

Uint32 pixel(const SDL_Surface *s, int x, int y) {
    return static_cast<const Uint32 *>(s->pixels)[y * s->pitch / 4 + x];
}

bool started = false;

void start() {
    if (started) return;
    started = true;
    vfuzz::load_fonts();
    vfuzz::silence_stdout();
    SDL_Init(SDL_INIT_VIDEO);
}

int width_of(Uint8 b, bool radius) {
    switch (b) {
    case 253: return 64;
    case 254: return 65;
    case 255: return radius ? 65 : -1;
    default: return b % 16;
    }
}

int offset_of(Uint8 b) {
    if (b == 255) return 16385;
    if (b == 128) return -16385;
    return static_cast<Sint8>(b) / 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const Uint8 *data, std::size_t size) {
    if (size < 16) return 0;
    start();
    if (SDL_InitFreeType() != 0) return 0;
    VellixLoad_Filter = vfuzz::memory_filter;

    static const char *const fonts[] = {"t", "d", "c", "o"};
    FontDesc desc = SDL_DefaultFont;
    std::memset(desc.name, 0, sizeof desc.name);
    std::strcpy(desc.name, fonts[data[0] % 4]);
    desc.size = 8 + data[1] % 32;
    desc.r = 200, desc.g = 120, desc.b = 40;
    const std::string markup(reinterpret_cast<const char *>(data + 16), size - 16);
    VellixText *text = VellixTextFromMarkup(markup.c_str(), &desc, nullptr, nullptr);
    if (!text) {
        SDL_DoneFreeType();
        return 0;
    }

    VellixDrawStyle style;
    std::memset(&style, 0, sizeof style);
    static const Uint32 sizes[] = {sizeof(VellixDrawStyle), 0, 4, 8, 12, 20, 28};
    style.size = sizes[data[15] % 7];
    style.flags = data[2] & 3;
    style.opacity = static_cast<Uint8>(data[2] & 0xFC);
    style.r = data[3], style.g = static_cast<Uint8>(data[3] * 7), style.b = static_cast<Uint8>(data[3] * 13);
    style.outline = width_of(data[4], false);
    style.outline_r = 10, style.outline_g = 200, style.outline_alpha = data[5];
    style.shadow_x = offset_of(data[6]);
    style.shadow_y = offset_of(data[7]);
    style.shadow_blur = width_of(data[8], true);
    style.shadow_b = 90, style.shadow_alpha = data[9];
    // Fields past size count as 0.
    VellixDrawStyle seen;
    std::memset(&seen, 0, sizeof seen);
    std::memcpy(&seen, &style, style.size < sizeof seen ? style.size : sizeof seen);
    const bool refused =
        style.size < 8 || ((seen.flags & 3) && style.size < 12) || seen.outline < 0 || seen.outline > 64 ||
        seen.shadow_blur < 0 || seen.shadow_blur > 64 || seen.shadow_x > 16384 || seen.shadow_x < -16384 ||
        seen.shadow_y > 16384 || seen.shadow_y < -16384;

    SDL_Surface *surface = vfuzz::make_surface(kWidth, kHeight, 32);
    SDL_Rect clip{static_cast<Sint16>(data[10] % kWidth), static_cast<Sint16>(data[11] % kHeight),
                  static_cast<Uint16>(data[12] % kWidth), static_cast<Uint16>(data[13] % kHeight)};
    SDL_SetClipRect(surface, &clip);
    const int x = static_cast<Sint8>(static_cast<Uint8>(data[14] << 4)) / 4;
    const int y = static_cast<Sint8>(static_cast<Uint8>(data[14] & 0xF0)) / 4;
    const vfuzz::Snapshot before(surface);

    Sint32 ix = 0, iy = 0, iw = 0, ih = 0;
    const int ink = VellixTextGetStyledInkBox(text, &style, &ix, &iy, &iw, &ih);
    const int drew = VellixTextDrawStyled(surface, x, y, text, &style);
    SDL_Surface *label = VellixTextToSurfaceStyled(text, &style);
    if (refused) {
        check(ink == -1 && drew == -1 && !label && SDL_GetError()[0] != '\0');
        check(std::memcmp(surface->pixels, before.pixels, before.size) == 0);
    } else {
        check(ink == 0 && drew == 0);
        check(vfuzz::unchanged_outside_clip(surface, before));
        const auto *old = reinterpret_cast<const Uint32 *>(before.pixels);
        Sint32 bw = 0, bh = 0;
        VellixTextGetSize(text, &bw, &bh);
        const int lx = ix < 0 ? ix : 0, ly = iy < 0 ? iy : 0;
        if (label) {
            check(label->w == (bw > ix + iw ? bw : ix + iw) - lx);
            check(label->h == (bh > iy + ih ? bh : iy + ih) - ly);
        }
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                if (pixel(surface, col, row) == old[row * surface->pitch / 4 + col]) continue;
                check(col >= x + ix && col < x + ix + iw && row >= y + iy && row < y + iy + ih);
                if (label) check((pixel(label, col - x - lx, row - y - ly) >> 24) != 0);
            }
    }
    if (label) SDL_FreeSurface(label);

    // A zero style is the plain drawing, inside the box.
    VellixDrawStyle zero;
    std::memset(&zero, 0, sizeof zero);
    zero.size = sizeof zero;
    before.restore(surface);
    check(VellixTextDrawStyled(surface, x, y, text, &zero) == 0);
    SDL_Surface *plain = vfuzz::make_surface(kWidth, kHeight, 32);
    before.restore(plain);
    SDL_SetClipRect(plain, &clip);
    check(VellixTextDraw(plain, x, y, text) == 0);
    Sint32 bw = 0, bh = 0;
    VellixTextGetSize(text, &bw, &bh);
    for (int row = y < 0 ? 0 : y; row < y + bh && row < kHeight; ++row)
        for (int col = x < 0 ? 0 : x; col < x + bw && col < kWidth; ++col)
            check(pixel(surface, col, row) == pixel(plain, col, row));
    SDL_FreeSurface(plain);
    SDL_FreeSurface(surface);
    VellixTextFree(text);
    SDL_DoneFreeType();
    return 0;
}
