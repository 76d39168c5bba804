// The shadow's blur: three box passes down an 8-bit mask and then three
// across it, of radii adding up to the blur radius, each pass averaging
// 2r + 1 pixels (0 outside the mask) and rounding to nearest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellix::detail {

// A blurred mask is padded to whole blocks of kBlurStep x kBlurStep
// pixels: the passes work on kBlurStep columns at a time, and the passes
// across on the mask transposed a block at a time.
constexpr std::size_t kBlurStep = 16;

// The pitch and the rows of the buffer a mask of width x rows is blurred in.
constexpr std::size_t blur_pitch(std::size_t width) { return (width + kBlurStep - 1) / kBlurStep * kBlurStep; }
constexpr std::size_t blur_rows(std::size_t rows) { return (rows + kBlurStep - 1) / kBlurStep * kBlurStep; }

// Blurs the width x rows mask at pixels in place.  The buffer holds
// blur_rows(rows) rows pitch = blur_pitch(width) bytes apart, its pixels
// outside the mask 0 (they stay 0).  radius is at most 64.  False when
// its scratch memory can't be had, the mask then unchanged.
bool box_blur(std::uint8_t *pixels, std::size_t width, std::size_t rows, std::size_t pitch, int radius);

}  // namespace vellix::detail
