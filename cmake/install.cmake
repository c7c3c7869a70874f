# Installation: the two programs, both libraries, the public headers under include/vorm/, the
# classification file where the installed tool's search finds it (share/ beside bin/), a CMake
# package (find_package(vorm) gives vorm::vorm and vorm::vorm_shared) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(VORM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vorm)
set(VORM_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Public headers by the rule of cmake/layers.cmake (every header of a layer's folders but
# those under detail/), spelled from the repository root so they keep their relative paths.
# The list is also written into the build tree for the package check.
vorm_public_headers(VORM_PUBLIC_HEADERS)
list(JOIN VORM_PUBLIC_HEADERS "\n" vorm_public_header_lines)
file(WRITE ${PROJECT_BINARY_DIR}/public_headers.txt "${vorm_public_header_lines}\n")

install(TARGETS kintrel kintrel-profile kintrel-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vorm vorm_shared
        EXPORT vorm-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(header IN LISTS VORM_PUBLIC_HEADERS)
  get_filename_component(subdir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorm/${subdir})
endforeach()
# The export macros the public headers use, generated for this build.
install(FILES ${VORM_GENERATED_INCLUDEDIR}/vorm_export.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorm)
# <prefix>/bin/kintrel looks in <prefix>/share/vorm_lib/g16_gjf/ (its parent directory's share/).
install(FILES ${PROJECT_SOURCE_DIR}/data/g16_gjf/keyword.yaml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vorm_lib/g16_gjf)

# The library carries 3Dmol.js inside the pages it writes; its licence goes with it.
install(FILES ${PROJECT_SOURCE_DIR}/third_party/3dmol/LICENSE
              ${PROJECT_SOURCE_DIR}/third_party/3dmol/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/3dmol)

install(EXPORT vorm-targets NAMESPACE vorm:: DESTINATION ${VORM_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vorm-config.cmake.in
                              ${PROJECT_BINARY_DIR}/vorm-config.cmake
                              INSTALL_DESTINATION ${VORM_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vorm-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vorm-config.cmake ${PROJECT_BINARY_DIR}/vorm-config-version.cmake
        DESTINATION ${VORM_INSTALL_CMAKEDIR})

# The .pc file finds its prefix from its own location, so the tree can be installed (or
# moved) anywhere: ${pcfiledir} is <prefix>/<libdir>/pkgconfig.
file(RELATIVE_PATH VORM_PC_PREFIX_FROM_PCFILEDIR "/root/${VORM_INSTALL_PKGCONFIGDIR}" "/root")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vorm.pc.in ${PROJECT_BINARY_DIR}/vorm.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vorm.pc DESTINATION ${VORM_INSTALL_PKGCONFIGDIR})
