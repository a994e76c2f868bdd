// The benchmark programs' own command-line flags, taken out before Google
// Benchmark reads the rest.
#ifndef HALVET_BENCH_COMMAND_LINE_H
#define HALVET_BENCH_COMMAND_LINE_H

#include <string_view>

namespace halvet::bench {

// Removes `flag` from the command line; true when it was there.
inline bool TakeFlag(int* argc, char** argv, std::string_view flag) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (flag == argv[i]) {
      found = true;
      continue;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  return found;
}

}  // namespace halvet::bench

#endif
