// The host's own code running inside a call of the library: the message
// hook and the load filter.  While either runs, the call that reached it is
// still using faces, glyphs and the scratch surface, so the calls that would
// free or replace them (start-up and shut-down) are refused.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// What of the host's runs now, innermost first: "the message hook", "a load
// filter", or null when no host code runs inside a call.
inline const char *host_code_running = nullptr;

// Marks host code as running for as long as it lives; nests, so a filter
// whose call reaches the hook is still inside the filter once the hook
// returns.
class HostCode {
public:
    explicit HostCode(const char *what) : outer_(host_code_running) { host_code_running = what; }
    ~HostCode() { host_code_running = outer_; }
    HostCode(const HostCode &) = delete;
    HostCode &operator=(const HostCode &) = delete;

private:
    const char *outer_;
};

// True, with SDL's error string naming call and the host code it was made
// from, when call may not run now.
inline bool refused_inside_host_code(const char *call) {
    if (!host_code_running) return false;
    SDL_SetError("%s: refused inside %s: the call that ran it still uses the library's faces", call,
                 host_code_running);
    return true;
}

}  // namespace vellix::detail
