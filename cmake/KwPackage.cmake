# Debian packages through CPack (cpack -G DEB), split the way Debian splits a
# library: libkwdll1 (the shared libraries), libkwdll-dev (headers, SONAME-less
# links, pkg-config and CMake files, kwdll(3), kwsync(3)) and kwsuite (the programs,
# their man pages and bash completions).
set(CPACK_PACKAGE_NAME kwsuite)
set(CPACK_PACKAGE_VENDOR "kwsuite developers")
set(CPACK_PACKAGE_CONTACT "kwsuite developers <kwsuite@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "briefcase file synchronisation and installer bootstrap")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "briefcase file-synchronisation library\n The KWDLL library keeps verified briefcase copies of office files, returns\n newer copies, compares, counts and cleans up; libkwsync is its two-way sync\n engine for hosts. Drive letters map to host folders through KWDLL_DRIVES.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkwdll-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "briefcase file-synchronisation library: development files\n Headers (kwdll.h, kwsync.h), pkg-config files, CMake package (kwdll::kwdll,\n kwdll::kwsync) and the kwdll(3) and kwsync(3) manual pages.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kwsuite)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "briefcase command, installer archive tool and installer bootstrap\n briefcase adds, returns, compares and counts briefcase copies of office\n files; arcv builds, lists, tests and extracts installer archives;\n setuprun extracts an installer from its archive, runs it and cleans up.")

include(CPack)
