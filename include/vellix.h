/*
 * vellix.h - draw text onto SDL 1.2 surfaces with FreeType 2 fonts.
 *
 * The one public header of libvellix.  Hosts start the library with
 * SDL_InitFreeType(), describe a font in a FontDesc, draw or measure text in
 * one of the text forms (UNICODE: 16-bit big-endian units; WIDE: 16-bit units
 * in the machine's byte order; ASCII: bytes; UTF8: UTF-8 bytes), and stop it
 * with SDL_DoneFreeType().  Text may carry format tags introduced by the unit
 * U+0008 that change colour, opacity, style, size, face index or font name
 * from that point on; a step-back tag undoes the newest change still open.
 *
 * Conventions: functions return 0 for success and -1 for failure, or a
 * pointer that is null on failure.  Out-parameters may each be null.  All
 * metrics are whole pixels.  Records the library hands out come from the C
 * allocator (malloc) and go back to free().  The library is not thread safe:
 * calls must not overlap.  The message hook and the load filter run inside
 * a call; what they may call is said at VellixMessageFunc.
 */
#ifndef VELLIX_H
#define VELLIX_H

#include "SDL.h"

#include <ft2build.h>
#include FT_FREETYPE_H

/* ------------------------------------------------------------------------ */
/* Version                                                                  */
/* ------------------------------------------------------------------------ */

/* The version of the header the host was compiled with.  The version of the
 * library actually linked is answered by FreeType_Linked_Version(). */
#define VELLIX_MAJOR_VERSION 1
#define VELLIX_MINOR_VERSION 2
#define VELLIX_PATCHLEVEL    0

/* Fills an SDL_version with the header's version. */
#define VELLIX_VERSION(X)                  \
    do {                                   \
        (X)->major = VELLIX_MAJOR_VERSION; \
        (X)->minor = VELLIX_MINOR_VERSION; \
        (X)->patch = VELLIX_PATCHLEVEL;    \
    } while (0)

/* Marks every exported function and variable. */
#if defined(_WIN32)
#if defined(VELLIX_BUILDING_LIBRARY)
#define VELLIX_API __declspec(dllexport)
#else
#define VELLIX_API
#endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#define VELLIX_API __attribute__((visibility("default")))
#else
#define VELLIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Core: font descriptions and text                                         */
/* ------------------------------------------------------------------------ */

/* Bytes of a font name, terminator included. */
#define VELLIX_NAME_SIZE 8192

/* Style bits of FontDesc.style; other bits have no effect. */
#define STYLE_BOLD      0x01 /* second strike bold_offset to the right; wider advance */
#define STYLE_ITALIC    0x02 /* glyphs slanted to the right */
#define STYLE_UNDERLINE 0x04 /* an opaque bar from pen to pen below the baseline */

/* Prepared texts only (1.2): a bar through the text at the face's strikeout
 * position and thickness; the plain calls ignore it like any bit they don't
 * define.  Markup: {s}. */
#define STYLE_STRIKETHROUGH 0x08

struct FaceCacheEntry;
struct FontChangeRecord;

/* The font key: size, face index and name, taken together.  Two keys are
 * equal only when all 8200 bytes are equal, the bytes of name after its
 * terminator included. */
typedef struct FontKey {
    Sint32 size;                 /* em size in pixels */
    Sint32 face_index;           /* face within the font file */
    char name[VELLIX_NAME_SIZE]; /* zero-terminated font name */
} FontKey;

/* A font description.  size, face_index and name are laid out exactly like a
 * FontKey and form the description's font key.
 *
 * Copying a FontDesc copies face and history as references.  face owns
 * nothing: it points into the face cache and dangles after
 * SDL_DoneFreeType().  history owns its records; a drawing or measuring call
 * takes over the history of its source and leaves it in its destination (or
 * frees it when there is none). */
typedef struct FontDesc {
    Uint8 r;                          /* text colour, red */
    Uint8 g;                          /* text colour, green */
    Uint8 b;                          /* text colour, blue */
    Sint32 alpha;                     /* opacity 0..255; 0 draws no glyph (underlines still drawn) */
    Sint32 style;                     /* STYLE_* bits */
    Sint32 size;                      /* em size in pixels */
    Sint32 face_index;                /* face within the font file */
    char name[VELLIX_NAME_SIZE];      /* font name handed to the load filter */
    struct FaceCacheEntry *face;      /* face last resolved to, or null; not owned */
    struct FontChangeRecord *history; /* newest undo record, or null; owned */
} FontDesc;

/* The default description: "font.ttf" at size 14, opaque white, no style,
 * every byte of name after "font.ttf" zero.  Drawing and measuring fall back
 * to it when a font can't be opened.  The host may change it. */
extern VELLIX_API FontDesc SDL_DefaultFont;

/* Number of 16-bit units of a UNICODE text before its first zero unit.
 * text must not be null. */
extern VELLIX_API int VellixUNICODEstrlen(const Uint16 *text);

/* Appends one unit to a UNICODE text: stores the low 16 bits of unit, as
 * given and without reordering its bytes, in place of the terminator and
 * writes a new zero unit after it.  The caller passes a unit already in
 * UNICODE (big-endian) form and provides room for it.  Returns a pointer to
 * the stored unit. */
extern VELLIX_API Uint16 *VellixUNICODEstrcatchar(Uint16 *text, int unit);

/* ------------------------------------------------------------------------ */
/* Core: start-up, errors, version and shut-down                            */
/* ------------------------------------------------------------------------ */

/* The FreeType library that faces are opened in; null while stopped. */
extern VELLIX_API FT_Library VellixLibrary;

/* Starts FreeType and resets SDL_DefaultFont (its face and history become
 * null; only the first 9 bytes of its name are written).  Returns 0, or -1
 * with SDL's error string set when FreeType fails to start.  Made from
 * inside the message hook or a load filter it is refused, -1 with SDL's
 * error string naming where it was made, and changes nothing. */
extern VELLIX_API int SDL_InitFreeType(void);

/* Releases every cached face and glyph, every data source, the scratch
 * surface and FreeType.  Returns 0, or -1 (with SDL's error string set) when
 * FreeType reported an error on closing; the teardown is complete either way.
 * Every FontDesc.face held by the host dangles afterwards.  Made from inside
 * the message hook or a load filter, where the call that ran them still
 * uses its faces, it is refused, -1 with SDL's error string naming where it
 * was made ("SDL_DoneFreeType: refused inside the message hook: ..."), and
 * releases nothing. */
extern VELLIX_API int SDL_DoneFreeType(void);

/* Puts "FreeType error %d : %s" for a known FreeType error code, or
 * "FreeType : Unknown error : %d" for any other value, into SDL's error
 * string.  Needs no start-up. */
