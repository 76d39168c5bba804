// Font keys: the size, face_index and name fields of a FontDesc, compared
// and copied as one run of raw bytes.
#pragma once

#include "core/common.h"

#include <cstring>

namespace vellix::detail {

// The key is compared over its full 8200 bytes, the bytes of name after its
// terminator included: two descriptions naming the same file with different
// leftovers are different keys and resolve to different face entries.
inline const unsigned char *key_bytes(const FontDesc &desc) {
    return reinterpret_cast<const unsigned char *>(&desc) + offsetof(FontDesc, size);
}

inline bool same_font_key(const FontDesc &desc, const FontKey &key) {
    return std::memcmp(key_bytes(desc), &key, sizeof(FontKey)) == 0;
}

inline void copy_font_key(FontKey &key, const FontDesc &desc) {
    std::memcpy(&key, key_bytes(desc), sizeof(FontKey));
}

}  // namespace vellix::detail
