/*
 * Serves fonts from memory, so that opening one again needs no file access. load_fonts reads the
 * table's files once, and memory_filter, installed as the library's load filter, wraps the bytes
 * kept under a name in a read-only SDL stream. Until load_fonts has run, the table's names give
 * null.
 */
#include "fuzz_fonts.h"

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
};

// Borrowed from the caller of set_extra_font, not copied: the bytes must outlive every stream
// opened on them.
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
    // An empty file or a failed ftell still allocates one byte; the size test below then aborts.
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

void load_fonts() {
    // Entries already loaded are skipped, so a repeated call reads nothing again.
    for (Served &font : served)
        if (!font.bytes.data) font.bytes = read_file(font.path);
}

FontBytes font(const char *name) {
    for (const Served &font : served)
        if (std::strcmp(font.name, name) == 0) return font.bytes;
    return {nullptr, 0};
}

void set_extra_font(const unsigned char *data, std::size_t size) { extra = {data, size}; }

SDL_RWops *memory_filter(const char *name) {
    FontBytes bytes = font(name);
    // The table has no "font.ttf", so with the flag off bytes stays null and the font counts as
    // missing.
    if (std::strcmp(name, "font.ttf") == 0 && default_font_available) bytes = font("t");
    if (std::strcmp(name, "fuzz") == 0) bytes = extra;
    if (!bytes.data) return nullptr;
    return SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
}

void silence_stdout() {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace vfuzz
