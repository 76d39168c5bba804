// Helpers of the prepared-text tests: an owning handle, the options record
// built field by field, the lines of a text as plain values, and all a host
// can read of a text's layout as one string.
#pragma once

#include "walk_helpers.h"

#include <memory>
#include <string>
#include <vector>

namespace layout {

struct FreeText {
    void operator()(VellixText *text) const { VellixTextFree(text); }
};
using Prepared = std::unique_ptr<VellixText, FreeText>;

inline VellixTextOptions options(Sint32 wrap = 0, Sint32 align = VELLIX_ALIGN_LEFT, Sint32 max_lines = 0,
                                 Sint32 tab_width = 0, Uint32 flags = 0) {
    VellixTextOptions o;
    std::memset(&o, 0, sizeof o);
    o.wrap_width = wrap;
    o.align = align;
    o.max_lines = max_lines;
    o.tab_width = tab_width;
    o.flags = flags;
    return o;
}

// A line as the tables write it.
struct LineBox {
    Sint32 x, y, width, height, baseline, start, length;
    bool operator==(const LineBox &o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && baseline == o.baseline &&
               start == o.start && length == o.length;
    }
};

inline std::ostream &operator<<(std::ostream &out, const LineBox &l) {
    return out << "{x " << l.x << ", y " << l.y << ", w " << l.width << ", h " << l.height << ", baseline "
               << l.baseline << ", source " << l.start << "+" << l.length << "}";
}

inline std::vector<LineBox> lines_of(const VellixText *text) {
    std::vector<LineBox> out;
    const int n = VellixTextGetLineCount(text);
    for (int i = 0; i < n; ++i) {
        VellixTextLine l;
        if (VellixTextGetLine(text, i, &l) != 0) break;
        out.push_back({l.x, l.y, l.width, l.height, l.baseline, l.start, l.length});
    }
    return out;
}

// The source ranges of the lines, "start+length" each.
inline std::string ranges_of(const VellixText *text) {
    std::string out;
    for (const LineBox &l : lines_of(text)) {
        if (!out.empty()) out += " ";
        out += std::to_string(l.start) + "+" + std::to_string(l.length);
    }
    return out;
}

// Everything a host can read of a text's layout: its size, lines, every
// caret, and the pixels of its label surface.
inline std::string state_of(const VellixText *text) {
    std::string out;
    Sint32 w = -1, h = -1;
    if (VellixTextGetSize(text, &w, &h) != 0) return "unusable";
    out += "size " + std::to_string(w) + "x" + std::to_string(h) + "\n";
    for (const layout::LineBox &l : lines_of(text)) {
        out += "line " + std::to_string(l.x) + "," + std::to_string(l.y) + " " + std::to_string(l.width) + "x" +
               std::to_string(l.height) + " b" + std::to_string(l.baseline) + " " + std::to_string(l.start) + "+" +
               std::to_string(l.length) + "\n";
    }
    out += "carets";
    for (Sint32 offset = 0;; ++offset) {
        Sint32 x = 0, y = 0, height = 0;
        if (VellixTextGetCaret(text, offset, &x, &y, &height) != 0) break;
        out += " " + std::to_string(x) + "," + std::to_string(y);
    }
    SDL_Surface *label = VellixTextToSurface(text);
    if (!label) return out + "\nno surface";
    std::size_t sum = 0;
    SDL_LockSurface(label);
    const auto *bytes = static_cast<const Uint8 *>(label->pixels);
    for (int y = 0; y < label->h; ++y) {
        for (int x = 0; x < label->w * 4; ++x) sum = sum * 131 + bytes[y * label->pitch + x];
    }
    SDL_UnlockSurface(label);
    out += "\nsurface " + std::to_string(label->w) + "x" + std::to_string(label->h) + " " + std::to_string(sum);
    SDL_FreeSurface(label);
    return out;
}

}  // namespace layout
