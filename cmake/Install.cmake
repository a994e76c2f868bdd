# Install rules: the provider library (its versioned file, SONAME .so.2, and
# the unversioned link), the public headers of include/halvet/ with the CMPI
# declarations they include, and the pkg-config file
# halvet-association-provider.pc. The platform stand-ins add their own rules,
# only with HALVET_INSTALL_STANDINS. Test tools (testing/, assoc-host, the test
# plugins) are never installed.
#
# Included before the platform folders so that CMAKE_INSTALL_LIBDIR is known
# there: the provider's RUNPATH of $ORIGIN finds the stand-ins only when they
# land in the same folder.
include(GNUInstallDirs)

set(HALVET_PKGCONFIG_NAME halvet-association-provider)
# The CMPI declarations sit below the project's own header folder, so that
# they never shadow a platform's /usr/include/cmpi for other software.
set(HALVET_INSTALL_CMPI_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/halvet/cmpi)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/halvet
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
if(NOT HALVET_USE_SYSTEM_CMPI)
  install(FILES
    ${CMAKE_SOURCE_DIR}/platform/cmpi/cmpidt.h
    ${CMAKE_SOURCE_DIR}/platform/cmpi/cmpift.h
    ${CMAKE_SOURCE_DIR}/platform/cmpi/cmpimacs.h
    DESTINATION ${HALVET_INSTALL_CMPI_INCLUDEDIR})
endif()

# A folder of the .pc file: relative ones below ${prefix}, so that the file
# follows the prefix the install runs with (cmake --install --prefix).
function(halvet_pkgconfig_dir variable dir)
  if(IS_ABSOLUTE "${dir}")
    set(${variable} "${dir}" PARENT_SCOPE)
  else()
    set(${variable} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
halvet_pkgconfig_dir(HALVET_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
halvet_pkgconfig_dir(HALVET_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
if(HALVET_USE_SYSTEM_CMPI)
  set(HALVET_PC_CMPI_INCLUDEDIR "${HALVET_CMPI_INCLUDE_DIR}")
else()
  halvet_pkgconfig_dir(HALVET_PC_CMPI_INCLUDEDIR "${HALVET_INSTALL_CMPI_INCLUDEDIR}")
endif()

# The prefix is known only when the install runs: the first pass fills the
# configure-time values and keeps a placeholder for it, the install fills it.
# Each install writes its own copy (named after its prefix) and removes it
# afterwards, so that installs of one build to several prefixes at once do not
# hand each other their files.
set(HALVET_PC_PREFIX "@HALVET_PC_PREFIX@")
set(halvet_pc_stage ${CMAKE_BINARY_DIR}/pkgconfig/${HALVET_PKGCONFIG_NAME}.pc.stage)
configure_file(${CMAKE_SOURCE_DIR}/cmake/${HALVET_PKGCONFIG_NAME}.pc.in ${halvet_pc_stage} @ONLY)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(halvet_pc_destination "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
else()
  set(halvet_pc_destination "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()
install(CODE "
  set(HALVET_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  string(MD5 halvet_pc_key \"\${CMAKE_INSTALL_PREFIX}\")
  set(halvet_pc_dir \"${CMAKE_BINARY_DIR}/pkgconfig/\${halvet_pc_key}\")
  configure_file(\"${halvet_pc_stage}\" \"\${halvet_pc_dir}/${HALVET_PKGCONFIG_NAME}.pc\" @ONLY)
  file(INSTALL DESTINATION \"${halvet_pc_destination}\" TYPE FILE
       FILES \"\${halvet_pc_dir}/${HALVET_PKGCONFIG_NAME}.pc\")
  file(REMOVE_RECURSE \"\${halvet_pc_dir}\")
")

# The provider target is made later (provider/CMakeLists.txt): its rule is added
# once the top-level folder has been read.
function(halvet_install_provider)
  install(TARGETS cmpiHalvet_AssociationProvider
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()
cmake_language(DEFER CALL halvet_install_provider)