extern VELLIX_API void VellixError(FT_Error error);

/* The version of the linked library (1.2.0), in a static record; the same
 * address at every call.  Needs no start-up. */
extern VELLIX_API const SDL_version *FreeType_Linked_Version(void);

/* The version of the linked library as a static text, "1.2.0". */
extern VELLIX_API const char *VellixGetVersion(void);

/* ------------------------------------------------------------------------ */
/* Core: messages (1.1)                                                     */
/* ------------------------------------------------------------------------ */

/* A receiver of the library's messages (a font that can't be found, a step
 * back with nothing open, unended tags...; the README lists them).  message
 * holds the whole message, zero-terminated: exactly the bytes the library
 * would otherwise print, a trailing line break included where the message
 * has one.  It is valid only during the call; copy what you keep.  One
 * message, "Invalid format tag  : C (HEX) !", can hold a zero byte: C is the
 * low byte of the offending unit, printed as a character; for a unit whose
 * low byte is 0 the text reads as ending there, and its rest follows that
 * byte in the same buffer.
 *
 * The hook, like a load filter, runs inside the call that has something to
 * say, which goes on with its faces, glyphs and descriptions once the hook
 * returns.  From inside either, the host may call what needs no start-up
 * (VellixError(), the version calls, VellixUNICODEstrlen(),
 * VellixUNICODEstrcatchar(), VellixMarkupToUNICODE(), the VellixDisarm
 * calls), read and set VellixMessageHook and VellixLoad_Filter, and open
 * data sources (SDL's calls, VellixFaceLoad_FileFilter(): a filter may hand
 * names on to the default one).  SDL_InitFreeType() and SDL_DoneFreeType()
 * are refused there (-1, SDL's error string saying why, nothing changed).
 * Every other call (drawing, measuring, opening faces, prepared texts) must
 * wait until the running call has returned: the library is not re-entrant. */
typedef void (*VellixMessageFunc)(const char *message);

/* Where messages go.  Null (the default): they are printed on standard
 * output, byte for byte as 1.0 prints them.  Set: each message is handed to
 * the hook whole, in one call, and nothing is printed.  The host may set or
 * clear it at any time, also from inside the hook (the change applies from
 * the next message on); it needs no start-up and neither SDL_InitFreeType()
 * nor SDL_DoneFreeType() changes it. */
extern VELLIX_API VellixMessageFunc VellixMessageHook;

/* ------------------------------------------------------------------------ */
/* Fonts: face loading through data sources                                 */
/* ------------------------------------------------------------------------ */

/* A load filter: turns a font name into a data source, or returns null when
 * the font can't be found.  The data source it returns is handed to
 * VellixFaceLoad(), which takes ownership of it.  It runs inside the call
 * that opens the face and may make only the calls VellixMessageFunc lists. */
typedef SDL_RWops *(*VellixLoadFilterFunc)(const char *name);

/* The load filter in use; initially VellixFaceLoad_FileFilter.  The host may
 * replace it, for instance to open fonts from memory.  While it is the
 * default filter, the face cache opens and checks the file as that filter
 * does (same answers, same SDL error strings) but maps it and lets FreeType
 * read it from memory instead of through a data source; the faces of one
 * file share the mapping, which is released with the last of them. */
extern VELLIX_API VellixLoadFilterFunc VellixLoad_Filter;

/* The default load filter: a data source reading the file of that name as
 * SDL_RWFromFile(name, "rb") does, or null (SDL's error string set) when the
 * file can't be opened.  Only regular files are opened: a FIFO, a device or
 * a directory is a font that can't be opened, so a name taken from text
 * never blocks the call. */
extern VELLIX_API SDL_RWops *VellixFaceLoad_FileFilter(const char *name);

/* Opens face face_index of the font that source holds, through a FreeType
 * stream over source.  Takes ownership of source in every case: it is closed
 * when the face is released (FT_Done_Face), or before the call returns when
 * no face can be opened.  Returns the face, owned by the caller, or null
 * (null source: nothing reported; a FreeType failure: SDL's error string
 * set). */
extern VELLIX_API FT_Face VellixFaceLoad(SDL_RWops *source, int face_index);

/* Stream read function of the faces opened by VellixFaceLoad(); called by
 * FreeType.  Seeks to offset and reads count bytes into buffer; returns the
 * number of bytes read (0 for a seek with count 0, and 0 when the data
 * source reports an error). */
extern VELLIX_API unsigned long VellixRead(FT_Stream stream, unsigned long offset,
                                           unsigned char *buffer, unsigned long count);

/* Stream close function of the faces opened by VellixFaceLoad(); called by
 * FreeType.  Closes the data source and frees the stream record. */
extern VELLIX_API void VellixClose(FT_Stream stream);

/* ------------------------------------------------------------------------ */
/* Fonts: face cache and glyph cache                                        */
/* ------------------------------------------------------------------------ */

/* One rendered glyph of one face cache entry.  One allocation holds the
 * record and the pixels; bitmap.buffer points at pixels. */
typedef struct GlyphCacheEntry {
    struct GlyphCacheEntry *next; /* next older glyph of the same face; null at the end */
    Uint32 index;                 /* glyph index within the face */
    FT_Bitmap bitmap;             /* FreeType's bitmap descriptor; buffer points at pixels */
    Sint32 left;                  /* pixels from the pen right to the first column */
    Sint32 top;                   /* pixels from the baseline up to the first row */
    Sint32 advance;               /* pen advance in whole pixels, rounded up */
    Uint8 pixels[1];              /* rows x |pitch| coverage bytes (the record is allocated larger) */
} GlyphCacheEntry;

/* One opened face at one size, with its pixel metrics.  Entries are owned by
 * the face cache and live, unchanged, until SDL_DoneFreeType(). */
typedef struct FaceCacheEntry {
    struct FaceCacheEntry *next;    /* next older entry; null at the end */
    FontKey key;                    /* font key the entry was made for */
    FT_Face face;                   /* the face, set to key.size; owned */
    struct GlyphCacheEntry *glyphs; /* newest glyph first; owned */
    Sint32 bold_offset;             /* shift of bold's second strike and extra advance */
    Sint32 underline_height;        /* thickness of the underline bar, at least 1 */
    Sint32 ascent;                  /* baseline up to the top of the bounding box */
    Sint32 descent;                 /* baseline to the bottom of the bounding box, negative below */
    Sint32 height;                  /* ascent - descent + 1 */
    Sint32 line_skip;               /* baseline to baseline */
    Sint32 kerning;                 /* face flags masked with FT_FACE_FLAG_KERNING: 64 or 0 */
} FaceCacheEntry;

/* The face cache, newest entry first; null when empty.  Hosts may walk it
 * but never change it. */
