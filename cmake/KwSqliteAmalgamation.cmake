# SQLite for the Windows build: Debian has no mingw-w64 package of it, so the
# amalgamation (sqlite3.c) is compiled here as a static library, from the
# checked upstream release that scripts/fetch-sqlite unpacks. Defines KwSqlite3.
set(KW_SQLITE_SOURCE "" CACHE PATH "Folder holding SQLite's sqlite3.c and sqlite3.h")
if(NOT EXISTS "${KW_SQLITE_SOURCE}/sqlite3.c" OR NOT EXISTS "${KW_SQLITE_SOURCE}/sqlite3.h")
  message(FATAL_ERROR "briefcase.exe needs SQLite's amalgamation, and KW_SQLITE_SOURCE "
                      "('${KW_SQLITE_SOURCE}') holds no sqlite3.c and sqlite3.h: run "
                      "scripts/install-deps --windows (it fetches and checks them), then "
                      "scripts/build windows")
endif()
add_library(KwSqlite3 STATIC ${KW_SQLITE_SOURCE}/sqlite3.c)
target_include_directories(KwSqlite3 SYSTEM PUBLIC ${KW_SQLITE_SOURCE})
# Not our code: none of our warning flags (nor -Werror) apply to it.
set_property(TARGET KwSqlite3 PROPERTY COMPILE_OPTIONS -O2 -w)
# The record is opened and used by one thread, holds no extensions and no
# double-quoted string literals, and never shares a cache between connections.
target_compile_definitions(KwSqlite3 PRIVATE
  SQLITE_THREADSAFE=0 SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_DEPRECATED SQLITE_OMIT_PROGRESS_CALLBACK
  SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_MAX_EXPR_DEPTH=0 SQLITE_USE_ALLOCA)
