// Making untrusted text inert: every format tag introducer removed in
// place, so the plain calls draw the text's characters and nothing else.
#include "core/common.h"
#include "core/text_forms.h"

#include <climits>
#include <cstddef>

namespace vellix::detail {
namespace {

constexpr unsigned kIntroducer = 0x0008;

// Drops every unit that introduces a tag, moving the rest down in place
// and ending the text again; returns the count removed, held to what an int
// can answer (the removal itself is always complete).
template <typename Unit, typename IsIntroducer>
int remove_introducers(Unit *text, IsIntroducer is_introducer) {
    std::size_t removed = 0;
    Unit *out = text;
    for (const Unit *in = text; *in != 0; ++in) {
        if (is_introducer(in)) {
            ++removed;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
    return removed > INT_MAX ? INT_MAX : static_cast<int>(removed);
}

}  // namespace
}  // namespace vellix::detail

// In UTF-8 only the byte 08 decodes to U+0008: every other form of it is
// an overlong sequence, which decodes to U+FFFD.  So dropping that byte is
// enough, and no byte of any other character is touched.
extern "C" VELLIX_API int VellixDisarmUTF8(char *text) {
    if (!text) {
        SDL_SetError("VellixDisarmUTF8: no text");
        return -1;
    }
    return vellix::detail::remove_introducers(
        text, [](const char *in) { return static_cast<unsigned char>(*in) == vellix::detail::kIntroducer; });
}

// Only a unit whose whole code point is U+0008 introduces a tag; U+0108 or
// U+0800 are characters like any other and stay.
extern "C" VELLIX_API int VellixDisarmUNICODE(Uint16 *text) {
    if (!text) {
        SDL_SetError("VellixDisarmUNICODE: no text");
        return -1;
    }
    return vellix::detail::remove_introducers(
        text, [](const Uint16 *in) { return vellix::detail::unit_value(in) == vellix::detail::kIntroducer; });
}
