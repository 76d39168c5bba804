// The fallback chain of a prepared text: the fonts of
// VellixTextOptions.fallbacks, tried in order for each character the face in
// force lacks.
#pragma once

#include "layout/prepared_text.h"

namespace vellix::detail {

// The chain's faces, opened from the face cache at the sizes asked for,
// once each per text, and the runs made for the characters that move to
// them.
class Fallbacks {
public:
    explicit Fallbacks(VellixText &text);
    Fallbacks(const Fallbacks &) = delete;
    Fallbacks &operator=(const Fallbacks &) = delete;

    bool any() const { return count_ > 0; }

    // Gives each printable character of [first, end) whose face lacks it
    // the run of the first fallback face that has it (font key: the name,
    // the size in force, face index 0; the paint in force); a mark, joiner
    // or variation selector goes with its base's face when that has it (a
    // joiner or variation selector even when it hasn't).
    // False when memory runs out.
    bool assign(Uint32 first, Uint32 end);

private:
    struct Opened {
        std::size_t index;
        Sint32 size;
        FaceCacheEntry *face;  // null: can't be opened
    };
    struct Swap {
        Uint32 from;
        FaceCacheEntry *face;
        Uint32 to;
    };

    FaceCacheEntry *find(Uint32 code_point, Sint32 size);
    FaceCacheEntry *open(std::size_t i, Sint32 size);
    bool run_in(Uint32 run_index, FaceCacheEntry *face, Uint32 &out);

    VellixText &text_;
    std::size_t count_ = 0;
    Array<Opened> opened_;
    Array<Swap> swaps_;
};

}  // namespace vellix::detail
