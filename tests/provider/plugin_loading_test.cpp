// Loading one plugin library as the plugin table does, compiled in from the
// provider's sources: a path through the trust rule and from the checked
// descriptor, kept open while loaded; a descriptor number under which the
// loader still holds an earlier library is not used; a condition symbol that
// is no function is refused; every failure says why, naming the library.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "definitions/descriptor_loading.h"
#include "definitions/plugin_condition.h"
#include "definitions/plugin_trust.h"
#include "scenario/build_paths.h"
#include "scenario/temp_dir.h"

namespace {

namespace sc = halvet::scenario;
using halvet::plugins::FindCondition;
using halvet::plugins::LoaderName;
using halvet::plugins::LoadFromDescriptor;
using halvet::plugins::OpenPluginLibrary;
using halvet::plugins::PluginLibrary;
using halvet::support::UniqueFd;

constexpr const char kSymbol[] = "HalvetTestCondition";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A copy of a test plugin in `dir` with `mode`; "" when it cannot be made.
std::string CopyOf(const sc::TempDir& dir, sc::TestPlugin plugin, const std::string& name,
                   unsigned mode = 0755) {
  const std::string bytes = Bytes(sc::TestPluginPath(plugin));
  return bytes.empty() ? "" : dir.WriteFile(name, bytes, mode);
}

// What the condition of `handle` answers for a pair; nullopt when there is
// none.
std::optional<int> Answer(void* handle) {
  std::string failure;
  PluginConditionFunction condition = FindCondition(handle, kSymbol, &failure);
  if (condition == nullptr) return std::nullopt;
  return condition(nullptr, nullptr, "A", "B", nullptr, nullptr);
}

TEST(PluginLoading, LoadsAPathFromTheCheckedDescriptorAndKeepsItOpen) {
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string path = CopyOf(dir, sc::TestPlugin::kRefuseAll, "librefuse.so");
  ASSERT_FALSE(path.empty());

  const PluginLibrary library = OpenPluginLibrary(path.c_str());
  ASSERT_TRUE(library.handle) << library.failure;
  EXPECT_EQ(library.failure, "");
  ASSERT_TRUE(library.fd.Valid());
  struct stat opened {};
  struct stat named {};
  ASSERT_EQ(::fstat(library.fd.get(), &opened), 0);
  ASSERT_EQ(::stat(path.c_str(), &named), 0);
  EXPECT_EQ(opened.st_ino, named.st_ino) << "the descriptor kept is not the library's file";
  EXPECT_NE(::fcntl(library.fd.get(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(LoaderName(library.handle.get()), "/proc/self/fd/" + std::to_string(library.fd.get()))
      << "the library was not loaded from the descriptor";
  EXPECT_EQ(Answer(library.handle.get()), 1);
}

TEST(PluginLoading, LoadsABareNameThroughTheLoadersSearchPath) {
  const PluginLibrary library = OpenPluginLibrary("libm.so.6");
  ASSERT_TRUE(library.handle) << library.failure;
  EXPECT_FALSE(library.fd.Valid()) << "a bare name has no descriptor of ours";
}

// A library that stays mapped after its last dlclose keeps the name it was
// loaded under. The loader matches a name before it opens any file, so a new
// library whose descriptor got that number would be answered with the old one.
TEST(PluginLoading, ANumberTheLoaderKnowsFromAnEarlierLibraryIsNotUsed) {
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string earlier = CopyOf(dir, sc::TestPlugin::kNoDelete, "libearlier.so");
  const std::string later = CopyOf(dir, sc::TestPlugin::kRefuseAll, "liblater.so");
  ASSERT_FALSE(earlier.empty() || later.empty());
  UniqueFd laterFd(::open(later.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(laterFd.Valid());

  // The earlier library, loaded under the lowest free number and closed.
  const int number = ::open(earlier.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(number, 0);
  const std::string name = "/proc/self/fd/" + std::to_string(number);
  void* handle = dlopen(name.c_str(), RTLD_LAZY);
  ASSERT_NE(handle, nullptr) << dlerror();
  dlclose(handle);
  ::close(number);

  // The trap is real: the later library put at that number and loaded by the
  // name is answered with the earlier one (it accepts every pair).
  const int moved = ::fcntl(laterFd.get(), F_DUPFD_CLOEXEC, number);
  ASSERT_EQ(moved, number) << "the number was taken meanwhile";
  void* naive = dlopen(name.c_str(), RTLD_LAZY);
  ASSERT_NE(naive, nullptr) << dlerror();
  ASSERT_EQ(Answer(naive), 0) << "the earlier library did not stay: the test proves nothing";
  dlclose(naive);
  ::close(moved);

  const halvet::plugins::DescriptorLibrary loaded = LoadFromDescriptor(std::move(laterFd), later);
  ASSERT_TRUE(loaded.handle) << loaded.failure;
  EXPECT_NE(LoaderName(loaded.handle.get()), name);
  EXPECT_EQ(Answer(loaded.handle.get()), 1) << "the earlier library was served for the later one";
}

// One condition symbol looked up in a library.
struct ConditionCase {
  const char* label;
  // A test plugin (copied, loaded by path) or a bare library name.
  std::optional<sc::TestPlugin> plugin;
  const char* bareName;
  const char* symbol;
  // "" when the symbol is a function, else the failure.
  const char* failure;
};

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.label; }

class ConditionLookup : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionLookup, TakesFunctionsOnly) {
  const ConditionCase& c = GetParam();
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  std::string library = c.bareName != nullptr ? c.bareName : "";
  if (c.plugin) library = CopyOf(dir, *c.plugin, "libplugin.so");
  ASSERT_FALSE(library.empty());
  const PluginLibrary loaded = OpenPluginLibrary(library.c_str());
  ASSERT_TRUE(loaded.handle) << loaded.failure;

  std::string failure;
  PluginConditionFunction condition = FindCondition(loaded.handle.get(), c.symbol, &failure);
  EXPECT_EQ(failure, c.failure);
  EXPECT_EQ(condition != nullptr, c.failure[0] == '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, ConditionLookup,
    testing::Values(ConditionCase{"Function", sc::TestPlugin::kAcceptAll, nullptr, kSymbol, ""},
                    ConditionCase{"DataObject", sc::TestPlugin::kDataObject, nullptr, kSymbol,
                                  "condition \"HalvetTestCondition\" is not a function"},
                    ConditionCase{"Missing", sc::TestPlugin::kNoSymbol, nullptr, kSymbol,
                                  "condition \"HalvetTestCondition\" not found"},
                    ConditionCase{"OtherFunction", sc::TestPlugin::kNoSymbol, nullptr,
                                  "HalvetTestNoCondition", ""},
                    // Resolved through an indirect function on x86_64: the address it
                    // answers has no symbol entry of its own.
                    ConditionCase{"FunctionOfADependency", std::nullopt, "libm.so.6", "cos", ""},
                    ConditionCase{"DataObjectOfADependency", std::nullopt, "libc.so.6", "environ",
                                  "condition \"environ\" is not a function"}),
    [](const testing::TestParamInfo<ConditionCase>& param) { return param.param.label; });

// A library that is not loaded, and why.
struct FailureCase {
  const char* label;
  // Makes the library in `dir` and returns the name to load.
  std::string (*make)(const sc::TempDir& dir);
  // The failure, with "{path}" for the name returned; with `prefix` the
  // loader's own text may follow.
  const char* failure;
  bool prefix = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class LibraryNotLoaded : public testing::TestWithParam<FailureCase> {};

TEST_P(LibraryNotLoaded, SaysWhyNamingTheLibrary) {
  const FailureCase& c = GetParam();
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string name = c.make(dir);
  const PluginLibrary library = OpenPluginLibrary(name.c_str());
  EXPECT_FALSE(library.handle);
  EXPECT_FALSE(library.fd.Valid());
  std::string expected = c.failure;
  if (const auto at = expected.find("{path}"); at != std::string::npos)
    expected.replace(at, 6, name);
  if (c.prefix) {
    EXPECT_EQ(library.failure.substr(0, expected.size()), expected) << library.failure;
    EXPECT_EQ(library.failure.find("/proc/self/fd/"), std::string::npos) << library.failure;
  } else {
    EXPECT_EQ(library.failure, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, LibraryNotLoaded,
    testing::Values(
        FailureCase{"NoName", [](const sc::TempDir&) { return std::string(); }, "no library named"},
        FailureCase{"GroupWritable",
                    [](const sc::TempDir& d) {
                      return CopyOf(d, sc::TestPlugin::kAcceptAll, "libplugin.so", 0775);
                    },
                    "{path} is writable by its group"},
        FailureCase{"Missing", [](const sc::TempDir& d) { return d.File("libmissing.so"); },
                    "{path} does not exist"},
        FailureCase{"NotALibrary",
                    [](const sc::TempDir& d) { return d.WriteFile("libtext.so", "no library"); },
                    "{path}: ", true},
        FailureCase{"BareNameNotFound",
                    [](const sc::TempDir&) { return std::string("libhalvet_no_such_plugin.so"); },
                    "libhalvet_no_such_plugin.so: ", true}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.label; });

}  // namespace
