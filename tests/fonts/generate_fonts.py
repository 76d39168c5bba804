#!/usr/bin/python3
"""Generate the fixture fonts used by libvellix's tests.

Run with Debian's python3 (it ships fontTools as python3-fonttools):

    /usr/bin/python3 tests/fonts/generate_fonts.py

The fonts are written next to this script. The output is deterministic:
timestamps are fixed and every table is filled from the constants below,
so running the script again reproduces byte-identical files. The generated
files are committed, so building and running the tests needs no Python.

Outline fonts use 2048 units per em and put every glyph edge on a grid of
128 units. At 16 pixels per em one grid step is exactly one pixel, so each
glyph rasterises to a crisp box of 0/255 coverage (check_crisp.c checks
that). Each font carries a tiny 'prep' program: a TrueType font with no
hinting code at all is handed to FreeType's auto-hinter by default, which
would move the edges at other sizes; with it FreeType uses its TrueType
loader and simply scales the outlines.
"""

import os
import struct

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, newTable
from fontTools.ttLib.tables import otTables, ttProgram
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

HERE = os.path.dirname(os.path.abspath(__file__))

UPEM = 2048
GRID = 128  # one pixel at 16 px per em

# Fixed creation/modification time so that output is reproducible.
TIMESTAMP = timestampFromString("Mon Jan  1 00:00:00 2024")

# The basic glyph set: (glyph name, code point or None, rectangle in font
# units as (xMin, yMin, xMax, yMax) or None for no outline, advance width).
# Every number is a multiple of GRID. Glyph indices follow list order.
# 'Z' (U+005A) is deliberately left unmapped, like every code point not
# listed here.
BASIC_GLYPHS = [
    (".notdef", None, (128, 0, 896, 1280), 1024),
    ("space", 0x0020, None, 512),
    ("uni00A0", 0x00A0, (128, 0, 512, 128), 512),
    ("A", 0x0041, (0, 0, 1024, 1536), 1152),
    ("B", 0x0042, (128, 0, 896, 1536), 1024),
    ("H", 0x0048, (256, 0, 1152, 1408), 1408),
    ("I", 0x0049, (128, 0, 384, 1536), 512),
    ("V", 0x0056, (0, 256, 1024, 1536), 1152),
    ("W", 0x0057, (0, 0, 1280, 1280), 1408),
    ("x", 0x0078, (0, 0, 768, 896), 896),
    ("period", 0x002E, (128, 0, 384, 256), 512),
    ("eacute", 0x00E9, (0, 0, 768, 1408), 896),
    ("p", 0x0070, (128, -384, 768, 896), 896),
]

# Kerning pairs in font units. FreeType's default kerning mode scales
# values down below 25 ppem (by ppem / 25) before rounding to whole
# pixels, so these are chosen to land on whole pixels at 16 px:
# -400 -> -2 px, -200 -> -1 px, +200 -> +1 px (the same at 14 px).
KERN_PAIRS = {
    ("A", "V"): -400,
    ("V", "A"): -200,
    ("A", "W"): 200,
}

# Large glyphs for scratch-surface and italic-slant tests.
TALL_GLYPHS = [
    (".notdef", None, (128, 0, 896, 1280), 1024),
    ("space", 0x0020, None, 512),
    ("L", 0x004C, (0, 0, 1536, 1024), 1664),  # 12 x 8 px at 16 px
    ("M", 0x004D, (0, 0, 2560, 6400), 2688),  # 20 x 50 px at 16 px
    ("N", 0x004E, (0, 0, 1024, 12800), 1152),  # 8 x 100 px at 16 px
    ("T", 0x0054, (0, 0, 1280, 2560), 1408),  # 10 x 20 px at 16 px
]


