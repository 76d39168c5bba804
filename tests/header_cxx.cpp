// vellix.h compiled as C++, linked with its C compile (header_c_test.c):
// both must see the same records, and the C side must reach every export.
#include "vellix.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "header_layout.h"

extern "C" {
// The prototypes repeat by hand what header_c_test.c defines, and need C linkage here for the link
// to resolve. C linkage carries no parameter types, so a signature changed on one side alone still
// links.
void vellix_c_layout(size_t out[VELLIX_LAYOUT_FIELDS]);
size_t vellix_c_exports(void);
int vellix_c_default_size(void);
const char *vellix_c_version(void);
}

int main() {
    int failures = 0;

    size_t c_layout[VELLIX_LAYOUT_FIELDS];
    size_t cxx_layout[VELLIX_LAYOUT_FIELDS];
    vellix_c_layout(c_layout);
    VELLIX_LAYOUT(cxx_layout);
    // Both arrays were filled by the same macro, so equal indexes mean the same record field;
    // entry 3, say, is sizeof(FontDesc) in each.
    for (int i = 0; i < VELLIX_LAYOUT_FIELDS; ++i) {
        if (c_layout[i] != cxx_layout[i]) {
            std::printf("layout entry %d: C %zu, C++ %zu\n", i, c_layout[i], cxx_layout[i]);
            ++failures;
        }
    }

    const size_t exports = vellix_c_exports();
    // The C side counts 5 variables and 27 functions; adding to either of its tables means raising
    // this number.
    if (exports != 32) {
        std::printf("C reaches %zu exports, expected 32\n", exports);
        ++failures;
    }
    if (vellix_c_default_size() != SDL_DefaultFont.size || vellix_c_default_size() != 14) {
        std::printf("C sees SDL_DefaultFont.size %d\n", vellix_c_default_size());
        ++failures;
    }
    if (std::strcmp(vellix_c_version(), "1.2.0") != 0) {
        std::printf("C sees version %s\n", vellix_c_version());
        ++failures;
    }

    std::printf("%s\n", failures ? "header check failed" : "header check passed");
    return failures ? 1 : 0;
}
