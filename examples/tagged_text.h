// Builds UNICODE text (16-bit big-endian units) with format tags in it, so
// the showcase can say what each tag does instead of spelling out units.
#pragma once

#include "vellix.h"

#include <cstddef>

namespace showcase {

class TaggedText {
public:
    TaggedText() { units_[0] = 0; }

    // Characters, one unit each; UTF-8 input is decoded (up to U+FFFF).
    TaggedText &text(const char *utf8);

    TaggedText &color(int r, int g, int b);
    TaggedText &alpha(int alpha);
    TaggedText &size_set(int size);
    TaggedText &size_add(int amount);
    TaggedText &style_add(int bits);
    TaggedText &style_remove(int bits);
    TaggedText &style_set(int bits);
    TaggedText &face_index(int index);
    TaggedText &font(const char *name);
    TaggedText &back();  // the step back: undoes the newest open change

    const Uint16 *units() const { return units_; }

private:
    void unit(unsigned value);
    void tag(unsigned flags);

    // The longest text the showcase writes is far below this.
    static constexpr std::size_t kCapacity = 1024;
    Uint16 units_[kCapacity + 1];
    std::size_t length_ = 0;
};

}  // namespace showcase
