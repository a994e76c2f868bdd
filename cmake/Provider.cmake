# The provider library itself. Each subsystem folder adds its sources with
# target_sources(halvet_provider_objects PRIVATE ...); they are compiled once
# and linked into the shipped library and, for the fault tests, into a test
# variant that differs only in how its C allocations are made.
add_library(halvet_provider_objects OBJECT)
set_target_properties(halvet_provider_objects PROPERTIES
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(halvet_provider_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(halvet_provider_objects PUBLIC
  halvet_public ProviderHelper OEMProviderHelper ipmi ${CMAKE_DL_LIBS})

# A shared library of the provider's objects, with the names of the export
# map as its only exports, every reference resolved by the libraries it
# names, and the helper, OEM and IPMI libraries looked for beside it.
function(halvet_provider_library target)
  add_library(${target} SHARED)
  set_target_properties(${target} PROPERTIES
    VERSION 2
    SOVERSION 2
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/provider-exports.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/provider-exports.map
    -Wl,--no-undefined -Wl,--enable-new-dtags)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE halvet_provider_objects)
endfunction()

# The library an object manager loads; its C allocations are plain
# (provider/support/allocation.cpp).
halvet_provider_library(cmpiHalvet_AssociationProvider)

# The fault tests' variant: the same objects, with C allocations that a test
# program can make fail (provider/support/allocation_fault_seam.cpp). Built
# beside the shipped library so that its RUNPATH finds the same stand-ins;
# never installed.
if(HALVET_BUILD_TESTS)
  halvet_provider_library(cmpiHalvet_AssociationProvider_faults)
endif()
