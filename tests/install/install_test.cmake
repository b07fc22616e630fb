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
# The texts are installed as they are in the source tree.
set(installed_texts share/doc/askwrite/README.md share/bash-completion/completions/askwrite)
set(source_texts README.md completion/askwrite)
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

# The manual page compressed, as man reads it; the copyright and changelog
# as Debian keeps them.
execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/askwrite.1.gz" RESULT_VARIABLE status
                OUTPUT_VARIABLE page ERROR_VARIABLE errors)
file(READ "${SOURCE_DIR}/doc/askwrite.1" want)
if(NOT status EQUAL 0 OR NOT page STREQUAL want)
  message(FATAL_ERROR "share/man/man1/askwrite.1.gz is not doc/askwrite.1 compressed (${status}): ${errors}")
endif()
foreach(installed share/doc/askwrite/copyright share/doc/askwrite/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "cmake --install left no ${installed} under the prefix:\n${output}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/askwrite" --version RESULT_VARIABLE status
                OUTPUT_VARIABLE version ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT version STREQUAL "askwrite ${VERSION}\n")
  message(FATAL_ERROR "installed askwrite --version gave ${status}: '${version}' '${errors}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
