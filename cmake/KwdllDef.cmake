# Writes KWDLL.def, the export table of KWDLL.dll, from the ordinals in
# kwdll.h: every export under its name and its ordinal.
#   kw_write_kwdll_def(<header> <output>)
function(kw_write_kwdll_def header output)
  file(STRINGS ${header} lines REGEX "KWDLL_ORDINAL_[A-Z]+ = [0-9]+")
  set(text "LIBRARY KWDLL\nEXPORTS\n")
  foreach(line ${lines})
    string(REGEX MATCH "KWDLL_ORDINAL_([A-Z]+) = ([0-9]+)" _ "${line}")
    string(APPEND text "    ${CMAKE_MATCH_1} @${CMAKE_MATCH_2}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
