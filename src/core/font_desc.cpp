// The default font description.
#include "core/font_desc.h"

// Constant-initialised, so the defaults hold from the moment the library is
// loaded: every byte of name after "font.ttf" is zero.
extern "C" {
VELLIX_API FontDesc SDL_DefaultFont = {
    255, 255, 255,  // r, g, b
    255,            // alpha
    0,              // style
    14,             // size
    0,              // face_index
    "font.ttf",     // name, zero-filled to its end
    nullptr,        // face
    nullptr,        // history
};
}
