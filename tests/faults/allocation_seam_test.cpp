// The allocation seam as the fault variant this suite loads carries it: the
// hook is only an undefined weak reference, so the variant defines nothing a
// caller could set, and binds to the definition this program exports. (The
// shipped library does not mention the hook at all: tests/exports.)
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_faults.h"

namespace faults_test {
namespace {

constexpr const char kHook[] = "halvet_test_allocation_fails";

// The lines `nm -D` prints for the fault variant that name the hook.
std::vector<std::string> HookLines() {
  std::vector<std::string> lines;
  const std::string command = "nm -D '" + FaultVariantLibrary() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() >= sizeof kHook - 1 &&
        text.compare(text.size() - (sizeof kHook - 1), std::string::npos, kHook) == 0) {
      lines.push_back(text);
    }
  }
  pclose(pipe);
  return lines;
}

// The variant defines no such symbol and exports nothing to configure it:
// the only mention is the weak undefined reference ("w").
TEST(AllocationSeam, IsOnlyAnUndefinedWeakReferenceOfTheFaultVariant) {
  const std::vector<std::string> lines = HookLines();
  ASSERT_EQ(lines.size(), 1u) << "nm -D lines naming the hook: " << lines.size();
  // An undefined symbol has no address: the line is the type and the name.
  std::istringstream fields(lines.front());
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"w", kHook})) << lines.front();
}

}  // namespace
}  // namespace faults_test