# The kerning of KERN_PAIRS again, but as an OpenType GPOS pair adjustment
# under the 'kern' feature, in a font without a 'kern' table: FreeType sees
# no kerning (FT_HAS_KERNING is false), HarfBuzz does.  GPOS values scale
# linearly, so multiples of 128 are whole pixels at 16 px: -2, -1 and +1.
GPOS_KERN_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
feature kern {
    pos A V -256;
    pos V A -128;
    pos A W 128;
} kern;
"""

# f, i and their ligature under 'liga'.  The ligature's advance (9 px at
# 16 px) is not the sum of f's and i's (6 + 4 px), so a line shows which
# one was drawn.
LIGA_GLYPHS = [
    ("f", 0x0066, (128, 0, 640, 1536), 768),
    ("i", 0x0069, (128, 0, 384, 1152), 512),
    ("f_i", None, (128, 0, 1024, 1536), 1152),
]

LIGA_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
feature liga {
    sub f i by f_i;
} liga;
"""

# Lookups that reach across the space, which keep a font's words from
# being shaped one by one: GPOS kerning of the space against A and V (-2
# and -1 px at 16 px), and a ligature of "f space i" to f_i applied only
# from a contextual 'calt' rule on f alone (a lookup no feature names,
# which matches past what its rule matched).
SPACE_KERN_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
feature kern {
    pos A space -256;
    pos space V -128;
} kern;
"""

SPACE_LIGA_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
lookup F_SPACE_I {
    sub f space i by f_i;
} F_SPACE_I;
feature calt {
    sub f' lookup F_SPACE_I;
} calt;
"""

# Class-based contexts that see across the space: a chained context
# (GSUB type 6, GPOS type 8) in format 2, whose input classes are V (1)
# and x (2), backtrack classes A (1) and B (2), lookahead classes x (1),
# B (2) and I (3).  The space is named by no class definition, so it is class 0
# wherever a rule asks for class 0:
#   V, then class 0, then x: V's lookup applies (a change in one word
#     made by the first letter of the next);
#   x after class 0 after A: x's lookup applies (a change in one word made
#     by the last letter of the one before);
#   V, class 0, B, class 0, I and x after class 0, B, class 0, A: the
#     same, seen across the word B between them.
# The feature code builds the lookups the rules apply and a chained
# context of format 3 for the same rules, which class_context_subtable
# then replaces by format 2.  In the GSUB font V becomes V.alt (11 px at
# 16 px) and x becomes x.alt (9 px); in the GPOS font V advances 2 px more
# and x is raised 1 px.  The GSUB font kerns A V in GPOS too: a font with
# no GPOS table and no 'kern' table gets HarfBuzz's fallback kerning
# through FreeType, which looks at every pair of glyphs.
CONTEXT_GLYPHS = [
    ("V.alt", None, (0, 256, 1280, 1536), 1408),
    ("x.alt", None, (0, 0, 1024, 896), 1152),
]

SPACE_CONTEXT_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
lookup V_ALT { sub V by V.alt; } V_ALT;
lookup X_ALT { sub x by x.alt; } X_ALT;
feature calt {
    sub V' lookup V_ALT space x;
    sub V' lookup V_ALT space B space I;
    sub A space x' lookup X_ALT;
    sub A space B space x' lookup X_ALT;
} calt;
feature kern {
    pos A V -256;
} kern;
"""

SPACE_CONTEXT_GPOS_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
lookup V_WIDE { pos V <0 0 256 0>; } V_WIDE;
lookup X_UP { pos x <0 128 0 0>; } X_UP;
feature kern {
    pos V' lookup V_WIDE space x;
    pos V' lookup V_WIDE space B space I;
    pos A space x' lookup X_UP;
    pos A space B space x' lookup X_UP;
} kern;
"""


