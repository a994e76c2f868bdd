# The in-memory CIM object manager (libhalvet_testcimom.so) and the two object
# manager client library stand-ins built on it (libzorclient.so,
# libsfcbclient.so). Included by this folder's CMakeLists.txt.
set(HALVET_TESTCIMOM_DIR ${CMAKE_CURRENT_LIST_DIR})
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

add_library(halvet_testcimom SHARED
  ${HALVET_TESTCIMOM_DIR}/src/model.cpp
  ${HALVET_TESTCIMOM_DIR}/src/text.cpp
  ${HALVET_TESTCIMOM_DIR}/src/datetime.cpp
  ${HALVET_TESTCIMOM_DIR}/src/instance_index.cpp
  ${HALVET_TESTCIMOM_DIR}/src/repository.cpp
  ${HALVET_TESTCIMOM_DIR}/src/json_codec.cpp
  ${HALVET_TESTCIMOM_DIR}/src/nodes.cpp
  ${HALVET_TESTCIMOM_DIR}/src/values.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_string_datetime.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_array.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_entries.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_path.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_instance.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_enumeration.cpp
  ${HALVET_TESTCIMOM_DIR}/src/ft_result.cpp
  ${HALVET_TESTCIMOM_DIR}/src/broker_ft.cpp
  ${HALVET_TESTCIMOM_DIR}/src/broker_enc.cpp
  ${HALVET_TESTCIMOM_DIR}/src/broker_ext_mem.cpp
  ${HALVET_TESTCIMOM_DIR}/src/object_manager.cpp
  ${HALVET_TESTCIMOM_DIR}/src/request.cpp
  ${HALVET_TESTCIMOM_DIR}/src/recorded_result.cpp
  ${HALVET_TESTCIMOM_DIR}/src/cmpi_bridge.cpp
  ${HALVET_TESTCIMOM_DIR}/src/client_support.cpp)
target_include_directories(halvet_testcimom PUBLIC ${HALVET_TESTCIMOM_DIR}/include)
target_link_libraries(halvet_testcimom
  PUBLIC halvet_cmpi
  PRIVATE nlohmann_json::nlohmann_json Threads::Threads)

# The client stand-ins keep the exact file names the provider opens.
foreach(client zorclient sfcbclient)
  add_library(${client} SHARED ${HALVET_TESTCIMOM_DIR}/clients/${client}.cpp)
  target_link_libraries(${client} PRIVATE halvet_testcimom)
  set_target_properties(${client} PROPERTIES OUTPUT_NAME ${client})
endforeach()
