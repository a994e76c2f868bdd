// Reading and atomically rewriting the libipmi stand-in's text state file.
#include "state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ipmi_standin {
namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Splits off the first blank-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = rest.find_first_of(kBlanks);
  std::string_view word = rest.substr(0, end);
  // substr(npos) would throw, so a word that ends the text leaves rest empty explicitly. After the
  // last word a further call returns an empty word.
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return word;
}

// A decimal number of at most three digits in [low, high].
bool ParseNumber(std::string_view word, int low, int high, int& out) {
  // Three digits at most keep value below 1000, so the int cannot overflow. out is written only on
  // success; ParseState relies on that to keep its -1 for an unset size.
  if (word.empty() || word.size() > 3) return false;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The rest of a line as exactly N bytes of hexadecimal: blanks between digits
// are ignored, so "a2 00 00" and "a20000" say the same.
template <std::size_t N>
bool ParseBytes(std::string_view rest, std::array<std::uint8_t, N>& out) {
  std::size_t digits = 0;
  for (char c : rest) {
    if (kBlanks.find(c) != std::string_view::npos) continue;
    int value = HexDigit(c);
    if (value < 0 || digits >= 2 * N) return false;
    // Two digits fill one byte, high half first: for "a2", a stores 10 << 4 = 0xa0 and 2 turns it
    // into 0xa2. The check above returns before out could be indexed past its end.
    std::uint8_t& byte = out[digits / 2];
    byte = static_cast<std::uint8_t>(digits % 2 == 0 ? value << 4 : byte | value);
    ++digits;
  }
  return digits == 2 * N;
}

std::string FormatAlertLine(int number, const AlertEntry& entry) {
  char text[32];
  std::snprintf(text, sizeof text, "alert %d %02x %02x %02x", number, entry[0], entry[1], entry[2]);
  return text;
}

bool ReadWholeFile(const std::string& path, std::string& text, bool& missing) {
  missing = false;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    // A file that does not exist counts as success with empty text, so ParseState yields a state
    // without entries. errno has to be read before another library call can change it.
    missing = errno == ENOENT;
    return missing;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  // write may take only part of the text, so done moves on by the bytes accepted and the rest is
  // tried again; an interrupted call is repeated.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file at `path` by `text`: the new text goes to a temporary file
// beside it, which is flushed and then renamed over the old one, so a reader
// sees either the old or the new file, never a half-written one.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  // mkstemp writes the real name over the X characters in temp, which rename and unlink need
  // later. The file sits in the same directory because rename cannot move across file systems.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old {};
  // mkstemp creates the file with owner-only access, so the old file's mode is carried over before
  // the rename; 0644 serves when there is no old file.
  mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  // close runs even after a failure, so the descriptor is not leaked, and its own result counts
  // because it can report a late write error.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool ParseState(std::string_view text, State& state) {
  state.lines.clear();
  state.alertLine.fill(-1);
  std::array<bool, kMaxPefEntries + 1> pefListed{};
  int highestPef = 0;
  int highestAlert = 0;
  int pefSize = -1;
  int alertSize = -1;

  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Comments and blank lines are kept too, so StoreAlertEntry can write the file back with just
    // one line changed or added.
    state.lines.emplace_back(line);

    std::string_view rest = line;
    std::string_view keyword = NextWord(rest);
    if (keyword.empty() || keyword.front() == '#') continue;
    int number = 0;
    if (keyword == "pef") {
      if (!ParseNumber(NextWord(rest), 1, kMaxPefEntries, number) || pefListed[number]) {
        return false;
      }
      if (!ParseBytes(rest, state.pef[number])) return false;
      pefListed[number] = true;
      if (number > highestPef) highestPef = number;
    } else if (keyword == "alert") {
      if (!ParseNumber(NextWord(rest), 1, kMaxAlertEntries, number) ||
          state.alertLine[number] >= 0) {
        return false;
      }
      if (!ParseBytes(rest, state.alert[number])) return false;
      state.alertLine[number] = static_cast<int>(state.lines.size() - 1);
      if (number > highestAlert) highestAlert = number;
    } else if (keyword == "pef-entries") {
      // A size of 0 or more means the keyword was seen already, so a second one is refused.
      if (pefSize >= 0 || !ParseNumber(NextWord(rest), 0, kMaxPefEntries, pefSize)) return false;
      if (!Trim(rest).empty()) return false;
    } else if (keyword == "alert-entries") {
      if (alertSize >= 0 || !ParseNumber(NextWord(rest), 0, kMaxAlertEntries, alertSize)) {
        return false;
      }
      if (!Trim(rest).empty()) return false;
    } else if (keyword == "fail") {
      std::string_view call = NextWord(rest);
      if (call.empty() || !Trim(rest).empty()) return false;
      state.failingCalls.emplace_back(call);
    } else {
      return false;
    }
  }

  // A declared size smaller than a listed entry would hide that entry: the
  // file contradicts itself.
  if (pefSize >= 0 && pefSize < highestPef) return false;
  if (alertSize >= 0 && alertSize < highestAlert) return false;
  state.pefCount = pefSize >= 0 ? pefSize : highestPef;
  state.alertCount = alertSize >= 0 ? alertSize : highestAlert;
  return true;
}

bool LoadState(State& state) {
  // secure_getenv: a process with raised privileges takes no path from its
  // caller's environment.
  const char* path = secure_getenv("IPMI_STATE_FILE");
  if (path == nullptr || path[0] == '\0') return false;
  state.path = path;
  std::string text;
  bool missing = false;
  if (!ReadWholeFile(state.path, text, missing)) return false;
  return ParseState(text, state);
}

// Works on a copy of the lines and touches state only after the file is replaced, so a failed
// write leaves both as they were. Writing entry 2 of 4 replaces its line if it has one; otherwise
// a line is added at the end.
bool StoreAlertEntry(State& state, int number, const AlertEntry& entry) {
  if (number < 1 || number > state.alertCount) return false;
  std::vector<std::string> lines = state.lines;
  std::string line = FormatAlertLine(number, entry);
  int index = state.alertLine[number];
  if (index >= 0) {
    lines[static_cast<std::size_t>(index)] = line;
  } else {
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& each : lines) {
    text += each;
    text += '\n';
  }
  if (!ReplaceFile(state.path, text)) return false;
  state.lines = std::move(lines);
  if (index < 0) state.alertLine[number] = static_cast<int>(state.lines.size() - 1);
  state.alert[number] = entry;
  return true;
}

}  // namespace ipmi_standin
