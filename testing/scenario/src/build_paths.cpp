// Where this build put the files a scenario loads; the paths come from CMake.
#include "scenario/build_paths.h"

namespace halvet::scenario {

// Hands out the file paths that the build compiled in as macros. Each function keeps its strings
// in function-local statics, built on its first call, so the references it returns stay valid
// until the process tears down its statics. Nothing here looks at the file system: a path comes
// back whether or not a file stands there.
const std::string& DefaultProviderLibrary() {
  static const std::string path = HALVET_PROVIDER_LIBRARY_PATH;
  return path;
}

const std::string& ZorClientStandIn() {
  static const std::string path = HALVET_ZOR_CLIENT_STAND_IN;
  return path;
}

const std::string& SfcbClientStandIn() {
  static const std::string path = HALVET_SFCB_CLIENT_STAND_IN;
  return path;
}

// The first call builds all ten strings, whichever plugin it asks for; the switch then only picks
// one.
const std::string& TestPluginPath(TestPlugin plugin) {
  static const std::string accept = HALVET_TEST_PLUGIN_ACCEPT;
  static const std::string refuse = HALVET_TEST_PLUGIN_REFUSE;
  static const std::string pairKey = HALVET_TEST_PLUGIN_PAIRKEY;
  static const std::string fillSlot = HALVET_TEST_PLUGIN_FILLSLOT;
  static const std::string noSymbol = HALVET_TEST_PLUGIN_NOSYMBOL;
  static const std::string notALibrary = HALVET_TEST_PLUGIN_NOTALIB;
  static const std::string dataObject = HALVET_TEST_PLUGIN_DATAOBJECT;
  static const std::string marker = HALVET_TEST_PLUGIN_MARKER;
  static const std::string noDelete = HALVET_TEST_PLUGIN_NODELETE;
  static const std::string releasePath = HALVET_TEST_PLUGIN_RELEASEPATH;
  switch (plugin) {
    case TestPlugin::kAcceptAll:
      return accept;
    case TestPlugin::kRefuseAll:
      return refuse;
    case TestPlugin::kPairKey:
      return pairKey;
    case TestPlugin::kFillSlot:
      return fillSlot;
    case TestPlugin::kNoSymbol:
      return noSymbol;
    case TestPlugin::kNotALibrary:
      return notALibrary;
    case TestPlugin::kDataObject:
      return dataObject;
    case TestPlugin::kMarker:
      return marker;
    case TestPlugin::kNoDelete:
      return noDelete;
    case TestPlugin::kReleasePath:
      return releasePath;
  }
  // Reached only when `plugin` holds a value that no case names, such as one made by a cast.
  return notALibrary;
}

}  // namespace halvet::scenario