extern VELLIX_API FaceCacheEntry *SDL_FaceCache;

/* Resolves desc's font key to its face cache entry, opening the face through
 * VellixLoad_Filter on a miss.  Returns 0 with desc->face set to the entry,
 * or -1 when no face can be opened (desc->face is then left as it was). */
extern VELLIX_API int VellixGetFontFace(FontDesc *desc);

/* The glyph of glyph index index in desc->face, which must be a valid face
 * cache entry; rendered and cached on first use.  A bitmap FreeType hands
 * over in 1, 2 or 4 bits per pixel (an embedded strike) is kept as 8-bit
 * grey coverage, its levels scaled to 0..255; other modes are kept as
 * rendered.  Returns null when FreeType can't load the glyph (nothing is
 * cached or reported then).  The entry belongs to the cache.
 *
 * A glyph wider or taller than 16384 pixels (no SDL 1.2 surface row holds
 * it) or with more than 64 MiB of coverage (rows x |pitch|) counts as a
 * glyph FreeType can't load: its size is known before FreeType renders it,
 * so it is never rendered or cached, and null is returned.  The drawing
 * and measuring calls and prepared texts all take their glyphs from here,
 * so they skip it as they skip any glyph that can't be loaded: no ink and
 * no message; no advance in the plain calls and per-character layout,
 * HarfBuzz's advance in shaped layout. */
extern VELLIX_API GlyphCacheEntry *VellixGetGlyph(FontDesc *desc, Uint32 index);

/* ------------------------------------------------------------------------ */
/* Fonts: metrics without text (1.1)                                        */
/* ------------------------------------------------------------------------ */

/* A face's metrics at the description's size, in whole pixels, up positive.
 * The typographic ascender and descender are what a line of text is laid
 * out with; the bounding-box values and line_skip are the face cache
 * entry's (what the measuring calls report), and the box usually reaches
 * beyond the typographic lines. */
typedef struct VellixFontMetrics {
    Sint32 ascender;            /* FreeType's size metrics: ascender >> 6 (FreeType rounds it up) */
    Sint32 descender;           /* size metrics: descender >> 6, negative below (rounded down) */
    Sint32 line_skip;           /* the face cache entry's: baseline to baseline */
    Sint32 bbox_ascent;         /* the entry's: baseline up to the top of the bounding box */
    Sint32 bbox_descent;        /* the entry's: baseline to its bottom, negative below */
    Sint32 bbox_height;         /* the entry's: bbox_ascent - bbox_descent + 1 */
    Sint32 underline_position;  /* FreeType's underline position (the bar's centre), scaled, rounded down, negative below */
    Sint32 underline_thickness; /* the entry's: rows of the underline bar the library draws, at least 1 */
    Sint32 max_advance;         /* size metrics: max_advance >> 6, the widest advance (rounded) */
    Sint32 has_kerning;         /* 1 when the face has a kern table the plain calls use, else 0 */
    Sint32 fixed_width;         /* 1 for a monospaced face, else 0 */
    const char *family_name;    /* FreeType's family name, or null; valid until SDL_DoneFreeType() */
    const char *style_name;     /* FreeType's style name, or null; valid until SDL_DoneFreeType() */
} VellixFontMetrics;

/* Opens desc's face as VellixGetFontFace() does (desc->face is set to its
 * entry) and fills *metrics (may be null) with its metrics.  No fallback:
 * returns -1, writing nothing, when the face can't be opened (SDL's error
 * string says why, as VellixGetFontFace() leaves it) or desc is null. */
extern VELLIX_API int VellixGetFontMetrics(FontDesc *desc, VellixFontMetrics *metrics);

/* 1 when desc's face maps code_point (any value up to U+10FFFF, looked up
 * in the face's character map) to a glyph, 0 when it doesn't; -1 when the
 * face can't be opened or desc is null.  Opens the face as
 * VellixGetFontFace() does. */
extern VELLIX_API int VellixFontHasGlyph(FontDesc *desc, Uint32 code_point);

/* ------------------------------------------------------------------------ */
/* Text: format tags and font change history                                */
/* ------------------------------------------------------------------------ */

/* A format tag: U+0008, a flags unit, then for each flag bit set, in bit
 * order, that bit's parameter units. */
#define TAG_STYLE      0x01 /* style action, style bits + 1 */
#define TAG_SIZE       0x02 /* size action, size value */
#define TAG_ALPHA      0x04 /* opacity; 1 stands for 0 */
#define TAG_COLOR      0x08 /* red, green, blue */
#define TAG_FACE_INDEX 0x10 /* face index + 1 */
#define TAG_NAME       0x20 /* name bytes, then U+0001 */
#define TAG_STEP_BACK  0x80 /* flags of exactly 0x80: undo the newest open change */

/* Style actions. */
#define STYLE_ACTION_SET    1 /* style = operand - 1 */
#define STYLE_ACTION_ADD    2 /* style |= operand - 1 */
#define STYLE_ACTION_REMOVE 3 /* style &= ~(operand - 1) */

/* Size actions. */
#define SIZE_ACTION_ADD 1 /* size += value */
#define SIZE_ACTION_SET 2 /* size = value */

/* One undo record of a font change history: a format tag, in UNICODE
 * (big-endian) units, that sets the old values back.  Its length follows
 * from its own flags; it has no terminator (it may hold zero units as
 * values). */
typedef struct FontChangeRecord {
    struct FontChangeRecord *next; /* next older record; null for the oldest */
    Uint16 units[1];               /* the undo tag (the record is allocated larger) */
} FontChangeRecord;

/* Processes the format tag at tag (UNICODE text) on desc.  record selects
 * the mode: 1 applies the tag and pushes its undo record on desc->history
 * (a step back applies and frees the newest record); 0 applies it without a
 * record (a step back is consumed and does nothing); any other value applies
 * it without a record and performs step backs.  Returns the number of units
 * the tag occupies, or 0 when tag doesn't point at U+0008.  Never reads past
 * the zero unit that ends the text. */
extern VELLIX_API int VellixFormatTagProc(const Uint16 *tag, FontDesc *desc, int record);

/* Frees every record of desc->history without applying it, leaves it null
 * and returns the number of records freed. */
extern VELLIX_API int VellixClearFontChangeHistory(FontDesc *desc);

/* ------------------------------------------------------------------------ */
/* Text: measuring                                                          */
/* ------------------------------------------------------------------------ */

/* Measures text, with its tags, as drawing it from src would lay it out.
 * dst (may be null, may equal src) receives the working description at the
 * end, history included; without dst the history is freed and unended tags
 * reported.  On 0 the non-null out-parameters receive: width, the pen's
 * total advance; max_rows, the tallest glyph bitmap; max_top, the highest
 * bitmap top above the baseline; line_skip, height and ascent, the largest
 * of the faces used; descent, the smallest.  Returns -1, writing nothing,
 * when neither the font in force nor the default font can be opened (when
 * dst is src, its history is left on the records that are still alive). */
