// Rendering the provider's log and trace messages as text lines and JSON.
#include "broker_messages.h"

#include <iostream>

namespace host {
namespace {

using testcimom::BrokerMessage;

// The text on one line: trailing line breaks and blanks dropped, inner line
// breaks escaped.
std::string OneLine(const std::string& text) {
  // Trimming comes before escaping, so a final line break is dropped instead of showing up as an
  // escape. A text of only blanks and line breaks ends with `end` at 0 and gives an empty string.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ')) --end;
  std::string out;
  // A lower bound: each escaped line break takes two characters instead of one.
  out.reserve(end);
  // With "a\nb \n" the trimming leaves end at 3, and the loop writes the four characters a, \, n,
  // b.
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      out += "\\n";
    } else if (text[i] == '\r') {
      out += "\\r";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<BrokerMessage> MessagesToPrint(const testcimom::ObjectManager& om, bool withTrace) {
  if (withTrace) return om.BrokerMessages();
  return om.BrokerMessages(BrokerMessage::Kind::Log);
}

std::string MessageLine(const BrokerMessage& message) {
  // Each prefix brings its own trailing blank, so the level name follows directly.
  const char* kind = message.kind == BrokerMessage::Kind::Log ? "log " : "trace ";
  const std::string component = message.component.empty() ? "(none)" : message.component;
  return kind + testcimom::LevelName(message) + " " + component + ": " + OneLine(message.text);
}

void PrintMessageLines(const std::vector<BrokerMessage>& messages, std::ostream& out) {
  for (const BrokerMessage& m : messages) out << MessageLine(m) << '\n';
}

void AddMessages(nlohmann::ordered_json& doc, const std::vector<BrokerMessage>& messages,
                 bool withTrace) {
  nlohmann::ordered_json log = nlohmann::ordered_json::array();
  nlohmann::ordered_json trace = nlohmann::ordered_json::array();
  for (const BrokerMessage& m : messages) {
    // A trace message without `withTrace` matches neither branch and is left out, so the caller
    // may pass an unfiltered list.
    if (m.kind == BrokerMessage::Kind::Log) {
      // A braced list of pairs that each begin with a string becomes a JSON object, its keys kept
      // in this order. An empty component stays empty here, while MessageLine writes "(none)".
      log.push_back(
          {{"severity", testcimom::LevelName(m)}, {"component", m.component}, {"text", m.text}});
    } else if (withTrace) {
      trace.push_back(
          {{"level", testcimom::LevelName(m)}, {"component", m.component}, {"text", m.text}});
    }
  }
  // Assigning by key replaces a "log" entry already in the document.
  if (!log.empty()) doc["log"] = std::move(log);
  if (withTrace) doc["trace"] = std::move(trace);
}

void PrintRunMessages(const Invocation& inv, const testcimom::ObjectManager& om) {
  // Trace messages are in this list only when the trace option is set, so the branch below needs
  // no further test of it.
  for (const BrokerMessage& m : MessagesToPrint(om, inv.options.trace)) {
    if (m.kind == BrokerMessage::Kind::Trace) {
      std::cout << "  " << MessageLine(m) << '\n';
    } else {
      std::cerr << MessageLine(m) << '\n';
    }
  }
  // std::cout is buffered and std::cerr is not; the flush puts the trace lines out before the
  // command goes on.
  std::cout.flush();
}

void AddRunMessages(nlohmann::ordered_json& doc, const Invocation& inv,
                    const testcimom::ObjectManager& om) {
  // The trace option is needed twice: first to select the messages, then to decide whether the
  // "trace" array appears even when empty.
  AddMessages(doc, MessagesToPrint(om, inv.options.trace), inv.options.trace);
}

}  // namespace host
