// Placeholder until format tags land.
#include "core/common.h"

extern "C" VELLIX_API int VellixFormatTagProc(const Uint16 *, FontDesc *, int) { return 0; }
extern "C" VELLIX_API int VellixClearFontChangeHistory(FontDesc *) { return 0; }
