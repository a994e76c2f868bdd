// One pair offered to a plugin's condition, traced.
#include "definitions/plugin_call.h"

#include <cmpift.h>
#include <cmpimacs.h>

#include <string>

#include "definitions/table_access.h"
#include "support/cmpi_read.h"
#include "support/trace.h"

namespace halvet::definitions {
namespace {

// The path of `instance` as text, read only while tracing.
std::string PathText(const CMPIInstance* instance) {
  // The CMPI macros call through the object's function table, so a null or emptied instance has to
  // be caught before CMGetObjectPath; the path gets the same test below.
  if (instance == nullptr || instance->hdl == nullptr) return "(no instance)";
  const CMPIObjectPath* path = CMGetObjectPath(instance, nullptr);
  if (path == nullptr || path->hdl == nullptr) return "(no path)";
  const char* text = cmpi::CharsOf(CMObjectPathToString(path, nullptr));
  // A std::string must not be built from a null pointer, hence the substitute text.
  return text != nullptr ? text : "(no path)";
}

}  // namespace

int OfferPair(const PluginEntry& plugin, AssocRequest* request, const char* leftClass,
              const char* rightClass, const CMPIInstance* leftInstance,
              const CMPIInstance* rightInstance) {
  // A null request only leaves the trace without a broker; the condition is still called and
  // receives the null request.
  const CMPIBroker* broker = request != nullptr ? request->broker : nullptr;
  // Counted before the call, so a pair is on record as offered before it can be counted as
  // accepted.
  trace::CountOffered();
  const int answer = plugin.condition(PublishedTable(), request, leftClass, rightClass,
                                      leftInstance, rightInstance);
  // Only 0 accepts: an answer of 1 or -1 leaves the accepted count alone and is traced as refused.
  if (answer == 0) trace::CountAccepted();
  trace::Verbose(broker, [&] {
    return std::string("pair ") + PathText(leftInstance) + " / " + PathText(rightInstance) + ": " +
           (answer == 0 ? "accepted" : "refused") + " by " + plugin.symbol + " (answer " +
           std::to_string(answer) + ")";
  });
  return answer;
}

}  // namespace halvet::definitions
