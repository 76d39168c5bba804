// Script itemization: the script every character of a paragraph shapes in.
#pragma once

#include "core/common.h"

#include <hb.h>

namespace vellix::detail {

// Writes, for each of the length code points of text, the script it is
// shaped in: its own (HarfBuzz's Unicode script property), except that
// characters of no script of their own (Common: spaces, punctuation,
// digits, symbols; Inherited: combining marks; and unassigned ones) take
// the script of the text they stand in -- that of the characters before
// them, and at the start of the paragraph that of the first character with
// a script -- and a closing bracket takes the script its opening bracket
// took, so a pair of brackets never ends up split across two scripts.  A
// paragraph with no script anywhere is Common throughout.  A change of
// script between two neighbours is where a run must end.
void resolve_scripts(const Uint32 *text, Sint32 length, hb_script_t *scripts);

}  // namespace vellix::detail
