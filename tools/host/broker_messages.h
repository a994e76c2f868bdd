// The messages the provider gave the broker's logMessage and trace during a
// run, printed with the output of the command that ran it.
#ifndef HALVET_TOOLS_HOST_BROKER_MESSAGES_H
#define HALVET_TOOLS_HOST_BROKER_MESSAGES_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "testcimom/object_manager.h"

namespace host {

// The messages a command prints, in the order they were given: every log
// message, and with `withTrace` (--trace) every trace message too. Everything
// the object manager recorded since it was made, so what the factories logged
// while loading the provider belongs to the command that loaded it.
std::vector<testcimom::BrokerMessage> MessagesToPrint(const testcimom::ObjectManager& om,
                                                      bool withTrace);

// One message as one text line: "log <severity> <component>: <text>" or
// "trace <level> <component>: <text>", the severity or level by name
// (testcimom::LevelName: error, info, warning, debug; info, warning, verbose;
// else the number), "(none)" for an empty component. Line breaks and blanks
// that end the text are left out; a line break inside it is written as the two
// characters \n (\r as \r), so that a message never spans lines.
std::string MessageLine(const testcimom::BrokerMessage& message);

// Writes each message's line to `out`, in order.
void PrintMessageLines(const std::vector<testcimom::BrokerMessage>& messages, std::ostream& out);

// Adds the messages to a JSON report: "log": [{"severity", "component",
// "text"}] when there is a log message (a run that logged nothing keeps the
// document it always had), and with `withTrace` "trace": [{"level",
// "component", "text"}], empty or not. Names as in MessageLine; texts exactly
// as given.
void AddMessages(nlohmann::ordered_json& doc, const std::vector<testcimom::BrokerMessage>& messages,
                 bool withTrace);

// The same for a command's run: the messages `om` recorded that the
// invocation's options ask for. As text, the trace lines (with --trace) go to
// stdout, each indented by two blanks, so that they stand beside the answer
// the command prints after them; the log lines go to stderr.
void PrintRunMessages(const Invocation& invocation, const testcimom::ObjectManager& om);
void AddRunMessages(nlohmann::ordered_json& doc, const Invocation& invocation,
                    const testcimom::ObjectManager& om);

}  // namespace host

#endif
