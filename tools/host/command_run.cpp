// The host's part inside the private namespace: the in-memory object manager,
// the loaded provider, and the one command.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "broker_messages.h"
#include "engine_command.h"
#include "exit_codes.h"
#include "graph_command.h"
#include "new_instance.h"
#include "output.h"
#include "provider_run.h"
#include "repositories.h"
#include "reports.h"
#include "scenario/provider_session.h"
#include "testcimom/object_manager.h"

namespace host {
namespace {

// The environment setting the provider's factories read for its trace level.
constexpr char kProviderTraceSetting[] = "HALVET_ASSOCIATION_TRACE";

using halvet::scenario::AssocFilter;
using halvet::scenario::CallOptions;
using halvet::scenario::CallResult;
using halvet::scenario::ProviderSession;

AssocFilter FilterOf(const Invocation& inv) {
  return AssocFilter{inv.assocClass, inv.resultClass, inv.role, inv.resultRole};
}

// ci and mi: the instance from the typed-in values; nullopt after printing
// why the values do not fit.
std::optional<testcimom::Instance> NewInstance(const Invocation& inv,
                                               const testcimom::ObjectManager& om) {
  std::optional<testcimom::Path> path = testcimom::ParsePathText(inv.objectPath);
  if (!path) return std::nullopt;  // checked before the namespace was entered
  std::string error;
  std::optional<testcimom::Instance> instance = BuildInstance(om, *path, inv.assignments, error);
  if (!instance) std::cerr << "assoc-host: " << inv.commandWord << ": " << error << '\n';
  return instance;
}

// Runs the MI operation; nullopt when the typed-in values did not fit (the
// reason is printed).
std::optional<CallResult> Operate(const Invocation& inv, ProviderSession& s) {
  CallOptions deep;
  // A CIM client enumerates with DeepInheritance unless told otherwise.
  deep.invocationFlags = CMPI_FLAG_DeepInheritance;
  switch (inv.command) {
    case Command::EnumInstanceNames:
      return s.EnumerateInstanceNames(inv.objectPath);
    case Command::EnumInstances:
      return s.EnumerateInstances(inv.objectPath, inv.propertyList, deep);
    case Command::GetInstance:
      return s.GetInstance(inv.objectPath, inv.propertyList);
    case Command::AssociatorNames:
      return s.AssociatorNames(inv.objectPath, FilterOf(inv));
    case Command::Associators:
      return s.Associators(inv.objectPath, FilterOf(inv), inv.propertyList);
    case Command::ReferenceNames:
      return s.ReferenceNames(inv.objectPath, FilterOf(inv));
    case Command::References:
      return s.References(inv.objectPath, FilterOf(inv), inv.propertyList);
    case Command::DeleteInstance:
      return s.DeleteInstance(inv.objectPath);
    case Command::ExecQuery:
      return s.ExecQuery(inv.objectPath, inv.query, inv.queryLanguage);
    case Command::CreateInstance: {
      std::optional<testcimom::Instance> instance = NewInstance(inv, s.Manager());
      if (!instance) return std::nullopt;
      return s.CreateInstance(inv.objectPath, *instance);
    }
    case Command::ModifyInstance: {
      std::optional<testcimom::Instance> instance = NewInstance(inv, s.Manager());
      if (!instance) return std::nullopt;
      // Only the properties typed in are to be modified.
      std::vector<std::string> names;
      for (const Assignment& a : inv.assignments) names.push_back(a.name);
      return s.ModifyInstance(inv.objectPath, *instance, names);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

int RunCommandInNamespace(const Invocation& inv, const std::string& library) {
  std::unique_ptr<testcimom::ObjectManager> om = LoadRepositories(inv.options.repositories);
  if (!om) return kExitSetup;
  om->MakeCurrent();
  // The provider reads its trace setting when its factories run: --trace
  // asks it for every decision.
  if (inv.options.trace) ::setenv(kProviderTraceSetting, "verbose", 1);
  halvet::scenario::SessionOptions options;
  options.library = library;
  std::string error;
  std::unique_ptr<ProviderSession> session = ProviderSession::Open(*om, &error, options);
  if (!session) {
    // What the factories logged may say why; no report follows to carry it.
    PrintRunMessages(inv, *om);
    std::cerr << "assoc-host: cannot load the provider: " << error << '\n';
    return kExitSetup;
  }
  int status = kExitOk;
  if (inv.command == Command::Info) {
    status = ReportInfo(inv, library, *session);
  } else if (inv.command == Command::Plugins) {
    status = ReportPlugins(inv, *session);
  } else if (inv.command == Command::Engine) {
    status = RunEngineCommand(inv, *session);
  } else if (inv.command == Command::Graph) {
    status = RunGraph(inv, *session);
  } else if (std::optional<CallResult> r = Operate(inv, *session)) {
    status = ReportCall(inv, *r, *om);
  } else {
    // The values did not fit (the reason is printed); the load's messages
    // still belong to this run.
    PrintRunMessages(inv, *om);
    status = kExitUsage;
  }
  std::cout.flush();
  return status;
}

}  // namespace host
