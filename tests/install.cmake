# Installing: a host builds and runs against the installed library through
# pkg-config and through find_package(vellix).  Hosts built without
# sanitizers can't load a sanitized library, so such builds skip it.
if(CMAKE_CROSSCOMPILING)
  vellix_skip_tests(install_and_use "it builds and loads its hosts with the build machine's pkg-config, CMake and ldd,"
                    " so the native build runs it")
elseif(BUILD_SHARED_LIBS AND NOT VELLIX_SANITIZE)
  add_test(NAME install_and_use
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-test
                   -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DCC=${CMAKE_C_COMPILER}
                   -DVERSION=${PROJECT_VERSION}
                   -DFONT=${VELLIX_DEJAVU_SANS}
                   -P ${CMAKE_CURRENT_LIST_DIR}/install/run.cmake)
  set_tests_properties(install_and_use PROPERTIES TIMEOUT 300)
endif()
