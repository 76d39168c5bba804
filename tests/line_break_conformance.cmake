# Unicode's own line breaking test cases (Debian's unicode-data).
set(VELLIX_LINE_BREAK_TEST /usr/share/unicode/auxiliary/LineBreakTest.txt CACHE FILEPATH
    "LineBreakTest.txt of the Unicode version ICU implements")
target_compile_definitions(line_break_conformance_test PRIVATE
  VELLIX_LINE_BREAK_TEST="${VELLIX_LINE_BREAK_TEST}")
