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

// A font key summed up so that keys compare without reading all their bytes:
// the extent is the number of bytes up to and including the last nonzero one
// (every byte after it is zero), and the hash is taken over those bytes.  Two
// keys are equal exactly when their extents are and their first extent bytes
// are, since the rest is zero in both; the hash only rules most others out
// before that.  A name is a few dozen bytes in its 8192, so comparing two
// digested keys reads a few dozen bytes where comparing the keys reads all.
struct KeyDigest {
    Uint32 extent;
    Uint32 hash;
};

// The digest of the 8200 key bytes at key: one pass over them.
KeyDigest digest_key(const unsigned char *key);

inline KeyDigest digest_key(const FontDesc &desc) { return digest_key(key_bytes(desc)); }

// Whether key a, whose digest is da, equals key b, whose digest is db.
inline bool same_digested_key(const unsigned char *a, const KeyDigest &da, const unsigned char *b,
                              const KeyDigest &db) {
    return da.hash == db.hash && da.extent == db.extent && std::memcmp(a, b, da.extent) == 0;
}

}  // namespace vellix::detail
