// The one way the library's messages leave it: to the host's message hook
// when one is set, otherwise on standard output.
#pragma once

#include "core/common.h"

#if defined(__GNUC__)
#define VELLIX_PRINTF_LIKE(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define VELLIX_PRINTF_LIKE(format_index, first_argument)
#endif

namespace vellix::detail {

// Formats one whole message as printf does.  Without a hook it is printed on
// standard output by printf itself, so the bytes are what they always were;
// with one, the hook receives exactly those bytes in one call and nothing is
// printed.
void message(const char *format, ...) VELLIX_PRINTF_LIKE(1, 2);

// While one lives, messages are dropped: for a look-up made on the side
// (the face a prepared text needs at a line end, where the plain calls look
// nothing up) whose complaint the plain calls would not make, or would make
// once themselves when the text reaches a character.
class QuietMessages {
public:
    QuietMessages();
    ~QuietMessages();
    QuietMessages(const QuietMessages &) = delete;
    QuietMessages &operator=(const QuietMessages &) = delete;
};

}  // namespace vellix::detail
