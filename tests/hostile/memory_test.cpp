// A read of the definition rows that runs out of memory: over a database of
// 100,001 rows of one class, under an address-space limit the helper
// library's read cannot stay within, every operation of the instance and the
// association interface must say that the definitions cannot be read, never
// answer as for a class without definition; with the limit lifted the same
// database serves again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "world.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define HALVET_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define HALVET_UNDER_VALGRIND() false
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVET_UNDER_SANITIZER true
#else
#define HALVET_UNDER_SANITIZER false
#endif

namespace hostile_test {
namespace {

constexpr int kRows = 100001;
// Room left above what the child maps when the limit is set: far more than a
// call over a small database takes, far less than the read of kRows rows
// (each row record alone is about 1.4 kB, its lists beside it).
constexpr rlim_t kHeadroom = rlim_t{32} << 20;

// BaseSql(), the sound definition of Halvet_FanSensor and kRows - 1 copies of
// it: every query of the sweep reads all kRows rows.
std::string ManyRowsSql() {
  return BaseSql() + RowSql(Row{}) + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 " +
         "FROM n WHERE i < " + std::to_string(kRows - 1) +
         ") INSERT INTO association SELECT association.* FROM association, n;\n";
}

// The bytes the process maps now (the first field of /proc/self/statm, in
// pages), or nullopt when it cannot be read.
std::optional<rlim_t> MappedBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return std::nullopt;
  unsigned long pages = 0;
  const bool read = std::fscanf(file, "%lu", &pages) == 1;
  std::fclose(file);
  if (!read) return std::nullopt;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Lowers the soft address-space limit of the process to `headroom` bytes
// above what it maps now, for the guard's lifetime; the former limit is set
// again when it ends.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t headroom) {
    const std::optional<rlim_t> mapped = MappedBytes();
    if (!mapped || getrlimit(RLIMIT_AS, &saved_) != 0) return;
    rlimit lowered = saved_;
    lowered.rlim_cur = *mapped + headroom;
    if (saved_.rlim_max != RLIM_INFINITY && lowered.rlim_cur > saved_.rlim_max) return;
    set_ = setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  ~AddressSpaceLimit() { Lift(); }

  bool set() const { return set_; }
  // Sets the former limit again; true when it is in force.
  bool Lift() {
    if (set_ && setrlimit(RLIMIT_AS, &saved_) == 0) set_ = false;
    return !set_;
  }

 private:
  rlimit saved_{};
  bool set_ = false;
};

// The operations of the instance and the association interface (the
// engine's table is built once and kept, so it is no read of this request).
const std::vector<std::string> kReadOperations = {"ein", "ei", "gi", "ain", "ai", "rin", "ri"};

TEST(DefinitionReadOutOfMemory, EveryOperationSaysTheDefinitionsCannotBeRead) {
  // A sanitizer reserves terabytes of shadow memory, and memcheck's own
  // memory counts against the limit too: either gives up before the read.
  if (HALVET_UNDER_SANITIZER) GTEST_SKIP() << "the sanitizer's mappings fall under the limit";
  if (HALVET_UNDER_VALGRIND()) GTEST_SKIP() << "memcheck's own mappings fall under the limit";
  Answers unreadable;
  for (const std::string& op : kReadOperations) unreadable[op] = UnreadableAnswer();
  auto r = RunWithSql(ManyRowsSql(), [&](Scene& scene) {
    {
      AddressSpaceLimit limit(kHeadroom);
      if (!scene.out.Check(limit.set(), "address-space limit not set")) return 1;
      CheckAnswers(scene, Sweep(scene, kReadOperations), unreadable);
      if (!scene.out.Check(limit.Lift(), "address-space limit not lifted")) return 1;
    }
    // The same database, read whole: the failures above were the memory's.
    // The instance names work from the first row (the others only repeat it).
    CheckAnswers(scene, Sweep(scene, {"ein"}), {{"ein", SoundAnswers().at("ein")}});
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

}  // namespace
}  // namespace hostile_test
