# Installs the build in BUILD_DIR under DESTDIR=WORK_DIR with the prefix /usr/local and checks
# that exactly the program, its factorising helper, its manual page and its documents arrive
# there (the package's own files do not), and that
# the installed program finds the installed helper: a number of 25 digits with two prime factors
# of 13 and 12 digits, which trial division would take hours over, is answered at once.
set(expected usr/local/bin/formulon usr/local/libexec/formulon/formulon-factor
             usr/local/share/doc/formulon/README.md.gz usr/local/share/doc/formulon/changelog.gz
             usr/local/share/doc/formulon/copyright usr/local/share/man/man1/formulon.1.gz)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK_DIR}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr/local
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(SORT installed)
execute_process(
  COMMAND ${WORK_DIR}/usr/local/bin/formulon --time-limit 5 -b f1041948407661717162212651
  WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
if(NOT status EQUAL 0 OR NOT answer STREQUAL "f3141592653601*331662479051*1")
  message(FATAL_ERROR "the installed program answered \"${answer}\" (status ${status})")
endif()
