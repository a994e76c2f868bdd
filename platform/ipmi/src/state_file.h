// The simulated controller tables of the libipmi stand-in: reading the text
// state file named by IPMI_STATE_FILE and writing one alert policy entry back
// so that the file is always either the old or the new state.
#ifndef HALVET_IPMI_STATE_FILE_H
#define HALVET_IPMI_STATE_FILE_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ipmi_standin {

inline constexpr int kPefEntrySize = 20;
inline constexpr int kAlertEntrySize = 3;
// Event filter entries are numbered 1..255 (the filter number is one byte,
// 0 is reserved); alert policy entries 1..60 (the size of the caller's table).
inline constexpr int kMaxPefEntries = 255;
inline constexpr int kMaxAlertEntries = 60;

using PefEntry = std::array<std::uint8_t, kPefEntrySize>;
using AlertEntry = std::array<std::uint8_t, kAlertEntrySize>;

// Everything the state file says, plus its lines so that a write keeps the
// comments and the order a person gave it.
struct State {
  std::string path;
  std::vector<std::string> lines;
  // Index 0 is unused: entries are numbered from 1.
  std::array<PefEntry, kMaxPefEntries + 1> pef{};
  std::array<AlertEntry, kMaxAlertEntries + 1> alert{};
  // Line of each listed alert entry in `lines`, -1 when not listed.
  std::array<int, kMaxAlertEntries + 1> alertLine{};
  int pefCount = 0;
  int alertCount = 0;
  std::vector<std::string> failingCalls;
};

// Reads the state file named by IPMI_STATE_FILE into `state`. A file that does
// not exist reads as empty tables (both sizes 0). Returns false when the
// setting is missing, the file cannot be read, or a line is malformed; the
// stand-in then refuses every call rather than guess at the tables.
bool LoadState(State& state);

// Sets alert entry `number` (1..alertCount) in `state` and writes the whole
// file again through a temporary file in the same directory and a rename.
// Returns false when the number is out of range or the write fails; the file
// on disk is then unchanged.
bool StoreAlertEntry(State& state, int number, const AlertEntry& entry);

// Parses the text of a state file (exposed for the file's own checks).
bool ParseState(std::string_view text, State& state);

}  // namespace ipmi_standin

#endif
