# The provider library itself. Each subsystem folder adds its sources with
# target_sources(cmpiHalvet_AssociationProvider PRIVATE ...).
add_library(cmpiHalvet_AssociationProvider SHARED)
set_target_properties(cmpiHalvet_AssociationProvider PROPERTIES
  VERSION 2
  SOVERSION 2
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  BUILD_RPATH "$ORIGIN"
  INSTALL_RPATH "$ORIGIN"
  BUILD_WITH_INSTALL_RPATH ON
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/provider-exports.map)
target_link_options(cmpiHalvet_AssociationProvider PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/provider-exports.map
  -Wl,--no-undefined -Wl,--enable-new-dtags)
target_include_directories(cmpiHalvet_AssociationProvider PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(cmpiHalvet_AssociationProvider PRIVATE
  halvet_public ProviderHelper OEMProviderHelper ipmi ${CMAKE_DL_LIBS})
