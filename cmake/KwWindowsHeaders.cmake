# Header-only libraries for the Windows build, taken from the build machine's
# Debian packages: each is staged alone in the build folder (the rest of
# /usr/include belongs to the host's C library and must stay out of sight),
# with a package file so that find_package finds it there.
set(kw_staged ${CMAKE_BINARY_DIR}/staged)
if(EXISTS /usr/include/CLI/CLI.hpp)
  file(MAKE_DIRECTORY ${kw_staged}/include ${kw_staged}/cmake/CLI11)
  file(CREATE_LINK /usr/include/CLI ${kw_staged}/include/CLI SYMBOLIC)
  file(WRITE ${kw_staged}/cmake/CLI11/CLI11Config.cmake
       "if(NOT TARGET CLI11::CLI11)\n"
       "  add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
       "  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "
       "${kw_staged}/include)\n"
       "endif()\n")
  set(CLI11_DIR ${kw_staged}/cmake/CLI11 CACHE PATH "CLI11 staged for the Windows build" FORCE)
endif()
# nlohmann/json and xxHash (used from its header, every function inline), each
# in its own folder.
if(EXISTS /usr/include/nlohmann/json.hpp)
  file(MAKE_DIRECTORY ${kw_staged}/json/include)
  file(CREATE_LINK /usr/include/nlohmann ${kw_staged}/json/include/nlohmann SYMBOLIC)
  add_library(KwJson INTERFACE IMPORTED GLOBAL)
  set_target_properties(KwJson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${kw_staged}/json/include)
endif()
if(EXISTS /usr/include/xxhash.h)
  file(MAKE_DIRECTORY ${kw_staged}/xxhash/include)
  foreach(header xxhash.h xxh3.h)
    if(EXISTS /usr/include/${header})
      file(CREATE_LINK /usr/include/${header} ${kw_staged}/xxhash/include/${header} SYMBOLIC)
    endif()
  endforeach()
  add_library(KwXxhash INTERFACE IMPORTED GLOBAL)
  set_target_properties(KwXxhash PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${kw_staged}/xxhash/include
    INTERFACE_COMPILE_DEFINITIONS XXH_INLINE_ALL)
endif()
