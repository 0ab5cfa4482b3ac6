# The tests: GoogleTest, and kw_add_test() for every test program.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/KwWindowsTests.cmake)
else()
  find_package(GTest REQUIRED)
  set(KW_TEST_PATH_PREFIX "")
endif()
include(GoogleTest)

# kw_add_test(NAME SOURCES file... [LINK target...] [INCLUDES dir...]
#             [DEFINITIONS def...] [PROGRAMS MACRO=target...] [TIMEOUT seconds])
#
# The test program NAME, linked with LINK, the shared fixtures (tests/support)
# and GoogleTest's main. PROGRAMS are built targets the test runs or loads:
# each is built first and its path handed to the test as the string MACRO.
# On POSIX ctest lists each case on its own (TIMEOUT limits each); under Wine
# one entry runs the whole program, since every start costs seconds.
function(kw_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LINK;INCLUDES;DEFINITIONS;PROGRAMS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "kw_add_test(${name}): SOURCES needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} kwtestsupport GTest::gtest_main)
  if(arg_INCLUDES)
    target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  endif()
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  foreach(program ${arg_PROGRAMS})
    string(FIND "${program}" "=" at)
    string(SUBSTRING "${program}" 0 ${at} macro)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${program}" ${at} -1 target)
    target_compile_definitions(${name}
                               PRIVATE "${macro}=\"${KW_TEST_PATH_PREFIX}$<TARGET_FILE:${target}>\"")
    add_dependencies(${name} ${target})
  endforeach()
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
  elseif(arg_TIMEOUT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${arg_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
