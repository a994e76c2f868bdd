// The trace setting and the texts of the frame's trace lines.
#include "provider/request_trace.h"

#include <cmpimacs.h>

#include <cstdlib>
#include <cstring>

#include "support/cmpi_read.h"

namespace halvet::frame {

// Turns an environment setting into the trace level and builds the lines that Traced writes around
// a request's body. Traced tests that level first and builds no text below info. Its request
// description is made once, before the body runs, and then begins the outcome line too.
void ReadTraceSetting() {
  const char* setting = std::getenv(kTraceSetting);
  trace::Level level = trace::Level::kOff;
  // The comparison is exact and case-sensitive: "INFO" or "3" leaves tracing off, just as an unset
  // variable does.
  if (setting != nullptr) {
    if (std::strcmp(setting, "1") == 0 || std::strcmp(setting, "info") == 0) {
      level = trace::Level::kInfo;
    } else if (std::strcmp(setting, "2") == 0 || std::strcmp(setting, "verbose") == 0) {
      level = trace::Level::kVerbose;
    }
  }
  trace::SetLevel(level);
}

std::string DescribeRequest(const char* operation, const CMPIObjectPath* path) {
  std::string text = operation;
  const char* nameSpace = cmpi::NameSpaceOf(path);
  const char* className = cmpi::ClassNameOf(path);
  text += " ";
  // Appending a null pointer to a std::string is undefined, so a path without a class gets a
  // placeholder.
  text += className != nullptr ? className : "(no class)";
  if (nameSpace != nullptr && nameSpace[0] != '\0') {
    text += " in ";
    text += nameSpace;
  }
  return text;
}

std::string DescribeOutcome(const std::string& description, const CMPIStatus& status) {
  std::string text = description + ": rc " + std::to_string(static_cast<int>(status.rc));
  if (const char* message = cmpi::CharsOf(status.msg); message != nullptr) {
    text += " ";
    text += trace::Quoted(message);
  }
  return text;
}

std::string DescribeCounts(const trace::Counts& counts) {
  return "summary: rows " + std::to_string(counts.rows) + ", offered " +
         std::to_string(counts.offered) + ", accepted " + std::to_string(counts.accepted) +
         ", delivered " + std::to_string(counts.delivered);
}

}  // namespace halvet::frame
