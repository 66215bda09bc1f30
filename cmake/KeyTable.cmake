# Writes the key table of README.md (section "Keyboard and mouse") as C++
# initialisers, one {"input", "effect"} per row, for the editor's "Keyboard
# shortcuts" window; the manual page is made from the same rows, read by
# the same reader (ReadmeKeyTable.cmake), so the window, the README and the
# man page never disagree.
# Run as a script:
#   cmake -DREADME=... -DOUTPUT=... -P KeyTable.cmake
foreach(_v README OUTPUT)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "KeyTable.cmake needs -D${_v}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ReadmeKeyTable.cmake)

# A cell as a C string literal: backslashes and quotes escaped.
function(_orn_c_string out text)
  orn_key_cell_text(text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# One initialiser per row, gathered in a global property (rows are read in a function).
function(orn_key_row input effect)
  _orn_c_string(_input "${input}")
  _orn_c_string(_effect "${effect}")
  set_property(GLOBAL APPEND_STRING PROPERTY ORN_KEY_ROWS "    {${_input}, ${_effect}},\n")
endfunction()
set_property(GLOBAL PROPERTY ORN_KEY_ROWS "")
orn_read_key_table("${README}")
get_property(_rows GLOBAL PROPERTY ORN_KEY_ROWS)
# Written only when it changed, so an unrelated README edit rebuilds nothing.
set(_text "// Made from README.md's key table by cmake/KeyTable.cmake; do not edit.\n${_rows}")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${_text}")
