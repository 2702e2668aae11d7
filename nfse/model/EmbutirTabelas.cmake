# Turns the code tables of resources/nfse into C++ array initialisers, compiled into the program:
#   cmake -DPASTA=resources/nfse -DSAIDA=<folder> -P EmbutirTabelas.cmake
# writes <folder>/CodigosTOMTabela.inc ({ibge, tom} rows) and <folder>/CodigosPaisTabela.inc
# ({bacen, "alfa2", numerico} rows). A line that breaks the form stops the build.
# The lines of a table, with its ";" separators turned into "|" (";" separates CMake list items).
function(_tarvo_linhas arquivo saida)
  file(READ "${arquivo}" _texto)
  string(REPLACE ";" "|" _texto "${_texto}")
  string(REPLACE "\r" "" _texto "${_texto}")
  string(REGEX REPLACE "\n$" "" _texto "${_texto}")
  string(REPLACE "\n" ";" _texto "${_texto}")
  set(${saida} "${_texto}" PARENT_SCOPE)
endfunction()

function(_tarvo_escrever arquivo texto)
  file(WRITE "${arquivo}.tmp" "${texto}")
  file(COPY_FILE "${arquivo}.tmp" "${arquivo}" ONLY_IF_DIFFERENT)
  file(REMOVE "${arquivo}.tmp")
endfunction()

_tarvo_linhas("${PASTA}/CodigosTOM.txt" _linhas)
list(POP_FRONT _linhas)
set(_corpo "// Written at build time from resources/nfse/CodigosTOM.txt; do not edit.\n")
foreach(_l IN LISTS _linhas)
  if(NOT _l MATCHES "^([1-9][0-9][0-9][0-9][0-9][0-9][0-9])[|]([0-9][0-9][0-9][0-9])$")
    message(FATAL_ERROR "CodigosTOM.txt: linha inválida: ${_l}")
  endif()
  set(_ibge "${CMAKE_MATCH_1}")
  # The TOM code as a number; the leading 1 keeps math from reading the zeros as octal.
  math(EXPR _tom "1${CMAKE_MATCH_2} - 10000")
  string(APPEND _corpo "{${_ibge}, ${_tom}},\n")
endforeach()
_tarvo_escrever("${SAIDA}/CodigosTOMTabela.inc" "${_corpo}")

_tarvo_linhas("${PASTA}/CodigosPais.txt" _linhas)
list(POP_FRONT _linhas)
set(_corpo "// Written at build time from resources/nfse/CodigosPais.txt; do not edit.\n")
foreach(_l IN LISTS _linhas)
  if(NOT _l MATCHES "^([1-9][0-9]*)[|]([A-Z][A-Z])[|]([0-9]+)$")
    message(FATAL_ERROR "CodigosPais.txt: linha inválida: ${_l}")
  endif()
  string(APPEND _corpo "{${CMAKE_MATCH_1}, \"${CMAKE_MATCH_2}\", ${CMAKE_MATCH_3}},\n")
endforeach()
_tarvo_escrever("${SAIDA}/CodigosPaisTabela.inc" "${_corpo}")