extern VELLIX_API int SDL_GetTextSizeUNICODE(const Uint16 *text, const FontDesc *src, FontDesc *dst,
                                             Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                             Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                             Sint32 *descent);

/* As SDL_GetTextSizeUNICODE() for WIDE text; a null or empty text returns 0
 * and touches nothing. */
extern VELLIX_API int SDL_GetTextSizeWIDE(const Uint16 *text, const FontDesc *src, FontDesc *dst,
                                          Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                          Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                          Sint32 *descent);

/* As SDL_GetTextSizeUNICODE() for ASCII text (each byte one code point);
 * a null or empty text returns 0 and touches nothing. */
extern VELLIX_API int SDL_GetTextSizeASCII(const char *text, const FontDesc *src, FontDesc *dst,
                                           Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                           Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                           Sint32 *descent);

/* As SDL_GetTextSizeUNICODE() for UTF-8 text; malformed sequences and code
 * points above U+FFFF count as U+FFFD.  A null or empty text returns 0 and
 * touches nothing. */
extern VELLIX_API int SDL_GetTextSizeUTF8(const char *text, const FontDesc *src, FontDesc *dst,
                                          Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                          Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                          Sint32 *descent);

/* ------------------------------------------------------------------------ */
/* Text: compositing and drawing                                            */
/* ------------------------------------------------------------------------ */

/* The scratch surface every glyph is composited through (32-bit, alpha in
 * the low byte); null until the first glyph needs it.  Owned by the
 * library: hosts may look at it but never free or replace it, and never
 * pass it as the surface to draw on (the calls refuse it, since a glyph
 * larger than it replaces it in the middle of the call). */
extern VELLIX_API SDL_Surface *VellixCharSurface;

/* Draws an 8-bit grey FreeType bitmap with its top-left at (x, y) on
 * surface, in desc's colour and opacity, slanted for italic and struck twice
 * for bold (desc->face must then be a valid face cache entry), clipped to the
 * surface's clip rectangle.  Returns 0 (also when nothing was visible or
 * alpha is 0), or -1 after a message when the scratch surface can't be made
 * or the bitmap isn't 8-bit grey.  Since 1.1: surface VellixCharSurface
 * returns -1 at once, drawing nothing, with SDL's error string saying why. */
extern VELLIX_API int VellixBlitFTBitmap(SDL_Surface *surface, const FT_Bitmap *bitmap, int x, int y,
                                         const FontDesc *desc);

/* Draws text onto surface with its first pen position at column x on the
 * baseline row y, starting from src.  dst (may be null, may equal src)
 * receives the working description at the end, history included; without
 * dst the history is freed and unended tags reported.  Returns 0, or -1 when
 * neither the font in force nor the default font can be opened (what was
 * drawn stays; dst is not written, except that when dst is src its history
 * is left on the records that are still alive).  Since 1.1: surface
 * VellixCharSurface returns -1 at once, with SDL's error string saying why;
 * nothing is drawn, printed or written, and src keeps its history. */
extern VELLIX_API int SDL_RenderTextUNICODE(SDL_Surface *surface, int x, int y, const Uint16 *text,
                                            const FontDesc *src, FontDesc *dst);

/* As SDL_RenderTextUNICODE() for WIDE text; a null or empty text returns 0
 * and touches nothing. */
extern VELLIX_API int SDL_RenderTextWIDE(SDL_Surface *surface, int x, int y, const Uint16 *text,
                                         const FontDesc *src, FontDesc *dst);

/* As SDL_RenderTextUNICODE() for ASCII text; a null or empty text returns 0
 * and touches nothing. */
extern VELLIX_API int SDL_RenderTextASCII(SDL_Surface *surface, int x, int y, const char *text,
                                          const FontDesc *src, FontDesc *dst);

/* As SDL_RenderTextUNICODE() for UTF-8 text; a null or empty text returns 0
 * and touches nothing. */
extern VELLIX_API int SDL_RenderTextUTF8(SDL_Surface *surface, int x, int y, const char *text,
                                         const FontDesc *src, FontDesc *dst);

/* ------------------------------------------------------------------------ */
/* Text: readable markup                                                    */
/* ------------------------------------------------------------------------ */

/* Converts UTF-8 text with readable markup (see the README) into a newly
 * allocated UNICODE text carrying the equivalent format tags; free it with
 * free().  Returns null, with SDL's error string naming the byte offset and
 * the problem, for malformed markup or when memory runs out.  Since 1.1 an
 * element name written with capitals ({B}) and a closing element naming
 * what it closes ({/b}) get a hint after the problem ("; element names are
 * lower case", "; close an element with {/}"). */
extern VELLIX_API Uint16 *VellixMarkupToUNICODE(const char *markup);

/* ------------------------------------------------------------------------ */
/* Text: untrusted text (1.1)                                               */
/* ------------------------------------------------------------------------ */

/* Format tags let a text open files by name, keep a face (and with the
 * default filter an open file) for every distinct font key until
 * SDL_DoneFreeType(), and ask for sizes whose glyphs take up to 64 MiB
 * each (larger ones are skipped), all kept until SDL_DoneFreeType().  A
 * text that isn't the host's own (chat, player names, downloaded
 * translations) should be made inert before a plain call draws or measures
 * it.  These helpers remove every U+0008 from text, in place, and return
 * the number of units removed (0 when there was none), or -1, with SDL's
 * error string set, for a null text.  What follows an introducer stays, and
 * is drawn as the characters it is.
 *
 * Removal, rather than replacement by U+FFFD: U+FFFD takes three bytes of
 * UTF-8 where U+0008 takes one, so it can't be written in place, and a
 * removed U+0008 draws exactly what an ordinary control character would
 * (the plain calls skip control characters without moving the pen or
 * breaking a kerning pair).  Both forms behave alike, and the text only
 * ever gets shorter. */

/* Removes every byte 08 from a UTF-8 text (the only form of U+0008 the
 * UTF-8 calls decode as one); all other bytes stay as they are, in order.
 * Works as well for ASCII text, whose introducer is the same byte. */
extern VELLIX_API int VellixDisarmUTF8(char *text);

/* Removes every unit U+0008 from a UNICODE (big-endian) text; every other
 * unit, U+0108 and U+0800 among them, stays. */
extern VELLIX_API int VellixDisarmUNICODE(Uint16 *text);

/* ------------------------------------------------------------------------ */
/* Layout: prepared text (1.1)                                                    */
/* ------------------------------------------------------------------------ */

