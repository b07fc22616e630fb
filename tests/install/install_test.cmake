cmake_minimum_required(VERSION 3.25)
# cmake --install into a scratch prefix: the program, its manual page and
# the README land where a Debian system looks for them, and the installed
# program runs. Called by ctest with BUILD_DIR, SOURCE_DIR, PREFIX, VERSION.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

if(NOT EXISTS "${PREFIX}/bin/askwrite")
  message(FATAL_ERROR "cmake --install left no bin/askwrite under the prefix:\n${output}")
endif()
# The two texts are installed as they are in the source tree.
set(installed_texts share/man/man1/askwrite.1 share/doc/askwrite/README.md)
set(source_texts doc/askwrite.1 README.md)
foreach(installed source IN ZIP_LISTS installed_texts source_texts)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "cmake --install left no ${installed} under the prefix:\n${output}")
  endif()
  file(READ "${PREFIX}/${installed}" got HEX)
  file(READ "${SOURCE_DIR}/${source}" want HEX)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${installed} differs from ${source}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/askwrite" --version RESULT_VARIABLE status
                OUTPUT_VARIABLE version ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT version STREQUAL "askwrite ${VERSION}\n")
  message(FATAL_ERROR "installed askwrite --version gave ${status}: '${version}' '${errors}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
