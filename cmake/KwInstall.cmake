# Install rules: the libraries (libkwdll and the sync engine libkwsync) with
# their SONAME links and development files (headers, pkg-config files, CMake
# package with kwdll::kwdll and kwdll::kwsync), and the programs. Components
# follow the Debian split: runtime (libkwdll1), development (libkwdll-dev) and
# tools (kwsuite).
include(CMakePackageConfigHelpers)

# Libraries go to Debian's multiarch folder (lib/x86_64-linux-gnu). GNUInstallDirs
# picks it only when the prefix given at configure time is /usr, but the Debian
# packages are made with prefix /usr from a build configured for /usr/local; that
# folder under /usr/local is on the loader's, pkg-config's and CMake's search
# paths too. A CMAKE_INSTALL_LIBDIR other than the plain default stays as given.
set(KW_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE
   AND EXISTS /etc/debian_version AND NOT CMAKE_CROSSCOMPILING)
  set(KW_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(KW_CMAKE_INSTALL_DIR ${KW_INSTALL_LIBDIR}/cmake/kwdll)

install(TARGETS kwdll kwsync EXPORT kwdllTargets
        LIBRARY DESTINATION ${KW_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kwdll.h ${PROJECT_SOURCE_DIR}/include/kwsync.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development)
install(EXPORT kwdllTargets NAMESPACE kwdll:: DESTINATION ${KW_CMAKE_INSTALL_DIR}
        COMPONENT development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kwdllConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kwdllConfig.cmake
                              INSTALL_DESTINATION ${KW_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kwdllConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kwdllConfig.cmake ${PROJECT_BINARY_DIR}/kwdllConfigVersion.cmake
        DESTINATION ${KW_CMAKE_INSTALL_DIR} COMPONENT development)

# The pkg-config file names absolute folders, so it is written at install
# time: `cmake --install --prefix P` and CPack (prefix /usr) then both get
# the prefix they install into, not the one the build was configured with.
set(KW_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${KW_INSTALL_${kind}}")
    set(kw_pc_${kind} "${KW_INSTALL_${kind}}")
  else()
    set(kw_pc_${kind} "\${prefix}/${KW_INSTALL_${kind}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${KW_INSTALL_LIBDIR}")
  set(kw_pc_dir "${KW_INSTALL_LIBDIR}/pkgconfig")
else()
  set(kw_pc_dir "\${CMAKE_INSTALL_PREFIX}/${KW_INSTALL_LIBDIR}/pkgconfig")
endif()
install(CODE "
  set(KW_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(KW_PC_LIBDIR [[${kw_pc_LIBDIR}]])
  set(KW_PC_INCLUDEDIR [[${kw_pc_INCLUDEDIR}]])
  set(KW_PC_VERSION \"${PROJECT_VERSION}\")
  foreach(kw_pc_name kwdll kwsync)
    set(kw_pc_file \"\$ENV{DESTDIR}${kw_pc_dir}/\${kw_pc_name}.pc\")
    message(STATUS \"Installing: \${kw_pc_file}\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/\${kw_pc_name}.pc.in\" \"\${kw_pc_file}\" @ONLY)
  endforeach()
" COMPONENT development)

install(TARGETS briefcase arcv setuprun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT tools)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/briefcase
              ${PROJECT_SOURCE_DIR}/packaging/bash-completion/arcv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT tools)
