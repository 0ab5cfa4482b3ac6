# Tests of the Windows build: GoogleTest is built here from Debian's source
# (googletest) with the cross compiler, and every test program runs under Wine
# in a prefix of this build folder (scripts/wine-run).
set(KW_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
if(NOT EXISTS ${KW_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "the Windows tests need GoogleTest's sources in ${KW_GOOGLETEST_SOURCE} "
                      "(Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${KW_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: its warnings are not ours to fail on.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()

set(KW_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run ${KW_WINEPREFIX})

# Paths of the build machine as the tests see them under Wine, which maps the
# whole Unix file system as drive Z:.
if(CMAKE_HOST_UNIX)
  set(KW_TEST_PATH_PREFIX "Z:")
else()
  set(KW_TEST_PATH_PREFIX "")
endif()