/* A text laid out once, to be queried and drawn any number of times: lines
 * (line ends, wrapping, tab stops), alignment, truncation, and the glyphs
 * with their positions.  Opaque; made by VellixTextFromUTF8(),
 * VellixTextFromUNICODE() or VellixTextFromMarkup() and released with
 * VellixTextFree().
 *
 * Tags work as in the drawing calls and carry across lines; a destination
 * description receives the state at the end of the text as the drawing
 * calls leave it, history included.  One difference: where a font can't be
 * opened, a prepared text swaps only the font, to SDL_DefaultFont's name
 * and face index, and keeps the size, colour, opacity, style and history in
 * force (the plain calls take the whole default description instead); only
 * when the default font can't be opened at that size either does the whole
 * default take over, as in the plain calls.  Messages (a missing font, a
 * step back with nothing open, unended tags without a destination) are
 * printed once, at creation, worded as the drawing calls word them; drawing
 * and querying print nothing.
 *
 * Offsets are in the source's own units: bytes of UTF-8 or markup text,
 * 16-bit units of UNICODE text.  Code points above U+FFFF are kept (UTF-8
 * and markup sequences, surrogate pairs in UNICODE text).
 *
 * Shaping: by default a prepared text is shaped with HarfBuzz.  Each
 * paragraph (the text between line ends) gets its direction from its first
 * strong character, or from VELLIX_TEXT_LTR / VELLIX_TEXT_RTL, and its
 * characters their embedding levels (the Unicode bidirectional algorithm,
 * through FriBidi).  Every span of one face, one script and one level is
 * shaped once, in its script and direction and in the options' language,
 * so letters join, marks sit on their bases, ligatures form and OpenType
 * (GPOS) kerning applies.  Positions are HarfBuzz's, in 26.6 pixels from
 * the face's unhinted advances, accumulated along the line; each glyph's
 * origin is rounded to a whole pixel where it is placed, and a line is as
 * wide as its final pen rounded.  Lines are broken in logical order and
 * each is then put in display order (rule L2): carets and hit tests keep to
 * logical offsets, a caret sitting on its character's leading edge (the
 * right one in right-to-left text; carets inside a ligature or cluster are
 * spread evenly across it), and the caret after a line's last character
 * on that character's trailing edge.  VELLIX_ALIGN_START and VELLIX_ALIGN_END
 * follow each line's paragraph direction; VELLIX_ALIGN_LEFT and
 * VELLIX_ALIGN_RIGHT are mirrored in a right-to-left paragraph whose
 * direction comes from its own text, and literal when VELLIX_TEXT_LTR or
 * VELLIX_TEXT_RTL forces it.  Tags that change only the paint
 * (colour, opacity, bold, italic, underline) do not cut a span: a ligature
 * or cluster with a tag inside it is drawn, whole, in the state at its last
 * character, so the tag takes effect at the cluster's start.  Tags that
 * change the face (name, size, face index) cut it.  Tab stops count from
 * the paragraph's start: the line's left edge, or its right edge in a
 * right-to-left paragraph.
 *
 * Fallback chain: VellixTextOptions.fallbacks names fonts tried, in order,
 * for each character the font in force lacks (a mark, joiner or variation
 * selector goes with its base); the first that has it draws it, at the
 * size and with the paint in force, its face taken from the face cache
 * (font key: the name, that size, face index 0).  A name that can't be
 * opened is passed over without a message; a character no font has is the
 * missing-glyph box of the font in force.  A line's height and baseline
 * count the fallback faces it uses.  Per character, such a character takes
 * the fallback glyph's advance, without kerning on either side.
 *
 * VELLIX_TEXT_PER_CHARACTER keeps the plain calls' layout instead: one
 * glyph per character, kern-table kerning in whole pixels, left to right in
 * logical order, exactly the positions the drawing calls give (the
 * direction flags then only decide where START and END align; automatic
 * direction counts as left to right).
 *
 * Line metrics: a line is as tall as the largest line_skip of the face
 * cache entries it uses, and its baseline lies the largest typographic
 * ascender of those faces (FreeType's size->metrics.ascender >> 6) below its
 * top.  That ascender is the font's designed one, not the entry's ascent,
 * which comes from the face's bounding box and is usually larger; ink that
 * reaches above the typographic ascender or below the line's bottom (and an
 * italic slant or overhang past the box's edge) is clipped to the text's
 * box.  Lines stack without gaps.
 *
 * A prepared text refers into the face and glyph caches: after
 * SDL_DoneFreeType() every call on it fails with -1 (or null) and SDL's
 * error string set, except VellixTextFree(), which is always safe. */
typedef struct VellixText VellixText;

/* Alignment of each line within the text's box. */
#define VELLIX_ALIGN_LEFT   0 /* mirrored in a paragraph right to left by its own text */
#define VELLIX_ALIGN_CENTER 1
#define VELLIX_ALIGN_RIGHT  2 /* mirrored as VELLIX_ALIGN_LEFT is */
#define VELLIX_ALIGN_START  3 /* left, or right in a right-to-left paragraph */
#define VELLIX_ALIGN_END    4 /* right, or left in a right-to-left paragraph */

/* Flags of VellixTextOptions.flags. */
#define VELLIX_TEXT_NO_TAGS       0x01 /* U+0008 is an ordinary control character (untrusted text) */
#define VELLIX_TEXT_PER_CHARACTER 0x02 /* one glyph per character, kern table: the plain calls' layout */
#define VELLIX_TEXT_LTR           0x04 /* paragraph direction forced left to right */
#define VELLIX_TEXT_RTL           0x08 /* paragraph direction forced right to left */

/* How a prepared text is laid out.  A null pointer stands for every field
 * 0.  Widths are pixels, from 0 to 32767.  Setting both VELLIX_TEXT_LTR and
 * VELLIX_TEXT_RTL is rejected (null, with SDL's error string set). */
typedef struct VellixTextOptions {
    Sint32 wrap_width;            /* 0: lines end only at line ends; otherwise they wrap to fit */
    Sint32 max_lines;             /* 0: no limit; otherwise the last line kept ends with U+2026 */
    Sint32 align;                 /* VELLIX_ALIGN_* */
    Sint32 tab_width;             /* 0: 8 spaces of the face in force */
    Uint32 flags;                 /* VELLIX_TEXT_*; LTR and RTL exclude each other */
    const char *language;         /* BCP 47 language for line breaking and shaping, or null; copied */
    const char *const *fallbacks; /* fallback chain: null-terminated font names, or null; copied */
} VellixTextOptions;

/* One line of a prepared text. */
typedef struct VellixTextLine {
    Sint32 x, y, width, height; /* the line's box, relative to the text's top-left */
    Sint32 baseline;            /* the baseline's row, relative to the text's top */
    Sint32 start, length;       /* the source it holds: bytes (UTF-8, markup) or units */
} VellixTextLine;

