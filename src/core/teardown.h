// Releases that upper floors of the library hang on shut-down, so that
// shut-down needn't know them: a floor that keeps state of its own between
// calls (layout's break iterators, say) registers its release when it
// first keeps some, and SDL_DoneFreeType calls every registered release
// once, after the face cache and before FreeType, newest first.
#pragma once

namespace vellix::detail {

using Release = void (*)();

// Registers release for the next shut-down; registering the same release
// again before then does nothing.  There is room for eight releases, more
// than the library has floors.
void release_at_shut_down(Release release);

// Calls and forgets every registered release, newest first.
void run_shut_down_releases();

}  // namespace vellix::detail
