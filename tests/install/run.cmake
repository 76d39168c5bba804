# Installs a build of libvellix into a fresh prefix, builds host.c against
# it once through pkg-config and once through find_package(vellix), and runs
# both.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DLIBDIR=lib -DCC=cc -DFONT=... -DVERSION=x.y.z
#         -P run.cmake
cmake_minimum_required(VERSION 3.16)

foreach(var BUILD_DIR WORK_DIR LIBDIR CC FONT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install test: ${var} is not set")
  endif()
endforeach()

function(run label)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${label} failed (${result}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/vellix.h ${LIBDIR}/pkgconfig/vellix.pc ${LIBDIR}/cmake/vellix/vellixConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()

# pkg-config, as a Makefile would use it.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run("pkg-config version" pkg-config --modversion vellix)
string(STRIP "${run_output}" pc_version)
if(NOT pc_version STREQUAL VERSION)
  message(FATAL_ERROR "vellix.pc says version ${pc_version}, the project is ${VERSION}")
endif()
run("pkg-config" pkg-config --cflags --libs vellix)
string(STRIP "${run_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run("pkg-config build" ${CC} ${CMAKE_CURRENT_LIST_DIR}/host.c -o ${WORK_DIR}/host_pkgconfig ${pc_flags})

# find_package(vellix) and vellix::vellix; the host project asks for 1.0,
# which a later 1.x must satisfy.
run("CMake configure" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK_DIR}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${CC} -DEXPECTED_VERSION=${VERSION})
run("CMake build" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)

set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}:$ENV{LD_LIBRARY_PATH}")
string(REPLACE "." "\\." version_pattern "${VERSION}")
foreach(host ${WORK_DIR}/host_pkgconfig ${WORK_DIR}/consumer/host)
  run("${host}" ${host} ${FONT})
  if(NOT run_output MATCHES "libvellix ${version_pattern} \\(${version_pattern}\\)"
     OR NOT run_output MATCHES "face: DejaVu Sans")
    message(FATAL_ERROR "${host} printed:\n${run_output}")
  endif()
  message(STATUS "${host}: ${run_output}")
endforeach()
# The hosts must have loaded the installed library, not the build tree's.
run("ldd" ldd ${WORK_DIR}/host_pkgconfig)
if(NOT run_output MATCHES "${prefix}/${LIBDIR}/libvellix\\.so")
  message(FATAL_ERROR "host_pkgconfig did not load the installed libvellix:\n${run_output}")
endif()
