# Configures and builds the source tree in WORK_DIR with the tests and the benchmarks off, as
# `make build` does on a fresh machine (the program, its helper and its manual page), and checks
# that the build looked for neither GoogleTest nor Google Benchmark, made both binaries (the
# program and its factorising helper) and linked each layer with the layers below it alone, which
# is what stops a call up or across.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_CXX_COMPILER=${CXX} -DFORMULON_TESTS=OFF -DFORMULON_BENCH=OFF
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring with the tests and benchmarks off failed: ${status}")
endif()
file(STRINGS ${WORK_DIR}/CMakeCache.txt looked_for REGEX "^(GTest|GTEST|benchmark)_")
if(looked_for)
  message(FATAL_ERROR "the program's build looked for a test library: ${looked_for}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} -j 4
                        --target formulon formulon-factor formulon_docs
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building with the tests and benchmarks off failed: ${output}")
endif()
include(${SOURCE_DIR}/cmake/layers.cmake)
set(link_checks)
foreach(layer ${FORMULON_LAYERS})
  list(APPEND link_checks formulon_${layer}_links_down)
endforeach()
foreach(binary formulon formulon-factor ${link_checks})
  if(NOT EXISTS ${WORK_DIR}/${binary})
    message(FATAL_ERROR "the build made no ${binary}")
  endif()
endforeach()
execute_process(COMMAND ${WORK_DIR}/formulon -b f1041948407661717162212651 OUTPUT_VARIABLE answer
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT answer STREQUAL "f3141592653601*331662479051*1")
  message(FATAL_ERROR "the program built alone answered \"${answer}\"")
endif()
