# The shared library exports exactly the symbols of src/vellix.map.
if(BUILD_SHARED_LIBS)
  find_program(VELLIX_NM NAMES ${CMAKE_NM} nm REQUIRED)
  add_test(NAME exported_symbols
           COMMAND ${CMAKE_COMMAND} -DNM=${VELLIX_NM} -DLIBRARY=$<TARGET_FILE:vellix>
                   -DMAP=${PROJECT_SOURCE_DIR}/src/vellix.map
                   -P ${CMAKE_CURRENT_LIST_DIR}/checks/symbols.cmake)
endif()
