/* vellix.h compiled as C99: the records, the export macro and C linkage of
 * every function and variable.  header_cxx.cpp holds main() and compares
 * the layout seen here with the one C++ sees. */
#include "vellix.h"

#include <stddef.h>

#include "header_layout.h"

/* A negative array size fails the compile when a record differs. */
typedef char font_key_is_8200_bytes[sizeof(FontKey) == 8200 ? 1 : -1];
typedef char name_is_8192_bytes[sizeof(((FontDesc *)0)->name) == VELLIX_NAME_SIZE ? 1 : -1];

void vellix_c_layout(size_t out[VELLIX_LAYOUT_FIELDS]) {
    VELLIX_LAYOUT(out);
}

/* Taking every export's address from C makes the link fail on any name
 * with C++ linkage or missing from the library. */
size_t vellix_c_exports(void) {
    static const void *const exports[] = {
        (const void *)&SDL_DefaultFont,
        (const void *)&VellixLibrary,
        (const void *)&SDL_FaceCache,
        (const void *)&VellixCharSurface,
        (const void *)&VellixLoad_Filter,
    };
    static void (*const functions[])(void) = {
        (void (*)(void))VellixUNICODEstrlen,
        (void (*)(void))VellixUNICODEstrcatchar,
        (void (*)(void))SDL_InitFreeType,
        (void (*)(void))SDL_DoneFreeType,
        (void (*)(void))VellixError,
        (void (*)(void))FreeType_Linked_Version,
        (void (*)(void))VellixGetVersion,
        (void (*)(void))VellixFaceLoad_FileFilter,
        (void (*)(void))VellixFaceLoad,
        (void (*)(void))VellixRead,
        (void (*)(void))VellixClose,
        (void (*)(void))VellixGetFontFace,
        (void (*)(void))VellixGetGlyph,
        (void (*)(void))VellixFormatTagProc,
        (void (*)(void))VellixClearFontChangeHistory,
        (void (*)(void))SDL_GetTextSizeUNICODE,
        (void (*)(void))SDL_GetTextSizeWIDE,
        (void (*)(void))SDL_GetTextSizeASCII,
        (void (*)(void))SDL_GetTextSizeUTF8,
        (void (*)(void))VellixBlitFTBitmap,
        (void (*)(void))SDL_RenderTextUNICODE,
        (void (*)(void))SDL_RenderTextWIDE,
        (void (*)(void))SDL_RenderTextASCII,
        (void (*)(void))SDL_RenderTextUTF8,
        (void (*)(void))VellixMarkupToUNICODE,
        (void (*)(void))VellixDisarmUTF8,
        (void (*)(void))VellixDisarmUNICODE,
    };
    size_t i, present = 0;
    for (i = 0; i < sizeof exports / sizeof exports[0]; ++i) present += exports[i] != NULL;
    for (i = 0; i < sizeof functions / sizeof functions[0]; ++i) present += functions[i] != NULL;
    return present;
}

/* Uses the library from C: the version text and the default font's size. */
int vellix_c_default_size(void) {
    return SDL_DefaultFont.size;
}

const char *vellix_c_version(void) {
    return VellixGetVersion();
}
