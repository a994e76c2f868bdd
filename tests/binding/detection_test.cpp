// Which object manager client the provider binds, from the daemon files and
// client libraries present at the fixed paths, and the handle cache that keeps
// the first library opened.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "binding_support.h"
#include "halvet/cimom.h"
#include "scenario/namespace.h"

namespace {

using binding_test::FilesFor;
using binding_test::Installed;
using halvet::scenario::Output;
using halvet::scenario::RunIsolated;

// Which client library a handle belongs to: 1 zor, 2 SFCB, 0 neither.
int LibraryOf(void* handle) {
  if (handle == nullptr) return 0;
  if (dlsym(handle, "zor_get_child_classes") != nullptr) return CIMOM_ZOR;
  if (dlsym(handle, "getObjectPath") != nullptr) return CIMOM_SFCB;
  return 0;
}

void* const kUntouched = reinterpret_cast<void*>(0x5a5a);

struct DetectionCase {
  const char* label;
  Installed installed;
  int rc;
  int kind;
  int library;  // library of the handle written; 0: the handle is not written
};

class ClientDetection : public testing::TestWithParam<DetectionCase> {};

TEST_P(ClientDetection, BindsTheClientOfTheDaemonFoundFirst) {
  const DetectionCase c = GetParam();
  auto result = RunIsolated(FilesFor(c.installed), [&](Output& out) {
    int kind = 9;
    void* handle = kUntouched;
    out.CheckEqual("result", get_cimom_interface(&kind, &handle), c.rc);
    out.CheckEqual("kind", kind, c.kind);
    if (c.library == 0) {
      out.Check(handle == kUntouched, "the handle is not written");
    } else {
      out.CheckEqual("library of the handle", LibraryOf(handle), c.library);
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    Installations, ClientDetection,
    testing::Values(
        DetectionCase{"BothDaemonsChooseZor", {true, true, true, true}, 0, CIMOM_ZOR, CIMOM_ZOR},
        DetectionCase{"ZorOnly", {true, true, false, false}, 0, CIMOM_ZOR, CIMOM_ZOR},
        DetectionCase{"SfcbOnly", {false, false, true, true}, 0, CIMOM_SFCB, CIMOM_SFCB},
        // The zor daemon file decides even when its client is missing: SFCB
        // is not tried.
        DetectionCase{"ZorDaemonWithoutItsLibrary", {true, false, true, true}, -1, CIMOM_NONE, 0},
        DetectionCase{"SfcbDaemonWithoutItsLibrary", {false, true, true, false}, -1, CIMOM_NONE, 0},
        DetectionCase{"LibrariesWithoutDaemons", {false, true, false, true}, -1, CIMOM_NONE, 0},
        DetectionCase{"NothingInstalled", {}, -1, CIMOM_NONE, 0}),
    [](const testing::TestParamInfo<DetectionCase>& param) { return param.param.label; });

TEST(ClientDetectionRetry, AFailedOpenIsTriedAgainByTheNextDetection) {
  auto result = RunIsolated(FilesFor({true, false, false, false}), [](Output& out) {
    out.CheckEqual("first detection", get_cimom_interface(&g_interface, &g_handle), -1);
    out.CheckEqual("kind after the failure", g_interface, CIMOM_NONE);
    std::string error;
    if (!halvet::scenario::OverlayDirectory(
            "/usr/local/lib", {}, {{"libzorclient.so", halvet::scenario::ZorClientStandIn()}},
            &error)) {
      out.Line("cannot install the client: " + error);
      return 1;
    }
    out.CheckEqual("second detection", get_cimom_interface(&g_interface, &g_handle), 0);
    out.CheckEqual("kind", g_interface, CIMOM_ZOR);
    out.CheckEqual("library", LibraryOf(g_handle), CIMOM_ZOR);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

TEST(ClientDetectionCache, TheFirstLibraryOpenedStaysWhateverTheFilesBecome) {
  auto result = RunIsolated(FilesFor({true, true, true, true}), [](Output& out) {
    out.CheckEqual("first detection", get_cimom_interface(&g_interface, &g_handle), 0);
    void* first = g_handle;
    out.CheckEqual("first library", LibraryOf(first), CIMOM_ZOR);

    // The zor daemon goes away: SFCB is detected, but the cached zor client
    // is handed out.
    std::string error;
    if (!halvet::scenario::OverlayDirectory("/usr/local/bin", {"zord"}, {}, &error)) {
      out.Line("cannot remove the daemon: " + error);
      return 1;
    }
    out.CheckEqual("detection without zord", get_cimom_interface(&g_interface, &g_handle), 0);
    out.CheckEqual("kind without zord", g_interface, CIMOM_SFCB);
    out.Check(g_handle == first, "the cached handle is handed out");

    // Both client libraries go away: the cached handle still binds.
    if (!halvet::scenario::OverlayDirectory("/usr/local/lib",
                                            {"libzorclient.so", "libsfcbclient.so"}, {}, &error)) {
      out.Line("cannot remove the libraries: " + error);
      return 1;
    }
    out.CheckEqual("detection without libraries", get_cimom_interface(&g_interface, &g_handle), 0);
    out.Check(g_handle == first, "the cached handle is still handed out");

    // No daemon at all: nothing is bound, whatever is cached.
    if (!halvet::scenario::OverlayDirectory("/usr/local/sbin", {"sfcbd"}, {}, &error)) {
      out.Line("cannot remove sfcbd: " + error);
      return 1;
    }
    out.CheckEqual("detection without daemons", get_cimom_interface(&g_interface, &g_handle), -1);
    out.CheckEqual("kind without daemons", g_interface, CIMOM_NONE);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

}  // namespace
