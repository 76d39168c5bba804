/*
 * Reads font files into memory once and hands them out by short name as SDL streams, and builds
 * patterned surfaces whose pixels can be copied, compared and put back. load_fonts has to run
 * before font or memory_filter, because until then the table's entries hold null data and look
 * like missing fonts. The table, the extra font and the default-font flag are plain globals shared
 * by these functions. For drawing checks, a Snapshot is taken before drawing, then
 * unchanged_outside_clip compares the surface with it, and restore can bring the old pixels back.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vfuzz {
namespace {

struct Served {
    const char *name;
    const char *path;
    FontBytes bytes;
};

Served served[] = {
    {"t", VELLIX_FUZZ_FONT_DIR "/vellix-test.ttf", {}},
    {"n", VELLIX_FUZZ_FONT_DIR "/vellix-test-nokern.ttf", {}},
    {"c", VELLIX_FUZZ_FONT_DIR "/vellix-test-collection.ttc", {}},
    {"u", VELLIX_FUZZ_FONT_DIR "/vellix-thin-underline.ttf", {}},
    {"l", VELLIX_FUZZ_FONT_DIR "/vellix-test-tall.ttf", {}},
    {"d", VELLIX_FUZZ_DEJAVU_SANS, {}},
    {"b", VELLIX_FUZZ_FONT_DIR "/vellix-test-bitmap.bdf", {}},
    {"x", VELLIX_FUZZ_FONT_DIR "/not-a-font.ttf", {}},
    {"o", VELLIX_FUZZ_FONT_DIR "/vellix-test-colr.ttf", {}},
    // Class-based contexts that see across the space, in GSUB and GPOS.
    {"k", VELLIX_FUZZ_FONT_DIR "/vellix-test-class-gsub.ttf", {}},
    {"g", VELLIX_FUZZ_FONT_DIR "/vellix-test-class-gpos.ttf", {}},
};

// Starts with null data, so the name "fuzz" is a missing font until set_extra_font is called.
FontBytes extra{};

FontBytes read_file(const char *path) {
    std::FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "fuzz: cannot open %s\n", path);
        std::abort();
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // ftell gives -1 on failure, so the size is clamped to one byte here; the next test rejects
    // zero and negative sizes before fread sees them.
    auto *data = static_cast<unsigned char *>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
    if (!data || size <= 0 || std::fread(data, 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", path);
        std::abort();
    }
    std::fclose(file);
    return {data, static_cast<std::size_t>(size)};
}

}  // namespace

bool default_font_available = true;

// Entries that already have data are skipped, so repeated calls read nothing again. The buffers
// are never freed, which keeps pointers handed out by font and the streams over them valid.
void load_fonts() {
    for (Served &font : served)
        if (!font.bytes.data) font.bytes = read_file(font.path);
}

FontBytes font(const char *name) {
    for (const Served &font : served)
        if (std::strcmp(font.name, name) == 0) return font.bytes;
    return {nullptr, 0};
}

// Keeps only the pointer, so the caller's buffer must outlive every stream opened on it.
void set_extra_font(const unsigned char *data, std::size_t size) { extra = {data, size}; }

SDL_RWops *memory_filter(const char *name) {
    FontBytes bytes = font(name);
    // "font.ttf" is not in the table, so the lookup above left null data; with the flag false it
    // stays null and the font is reported missing.
    if (std::strcmp(name, "font.ttf") == 0 && default_font_available) bytes = font("t");
    if (std::strcmp(name, "fuzz") == 0) bytes = extra;
    if (!bytes.data) return nullptr;
    return SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
}

void silence_stdout() {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace vfuzz

namespace vfuzz {

SDL_Surface *make_surface(int width, int height, int depth) {
    SDL_Surface *surface = nullptr;
    switch (depth) {
    case 8: surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0); break;
    case 16: surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case 24: surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0); break;
    case 33:
        surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                       0xFF000000);
        break;
    // Depth 32 lands here, as does any depth not listed above.
    default: surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    }
    if (!surface) std::abort();
    auto *pixels = static_cast<unsigned char *>(surface->pixels);
    // Here x counts bytes, not pixels, and runs over the whole pitch, so row padding is filled
    // too. Values wrap at 256: byte 3 of row 2 gets 21 + 26 + 5 = 52.
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->pitch; ++x)
            pixels[y * surface->pitch + x] = static_cast<unsigned char>(x * 7 + y * 13 + 5);
    return surface;
}

Snapshot::Snapshot(const SDL_Surface *surface)
    : size(static_cast<std::size_t>(surface->h) * surface->pitch) {
    // An empty surface still gets one byte, so a null pointer can only mean that allocation
    // failed.
    pixels = static_cast<unsigned char *>(std::malloc(size ? size : 1));
    if (!pixels) std::abort();
    std::memcpy(pixels, surface->pixels, size);
}

Snapshot::~Snapshot() { std::free(pixels); }

// Copies the saved byte count without checking it, so the surface must have the height and pitch
// of the one captured.
void Snapshot::restore(SDL_Surface *surface) const { std::memcpy(surface->pixels, pixels, size); }

bool unchanged_outside_clip(const SDL_Surface *surface, const Snapshot &before) {
    // SDL keeps the clip rectangle within the surface.  Whole rows above and
    // below it, and the parts of its rows left and right of it, are
    // compared a run of bytes at a time.
    const SDL_Rect &clip = surface->clip_rect;
    const std::size_t bpp = surface->format->BytesPerPixel;
    // Counts visible pixels only, so padding between this and the pitch is not compared. With 3
    // bytes per pixel, width 10 and a clip at x 2 of width 3, a row inside the clip has bytes 0 to
    // 5 and 15 to 29 compared.
    const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * bpp;
    const std::size_t left = static_cast<std::size_t>(clip.x) * bpp;
    const std::size_t right = static_cast<std::size_t>(clip.x + clip.w) * bpp;
    const auto *now = static_cast<const unsigned char *>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * surface->pitch;
        // A clip of zero width or height makes every row count as outside, so whole rows are
        // compared.
        const bool row_inside = clip.w > 0 && y >= clip.y && y < clip.y + clip.h;
        if (!row_inside) {
            if (std::memcmp(now + row, before.pixels + row, row_bytes) != 0) return false;
            continue;
        }
        if (std::memcmp(now + row, before.pixels + row, left) != 0) return false;
        if (std::memcmp(now + row + right, before.pixels + row + right, row_bytes - right) != 0) return false;
    }
    return true;
}

}  // namespace vfuzz
