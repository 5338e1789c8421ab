# Compares the defined dynamic symbols of LIB with the names in EXPECTED.
execute_process(COMMAND ${NM} -D --defined-only ${LIB}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(actual "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ ]+)$")
    set(sym ${CMAKE_MATCH_1})
    # The linker's own markers, and the twins AddressSanitizer gives every
    # exported variable, are not exports of ours.
    if(NOT sym MATCHES "^(_init|_fini|__bss_start|_edata|_end|__end__|__bss_start__|__bss_end__|_bss_end__)$"
       AND NOT sym MATCHES "^__odr_asan")
      list(APPEND actual ${sym})
    endif()
  endif()
endforeach()
list(SORT actual)
file(STRINGS ${EXPECTED} expected)
list(FILTER expected EXCLUDE REGEX "^(#.*|)$")
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "exports of ${LIB}\n  expected: ${expected}\n  actual:   ${actual}")
endif()
message(STATUS "exports ok: ${actual}")
