// What the Pango peer (pango_peer.cpp) shares with the prepared-text
// benchmarks: the CJK paragraph and its wrap width.
#pragma once

#include <string>

namespace bench {

// The wrap width of the CJK paragraph, in pixels, on both sides.
constexpr int kPeerWrapWidth = 800;

}  // namespace bench
