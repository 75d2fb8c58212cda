# Fails when a file under SOURCE_DIR/<layer>/ includes a header of a layer it may not use, or
# names a project header in a way the per-layer include roots cannot vouch for: with angle
# brackets (<screen/layout.h> is searched on every include path) or with a relative path
# ("../core/main_loop.h" is found beside the including file, outside any include root). The
# include roots make such an include fail to compile too; this check says why, before the
# compiler does.
# Usage: cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
list(JOIN FORMULON_LAYERS "|" layer_names)
set(violations "")
set(checked 0)

# Appends to `violations` the reason why `line` (an #include of a file of `layer`) is refused,
# if it is.
function(check_include layer line shown)
  set(allowed ${layer} ${FORMULON_USES_${layer}})
  string(REPLACE ";" " " uses "${FORMULON_USES_${layer}}")
  string(STRIP "${line}" line)
  set(reason "")
  if(line MATCHES "^#[ \t]*include[ \t]*<(${layer_names})/")
    set(reason "a project header in angle brackets, to be written in quotes")
  elseif(line MATCHES "^#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
    set(reason "a relative path, to be named from its layer's folder")
  elseif(line MATCHES "^#[ \t]*include[ \t]*\"([A-Za-z_]+)/")
    if(NOT CMAKE_MATCH_1 IN_LIST allowed)
      set(reason "${layer} may use: ${uses}")
    endif()
  endif()
  if(reason)
    set(violations ${violations} "  ${shown}: ${line} (${reason})" PARENT_SCOPE)
  endif()
endfunction()

foreach(layer ${FORMULON_LAYERS})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      check_include(${layer} "${line}" ${shown})
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes that point up or across the layers:\n${text}")
endif()
message(STATUS "Layer check: ${checked} files, every include points down")
if(STAMP)
  file(TOUCH ${STAMP})
endif()
