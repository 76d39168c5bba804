// Messages to standard output or to the host's hook.
//
// The hook gets the message whole, formatted into one buffer: a buffer on
// the stack for the usual short messages, one from the allocator for the
// long ones (a font name alone can take 8191 bytes).  The pointer is read
// once per message, so a hook may set or clear VellixMessageHook from
// inside itself and the change applies from the next message on.  While the
// hook runs, start-up and shut-down are refused (core/host_code.h).
#include "core/messages.h"

#include "core/host_code.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" {
VELLIX_API VellixMessageFunc VellixMessageHook = nullptr;
}

namespace vellix::detail {
namespace {

constexpr std::size_t kShortMessage = 256;

int quiet = 0;

}  // namespace

QuietMessages::QuietMessages() { ++quiet; }
QuietMessages::~QuietMessages() { --quiet; }

// A C variadic on purpose: the format attribute on its declaration lets the
// compiler check every call's format against its values, as it does for
// printf, which a parameter pack would give up.
void message(const char *format, ...) {  // NOLINT(cert-dcl50-cpp)
    if (quiet > 0) return;
    std::va_list arguments;
    va_start(arguments, format);
    const VellixMessageFunc hook = VellixMessageHook;
    if (!hook) {
        std::vprintf(format, arguments);
        va_end(arguments);
        return;
    }

    const HostCode in_hook("the message hook");
    std::va_list again;
    va_copy(again, arguments);
    char local[kShortMessage];
    const int length = std::vsnprintf(local, sizeof local, format, arguments);
    va_end(arguments);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof local) {
        hook(local);
    } else if (length >= 0) {
        const std::size_t bytes = static_cast<std::size_t>(length) + 1;
        if (char *whole = static_cast<char *>(std::malloc(bytes))) {
            if (std::vsnprintf(whole, bytes, format, again) >= 0) hook(whole);
            std::free(whole);
        } else {
            // Out of memory: the message's start is better than none.
            hook(local);
        }
    }
    va_end(again);
}

}  // namespace vellix::detail