/* Lays out UTF-8 text (malformed sequences as U+FFFD) with its tags,
 * starting from src; dst (may be null, may be src) receives the state at its
 * end as the drawing calls leave it (an empty text, which the plain UTF-8
 * calls leave alone, as SDL_RenderTextUNICODE() leaves an empty UNICODE
 * text: dst gets the source's state and its records).  Lines end at U+000A,
 * U+000D, U+000D U+000A, U+2028 and U+2029; U+0009 moves the pen to the next
 * tab stop; other control characters are skipped.  When wrapping, lines
 * break at the break opportunities of UAX #14, a word wider than the width
 * breaks between characters, and white space at the end of a line hangs: it
 * counts neither for the line's width nor for its alignment.  The text's box
 * is wrap_width wide when wrapping and as wide as its widest line otherwise,
 * and as tall as its lines; an empty text is one empty line of the face in
 * force.  Returns the new text, or null with SDL's error string set (null
 * text or src, options out of range, no font at all, memory), with dst not
 * written and nothing leaked. */
extern VELLIX_API VellixText *VellixTextFromUTF8(const char *text, const FontDesc *src, FontDesc *dst,
                                                 const VellixTextOptions *options);

/* As VellixTextFromUTF8() for UNICODE text; a valid surrogate pair is one
 * character. */
extern VELLIX_API VellixText *VellixTextFromUNICODE(const Uint16 *text, const FontDesc *src, FontDesc *dst,
                                                    const VellixTextOptions *options);

/* As VellixTextFromUTF8() for readable markup (VellixMarkupToUNICODE()'s
 * syntax); malformed markup gives null with SDL's error string naming the
 * byte, as VellixMarkupToUNICODE() does.  VELLIX_TEXT_NO_TAGS is refused
 * (null, SDL's error string set): markup's elements are tags, and text that
 * isn't the host's own belongs in a text of its own, not in markup. */
extern VELLIX_API VellixText *VellixTextFromMarkup(const char *markup, const FontDesc *src, FontDesc *dst,
                                                   const VellixTextOptions *options);

/* Releases a prepared text; null is ignored.  Safe after SDL_DoneFreeType(). */
extern VELLIX_API void VellixTextFree(VellixText *text);

/* The text's box.  Returns 0; -1 for a null text or after shut-down. */
extern VELLIX_API int VellixTextGetSize(const VellixText *text, Sint32 *width, Sint32 *height);

/* The number of lines (at least 1), or -1 for a null text or after
 * shut-down. */
extern VELLIX_API int VellixTextGetLineCount(const VellixText *text);

/* Fills *line with line index (0 at the top).  Returns 0, or -1 (line not
 * written) for a null text or line, an index outside the lines, or after
 * shut-down. */
extern VELLIX_API int VellixTextGetLine(const VellixText *text, int index, VellixTextLine *line);

/* The caret before the character at offset (or at the text's end, for the
 * source's length): its top-left (x, y) relative to the text's top-left and
 * its height, that of its line.  Carets stand at grapheme cluster
 * boundaries (UAX #29): a character inside a cluster (a combining mark, an
 * emoji sequence's later parts, the second regional indicator of a flag, a
 * Hangul jamo after the first) has the caret of the cluster's start.  Inside
 * a ligature the carets of its clusters are spread evenly across it, in
 * its direction.  Any offset in the source is taken: one inside a UTF-8
 * sequence, a surrogate pair, a tag or markup element, or a grapheme
 * cluster counts as the grapheme cluster boundary before it.  A character
 * cut off by truncation, and the text's end after it, has its caret before
 * the ellipsis.  Within a line a later offset's caret is never behind an
 * earlier one's in a left-to-right run (nor ahead in a right-to-left one):
 * the carets of white space hanging at a line's end go on past it and
 * may stop at the box's edge, and the text's end comes after them.
 * Returns 0, or -1 (nothing written) for an offset outside 0 to the
 * length, a null text, or after shut-down. */
extern VELLIX_API int VellixTextGetCaret(const VellixText *text, Sint32 offset, Sint32 *x, Sint32 *y,
                                         Sint32 *height);

/* The offset of the caret position nearest to the point (x, y), relative
 * to the text's top-left, on the line the point's row lies in: for
 * text-input fields.  Every point has one: a point above the text takes
 * the first line, one below it the last, and one left or right of a line
 * that line's nearest caret.  The offset is always a grapheme cluster's
 * start (or the text's length), never inside a tag, and the caret of every
 * such offset hit-tests to it, or to another whose caret is the same
 * point.  Returns -1 only for a null text or after shut-down. */
extern VELLIX_API Sint32 VellixTextHitTest(const VellixText *text, Sint32 x, Sint32 y);

/* Draws the text with its box's top-left at (x, y) on surface, clipped to
 * the surface's clip rectangle alone, each glyph composited as the drawing
 * calls composite it but through a scratch surface of the text's own in
 * ARGB 8888.  Since 1.2 the box doesn't clip: ink reaching past it (an
 * italic or bold overhang, an underline past the last advance, an accent
 * above the first line) is drawn whole, and lies within
 * VellixTextGetInkBox().  Since 1.2 a glyph with colour layers (COLR
 * version 0 with CPAL) is drawn layer by layer in its palette's colours,
 * the foreground entry in the text's colour, each at the text's opacity
 * times the entry's alpha.  Returns 0, or -1 with SDL's error string set
 * for a null surface or text, after shut-down, or when the scratch surface
 * can't be made (the glyphs that could be drawn are). */
extern VELLIX_API int VellixTextDraw(SDL_Surface *surface, int x, int y, const VellixText *text);

/* Renders the text into a new 32-bit surface with per-pixel alpha (ARGB
 * 8888, SDL_SRCALPHA): colour in the colour bytes, coverage in alpha,
 * overlapping glyphs combined with the "over" rule, underlines opaque,
 * everything else transparent (0).  Since 1.2 the label covers the box and
 * the ink box together: its pixel (0, 0) lies at (min(0, ink x),
 * min(0, ink y)) from the box's top-left (VellixTextGetInkBox()), so it is
 * the box's size unless ink reaches past the box.  Blitting it with
 * SDL_BlitSurface() there gives VellixTextDraw()'s pixels within SDL's
 * blend rounding.  The caller frees it with SDL_FreeSurface().  Returns
 * null, with SDL's error string set, for a null text, after shut-down, or
 * when the surface can't be made (SDL 1.2 keeps a surface's row length in
 * 16 bits, so a label wider than 16383 pixels can't be made). */
extern VELLIX_API SDL_Surface *VellixTextToSurface(const VellixText *text);

