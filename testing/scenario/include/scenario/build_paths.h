// Where this build put the files a scenario loads: the provider library, the
// object manager client stand-ins and the test plugins.
#ifndef HALVET_SCENARIO_BUILD_PATHS_H
#define HALVET_SCENARIO_BUILD_PATHS_H

#include <string>
#include <string_view>

namespace halvet::scenario {

// The provider library as built: .../lib/libcmpiHalvet_AssociationProvider.so.2.
const std::string& DefaultProviderLibrary();

// The client library stand-ins of the in-memory object manager, to bind at
// "/usr/local/lib/libzorclient.so" and "/usr/local/lib/libsfcbclient.so";
// "" when this build has none.
const std::string& ZorClientStandIn();
const std::string& SfcbClientStandIn();

// The test plugins (testing/plugins/test_plugin.cpp documents each rule).
enum class TestPlugin {
  kAcceptAll,    // every pair associated
  kRefuseAll,    // no pair associated
  kPairKey,      // associated when both ends' "HalvetPairKey" values are equal
  kFillSlot,     // every pair associated; slot 2 filled
  kNoSymbol,     // a library without the condition symbol
  kNotALibrary,  // a text file with a library's name
  kDataObject,   // HalvetTestCondition is an int, not a function
  kMarker,       // no pair associated; loading it appends to $HALVET_PLUGIN_MARKER
  kNoDelete,     // every pair associated; stays mapped after its last dlclose
  kReleasePath,  // every pair associated; releases the paths getObjectPath hands it
};
// Absolute path of a test plugin in this build.
const std::string& TestPluginPath(TestPlugin plugin);

// The condition symbol every test plugin but kNoSymbol exports.
inline constexpr std::string_view kTestPluginSymbol = "HalvetTestCondition";
// The property the kPairKey plugin compares.
inline constexpr std::string_view kPairKeyProperty = "HalvetPairKey";
// The environment variable naming the file the plugins append their calls to.
inline constexpr std::string_view kPluginLogVariable = "HALVET_PLUGIN_LOG";
// The environment variable naming the file the kMarker plugin appends
// "marker loaded" to each time it is loaded.
inline constexpr std::string_view kPluginMarkerVariable = "HALVET_PLUGIN_MARKER";

}  // namespace halvet::scenario

#endif
