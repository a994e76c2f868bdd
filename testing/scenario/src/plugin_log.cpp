// Reading the call log the test plugins write.
#include "scenario/plugin_log.h"

#include <fstream>

namespace halvet::scenario {
namespace {

// Turns a tab-separated log into one record per line, in file order. A file that cannot be opened
// gives an empty list, the same as an empty log.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace

std::vector<PluginCall> ReadPluginLog(const std::string& file) {
  std::vector<PluginCall> calls;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = SplitTabs(line);
    PluginCall call;
    // A line with another field count is kept whole in `rule`: "a\tb" splits into two fields, so
    // it still counts as a call.
    if (fields.size() != 6) {
      call.rule = line;
    } else {
      call = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace halvet::scenario
