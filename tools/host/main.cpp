// assoc-host: runs one wbemcli-style operation against the provider library,
// loaded as an object manager loads it, over the in-memory object manager.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "check_command.h"
#include "command_line.h"
#include "exit_codes.h"
#include "external_program.h"
#include "graph_command.h"
#include "provider_run.h"
#include "reports.h"
#include "testcimom/model.h"

namespace {

// Usage errors that the parser cannot see: object paths the in-memory object
// manager cannot read. Caught before anything is loaded.
std::string CheckObjectPath(const host::Invocation& inv) {
  if (inv.objectPath.empty()) return {};
  std::string why;
  if (!testcimom::ParsePathText(inv.objectPath, &why)) {
    return "cannot read object path '" + inv.objectPath + "': " + why;
  }
  return {};
}

// SVG needs Graphviz's dot: without it the run is refused before anything is
// loaded (RunGraph looks it up again when it draws).
bool CanDraw(const host::Invocation& inv) {
  if (inv.command != host::Command::Graph || inv.options.format != host::OutputFormat::Svg) {
    return true;
  }
  if (host::FindOnPath(host::kDotProgram, std::getenv("PATH"))) return true;
  std::cerr << "assoc-host: " << host::kNoDotMessage << '\n';
  return false;
}

int UsageError(const std::string& message) {
  std::cerr << "assoc-host: " << message << "\nTry 'assoc-host --help'.\n";
  return host::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  host::ParseOutcome parsed = host::ParseCommandLine(args);
  if (!parsed.invocation) return UsageError(parsed.error);
  const host::Invocation& inv = *parsed.invocation;
  if (inv.command == host::Command::Help) {
    std::cout << host::HelpText();
    return host::kExitOk;
  }
  if (std::string e = CheckObjectPath(inv); !e.empty()) return UsageError(e);
  if (inv.command == host::Command::ShowStores) return host::ReportStores(inv);
  if (inv.command == host::Command::Check) return host::RunCheck(inv);
  if (inv.command == host::Command::Register) return host::RunRegister(inv);
  if (!CanDraw(inv)) return host::kExitSetup;
  return host::RunWithProvider(inv);
}
