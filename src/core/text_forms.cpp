// The UNICODE text helpers and the ASCII and WIDE conversions.
#include "core/text_forms.h"

#include <cstdlib>
#include <cstring>

namespace vellix::detail {

Uint16 *ascii_to_unicode(const char *text) {
    const std::size_t length = std::strlen(text);
    auto *out = static_cast<Uint16 *>(std::malloc((length + 1) * sizeof(Uint16)));
    if (!out) return nullptr;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (std::size_t i = 0; i <= length; ++i) store_unit(&out[i], bytes[i]);
    return out;
}

Uint16 *wide_to_unicode(const Uint16 *text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    auto *out = static_cast<Uint16 *>(std::malloc((length + 1) * sizeof(Uint16)));
    if (!out) return nullptr;
    for (std::size_t i = 0; i <= length; ++i) store_unit(&out[i], text[i]);
    return out;
}

}  // namespace vellix::detail

extern "C" VELLIX_API int VellixUNICODEstrlen(const Uint16 *text) {
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// The unit is stored as the caller gives it: it is already in UNICODE form.
extern "C" VELLIX_API Uint16 *VellixUNICODEstrcatchar(Uint16 *text, int unit) {
    Uint16 *end = text + VellixUNICODEstrlen(text);
    end[0] = static_cast<Uint16>(unit);
    end[1] = 0;
    return end;
}
