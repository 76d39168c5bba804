// The shadow's blur: three box passes down an 8-bit mask and then three
// across it, of radii adding up to the blur radius, each pass averaging
// 2r + 1 pixels (0 outside the mask) and rounding to nearest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellix::detail {

// Rows of a blurred mask start every kBlurPitchStep bytes apart at least:
// the passes down work on whole groups of that many columns.
constexpr std::size_t kBlurPitchStep = 16;

// Blurs the width x rows mask at pixels in place; rows are pitch bytes
// apart, pitch a multiple of kBlurPitchStep, and the columns from width to
// pitch hold 0 (they stay 0).  radius is at most 64.  False when its
// scratch memory can't be had, the mask then unchanged.
bool box_blur(std::uint8_t *pixels, std::size_t width, std::size_t rows, std::size_t pitch, int radius);

}  // namespace vellix::detail
