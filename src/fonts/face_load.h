// The face cache's own way of opening font files with the default load
// filter: FreeType reads the whole file from memory.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// Opens face face_index of the font file name, as
// VellixFaceLoad(VellixFaceLoad_FileFilter(name), face_index) does, with the
// same answer and the same reports when it fails, but with FreeType reading
// the file from memory instead of through a data source.  The memory is the
// file mapped (or, where it can't be mapped, read once), shared by every face
// opened this way from the same file, and released when FreeType closes the
// last of their streams.  Where neither works (an empty file, no memory),
// the face reads the file through a data source as the filter's would.
FT_Face open_font_file(const char *name, int face_index);

// How many font files the faces opened by open_font_file hold in memory now.
unsigned long font_files_in_memory();

}  // namespace vellix::detail