/* Where the ink is: the rectangle holding every pixel VellixTextDraw() may
 * touch, relative to the box's top-left (x and y may be negative, the
 * rectangle may reach past the box): every glyph's coverage, slant and
 * second strike included, and every underline and bar.  All of it is 0
 * when nothing draws.  Each edge is held within -0x3FFFFFFF to 0x3FFFFFFF,
 * so that x + width and y + height fit in an Sint32: ink beyond that (only
 * at sizes of millions of pixels) is not covered.  It equals
 * VellixTextGetStyledInkBox() with a zero style.  Out-parameters may be
 * null and are written only on success.  Returns 0, or -1 for a null text
 * or after shut-down.  Since 1.2. */
extern VELLIX_API int VellixTextGetInkBox(const VellixText *text, Sint32 *x, Sint32 *y, Sint32 *width,
                                          Sint32 *height);

/* ------------------------------------------------------------------------ */
/* Layout: text editing (1.2)                                               */
/* ------------------------------------------------------------------------ */

/* Caret movement. Returns the new offset; at either end of the text, that end. */
#define VELLIX_CARET_PREVIOUS      1  /* the grapheme boundary before, in logical order */
#define VELLIX_CARET_NEXT          2  /* the grapheme boundary after, in logical order */
#define VELLIX_CARET_LEFT          3  /* one grapheme to the left on screen (bidi aware) */
#define VELLIX_CARET_RIGHT         4  /* one grapheme to the right on screen */
#define VELLIX_CARET_WORD_PREVIOUS 5  /* the start of this word or of the one before (UAX #29) */
#define VELLIX_CARET_WORD_NEXT     6  /* the end of this word or of the one after */
#define VELLIX_CARET_LINE_START    7  /* the logical start of the caret's line */
#define VELLIX_CARET_LINE_END      8  /* the logical end of the caret's line, before its line end */
#define VELLIX_CARET_UP            9  /* the nearest offset on the line above, at the caret's x */
#define VELLIX_CARET_DOWN          10 /* the same on the line below */

/* Moves a caret from offset (any offset in the source, taken as
 * VellixTextGetCaret() takes it) by one VELLIX_CARET_* move and returns the
 * new offset: a grapheme cluster's start or the text's length, never inside
 * a tag.  LEFT and RIGHT follow the line's display order, from one caret
 * shown on screen to the next (RIGHT from the caret before a right-to-left
 * run enters it at its visual left edge), and past a line's edge go on to
 * the line before or after it in the paragraph's direction.  Words are
 * UAX #29's, spaces and punctuation between them skipped.  LINE_END of a
 * wrapped line is the caret before its last grapheme cluster (its hanging
 * space, as a rule): the line's own end is the next line's start.  UP and
 * DOWN keep the x of the caret they start from for this one call only (a
 * host keeps a remembered x itself); from the first line UP gives 0, from
 * the last DOWN gives the length.  Returns -1 for an unknown move, an
 * offset outside 0 to the length, a null text, or after shut-down. */
extern VELLIX_API Sint32 VellixTextMoveCaret(const VellixText *text, Sint32 offset, int move);

/* A selection's rectangles: one per run of selected characters that is contiguous on screen, per
 * line, each as tall as its line, in visual order line by line. Returns how many the selection
 * needs (only the first max_rects are written), or -1. */
typedef struct VellixTextRect {
    Sint32 x, y, width, height; /* relative to the text's top-left, within its box */
} VellixTextRect;

/* The rectangles covering the characters from offset start to offset end
 * (either may be the larger; both are taken as VellixTextGetCaret() takes
 * them): each selected grapheme cluster's extent on screen, with its
 * caret, held to the box; hanging white space counts up to the caret after
 * it, a line end takes no room.  rects may be null when max_rects is 0, to
 * ask how many are needed.  Returns that number (0 for an empty
 * selection), or -1 for an offset outside 0 to the length, a negative
 * max_rects, null rects with max_rects above 0, memory running out, a null
 * text, or after shut-down. */
extern VELLIX_API int VellixTextGetSelection(const VellixText *text, Sint32 start, Sint32 end, VellixTextRect *rects,
                                             int max_rects);

/* ------------------------------------------------------------------------ */
/* Layout: paragraph properties (1.2)                                       */
/* ------------------------------------------------------------------------ */

/* Sets the width lines wrap to, 0 to 32767 (0: lines end only at line
 * ends), as VellixTextOptions.wrap_width, and lays the text out again from
 * what creation kept (nothing is shaped again): afterwards its lines, size,
 * carets, hit tests, selections, ink box and pixels are those of a text
 * made with the new value.  Setting the value in force does nothing.
 * Returns 0, or -1 with SDL's error set for a value out of range (the text
 * unchanged), a null text, after shut-down, or memory running out.  When
 * memory runs out the old value is put back and the text laid out with it
 * again, unchanged; should that run out too, the text can only be freed:
 * every other call on it returns -1 (or null).  Since 1.2. */
extern VELLIX_API int VellixTextSetWrapWidth(VellixText *text, Sint32 wrap_width);

/* Sets the lines' alignment, a VELLIX_ALIGN_* value, as
 * VellixTextOptions.align, and lays the text out again as
 * VellixTextSetWrapWidth() does, with the same results and failures.
 * Since 1.2. */
extern VELLIX_API int VellixTextSetAlign(VellixText *text, Sint32 align);

/* Sets the pixels added between each line and the next (not after the
 * last), 0 to 32767 (the box's height, grown by them, must stay within an
 * SDL_Rect's 16 bits; 0 when the text is made), and lays the text out again
 * as VellixTextSetWrapWidth() does: the lines below move down, and carets,
 * hit tests, selections and the ink box follow them; a point in the space
 * between two lines hit-tests on the line above.  Returns 0, or -1 as
 * VellixTextSetWrapWidth() does.  Since 1.2. */
extern VELLIX_API int VellixTextSetLineSpacing(VellixText *text, Sint32 extra);

/* Tab stops (VellixTextSetTabStops()): where the text after a tab, up to
 * the next tab or line end, is put against the stop. */
#define VELLIX_TAB_LEFT    0 /* the text starts at the stop */
#define VELLIX_TAB_RIGHT   1 /* the text ends at the stop */
#define VELLIX_TAB_CENTER  2 /* the text is centred on the stop */
#define VELLIX_TAB_DECIMAL 3 /* the first U+002E after the tab sits on the stop */

/* One tab stop. */
typedef struct VellixTabStop {
    Sint32 position; /* pixels from the line's start edge, 0 to 32767 */
    Sint32 align;    /* VELLIX_TAB_* */
} VellixTabStop;

