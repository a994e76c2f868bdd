// Replays fuzz inputs without libFuzzer: runs the target's
// LLVMFuzzerTestOneInput once on every file of the files and folders named on
// the command line, so the properties of a target are checked by every build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool ReplayFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

// Exit status 0 when every input ran (a violated property aborts before);
// 1 when an argument names nothing readable or a folder holds no input, so a
// missing corpus never passes as an empty success.
int main(int argc, char** argv) {
  int replayed = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path target(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(target, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(target, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      if (files.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", target.c_str());
        ok = false;
      }
      for (const auto& file : files) {
        ok = ReplayFile(file) && ok;
        ++replayed;
      }
      continue;
    }
    ok = ReplayFile(target) && ok;
    ++replayed;
  }
  std::printf("replayed %d inputs\n", replayed);
  return ok && replayed > 0 ? 0 : 1;
}
