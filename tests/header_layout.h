/* The offsets and sizes of the public records, written out the same way by
 * the C and the C++ compile of vellix.h so the two can be compared. */
#ifndef VELLIX_TESTS_HEADER_LAYOUT_H
#define VELLIX_TESTS_HEADER_LAYOUT_H

/* Must equal the number of assignments in VELLIX_LAYOUT, and nothing ties the two together at
   compile time. It sizes the arrays in both compiles and bounds the loop that compares them. One
   assignment too many writes past the end of both arrays; one too few leaves the last element
   unset, and the comparison then reads an indeterminate value. Adding a field therefore takes two
   edits: a new line in the macro, and 45 here. */
#define VELLIX_LAYOUT_FIELDS 44

/* A macro rather than a function, so that each compiler expands sizeof and offsetof for itself,
   which is what gives the comparison its meaning. The header includes nothing: the including file
   must bring in vellix.h and the standard header for size_t and offsetof first. The running n_
   numbers the entries by position, so a mismatch printed as entry 10 is found by counting from 0,
   here FontDesc's history. The argument is evaluated once per entry, so pass a plain array name,
   and not one called n_. */
#define VELLIX_LAYOUT(out)                                        \
    do {                                                          \
        size_t n_ = 0;                                            \
        (out)[n_++] = sizeof(FontKey);                            \
        (out)[n_++] = offsetof(FontKey, face_index);              \
        (out)[n_++] = offsetof(FontKey, name);                    \
        (out)[n_++] = sizeof(FontDesc);                           \
        (out)[n_++] = offsetof(FontDesc, alpha);                  \
        (out)[n_++] = offsetof(FontDesc, style);                  \
        (out)[n_++] = offsetof(FontDesc, size);                   \
        (out)[n_++] = offsetof(FontDesc, face_index);             \
        (out)[n_++] = offsetof(FontDesc, name);                   \
        (out)[n_++] = offsetof(FontDesc, face);                   \
        (out)[n_++] = offsetof(FontDesc, history);                \
        (out)[n_++] = sizeof(GlyphCacheEntry);                    \
        (out)[n_++] = offsetof(GlyphCacheEntry, index);           \
        (out)[n_++] = offsetof(GlyphCacheEntry, bitmap);          \
        (out)[n_++] = offsetof(GlyphCacheEntry, left);            \
        (out)[n_++] = offsetof(GlyphCacheEntry, top);             \
        (out)[n_++] = offsetof(GlyphCacheEntry, advance);         \
        (out)[n_++] = offsetof(GlyphCacheEntry, pixels);          \
        (out)[n_++] = sizeof(FaceCacheEntry);                     \
        (out)[n_++] = offsetof(FaceCacheEntry, key);              \
        (out)[n_++] = offsetof(FaceCacheEntry, face);             \
        (out)[n_++] = offsetof(FaceCacheEntry, glyphs);           \
        (out)[n_++] = offsetof(FaceCacheEntry, bold_offset);      \
        (out)[n_++] = offsetof(FaceCacheEntry, underline_height); \
        (out)[n_++] = offsetof(FaceCacheEntry, ascent);           \
        (out)[n_++] = offsetof(FaceCacheEntry, line_skip);        \
        (out)[n_++] = offsetof(FaceCacheEntry, kerning);          \
        (out)[n_++] = sizeof(FontChangeRecord);                   \
        (out)[n_++] = offsetof(FontChangeRecord, units);          \
        (out)[n_++] = sizeof(SDL_version);                        \
        (out)[n_++] = sizeof(VellixFontMetrics);                  \
        (out)[n_++] = offsetof(VellixFontMetrics, line_skip);     \
        (out)[n_++] = offsetof(VellixFontMetrics, fixed_width);   \
        (out)[n_++] = offsetof(VellixFontMetrics, family_name);   \
        (out)[n_++] = offsetof(VellixFontMetrics, style_name);    \
        (out)[n_++] = sizeof(VellixTextRect);                     \
        (out)[n_++] = offsetof(VellixTextRect, height);           \
        (out)[n_++] = sizeof(VellixTabStop);                      \
        (out)[n_++] = offsetof(VellixTabStop, align);             \
        (out)[n_++] = sizeof(VellixDrawStyle);                    \
        (out)[n_++] = offsetof(VellixDrawStyle, opacity);         \
        (out)[n_++] = offsetof(VellixDrawStyle, outline);         \
        (out)[n_++] = offsetof(VellixDrawStyle, shadow_x);        \
        (out)[n_++] = offsetof(VellixDrawStyle, shadow_alpha);    \
    } while (0)

#endif /* VELLIX_TESTS_HEADER_LAYOUT_H */