/* Sets the tab stops, copied from stops[0] to stops[count - 1] (count 0,
 * with stops null or not, goes back to the uniform stops of
 * VellixTextOptions.tab_width alone), and lays the text out again as
 * VellixTextSetWrapWidth() does.  A tab moves the pen to the first stop
 * after it; past the last stop, tab_width's uniform stops go on.  Positions
 * count from the line's start edge: the left edge, or the right one in a
 * right-to-left paragraph of a shaped text (a per-character text runs left
 * to right).  The stops may come in any order and are sorted; of stops at
 * one position the first given counts.  The text after a tab up to the
 * next tab or line end is its segment, measured whole even where the line
 * wraps inside it (the part kept on the line sits where the whole segment
 * would, so lines stay where they were broken): VELLIX_TAB_LEFT starts it
 * at the stop, VELLIX_TAB_RIGHT ends it there, VELLIX_TAB_CENTER centres
 * it on the stop, and VELLIX_TAB_DECIMAL puts the middle of the segment's
 * first U+002E on the stop (without one, it acts as VELLIX_TAB_RIGHT, as
 * Pango's decimal stops do); the part before the point is taken in logical
 * order, or, where the point runs against the paragraph's direction (a
 * number in a right-to-left paragraph), the part after it, which is exact
 * for a number standing alone after the tab.  A segment wider than the
 * room between the pen and the stop starts at the pen: the tab takes no
 * room.  Returns 0, or -1 with SDL's error set, the text unchanged, for a
 * negative count, null stops with count above 0, a position outside 0 to
 * 32767 or an unknown alignment (SDL's error names the stop), and as
 * VellixTextSetWrapWidth() fails otherwise.  Since 1.2. */
extern VELLIX_API int VellixTextSetTabStops(VellixText *text, const VellixTabStop *stops, int count);

/* Vertical alignment of the lines in a box of a set height. */
#define VELLIX_VALIGN_TOP    0
#define VELLIX_VALIGN_MIDDLE 1
#define VELLIX_VALIGN_BOTTOM 2

/* Sets the box's height, 0 to 32767 (0, as when the text is made: as tall
 * as its lines), and how the lines sit in it, a VELLIX_VALIGN_* value, and
 * lays the text out again as VellixTextSetWrapWidth() does.  Lines that
 * don't fit the height (line spacing included) are dropped, and the last
 * one kept ends with U+2026 exactly as under VellixTextOptions.max_lines;
 * with both, the one that keeps fewer lines applies.  The first line is
 * always kept.  The box is then the height tall (or, when its one line is
 * taller, that line's height), and its lines start at its top, in its
 * middle (half the room above them, rounded down) or at its bottom; carets, hit tests (a point above
 * or below the lines takes the first or the last), selections and the ink
 * box follow them.  Returns 0, or -1 with SDL's error set, the text
 * unchanged, for a height or alignment out of range, and as
 * VellixTextSetWrapWidth() fails otherwise.  Since 1.2. */
extern VELLIX_API int VellixTextSetBox(VellixText *text, Sint32 height, Sint32 valign);

/* ------------------------------------------------------------------------ */
/* Layout: draw-time effects (1.2)                                          */
/* ------------------------------------------------------------------------ */

/* Flags of VellixDrawStyle.flags. */
#define VELLIX_DRAW_RECOLOR 0x01 /* every glyph, underline and bar in (r, g, b); colour glyphs keep theirs */
#define VELLIX_DRAW_OPACITY 0x02 /* every alpha multiplied by opacity / 255 */

/* Effects applied when a prepared text is drawn, without laying it out
 * again.  Layers, bottom to top: shadow, outline, glyphs (with their
 * underlines and bars), each composited with the glyphs' "over" rule.
 * The outline is FreeType's stroker (round joins and caps) on each glyph's
 * outline, synthetic bold and italic included, drawn beneath the glyph; a
 * bitmap-only glyph's coverage is dilated instead; bars are outlined as
 * rectangles.  The shadow is the coverage of glyphs and outline together,
 * offset and blurred by three box passes.  Recolouring and opacity apply
 * to every layer's own alpha.  Widths, radii and offsets are pixels;
 * outline and shadow_blur run from 0 to 64, shadow_x and shadow_y from
 * -16384 to 16384 (the costs grow with their square; past 16384 a shadow
 * lies off any SDL 1.2 surface). */
typedef struct VellixDrawStyle {
    Uint32 size;  /* sizeof(VellixDrawStyle): fields past size count as 0, so
                                     later versions can add fields */
    Uint32 flags; /* VELLIX_DRAW_* */
    Uint8 r, g, b, opacity;
    Sint32 outline; /* outline width in pixels, 0: none */
    Uint8 outline_r, outline_g, outline_b, outline_alpha;
    Sint32 shadow_x, shadow_y;                        /* the shadow's offset in pixels */
    Sint32 shadow_blur;                               /* blur radius in pixels, 0: a hard shadow */
    Uint8 shadow_r, shadow_g, shadow_b, shadow_alpha; /* shadow_alpha 0: no shadow */
} VellixDrawStyle;

/* Draws the text with its box's top-left at (x, y) and the style's
 * effects, clipped to the surface's clip rectangle alone (a styled drawing
 * may reach past the box: its ink lies within VellixTextGetStyledInkBox()).
 * A null style is VellixTextDraw().  Returns 0, or -1 with SDL's error
 * string set for a null surface or text, after shut-down, for a style
 * refused (size 0 or short of flags, a negative or over-cap width, radius
 * or offset), or when memory runs out (the layers that could be drawn
 * are). */
extern VELLIX_API int VellixTextDrawStyled(SDL_Surface *surface, int x, int y, const VellixText *text,
                                           const VellixDrawStyle *style);

/* Renders the styled text into a new ARGB 8888 surface with per-pixel
 * alpha, as VellixTextToSurface() does, covering the text's box and its
 * styled ink box: the label's (0, 0) lies at (min(0, x), min(0, y)) of the
 * ink box, relative to the box's top-left.  A null style is
 * VellixTextToSurface().  Null, with SDL's error string set, as
 * VellixTextDrawStyled() fails, or when the surface can't be made. */
extern VELLIX_API SDL_Surface *VellixTextToSurfaceStyled(const VellixText *text, const VellixDrawStyle *style);

/* The rectangle, relative to the box's top-left, that holds every pixel
 * VellixTextDrawStyled() may touch with this style (all of it 0 wide when
 * nothing draws).  Out-parameters may be null and are written only on
 * success.  Returns 0, or -1 as VellixTextDrawStyled() refuses. */
extern VELLIX_API int VellixTextGetStyledInkBox(const VellixText *text, const VellixDrawStyle *style, Sint32 *x,
                                                Sint32 *y, Sint32 *width, Sint32 *height);

#ifdef __cplusplus
}
#endif

#endif /* VELLIX_H */
