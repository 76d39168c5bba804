// Placeholder until markup lands.
#include "core/common.h"

extern "C" VELLIX_API Uint16 *VellixMarkupToUNICODE(const char *) { return nullptr; }
