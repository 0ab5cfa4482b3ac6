# Debian packages through CPack (cpack -G DEB), split the way Debian splits a
# library: libkwdll1 (the shared libraries), libkwdll-dev (headers, SONAME-less
# links, pkg-config and CMake files, kwdll(3), kwsync(3)) and kwsuite (the programs,
# their man pages and bash completions).
set(CPACK_PACKAGE_NAME kwsuite)
set(CPACK_PACKAGE_VENDOR "kwsuite developers")
set(CPACK_PACKAGE_CONTACT "kwsuite developers <kwsuite@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No suite-wide summary: CPack's DEB generator would put it above every
# package's own description, so all three would show one summary line. Each
# package's first line is its summary; the lines below it are wrapped here
# and indented by CPack as the control file's extended description.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development tools)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# libkwdll1 carries a shlibs file (hosts packaged later get their dependency
# from it) and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkwdll1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "briefcase file-synchronisation library
KWDLL keeps verified briefcase copies of office files: it copies them into a
briefcase tree (drive letter, directory, name), checks every copy byte for
byte, brings newer copies back, compares, counts and cleans up. libkwsync is
its two-way sync engine, for hosts that sync as the briefcase command does.

Drive letters map to host folders through KWDLL_DRIVES. This package holds
the shared libraries libkwdll.so.1 and libkwsync.so.1.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkwdll-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "briefcase file-synchronisation library - development files
What C and C++ hosts of KWDLL and its two-way sync engine build with: the
headers kwdll.h and kwsync.h, the libkwdll.so and libkwsync.so links, the
pkg-config files kwdll and kwsync, the CMake package kwdll (targets
kwdll::kwdll and kwdll::kwsync) and the manual pages kwdll(3) and kwsync(3).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kwsuite)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "two-way briefcase sync, installer archive tool and installer bootstrap
briefcase keeps copies of office files on a removable disk and syncs them
both ways by a sync record: an edit on either side goes to the other,
conflicts are listed and written only when settled, deletions are carried
on request, and every copy is verified. It also adds, returns, compares and
counts copies one by one.

arcv builds, lists, tests and extracts installer archives (stored or
LZHUF-compressed chunks over one or more volumes). setuprun extracts an
installer from such an archive into a private folder, runs it, waits for it
and cleans up.")

include(CPack)
