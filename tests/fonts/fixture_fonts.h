/*
 * Names and roles of the fixture fonts in tests/fonts (see README there).
 *
 * Only file names, code points and glyph names live here. Metrics and
 * pixel boxes are not copied: tests get them from FreeType, or compute
 * them from the face, so that they stay right if FreeType changes.
 *
 * The build defines VELLIX_TEST_FONT_DIR as a string literal naming this
 * directory; FIXTURE_PATH("file") is then the full path of a fixture.
 */
#ifndef VELLIX_TESTS_FIXTURE_FONTS_H
#define VELLIX_TESTS_FIXTURE_FONTS_H

#ifndef VELLIX_TEST_FONT_DIR
#error "VELLIX_TEST_FONT_DIR must be defined as the path of tests/fonts"
#endif

#define FIXTURE_PATH(name) VELLIX_TEST_FONT_DIR "/" name

/* Files. */
#define FIXTURE_FONT                "vellix-test.ttf"
#define FIXTURE_FONT_NOKERN         "vellix-test-nokern.ttf"     /* same, no kern table */
#define FIXTURE_FONT_COLLECTION     "vellix-test-collection.ttc" /* 2 faces */
#define FIXTURE_FONT_THIN_UNDERLINE "vellix-thin-underline.ttf"
#define FIXTURE_FONT_TALL           "vellix-test-tall.ttf"
#define FIXTURE_FONT_GPOS           "vellix-test-gpos.ttf"       /* kerning in GPOS alone */
#define FIXTURE_FONT_LIGA           "vellix-test-liga.ttf"       /* f i -> f_i under liga */
#define FIXTURE_FONT_SPACE_KERN     "vellix-test-space-kern.ttf" /* GPOS kerns the space */
#define FIXTURE_FONT_SPACE_LIGA     "vellix-test-space-liga.ttf" /* f space i -> f_i, nested */
#define FIXTURE_FONT_CONTEXT_GSUB   "vellix-test-class-gsub.ttf" /* class 0 sees the space */
#define FIXTURE_FONT_CONTEXT_GPOS   "vellix-test-class-gpos.ttf" /* the same in GPOS */
#define FIXTURE_FONT_ASTRAL         "vellix-test-astral.ttf"     /* a glyph above U+FFFF */
#define FIXTURE_FONT_MARK           "vellix-test-mark.ttf"       /* U+0301, no base for it */
#define FIXTURE_FONT_MARK_BASE      "vellix-test-mark-base.ttf"  /* o, U+0301 attached in GPOS */
#define FIXTURE_FONT_STRIKES        "vellix-test-strikes.ttf"    /* 2- and 4-bit strikes of A */
#define FIXTURE_FONT_COLR           "vellix-test-colr.ttf"       /* a COLR v0 glyph at U+E000 */
#define FIXTURE_FONT_EMOJI          "vellix-test-emoji.ttf"      /* COLR emoji, sequences ligated */
#define FIXTURE_FONT_BITMAP         "vellix-test-bitmap.bdf"     /* opens, not scalable */
#define FIXTURE_NOT_A_FONT          "not-a-font.ttf"             /* FreeType error 2 */
#define FIXTURE_MISSING_FONT        "no-such-font.ttf"           /* never exists */

/* Design facts of the outline fixtures. */
#define FIXTURE_UNITS_PER_EM 2048
#define FIXTURE_CRISP_SIZE   16 /* one 128-unit grid step = 1 pixel */

/* In the collection: face 0 is the kerned test font, face 1 ("Vellix Test
 * Wide") has every glyph twice as wide, other line metrics, a 3 px
 * underline at 16 px and no kerning. */
#define FIXTURE_COLLECTION_FACES     2
#define FIXTURE_COLLECTION_WIDE_FACE 1

/* Code points of the basic glyph set (vellix-test.ttf, -nokern, thin
 * underline and both collection faces), with their roles. */
#define FIXTURE_SPACE_CP     0x0020 /* advance, no outline: never composited */
#define FIXTURE_NBSP_CP      0x00A0 /* small visible box: composited */
#define FIXTURE_LATIN1_CP    0x00E9 /* e acute, a box; ASCII byte 0xE9 */
#define FIXTURE_UNMAPPED_CP  'Z'    /* no glyph: maps to glyph 0 */
#define FIXTURE_KERN_LEFT    'A'    /* A,V kerns negative (tightest pair) */
#define FIXTURE_KERN_RIGHT   'V'    /* V,A kerns negative too, by less */
#define FIXTURE_KERN_WIDEN   'W'    /* A,W kerns positive */
#define FIXTURE_NOKERN_LEFT  'V'    /* V,V has no kerning pair */
#define FIXTURE_NOKERN_RIGHT 'V'
#define FIXTURE_DESCENDER_CP 'p' /* reaches below the baseline */
#define FIXTURE_RAISED_CP    'V' /* bottom edge above the baseline */
#define FIXTURE_BEARING_CP   'H' /* left side bearing of 2 px at 16 px */
#define FIXTURE_PLAIN_CP     'A' /* sits on the baseline, bearing 0 */

/* Glyph names (post table), for FT_Get_Name_Index. */
#define FIXTURE_GLYPH_NOTDEF ".notdef" /* glyph 0, a visible box */
#define FIXTURE_GLYPH_SPACE  "space"
#define FIXTURE_GLYPH_NBSP   "uni00A0"
#define FIXTURE_GLYPH_LATIN1 "eacute"

/* The tall font (vellix-test-tall.ttf); sizes are at 16 px. */
#define FIXTURE_TALL_LOW_CP    'L' /* 12 columns x 8 rows */
#define FIXTURE_TALL_50_CP     'M' /* 20 columns x 50 rows */
#define FIXTURE_TALL_100_CP    'N' /* 8 columns x 100 rows */
#define FIXTURE_TALL_NARROW_CP 'T' /* 10 columns x 20 rows */

/* The shaping fixtures carry the basic glyph set, without a kern table.
 * The GPOS font kerns the pairs of FIXTURE_KERN_* by -2, -1 and +1 px at
 * 16 px in its 'kern' feature; the ligature font adds f, i and the glyph
 * f_i (9 px wide, f and i are 6 + 4); the astral font maps one code point
 * above U+FFFF to its own glyph (9 px wide). */
#define FIXTURE_LIGA_GLYPH   "f_i"
#define FIXTURE_ASTRAL_CP    0x10348
#define FIXTURE_ASTRAL_GLYPH "u10348"

/* The mark fixtures: the mark font has the combining acute (advance 0)
 * and no o; the mark-base font has o and its own combining acute, which
 * GPOS attaches 3 px right of o's origin at 16 px. */
#define FIXTURE_MARK_CP 0x0301

/* The strikes font: glyph A is an embedded 4 x 4 bitmap of 2 bits per
 * pixel at 12 px and of 4 bits at 13 px (every level of its depth, see the
 * README); every other size and glyph is the outline. */
#define FIXTURE_GREY2_SIZE 12
#define FIXTURE_GREY4_SIZE 13

/* The bitmap font maps only the space and this one. */
#define FIXTURE_BITMAP_CP 'A'

#endif /* VELLIX_TESTS_FIXTURE_FONTS_H */
