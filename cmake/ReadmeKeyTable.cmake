# The key table of README.md (section "Keyboard and mouse"), read once for
# everything made from it: the editor's "Keyboard shortcuts" window
# (KeyTable.cmake) and the manual page's KEYS section (ManPage.cmake), so the
# window, the README and the man page never disagree.
#
# orn_read_key_table(<readme>) calls orn_key_row(<input> <effect>), which the
# including script defines, once per row after the head and its rule, with
# the two cells as written (markdown marks kept). It stops with an error on a
# row that is not two cells and on a README without the table.
function(orn_read_key_table readme)
  file(STRINGS "${readme}" _lines ENCODING UTF-8)
  set(_inside FALSE)
  set(_row 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^## ")
      if(_line STREQUAL "## Keyboard and mouse")
        set(_inside TRUE)
      else()
        set(_inside FALSE)
      endif()
      continue()
    endif()
    if(NOT _inside OR NOT _line MATCHES "^\\|")
      continue()
    endif()
    math(EXPR _row "${_row} + 1")
    # The first two rows are the table's head and its rule.
    if(_row LESS_EQUAL 2)
      continue()
    endif()
    if(NOT _line MATCHES "^\\|([^|]*)\\|([^|]*)\\|[ ]*$")
      message(FATAL_ERROR "README.md key table: a row that is not two cells: ${_line}")
    endif()
    orn_key_row("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endforeach()
  if(_row LESS 3)
    message(FATAL_ERROR "README.md has no key table under \"## Keyboard and mouse\"")
  endif()
endfunction()

# A cell's text as both outputs show it: trimmed, markdown emphasis and code marks dropped.
function(orn_key_cell_text out text)
  string(STRIP "${text}" text)
  string(REPLACE "**" "" text "${text}")
  string(REPLACE "`" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