def class_context_subtable(kind, v_lookup, x_lookup):
    """A chained context of format 2 for the rules of the comment above:
    kind "Sub" (GSUB) or "Pos" (GPOS); the lookups V's and x's rules
    apply, by index."""
    record_kind = "Subst" if kind == "Sub" else "Pos"

    def class_def(classes):
        table = otTables.ClassDef()
        table.classDefs = dict(classes)
        return table

    def rule(backtrack, lookahead, lookup):
        r = getattr(otTables, "Chain%sClassRule" % kind)()
        r.Backtrack, r.BacktrackGlyphCount = backtrack, len(backtrack)
        r.Input, r.InputGlyphCount = [], 1
        r.LookAhead, r.LookAheadGlyphCount = lookahead, len(lookahead)
        record = getattr(otTables, "%sLookupRecord" % record_kind)()
        record.SequenceIndex, record.LookupListIndex = 0, lookup
        setattr(r, "%sLookupRecord" % record_kind, [record])
        setattr(r, "%sCount" % record_kind, 1)
        return r

    def rule_set(rules):
        s = getattr(otTables, "Chain%sClassSet" % kind)()
        setattr(s, "Chain%sClassRule" % kind, rules)
        setattr(s, "Chain%sClassRuleCount" % kind, len(rules))
        return s

    subtable = getattr(otTables, "ChainContext%s" % record_kind)()
    subtable.Format = 2
    subtable.Coverage = otTables.Coverage()
    subtable.Coverage.glyphs = ["V", "x"]
    subtable.InputClassDef = class_def({"V": 1, "x": 2})
    subtable.BacktrackClassDef = class_def({"A": 1, "B": 2})
    subtable.LookAheadClassDef = class_def({"x": 1, "B": 2, "I": 3})
    # Class 0 starts no rule; backtrack lists the nearest glyph first.
    sets = [None,
            rule_set([rule([], [0, 1], v_lookup),
                      rule([], [0, 2, 0, 3], v_lookup)]),
            rule_set([rule([0, 1], [], x_lookup),
                      rule([0, 2, 0, 1], [], x_lookup)])]
    setattr(subtable, "Chain%sClassSet" % kind, sets)
    setattr(subtable, "Chain%sClassSetCount" % kind, len(sets))
    return subtable


def space_context_font(family, gpos):
    """The basic glyphs, no 'kern' table, and the class-based contexts
    above in GSUB (gpos false) or GPOS."""
    if gpos:
        font = test_font(family, kern=False,
                         features=SPACE_CONTEXT_GPOS_FEATURES)
        table, kind, chained = font["GPOS"].table, "Pos", 8
    else:
        font = test_font(family, kern=False, extra_glyphs=CONTEXT_GLYPHS,
                         features=SPACE_CONTEXT_FEATURES)
        table, kind, chained = font["GSUB"].table, "Sub", 6
    # The feature code's lookups, in order: V's, x's, the chained context.
    lookup = table.LookupList.Lookup[2]
    assert lookup.LookupType == chained
    lookup.SubTable = [class_context_subtable(kind, 0, 1)]
    lookup.SubTableCount = 1
    return font


# One character above U+FFFF, GOTHIC LETTER HWAIR, a box 7 x 8 px at 16 px;
# the character map then has a format 12 subtable beside format 4.
ASTRAL_CP = 0x10348
ASTRAL_GLYPHS = [
    ("u10348", ASTRAL_CP, (128, 0, 1024, 1024), 1152),
]

