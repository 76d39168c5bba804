// A load filter that serves one font from memory and passes every other name
// on to the file filter: how a host opens fonts it keeps in memory.
#pragma once

#include "vellix.h"

#include <cstddef>

namespace showcase {

// The name under which the in-memory copy of the sans font is served.  The
// copy has its kern table hidden, so it is the same face without kerning.
constexpr const char *kSansNoKernName = "memory:sans-without-kerning";

class MemoryFonts {
public:
    MemoryFonts() = default;
    MemoryFonts(const MemoryFonts &) = delete;
    MemoryFonts &operator=(const MemoryFonts &) = delete;
    // The faces opened from the buffer read it until SDL_DoneFreeType():
    // destroy this only after the library has been shut down.
    ~MemoryFonts();

    // Reads the font file, hides its kern table and installs the filter in
    // VellixLoad_Filter.  False when the file can't be read.
    bool install(const char *sans_path);

private:
    static SDL_RWops *filter(const char *name);

    unsigned char *data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace showcase
