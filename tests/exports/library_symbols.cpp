// Reads dynamic symbols with nm and needed libraries with readelf and ldd.
#include "library_symbols.h"

#include <map>
#include <sstream>

#include "program_output.h"

namespace exports_test {
namespace {

// Runs nm, readelf and ldd through RunProgram and turns their printed lines into symbol sets and a
// list of needed libraries. ReadDynamicSymbols sorts each nm line by its type letter.
// ReadNeededLibraries takes names and order from readelf, then looks each name up in the paths
// that LoaderResolution gathered from ldd.
std::string WithoutVersion(const std::string& name) { return name.substr(0, name.find('@')); }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "name => /path (0x...)" lines of ldd, by name; "not found" leaves a name out.
std::map<std::string, std::string> LoaderResolution(const std::string& library) {
  std::map<std::string, std::string> paths;
  const ProgramOutput ldd = RunProgram(HALVET_LDD, {library});
  if (ldd.exitCode != 0) return paths;
  for (const std::string& line : ldd.lines) {
    const std::vector<std::string> words = Words(line);
    // Lines without an arrow, such as the loader's own, are passed over, and in "x => not found"
    // the third word lacks the leading slash.
    if (words.size() < 3 || words[1] != "=>" || words[2].empty() || words[2][0] != '/') continue;
    paths[words[0]] = words[2];
  }
  return paths;
}

}  // namespace

DynamicSymbols ReadDynamicSymbols(const std::string& library) {
  DynamicSymbols symbols;
  const ProgramOutput nm = RunProgram(HALVET_NM, {"-D", library});
  if (nm.exitCode != 0) return symbols;
  symbols.read = true;
  for (const std::string& line : nm.lines) {
    // "<address> <type> <name>" for a defined symbol, "<type> <name>" else.
    const std::vector<std::string> words = Words(line);
    if (words.size() < 2) continue;
    // Counting from the end fits both shapes: the type is words[1] in "<address> T f" and words[0]
    // in "U f".
    const std::string& type = words[words.size() - 2];
    const std::string name = WithoutVersion(words.back());
    // Lower-case w and v mark weak symbols without a definition; upper-case W and V are defined
    // ones and go to the other branch.
    if (type == "U" || type == "w" || type == "v") {
      symbols.undefined.push_back({name, type != "U"});
    } else {
      symbols.defined.insert(name);
    }
  }
  return symbols;
}

std::vector<NeededLibrary> ReadNeededLibraries(const std::string& library) {
  const ProgramOutput readelf = RunProgram(HALVET_READELF, {"-d", library});
  if (readelf.exitCode != 0) return {};
  const std::map<std::string, std::string> paths = LoaderResolution(library);
  std::vector<NeededLibrary> needed;
  for (const std::string& line : readelf.lines) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const auto open = line.find('[');
    const auto close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    // "[libm.so.6]" yields "libm.so.6", the same spelling ldd prints left of its arrow.
    NeededLibrary entry{line.substr(open + 1, close - open - 1), std::nullopt};
    const auto found = paths.find(entry.name);
    if (found != paths.end()) entry.path = found->second;
    needed.push_back(entry);
  }
  return needed;
}

}  // namespace exports_test
