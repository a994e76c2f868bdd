// `assoc-host engine`: the prepared engine request and its report.
#include "engine_command.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "broker_messages.h"
#include "engine_request.h"
#include "exit_codes.h"
#include "output.h"
#include "testcimom/model.h"

namespace host {
namespace {

// Runs one prepared engine request and reports its outcome. The command word is mapped to an
// engine operation, with nullopt for a command that is none; the invocation's filters are gathered
// into arguments, and RunEngineCall performs the call on the session. The outcome is then printed
// as text or as one JSON document, and the exit code is derived from it.
std::optional<EngineOperation> OperationOf(Command command) {
  switch (command) {
    case Command::AssociatorNames:
      return EngineOperation::AssociatorNames;
    case Command::Associators:
      return EngineOperation::Associators;
    case Command::ReferenceNames:
      return EngineOperation::ReferenceNames;
    case Command::References:
      return EngineOperation::References;
    case Command::EnumInstanceNames:
      return EngineOperation::EnumInstanceNames;
    case Command::EnumInstances:
      return EngineOperation::EnumInstances;
    case Command::GetInstance:
      return EngineOperation::GetInstance;
    default:
      return std::nullopt;
  }
}

// An absent assocClass becomes an empty string; the other filters are handed on just as the
// invocation holds them.
EngineArguments ArgumentsOf(const Invocation& inv, EngineOperation operation) {
  EngineArguments arguments;
  arguments.operation = operation;
  arguments.assocClass = inv.assocClass.value_or("");
  arguments.resultClass = inv.resultClass;
  arguments.role = inv.role;
  arguments.resultRole = inv.resultRole;
  arguments.propertyList = inv.propertyList;
  return arguments;
}

void PrintText(const Invocation& inv, const EngineOutcome& outcome,
               const testcimom::ObjectManager& om) {
  for (const testcimom::Delivered& item : outcome.result.items) std::cout << item.text << '\n';
  PrintRunMessages(inv, om);
  // Broken result rules go to stderr as warnings, apart from the items and status lines on stdout.
  for (const std::string& v : outcome.result.violations) {
    std::cerr << "assoc-host: warning: result rule broken: " << v << '\n';
  }
  if (outcome.called) {
    std::cout << "GetAssociatedInstances: " << outcome.rc << '\n';
  } else {
    std::cout << "GetAssociatedInstances: not called (GetCurrentPropertyList refused the class)\n";
  }
  std::cout << "errorCode: " << outcome.errorCode << '\n';
  std::cout << "errorMessage: " << outcome.errorMessage.value_or("(none)") << '\n';
}

void PrintJson(const Invocation& inv, const EngineOutcome& outcome,
               const testcimom::ObjectManager& om) {
  nlohmann::ordered_json doc;
  doc["command"] = "engine";
  // The dereference relies on RunEngineCommand having already turned away commands without an
  // operation; a new caller must do the same.
  doc["operation"] = EngineOperationWord(*OperationOf(inv.engineOperation));
  doc["objectPath"] = inv.objectPath;
  doc["index"] = outcome.index;
  doc["called"] = outcome.called;
  doc["result"] = outcome.rc;
  doc["errorCode"] = outcome.errorCode;
  // A default-constructed value is JSON null, so the key is present even without a message.
  doc["errorMessage"] = outcome.errorMessage ? nlohmann::ordered_json(*outcome.errorMessage)
                                             : nlohmann::ordered_json();
  // The recorded result is serialized and parsed back so that its members can be placed at the top
  // level; ordered_json keeps the keys in the order they are assigned here.
  nlohmann::ordered_json recorded = nlohmann::ordered_json::parse(outcome.result.ToJson());
  doc["done"] = recorded["done"];
  doc["items"] = recorded["items"];
  doc["violations"] = recorded["violations"];
  AddRunMessages(doc, inv, om);
  std::cout << JsonText(doc, 2) << '\n';
}

}  // namespace

int RunEngineCommand(const Invocation& inv, halvet::scenario::ProviderSession& session) {
  const std::optional<EngineOperation> operation = OperationOf(inv.engineOperation);
  if (!operation) {
    std::cerr << "assoc-host: engine: no operation\n";
    return kExitUsage;
  }
  // A CIM client enumerates with DeepInheritance unless told otherwise.
  EngineCallOptions options;
  if (*operation == EngineOperation::EnumInstances)
    options.invocationFlags = CMPI_FLAG_DeepInheritance;
  const EngineOutcome outcome =
      RunEngineCall(session, inv.objectPath, ArgumentsOf(inv, *operation), options);
  // A setup error ends the run before either printer is reached, so no outcome is reported, but
  // the run messages still come out ahead of the error.
  if (!outcome.setupError.empty()) {
    PrintRunMessages(inv, session.Manager());
    std::cerr << "assoc-host: engine: " << outcome.setupError << '\n';
    return kExitSetup;
  }
  if (inv.options.format == OutputFormat::Json) {
    PrintJson(inv, outcome, session.Manager());
  } else {
    PrintText(inv, outcome, session.Manager());
  }
  std::cout.flush();
  // Success needs both conditions: an rc of 0 with called false still exits with kExitCmpiError.
  // Rule violations do not change the code, so a call that returned 0 with warnings exits with
  // kExitOk.
  return outcome.called && outcome.rc == 0 ? kExitOk : kExitCmpiError;
}

}  // namespace host
