/* A host built against 1.1 that calls a call of 1.1 (VellixDisarmUTF8)
 * before anything else.  Run with the 1.0.0 library, which has none, the
 * dynamic loader must stop it with a message naming the symbol and its
 * version VELLIX_1.1: at start when the host binds every symbol at load
 * (-z now), at that first call when it binds lazily; never a crash. */
#include <stdio.h>

#include "vellix.h"

int main(void) {
    char text[] = "probe";
    printf("started\n");
    (void)fflush(stdout);
    return VellixDisarmUTF8(text) == 0 ? 0 : 1;
}
