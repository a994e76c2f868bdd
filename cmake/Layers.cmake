# The provider is a stack of layers, each a static library of its own folder:
#
#   support -> cimom -> definitions -> instances -> traversal, engine,
#   subscriptions -> provider (the frame)
#
# A layer publishes one include root that holds only a link to its own folder
# and links to the public headers (include/halvet) it owns. Its users include
# "<folder>/<name>.h" and "halvet/<name>.h" of the layers they link, and no
# others: an include of a layer above, or of one that is not linked, does not
# build. The source root is on no include path.
set(HALVET_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# halvet_layer_root(<layer> <folder> [PUBLIC_HEADERS <header>...]): makes the
# include root of <layer>, known to halvet_layer_library from any folder.
function(halvet_layer_root layer folder)
  cmake_parse_arguments(PARSE_ARGV 2 LAYER "" "" "PUBLIC_HEADERS")
  set(root ${HALVET_LAYER_ROOTS}/${layer})
  file(MAKE_DIRECTORY ${root}/halvet)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  foreach(header IN LISTS LAYER_PUBLIC_HEADERS)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/include/halvet/${header})
      message(FATAL_ERROR "layer ${layer}: no public header include/halvet/${header}")
    endif()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/include/halvet/${header} ${root}/halvet/${header} SYMBOLIC)
  endforeach()
  set_property(GLOBAL PROPERTY HALVET_LAYER_ROOT_${layer} ${root})
endfunction()

# halvet_layer_library(<target> ROOT <layer> SOURCES <source>... LINKS <target>...)
# builds one static library of a layer over the include root of <layer>,
# position independent and with hidden symbols (only what a declaration marks
# for export leaves the shipped library), linking only the targets named.
function(halvet_layer_library target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "ROOT" "SOURCES;LINKS")
  get_property(root GLOBAL PROPERTY HALVET_LAYER_ROOT_${LAYER_ROOT})
  if(NOT root)
    message(FATAL_ERROR "${target}: no include root for layer ${LAYER_ROOT}")
  endif()
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY HALVET_LAYER_LIBRARIES ${target})
endfunction()

# A layer that calls a layer above it includes nothing of it (the include
# roots see to that) but could still declare what it calls. Each layer is
# therefore also linked on its own, whole, into a scratch shared library that
# may leave no name unresolved: a call upward, or into a layer not linked,
# fails the build there.
function(halvet_check_layer_closures)
  get_property(layers GLOBAL PROPERTY HALVET_LAYER_LIBRARIES)
  set(empty ${CMAKE_BINARY_DIR}/layers/closure.cpp)
  file(WRITE ${empty} "// Nothing of its own: the layer checked is linked in whole.\n")
  foreach(layer IN LISTS layers)
    get_target_property(closure_exempt ${layer} HALVET_NO_CLOSURE_CHECK)
    if(closure_exempt)
      continue()
    endif()
    set(check ${layer}_closure)
    add_library(${check} SHARED ${empty})
    target_link_libraries(${check} PRIVATE -Wl,--whole-archive ${layer} -Wl,--no-whole-archive)
    target_link_options(${check} PRIVATE ${HALVET_NO_UNDEFINED})
    set_target_properties(${check} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers/closures)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL halvet_check_layer_closures)
