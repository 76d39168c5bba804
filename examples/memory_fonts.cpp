#include "memory_fonts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace showcase {
namespace {

const MemoryFonts *installed = nullptr;
const unsigned char *installed_data = nullptr;
std::size_t installed_size = 0;

Uint32 read_be32(const unsigned char *p) {
    return Uint32(p[0]) << 24 | Uint32(p[1]) << 16 | Uint32(p[2]) << 8 | p[3];
}

// Renames the 'kern' entry of an sfnt table directory.  FreeType finds
// tables by tag, so a face opened from the result has no kerning pairs and
// no kerning flag, and every glyph stays as it was.
void hide_kern_table(unsigned char *font, std::size_t size) {
    if (size < 12) return;
    const unsigned tables = unsigned(font[4]) << 8 | font[5];
    for (unsigned i = 0; i < tables && 12 + 16 * (i + 1) <= size; ++i) {
        unsigned char *record = font + 12 + 16 * i;
        if (read_be32(record) == 0x6B65726EU) std::memcpy(record, "xern", 4);  // 'kern'
    }
}

}  // namespace

MemoryFonts::~MemoryFonts() {
    if (installed == this) {
        VellixLoad_Filter = VellixFaceLoad_FileFilter;
        installed = nullptr;
        installed_data = nullptr;
    }
    std::free(data_);
}

bool MemoryFonts::install(const char *sans_path) {
    FILE *file = std::fopen(sans_path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    unsigned char *data = ok ? static_cast<unsigned char *>(std::malloc(std::size_t(size))) : nullptr;
    ok = data && std::fread(data, 1, std::size_t(size), file) == std::size_t(size);
    std::fclose(file);
    if (!ok) {
        std::free(data);
        return false;
    }
    hide_kern_table(data, std::size_t(size));
    std::free(data_);
    data_ = data;
    size_ = std::size_t(size);
    installed = this;
    installed_data = data_;
    installed_size = size_;
    VellixLoad_Filter = filter;
    return true;
}

// Runs once per face cache miss.  The data source it returns belongs to the
// face from then on and is closed when the library shuts down.
SDL_RWops *MemoryFonts::filter(const char *name) {
    if (installed_data && std::strcmp(name, kSansNoKernName) == 0)
        return SDL_RWFromConstMem(installed_data, int(installed_size));
    return VellixFaceLoad_FileFilter(name);
}

}  // namespace showcase
