# Writes the manual page from its template, with the KEYS section made from
# the key table of README.md (section "Keyboard and mouse", read by
# ReadmeKeyTable.cmake as for the shortcut window), so they never disagree, and the SYNOPSIS, OPTIONS, COMMANDS and EXIT STATUS sections from
# the files orn_mangen writes from the command-line parser. Run as a script:
#   cmake -DREADME=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -P ManPage.cmake
foreach(_v README TEMPLATE OUTPUT VERSION SYNOPSIS SECTIONS)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "ManPage.cmake needs -D${_v}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ReadmeKeyTable.cmake)

# Text of a table cell as troff: backslashes escaped, a line never starting
# with a control character.
function(_orn_troff out text)
  string(STRIP "${text}" text)
  string(REPLACE "\\" "\\e" text "${text}")
  orn_key_cell_text(text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One entry per row, gathered in a global property (rows are read in a function).
function(orn_key_row input effect)
  _orn_troff(_input "${input}")
  _orn_troff(_effect "${effect}")
  set_property(GLOBAL APPEND_STRING PROPERTY ORN_KEY_ENTRIES ".TP\n.B ${_input}\n${_effect}\n")
endfunction()
set_property(GLOBAL PROPERTY ORN_KEY_ENTRIES "")
orn_read_key_table("${README}")
get_property(_keys GLOBAL PROPERTY ORN_KEY_ENTRIES)
string(REGEX REPLACE "\n$" "" _keys "${_keys}")

file(READ "${SYNOPSIS}" ORN_SYNOPSIS)
file(READ "${SECTIONS}" ORN_COMMAND_LINE)
string(REGEX REPLACE "\n$" "" ORN_SYNOPSIS "${ORN_SYNOPSIS}")
string(REGEX REPLACE "\n$" "" ORN_COMMAND_LINE "${ORN_COMMAND_LINE}")
set(ORN_VERSION "${VERSION}")
set(ORN_KEYS "${_keys}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
