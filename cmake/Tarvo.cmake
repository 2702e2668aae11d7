# One static library per folder. Sources are picked up from the folder tree, so a new
# class is a new header/source pair and nothing else. A folder with no sources yet gives an
# interface library, so that what depends on it still configures.
function(tarvo_library name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(_exclude ${ARGN})
  foreach(_x ${_exclude})
    list(FILTER _srcs EXCLUDE REGEX "${_x}")
  endforeach()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY TARVO_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# Links a library's dependencies whether it is a static or an interface library yet.
function(tarvo_link name)
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# One test executable per library, run by ctest in parts that keep every core busy:
#   tarvo_test_executable(NAME DIR [SHARDS n] [ALONE pattern...] [NO_ZONES]
#                         [NO_LEAK_CHECK [LEAK_CHECK_IN_ZONES]] LIBS lib...)
# - SHARDS: the tests run as n ctest tests side by side, GoogleTest's own sharding splitting them.
# - ALONE: each GoogleTest pattern (a long test of durability or crash order) runs as a ctest test
#   of its own, started before the others, so that no shard waits on it to the end.
# - The tests that write or read times ("Fuso" or "Reescrita" in their names) run under four zones on
#   both sides of the issuers', and only there, unless NO_ZONES.
# - NO_LEAK_CHECK: the leak scan at exit is off (see tests/CMakeLists.txt); LEAK_CHECK_IN_ZONES keeps
#   it in the zones' runs.
# ctest starts the tests of the highest COST first; a fresh build has no times of an earlier run, so
# the runs alone come first, then the main runs and shards, and the zones' short runs fill the end.
# A folder with no test sources yet gives no executable.
set(TARVO_TEST_ZONES UTC America/Sao_Paulo America/Manaus Asia/Tokyo)
set(TARVO_TEST_ZONE_FILTER "*Fuso*:*Reescrita*")
function(tarvo_test_executable name dir)
  cmake_parse_arguments(PARSE_ARGV 2 T "NO_ZONES;NO_LEAK_CHECK;LEAK_CHECK_IN_ZONES" "SHARDS" "ALONE;LIBS")
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET tarvo_test_support)
    target_link_libraries(${name} PRIVATE tarvo_test_support)
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")

  set(_vazamentos 1)
  if(T_NO_LEAK_CHECK)
    set(_vazamentos 0)
  endif()
  set(_comum "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" "QT_QPA_PLATFORM=offscreen")
  set(_ambiente "ASAN_OPTIONS=detect_leaks=${_vazamentos}" ${_comum})
  set(_ambiente_zonas ${_ambiente})
  if(T_LEAK_CHECK_IN_ZONES)
    set(_ambiente_zonas "ASAN_OPTIONS=detect_leaks=1" ${_comum})
  endif()

  # What the shards and the zones leave out of the main run.
  set(_fora "")
  if(NOT T_NO_ZONES)
    set(_fora "${TARVO_TEST_ZONE_FILTER}")
  endif()
  set(_i 0)
  foreach(_padrao ${T_ALONE})
    add_test(NAME ${name}_so_${_i} COMMAND ${name} --gtest_brief=1 "--gtest_filter=${_padrao}")
    set_tests_properties(${name}_so_${_i} PROPERTIES ENVIRONMENT "${_ambiente}" COST 1000)
    if(_fora)
      string(APPEND _fora ":")
    endif()
    string(APPEND _fora "${_padrao}")
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(_filtro "")
  if(_fora)
    set(_filtro "--gtest_filter=-${_fora}")
  endif()

  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  if(T_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 ${_filtro})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_ambiente}" COST 100)
  else()
    math(EXPR _ultimo "${T_SHARDS} - 1")
    foreach(_parte RANGE ${_ultimo})
      add_test(NAME ${name}_${_parte} COMMAND ${name} --gtest_brief=1 ${_filtro})
      set_tests_properties(${name}_${_parte} PROPERTIES COST 100 ENVIRONMENT
        "${_ambiente};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${_parte}")
    endforeach()
  endif()

  if(NOT T_NO_ZONES)
    foreach(_tz ${TARVO_TEST_ZONES})
      string(REPLACE "/" "_" _nome "${_tz}")
      add_test(NAME ${name}_TZ_${_nome} COMMAND ${name} --gtest_brief=1 "--gtest_filter=${TARVO_TEST_ZONE_FILTER}")
      set_tests_properties(${name}_TZ_${_nome} PROPERTIES ENVIRONMENT "TZ=${_tz};${_ambiente_zonas}")
    endforeach()
  endif()
endfunction()
