// Reading the call log the test plugins write (see build_paths.h).
#ifndef HALVET_SCENARIO_PLUGIN_LOG_H
#define HALVET_SCENARIO_PLUGIN_LOG_H

#include <string>
#include <vector>

namespace halvet::scenario {

// One condition call as a test plugin recorded it.
struct PluginCall {
  std::string rule;       // "accept", "refuse", "pairkey", "fillslot"
  std::string className;  // the request's className
  std::string leftClass;
  std::string rightClass;
  std::string leftPath;  // path text of the left instance, "(null)" for NULL
  std::string rightPath;

  bool operator==(const PluginCall&) const = default;
};

// The calls recorded in `file`, in order; empty when the file does not exist.
// A line that does not have the six fields is kept with its whole text in
// `rule` and the other fields empty, so a test sees it.
std::vector<PluginCall> ReadPluginLog(const std::string& file);

}  // namespace halvet::scenario

#endif
