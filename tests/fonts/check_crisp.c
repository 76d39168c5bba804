/*
 * Checks that the outline fixture fonts rasterise crisply at 16 px.
 *
 * Every face of every file given is set to 16 px per em; every glyph is
 * loaded with FT_LOAD_RENDER and the default load flags, exactly as the
 * library's glyph cache loads it, and each coverage byte must be 0 or 255.
 * The pixel box of each glyph is printed as it goes.
 *
 *   gcc -o check_crisp tests/fonts/check_crisp.c \
 *       $(pkg-config --cflags --libs freetype2)
 *   ./check_crisp tests/fonts/vellix-test.ttf tests/fonts/vellix-test-collection.ttc ...
 *
 * Exits 0 when every glyph of every face is crisp, 1 otherwise (also when a
 * file can't be opened as a face, so don't pass not-a-font.ttf).
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>

static int check_face(FT_Library lib, const char *path, FT_Long index,
                      FT_Long *num_faces) {
    FT_Face face;
    FT_Error err = FT_New_Face(lib, path, index, &face);
    if (err) {
        printf("%s: face %ld: FT_New_Face error %d\n", path, index, err);
        return 1;
    }
    *num_faces = face->num_faces;
    err = FT_Set_Char_Size(face, 0, 16 * 64, 0, 0);
    if (err) {
        printf("%s: face %ld: FT_Set_Char_Size error %d\n", path, index, err);
        FT_Done_Face(face);
        return 1;
    }
    int bad = 0;
    printf("%s face %ld (%s): %ld glyphs at 16 px\n", path, index,
           face->family_name, face->num_glyphs);
    for (FT_Long g = 0; g < face->num_glyphs; g++) {
        err = FT_Load_Glyph(face, (FT_UInt)g, FT_LOAD_RENDER);
        if (err) {
            printf("  glyph %ld: FT_Load_Glyph error %d\n", g, err);
            bad = 1;
            continue;
        }
        FT_GlyphSlot s = face->glyph;
        const FT_Bitmap *b = &s->bitmap;
        int grey = 0;
        if (b->rows && b->pixel_mode != FT_PIXEL_MODE_GRAY) {
            printf("  glyph %ld: pixel mode %d, not 8-bit grey\n", g,
                   b->pixel_mode);
            bad = 1;
            continue;
        }
        for (unsigned r = 0; r < b->rows; r++)
            for (unsigned c = 0; c < b->width; c++) {
                unsigned char v = b->buffer[r * b->pitch + c];
                if (v != 0 && v != 255)
                    grey++;
            }
        printf(
            "  glyph %2ld: left %3d top %3d width %3u rows %3u"
            " advance %3ld%s\n",
            g, s->bitmap_left, s->bitmap_top, b->width, b->rows,
            (s->metrics.horiAdvance + 63) >> 6,
            grey ? "  NOT CRISP" : "");
        if (grey)
            bad = 1;
    }
    FT_Done_Face(face);
    return bad;
}

int main(int argc, char **argv) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        printf("FT_Init_FreeType failed\n");
        return 1;
    }
    int bad = 0;
    for (int i = 1; i < argc; i++) {
        FT_Long num_faces = 1;
        for (FT_Long f = 0; f < num_faces; f++)
            bad |= check_face(lib, argv[i], f, &num_faces);
    }
    FT_Done_FreeType(lib);
    printf(bad ? "FAILED: some glyphs are not crisp at 16 px\n"
               : "all glyphs crisp at 16 px\n");
    return bad;
}
