# vellix.h compiled once as strict C99 and once as strict C++, linked into
# one program that compares the record layouts both see.
add_executable(header_check
  ${CMAKE_CURRENT_LIST_DIR}/header_c_test.c
  ${CMAKE_CURRENT_LIST_DIR}/header_cxx.cpp)
target_link_libraries(header_check PRIVATE vellix PkgConfig::SDL PkgConfig::FREETYPE)
set_target_properties(header_check PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF
                                              CXX_STANDARD 17 CXX_EXTENSIONS OFF)
target_compile_options(header_check PRIVATE ${VELLIX_WARNINGS} -pedantic-errors
  $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes>)
add_test(NAME header_check COMMAND header_check)
