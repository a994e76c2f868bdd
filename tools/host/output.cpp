// Rendering one call's status and delivered objects.
#include "output.h"

#include <iostream>

#include "broker_messages.h"
#include "exit_codes.h"
#include "testcimom/model.h"

namespace host {
namespace {

using testcimom::Delivered;

// Asking for a property per line changes instances alone; a delivered path keeps its one-line
// text.
void PrintItemText(const Delivered& item, bool propertyPerLine) {
  if (item.kind != Delivered::Kind::Instance || !propertyPerLine) {
    std::cout << item.text << '\n';
    return;
  }
  std::cout << testcimom::ToText(item.instance.path) << '\n';
  for (const testcimom::Property& p : item.instance.properties) {
    std::cout << '-' << p.name << '=' << testcimom::ToText(p.value) << '\n';
  }
}

// `called` is tested before `rc`, which describes a call that was made.
int ExitFor(const halvet::scenario::CallResult& r) {
  if (!r.called) return kExitSetup;
  return r.rc == CMPI_RC_OK ? kExitOk : kExitCmpiError;
}

}  // namespace

std::string JsonText(const nlohmann::ordered_json& doc, int indent) {
  return doc.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// With rc 6, "not found \n" gives "CMPI rc 6: not found". A message that is present but empty does
// not become "(no message)"; nothing follows the colon.
std::string StatusLine(CMPIrc rc, const std::optional<std::string>& message) {
  std::string text = message ? *message : std::string("(no message)");
  // Some of the provider's messages end in a line break; the status line ends
  // the line itself.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return "CMPI rc " + std::to_string(static_cast<int>(rc)) + ": " + text;
}

int ReportCall(const Invocation& inv, const halvet::scenario::CallResult& r,
               const testcimom::ObjectManager& om) {
  // This exit precedes the choice of format, so a call that was not made yields no JSON document
  // even when JSON was asked for.
  if (!r.called) {
    PrintRunMessages(inv, om);
    std::cerr << "assoc-host: " << inv.commandWord << " was not called: " << r.setupError << '\n';
    return kExitSetup;
  }
  if (inv.options.format == OutputFormat::Json) {
    nlohmann::ordered_json doc;
    doc["command"] = inv.commandWord;
    doc["objectPath"] = inv.objectPath;
    doc["rc"] = static_cast<int>(r.rc);
    // An absent message becomes JSON null, which keeps it distinct from an empty one.
    doc["message"] = r.message ? nlohmann::ordered_json(*r.message) : nlohmann::ordered_json();
    // The result renders itself as text, which is parsed back so that its members can be placed in
    // this document. ordered_json keeps them in the order they are assigned.
    nlohmann::ordered_json recorded = nlohmann::ordered_json::parse(r.result.ToJson());
    doc["done"] = recorded["done"];
    doc["items"] = recorded["items"];
    doc["violations"] = recorded["violations"];
    AddRunMessages(doc, inv, om);
    std::cout << JsonText(doc, 2) << '\n';
  } else {
    // The trace of the operation comes before its answer.
    PrintRunMessages(inv, om);
    for (const Delivered& item : r.result.items) PrintItemText(item, inv.options.propertyPerLine);
    for (const std::string& v : r.result.violations) {
      std::cerr << "assoc-host: warning: result rule broken: " << v << '\n';
    }
  }
  // Flushed before the status goes to stderr, so that on a shared terminal the answer appears
  // ahead of the failure line.
  std::cout.flush();
  if (r.rc != CMPI_RC_OK) std::cerr << StatusLine(r.rc, r.message) << '\n';
  return ExitFor(r);
}

}  // namespace host
