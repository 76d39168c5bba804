// The registry of releases run at shut-down (see teardown.h).
#include "core/teardown.h"

namespace vellix::detail {
namespace {

constexpr int kMaxReleases = 8;
Release releases[kMaxReleases] = {};
int release_count = 0;

}  // namespace

void release_at_shut_down(Release release) {
    for (int i = 0; i < release_count; ++i)
        if (releases[i] == release) return;
    if (release_count < kMaxReleases) releases[release_count++] = release;
}

void run_shut_down_releases() {
    while (release_count > 0) releases[--release_count]();
}

}  // namespace vellix::detail
