// Printing what one provider call answered: wbemcli-style lines or one JSON
// document on stdout, the CMPI status of a failure on stderr.
#ifndef HALVET_TOOLS_HOST_OUTPUT_H
#define HALVET_TOOLS_HOST_OUTPUT_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "command_line.h"
#include "scenario/provider_session.h"
#include "testcimom/object_manager.h"

namespace host {

// `doc` as JSON text, indented by `indent` blanks (-1: on one line). Texts from
// the database, the stores and the provider need not be UTF-8: a byte that is
// not is written as U+FFFD, where the strict default would throw. Every JSON
// text the host prints goes through here.
std::string JsonText(const nlohmann::ordered_json& doc, int indent = -1);

// "CMPI rc N: message" (or "CMPI rc N: (no message)"), without the line
// breaks and blanks some messages end in (JSON output keeps them).
std::string StatusLine(CMPIrc rc, const std::optional<std::string>& message);

// Prints the result of the invocation's call and returns the exit status:
// kExitOk for rc 0, kExitCmpiError for any other rc, kExitSetup when the call
// could not be made. Text: one delivered path or instance per line (with -nl
// an instance's properties follow its path, one "-Name=value" a line); the
// messages `om` recorded (broker_messages.h), then the result's rule breaks (a
// delivery after the result was closed, ...) as warnings, go to stderr. JSON:
// {"command", "objectPath", "rc", "message", "done", "items", "violations"}
// with items as the in-memory object manager renders them, and the messages.
int ReportCall(const Invocation& invocation, const halvet::scenario::CallResult& result,
               const testcimom::ObjectManager& om);

}  // namespace host

#endif
