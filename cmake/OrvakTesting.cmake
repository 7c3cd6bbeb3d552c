# Test targets. Native builds register each GoogleTest case with ctest;
# Windows builds register one ctest entry per program, run under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR (starting Wine per case would cost
# more than the tests).

set_property(GLOBAL PROPERTY ORVAK_TEST_SOURCES "")

macro(orvak_find_gtest)
  if(NOT TARGET GTest::gtest_main)
    if(CMAKE_CROSSCOMPILING)
      # Debian's googletest source package, built with the cross compiler.
      set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      # Its CMake files define the GTest:: aliases themselves.
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    else()
      find_package(GTest REQUIRED)
    endif()
  endif()
  # Every time: called from a function, the module's script path lands in
  # that function's scope only, and gtest_discover_tests needs it.
  include(GoogleTest)
endmacro()

function(_orvak_record_test_sources)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ORVAK_TEST_SOURCES ${abs})
  endforeach()
endfunction()

set_property(GLOBAL PROPERTY ORVAK_CONCURRENCY_PROGRAMS "")

# _orvak_register_test(<name> <concurrency filter> [<environment entries>...])
# Native builds give the cases that match the concurrency filter (a
# GoogleTest filter, or empty) the ctest label "concurrency".
function(_orvak_register_test name concurrency)
  set(environment ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND environment "WINEDEBUG=-all" "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
  else()
    # The list travels through the discovery script as one value; an empty
    # one is left out, or the next property name would become its value.
    string(REPLACE ";" "\\;" environment "${environment}")
    set(properties TIMEOUT 600)
    if(NOT environment STREQUAL "")
      list(APPEND properties ENVIRONMENT "${environment}")
    endif()
    if(concurrency STREQUAL "")
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${concurrency}"
        PROPERTIES ${properties} LABELS concurrency)
      if(NOT concurrency STREQUAL "*")
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${concurrency}"
          PROPERTIES ${properties})
      endif()
      set_property(GLOBAL APPEND PROPERTY ORVAK_CONCURRENCY_PROGRAMS ${name})
    endif()
  endif()
endfunction()

# orvak_add_gtest(<name> SOURCES <files...> [LIBS <targets...>]
#                 [ENVIRONMENT <VAR=value>...] [CONCURRENCY <gtest filter>])
# CONCURRENCY names the cases that run threads or processes against shared
# state ("*" for all): they carry the label "concurrency", which the
# ThreadSanitizer build runs.
function(orvak_add_gtest name)
  cmake_parse_arguments(ARG "" "CONCURRENCY" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  orvak_find_gtest()
  add_executable(${name} ${ARG_SOURCES})
  # orvak_options first: tests stand outside the layers and see all of src/.
  target_link_libraries(${name} PRIVATE orvak_options ${ARG_LIBS} GTest::gtest_main GTest::gmock
                        orvak_test_support)
  _orvak_record_test_sources(${ARG_SOURCES})
  _orvak_register_test(${name} "${ARG_CONCURRENCY}" ${ARG_ENVIRONMENT})
endfunction()

# concurrency_tests: builds only the programs with concurrency cases (and
# what they load), for the ThreadSanitizer build.
function(orvak_add_concurrency_target)
  get_property(programs GLOBAL PROPERTY ORVAK_CONCURRENCY_PROGRAMS)
  add_custom_target(concurrency_tests)
  if(programs)
    add_dependencies(concurrency_tests ${programs})
  endif()
endfunction()

# orvak_add_program_test(<name> SOURCES <files...> [LIBS <targets...>])
# A plain program (C or C++) that exits 0 on success.
function(orvak_add_program_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE orvak_options ${ARG_LIBS})
  _orvak_record_test_sources(${ARG_SOURCES})
  add_test(NAME ${name} COMMAND ${name})
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
  endif()
endfunction()

# Test sources built only on the other platform: known, not missing.
function(orvak_test_sources_not_built_here)
  _orvak_record_test_sources(${ARGN})
endfunction()

# Every *_test.cc / *_test.c in the tree must belong to a test target.
function(orvak_check_all_tests_registered)
  file(GLOB_RECURSE found
    ${PROJECT_SOURCE_DIR}/src/*_test.cc ${PROJECT_SOURCE_DIR}/src/*_test.c
    ${PROJECT_SOURCE_DIR}/tests/*_test.cc ${PROJECT_SOURCE_DIR}/tests/*_test.c
    ${PROJECT_SOURCE_DIR}/factory/*_test.cc ${PROJECT_SOURCE_DIR}/tools/*_test.cc)
  get_property(registered GLOBAL PROPERTY ORVAK_TEST_SOURCES)
  foreach(file IN LISTS found)
    if(NOT file IN_LIST registered)
      message(FATAL_ERROR "${file} is not part of any test target")
    endif()
  endforeach()
endfunction()
