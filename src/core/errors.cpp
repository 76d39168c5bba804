// FreeType error codes as SDL error strings.
#include "core/common.h"

namespace vellix::detail {
namespace {

struct ErrorRow {
    int code;
    const char *message;
};

// Generated from FreeType's own error list, so the rows follow the FreeType
// version the library is built with.  A row with code -1 ends the table.
// Left as written: clang-format can't see the rows the #include brings.
// clang-format off
#undef FTERRORS_H_
#undef __FTERRORS_H__
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {-1, nullptr}}
constexpr ErrorRow error_table[] =
#include FT_ERRORS_H
;
// clang-format on

}  // namespace
}  // namespace vellix::detail

// The table is walked, never indexed by the code, so any value is safe; the
// terminating row never matches, not even -1.
extern "C" VELLIX_API void VellixError(FT_Error error) {
    for (const auto *row = vellix::detail::error_table; row->message; ++row) {
        if (row->code == error) {
            SDL_SetError("FreeType error %d : %s", error, row->message);
            return;
        }
    }
    SDL_SetError("FreeType : Unknown error : %d", error);
}