# A combining mark and a base to put it on, for the fallback chain.  The
# mark font has the mark (U+0301, advance 0) but no base; the mark-base
# font has the base o (U+006F) and its own, wider mark, attached to o by a
# GPOS mark-to-base rule 3 px right of o's origin at 16 px (where an
# unattached mark of advance 0 would sit at o's advance, 7 px).  Each mark
# is a GDEF mark glyph.
MARK_CP = 0x0301
MARK_GLYPHS = [
    ("acutecomb", MARK_CP, (0, 1664, 256, 1920), 0),
]
MARK_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
table GDEF {
    GlyphClassDef , , [acutecomb], ;
} GDEF;
"""
MARK_BASE_GLYPHS = [
    ("o", 0x006F, (128, 0, 768, 896), 896),
    ("acutecomb", MARK_CP, (0, 1536, 512, 1792), 0),
]
MARK_BASE_FEATURES = """\
languagesystem DFLT dflt;
languagesystem latn dflt;
markClass acutecomb <anchor 0 0> @TOP;
feature mark {
    pos base o <anchor 384 0> mark @TOP;
} mark;
table GDEF {
    GlyphClassDef [o], , [acutecomb], ;
} GDEF;
"""

# Embedded grey strikes (EBLC/EBDT) over the basic glyph set: at 12 px per
# em glyph A is a 2-bit bitmap, at 13 px a 4-bit one, each 4 x 4 pixels
# holding every level of its depth (rows top first, levels 0 = empty up to
# 3 or 15 = full).  Every other size, and every other glyph, is the
# outline.  bearingX 1, bearingY 4 (the bitmap's top 4 px above the
# baseline), advance 6.
GREY_STRIKE_LEVELS = {
    (12, 2): [[0, 1, 2, 3],
              [3, 2, 1, 0],
              [1, 1, 2, 2],
              [0, 3, 0, 3]],
    (13, 4): [[0, 1, 2, 3],
              [7, 6, 5, 4],
              [8, 9, 10, 11],
              [15, 14, 13, 12]],
}
GREY_STRIKE_GLYPH = "A"
GREY_STRIKE_METRICS = (1, 4, 6)  # bearingX, bearingY, advance


def grey_strike_tables(glyph_id):
    """EBLC and EBDT bytes: one strike per entry of GREY_STRIKE_LEVELS,
    each holding glyph_id alone in image format 1 (small metrics,
    byte-aligned rows, the high bits first) under index format 1."""
    strikes = sorted(GREY_STRIKE_LEVELS.items())
    bearing_x, bearing_y, advance = GREY_STRIKE_METRICS
    ebdt = bytearray(struct.pack(">L", 0x00020000))
    images = []
    for (_, depth), rows in strikes:
        offset = len(ebdt)
        height, width = len(rows), len(rows[0])
        ebdt += struct.pack(">BBbbB", height, width, bearing_x, bearing_y,
                            advance)
        for row in rows:
            bits = 0
            for level in row:
                assert 0 <= level < (1 << depth)
                bits = (bits << depth) | level
            row_bits = depth * width
            row_bytes = (row_bits + 7) // 8
            bits <<= row_bytes * 8 - row_bits
            ebdt += bits.to_bytes(row_bytes, "big")
        images.append((offset, len(ebdt)))

    header = 8
    size_record = 48
    array_start = header + size_record * len(strikes)
    eblc = bytearray(struct.pack(">LL", 0x00020000, len(strikes)))
    index_tables = bytearray()
    for i, ((ppem, depth), rows) in enumerate(strikes):
        array_offset = array_start + len(index_tables)
        # One index subtable array entry, then its subtable (8 bytes of
        # header and two offsets: the glyph's image and its end).
        start, end = images[i]
        subtable = struct.pack(">HHL", 1, 1, start) + struct.pack(
            ">LL", 0, end - start)
        array = struct.pack(">HHL", glyph_id, glyph_id, 8)
        index_tables += array + subtable
        line = struct.pack(">bbBbbbbbbbbb", 12, -3, advance, 1, 0, 0,
                           0, 0, 12, -3, 0, 0)
        eblc += struct.pack(">LLLL", array_offset, len(array + subtable), 1,
                            0)
        eblc += line + line
        eblc += struct.pack(">HHBBBb", glyph_id, glyph_id, ppem, ppem,
                            depth, 1)
    eblc += index_tables
    return bytes(eblc), bytes(ebdt)


def strikes_font():
    font = test_font("Vellix Test Strikes", kern=False)
    glyph_id = font.getGlyphID(GREY_STRIKE_GLYPH)
    eblc_bytes, ebdt_bytes = grey_strike_tables(glyph_id)
    for tag, data in (("EBLC", eblc_bytes), ("EBDT", ebdt_bytes)):
        table = DefaultTable(tag)
        table.data = data
        font[tag] = table
    return font



# A layered colour glyph (COLR version 0 with CPAL) at U+E000: its base
# glyph is the union box (what draws without colour), its layers a red box,
# a half-transparent blue box inside it and a small box in the text's own
# colour (the foreground entry, palette index 0xFFFF) inside that.
COLR_CP = 0xE000
COLR_GLYPHS = [
    ("colr.base", COLR_CP, (0, 0, 1024, 1024), 1152),
    ("colr.back", None, (0, 0, 1024, 1024), 1152),
    ("colr.mid", None, (256, 256, 768, 768), 1152),
    ("colr.dot", None, (384, 384, 640, 640), 1152),
]
COLR_LAYERS = {"colr.base": [("colr.back", 0), ("colr.mid", 1),
                             ("colr.dot", 0xFFFF)]}
# Palette 0: opaque red, blue at alpha 128 (RGBA, 0..1).
COLR_PALETTE = [(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 128 / 255)]


def colr_font():
    from fontTools.colorLib.builder import buildCOLR, buildCPAL
    font = test_font("Vellix Test COLR", kern=False, extra_glyphs=COLR_GLYPHS)
    font["COLR"] = buildCOLR(COLR_LAYERS, version=0)
    font["CPAL"] = buildCPAL([COLR_PALETTE])
    return font


# Emoji sequences as an emoji font ligates them, in a COLR font: ZWJ
# family man ZWJ woman ZWJ girl, a thumbs up with a skin tone, the flag of
# France from its two regional indicators, and the keycap 1 (1 FE0F
# 20E3).  Each sequence becomes one colour glyph by a ccmp ligature; the
# parts draw alone as colour glyphs too.  The joiners, the variation
# selector and the enclosing keycap have no outline and advance 0.
EMOJI_BOX = (0, 0, 1024, 1024)
EMOJI_PARTS = [
    ("emoji.man", 0x1F468), ("emoji.woman", 0x1F469), ("emoji.girl", 0x1F467),
    ("emoji.thumbs", 0x1F44D), ("emoji.tone3", 0x1F3FD),
    ("emoji.ri_f", 0x1F1EB), ("emoji.ri_r", 0x1F1F7), ("one", 0x0031),
]
EMOJI_SEQUENCES = {
    "emoji.family": ["emoji.man", "zwj", "emoji.woman", "zwj", "emoji.girl"],
    "emoji.thumbs_tone3": ["emoji.thumbs", "emoji.tone3"],
    "emoji.flag_fr": ["emoji.ri_f", "emoji.ri_r"],
    "emoji.keycap_one": ["one", "vs16", "keycap"],
}
EMOJI_GLYPHS = (
    [(name, cp, EMOJI_BOX, 1152) for name, cp in EMOJI_PARTS] +
    [("zwj", 0x200D, None, 0), ("vs16", 0xFE0F, None, 0),
     ("keycap", 0x20E3, None, 0)] +
    [(name, None, EMOJI_BOX, 1152) for name in EMOJI_SEQUENCES] +
    [("emoji.layer", None, EMOJI_BOX, 1152),
     ("emoji.inner", None, (256, 256, 768, 768), 1152)])
EMOJI_FEATURES = ("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                  "feature ccmp {\n" + "".join(
                      "    sub %s by %s;\n" % (" ".join(parts), name)
                      for name, parts in EMOJI_SEQUENCES.items()) +
                  "} ccmp;\n")
# Parts: a red box.  Sequences: a red box with a blue inner box (palette
# entry 1, half transparent), so that a ligated sequence shows.
EMOJI_LAYERS = dict(
    [(name, [("emoji.layer", 0)]) for name, _ in EMOJI_PARTS] +
    [(name, [("emoji.layer", 0), ("emoji.inner", 1)])
     for name in EMOJI_SEQUENCES])


def emoji_font():
    from fontTools.colorLib.builder import buildCOLR, buildCPAL
    font = test_font("Vellix Test Emoji", kern=False,
                     extra_glyphs=EMOJI_GLYPHS, features=EMOJI_FEATURES)
    font["COLR"] = buildCOLR(EMOJI_LAYERS, version=0)
    font["CPAL"] = buildCPAL([COLR_PALETTE])
    return font


def widened(glyphs, factor):
    """The same glyphs with every x coordinate and advance multiplied."""
    out = []
    for name, cp, rect, adv in glyphs:
        if rect is not None:
            x0, y0, x1, y1 = rect
            rect = (x0 * factor, y0, x1 * factor, y1)
        out.append((name, cp, rect, adv * factor))
    return out


def rect_glyph(rect):
    pen = TTGlyphPen(None)
    if rect is not None:
        x0, y0, x1, y1 = rect
        # Clockwise, as TrueType expects for an outer contour.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def build_font(family, glyphs, bbox, ascender, descender, line_gap,
               underline_thickness, kern_pairs=None, underline_position=-256,
               features=None):
    """Build one TrueType font.

    bbox is the head table's bounding box, stored exactly as given (it is
    not recomputed from the glyphs). features is OpenType feature code
    (GSUB, GPOS) compiled into the font. FreeType's face height becomes
    ascender - descender + line_gap, taken from hhea.
    """
    for _, _, rect, adv in glyphs:
        assert adv % GRID == 0
        assert rect is None or all(v % GRID == 0 for v in rect)

    order = [g[0] for g in glyphs]
    fb = FontBuilder(UPEM, isTTF=True)
    font = fb.font
    font.recalcBBoxes = False
    font.recalcTimestamp = False

    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: name for name, cp, _, _ in glyphs
                          if cp is not None})
    fb.setupGlyf({name: rect_glyph(rect) for name, _, rect, _ in glyphs})
    fb.setupHorizontalMetrics({name: (adv, rect[0] if rect else 0)
                               for name, _, rect, adv in glyphs})
    fb.setupHorizontalHeader(ascent=ascender, descent=descender,
                             lineGap=line_gap)
    ps_name = family.replace(" ", "") + "-Regular"
    fb.setupNameTable({
        "copyright": "Test fixture of libvellix; free to use for any purpose",
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": ps_name + ";1.000",
        "fullName": family + " Regular",
        "version": "Version 1.000",
        "psName": ps_name,
    }, mac=False)
    fb.setupOS2(
        version=4,
        achVendID="NONE",
        usWeightClass=400,
        usWidthClass=5,
        fsType=0,
        fsSelection=0x0040,  # REGULAR; USE_TYPO_METRICS stays clear
        sTypoAscender=ascender,
        sTypoDescender=descender,
        sTypoLineGap=line_gap,
        usWinAscent=max(bbox[3], 0),
        usWinDescent=max(-bbox[1], 0),
        ulCodePageRange1=1,  # Latin 1
        sxHeight=896,
        sCapHeight=1536,
    )
    fb.setupPost(underlinePosition=underline_position,
                 underlineThickness=underline_thickness)

    # A minimal pre-program (set vectors to the y axis), so that FreeType
    # uses the TrueType loader rather than the auto-hinter.
    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromAssembly("SVTCA[0]")
    font["prep"] = prep

    if kern_pairs:
        kern = newTable("kern")
        kern.version = 0
        sub = KernTable_format_0()
        sub.version = 0
        sub.format = 0
        sub.coverage = 1  # horizontal kerning values
        sub.tupleIndex = None
        sub.kernTable = dict(kern_pairs)
        kern.kernTables = [sub]
        font["kern"] = kern

    if features:
        addOpenTypeFeaturesFromString(font, features)

    # Bounding boxes are not recomputed on save, so fill in what the
    # compiler would otherwise derive, then put our own head bbox back.
    font["hhea"].recalc(font)
    font["maxp"].recalc(font)
    font["maxp"].maxStackElements = 16
    font["maxp"].maxSizeOfInstructions = 0
    head = font["head"]
    head.xMin, head.yMin, head.xMax, head.yMax = bbox
    head.created = TIMESTAMP
    head.modified = TIMESTAMP
    return font


def test_font(family="Vellix Test", kern=True, extra_glyphs=(), features=None):
    return build_font(family, BASIC_GLYPHS + list(extra_glyphs),
                      bbox=(0, -500, 1280, 2000),
                      ascender=1900, descender=-500, line_gap=0,
                      underline_thickness=150,
                      kern_pairs=KERN_PAIRS if kern else None,
                      features=features)


def wide_font():
    return build_font("Vellix Test Wide", widened(BASIC_GLYPHS, 2),
                      bbox=(0, -600, 2560, 2400),
                      ascender=2200, descender=-600, line_gap=200,
                      underline_thickness=384)


def thin_underline_font():
    return build_font("Vellix Thin Underline", BASIC_GLYPHS,
                      bbox=(0, -400, 1280, 1800),
                      ascender=1700, descender=-400, line_gap=200,
                      underline_thickness=100,
                      kern_pairs=KERN_PAIRS)


def tall_font():
    return build_font("Vellix Test Tall", TALL_GLYPHS,
                      bbox=(0, -256, 2560, 12800),
                      ascender=12800, descender=-256, line_gap=0,
                      underline_thickness=150)


# A bitmap-only font: FreeType's BDF driver opens it, but it is not
# scalable. Glyph 'A' is a 5 x 7 block with a hole, for looks only.
BDF_TEXT = """\
STARTFONT 2.1
COMMENT Bitmap-only test fixture of libvellix: opens, but is not scalable.
FONT -Vellix-Vellix Test Bitmap-Medium-R-Normal--8-80-75-75-C-60-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 6 8 0 -1
STARTPROPERTIES 12
FOUNDRY "Vellix"
FAMILY_NAME "Vellix Test Bitmap"
WEIGHT_NAME "Medium"
SLANT "R"
PIXEL_SIZE 8
POINT_SIZE 80
RESOLUTION_X 75
RESOLUTION_Y 75
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 2
STARTCHAR space
ENCODING 32
SWIDTH 720 0
DWIDTH 6 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 720 0
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
F8
F8
D8
D8
F8
F8
F8
ENDCHAR
ENDFONT
"""

# Exists, but is no font of any format FreeType knows.
NOT_A_FONT_TEXT = """\
This file is not a font.
It exists so that tests can check how a font file that FreeType
cannot recognise is handled (FreeType: unknown file format).
"""


def write_text(name, text):
    with open(os.path.join(HERE, name), "w", encoding="ascii",
              newline="\n") as f:
        f.write(text)


def main():
    test_font().save(os.path.join(HERE, "vellix-test.ttf"))
    test_font("Vellix Test NoKern", kern=False).save(
        os.path.join(HERE, "vellix-test-nokern.ttf"))
    test_font("Vellix Test GPOS", kern=False,
              features=GPOS_KERN_FEATURES).save(
        os.path.join(HERE, "vellix-test-gpos.ttf"))
    test_font("Vellix Test Liga", kern=False, extra_glyphs=LIGA_GLYPHS,
              features=LIGA_FEATURES).save(
        os.path.join(HERE, "vellix-test-liga.ttf"))
    test_font("Vellix Test Space Kern", kern=False,
              features=SPACE_KERN_FEATURES).save(
        os.path.join(HERE, "vellix-test-space-kern.ttf"))
    test_font("Vellix Test Space Liga", kern=False, extra_glyphs=LIGA_GLYPHS,
              features=SPACE_LIGA_FEATURES).save(
        os.path.join(HERE, "vellix-test-space-liga.ttf"))
    space_context_font("Vellix Test Space Context", gpos=False).save(
        os.path.join(HERE, "vellix-test-class-gsub.ttf"))
    space_context_font("Vellix Test Space Context GPOS", gpos=True).save(
        os.path.join(HERE, "vellix-test-class-gpos.ttf"))
    test_font("Vellix Test Astral", kern=False,
              extra_glyphs=ASTRAL_GLYPHS).save(
        os.path.join(HERE, "vellix-test-astral.ttf"))
    test_font("Vellix Test Mark", kern=False, extra_glyphs=MARK_GLYPHS,
              features=MARK_FEATURES).save(
        os.path.join(HERE, "vellix-test-mark.ttf"))
    test_font("Vellix Test Mark Base", kern=False,
              extra_glyphs=MARK_BASE_GLYPHS,
              features=MARK_BASE_FEATURES).save(
        os.path.join(HERE, "vellix-test-mark-base.ttf"))
    strikes_font().save(os.path.join(HERE, "vellix-test-strikes.ttf"))
    colr_font().save(os.path.join(HERE, "vellix-test-colr.ttf"))
    emoji_font().save(os.path.join(HERE, "vellix-test-emoji.ttf"))
    thin_underline_font().save(os.path.join(HERE, "vellix-thin-underline.ttf"))
    tall_font().save(os.path.join(HERE, "vellix-test-tall.ttf"))

    collection = TTCollection()
    collection.fonts = [test_font(), wide_font()]
    collection.save(os.path.join(HERE, "vellix-test-collection.ttc"))

    write_text("vellix-test-bitmap.bdf", BDF_TEXT)
    write_text("not-a-font.ttf", NOT_A_FONT_TEXT)


if __name__ == "__main__":
    main()
