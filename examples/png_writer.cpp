// PNG output through libpng.  Pixels are read through SDL_GetRGB, so any
// surface format SDL knows (8 to 32 bits) comes out in its true colours.
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace showcase {
namespace {

// Gives the raw pixel in the surface's own format, a palette index for 8 bits, so the value means
// nothing until SDL_GetRGB decodes it with the same format. Rows are found by pitch, which may
// exceed width times pixel size.
Uint32 read_pixel(const SDL_Surface *surface, int x, int y) {
    const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
    switch (surface->format->BytesPerPixel) {
    case 1: return row[x];
    case 2: {
        Uint16 v;
        // Copied rather than read through a Uint16 pointer, which would need an aligned address.
        std::memcpy(&v, row + 2 * x, 2);
        return v;
    }
    case 3: {
        const Uint8 *p = row + 3 * x;
        // Bytes 10 20 30 (hex) become 0x302010 on a little-endian machine and 0x102030 on a
        // big-endian one.
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16
                                               : Uint32(p[2]) | Uint32(p[1]) << 8 | Uint32(p[0]) << 16;
    }
    default: {
        Uint32 v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

// libpng reports errors by longjmp; everything that must be released is
// held outside the jump so the failure path can free it.
struct PngFile {
    FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;

    ~PngFile() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        std::free(row);
        if (file) std::fclose(file);
    }
};

}  // namespace

bool write_png(const SDL_Surface *surface, const char *path) {
    PngFile out;
    out.file = std::fopen(path, "wb");
    if (!out.file) {
        std::fprintf(stderr, "can't create %s\n", path);
        return false;
    }
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (out.png) out.info = png_create_info_struct(out.png);
    out.row = static_cast<png_bytep>(std::malloc(std::size_t(surface->w) * 3));
    if (!out.png || !out.info || !out.row) {
        std::fprintf(stderr, "out of memory writing %s\n", path);
        return false;
    }
    // A libpng error in any later call lands here. The file is closed before it is removed, and
    // the pointer is cleared so that ~PngFile doesn't close it again.
    if (setjmp(png_jmpbuf(out.png))) {
        std::fprintf(stderr, "libpng failed writing %s\n", path);
        std::fclose(out.file);
        out.file = nullptr;
        std::remove(path);
        return false;
    }
    png_init_io(out.png, out.file);
    // 8 bits in each of three channels matches the row buffer's 3 bytes per pixel.
    png_set_IHDR(out.png, out.info, surface->w, surface->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);

    SDL_Surface *source = const_cast<SDL_Surface *>(surface);
    // Remembers whether a lock was really taken, so the unlock below stays paired with it.
    const bool locked = SDL_MUSTLOCK(source) && SDL_LockSurface(source) == 0;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Uint8 *rgb = out.row + 3 * x;
            SDL_GetRGB(read_pixel(surface, x, y), surface->format, &rgb[0], &rgb[1], &rgb[2]);
        }
        png_write_row(out.png, out.row);
    }
    if (locked) SDL_UnlockSurface(source);
    png_write_end(out.png, nullptr);

    // Closing flushes the last buffered bytes, so a full disk may show up only here. The stream is
    // gone even when fclose fails, hence the cleared pointer on both paths.
    if (std::fclose(out.file) != 0) {
        out.file = nullptr;
        std::fprintf(stderr, "can't finish %s\n", path);
        std::remove(path);
        return false;
    }
    out.file = nullptr;
    return true;
}

}  // namespace showcase
