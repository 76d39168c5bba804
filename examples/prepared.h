// Prepared texts for the showcase: an owner that frees them, and the options
// record filled from the few fields a section sets.
#pragma once

#include "vellix.h"

#include <memory>

namespace showcase {

struct TextFree {
    void operator()(VellixText *text) const { VellixTextFree(text); }
};
using Prepared = std::unique_ptr<VellixText, TextFree>;

struct Layout {
    Sint32 wrap_width = 0;
    Sint32 max_lines = 0;
    Sint32 align = VELLIX_ALIGN_LEFT;
    Sint32 tab_width = 0;
    Uint32 flags = 0;
    const char *language = nullptr;
    const char *const *fallbacks = nullptr;

    VellixTextOptions options() const {
        VellixTextOptions o = {wrap_width, max_lines, align, tab_width, flags, language, fallbacks};
        return o;
    }
};

inline Prepared prepare_markup(const char *markup, const FontDesc &desc, const Layout &layout = Layout()) {
    const VellixTextOptions o = layout.options();
    return Prepared(VellixTextFromMarkup(markup, &desc, nullptr, &o));
}

inline Prepared prepare_utf8(const char *text, const FontDesc &desc, const Layout &layout = Layout()) {
    const VellixTextOptions o = layout.options();
    return Prepared(VellixTextFromUTF8(text, &desc, nullptr, &o));
}

// The box of a prepared text: {0, 0} for none.
struct Size {
    int w = 0, h = 0;
};
inline Size size_of(const VellixText *text) {
    Sint32 w = 0, h = 0;
    if (!text || VellixTextGetSize(text, &w, &h) != 0) return Size();
    return Size{int(w), int(h)};
}

}  // namespace showcase
