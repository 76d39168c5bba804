// Colour images drawn through an ARGB surface and SDL's blitter.
#include "layout/colour_images.h"

namespace vellix::detail {
namespace {

// Converts a premultiplied BGRA bitmap into a temporary 32-bit surface with straight alpha, then
// blits that onto the target. Each pixel's colour is divided by its own alpha, while the caller's
// opacity is applied to the alpha alone. The wrapper class frees the temporary surface on return,
// so the blit must finish with it before then.
class OwnedSurface {
public:
    explicit OwnedSurface(SDL_Surface *surface) : surface_(surface) {}
    ~OwnedSurface() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    OwnedSurface(const OwnedSurface &) = delete;
    OwnedSurface &operator=(const OwnedSurface &) = delete;
    SDL_Surface *get() const { return surface_; }

private:
    SDL_Surface *surface_;
};

// One premultiplied channel made straight again, rounded to nearest.
constexpr Uint32 straight(Uint32 c, Uint32 a) {
    // a must not be zero. For c = 64 and a = 128 this gives (16320 + 64) / 128 = 128; a c above a
    // is capped, or it would spill into the next channel when packed.
    const Uint32 v = (c * 255 + a / 2) / a;
    return v > 255 ? 255 : v;
}

}  // namespace

int draw_colour_image(SDL_Surface *surface, const FT_Bitmap &bitmap, long long x, long long y, int alpha,
                      StrikeBlit blit) {
    if (bitmap.width == 0 || bitmap.rows == 0 || alpha <= 0) return 0;
    // SDL_Rect holds 16-bit positions and sizes, so larger values would wrap in the casts below.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767 || bitmap.width > 65535 || bitmap.rows > 65535) return 0;
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    const OwnedSurface image(SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00FF0000u, 0x0000FF00u,
                                                  0x000000FFu, 0xFF000000u));
    if (!image.get()) {
        SDL_OutOfMemory();
        return -1;
    }
    const auto opacity = static_cast<Uint32>(alpha > 255 ? 255 : alpha);
    for (int row = 0; row < h; ++row) {
        const Uint8 *in = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        auto *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(image.get()->pixels) +
                                               static_cast<std::ptrdiff_t>(row) * image.get()->pitch);
        for (int i = 0; i < w; ++i, in += 4) {
            const Uint32 a = in[3];
            if (a == 0) {
                // Also keeps a zero alpha from reaching the division in straight().
                out[i] = 0;
                continue;
            }
            // The colours below are divided by the unfaded a, so fading leaves them unchanged.
            const Uint32 faded = (a * opacity + 127) / 255;
            out[i] = faded << 24 | straight(in[2], a) << 16 | straight(in[1], a) << 8 | straight(in[0], a);
        }
    }
    SDL_Rect source{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect target{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    if (blit) {
        blit(image.get(), &source, surface, &target);
    } else {
        SDL_BlitSurface(image.get(), &source, surface, &target);
    }
    return 0;
}

}  // namespace vellix::detail
