// `assoc-host graph`: every association class of the database (or the ones
// named) enumerated through the loaded provider, and what it delivered drawn
// as a graph of end instances and association instances.
#ifndef HALVET_TOOLS_HOST_GRAPH_COMMAND_H
#define HALVET_TOOLS_HOST_GRAPH_COMMAND_H

#include <string>
#include <vector>

#include "command_line.h"
#include "scenario/provider_session.h"

namespace host {

// The program that draws SVG from DOT: Graphviz's dot, found on PATH.
inline constexpr const char* kDotProgram = "dot";
// Why --format svg is refused when dot is not on PATH.
inline constexpr const char* kNoDotMessage =
    "graph: --format svg needs Graphviz's dot, which is not on PATH (install graphviz, or use "
    "--format dot)";

// One association class to enumerate, in one namespace.
struct GraphTarget {
  std::string className;
  std::string nameSpace;
  std::string leftRole;  // the first property of the class's first row, the edges' tail
};

// Definition rows as the graph reads them.
struct GraphRow {
  std::string className;
  std::string nameSpace;
  std::vector<std::string> propertyNames;
};

// The classes to draw: with no `named` class every class of `rows` in each
// namespace its rows name (`kDefaultNamespace`, root/cimv2, for a row that
// names none), classes and namespaces compared in any letter case and kept in
// the order first met; otherwise the same for each named class in the order
// named. A named class that no row defines is asked in root/cimv2 all the
// same (the provider's answer is what the graph shows) and a line saying so
// is added to *unknown.
std::vector<GraphTarget> GraphTargets(const std::vector<GraphRow>& rows,
                                      const std::vector<std::string>& named,
                                      std::vector<std::string>* unknown);

// Runs `graph` inside the private namespace, over the loaded provider: reads
// the definition rows from the association database the provider reads,
// calls EnumerateInstanceNames once per target (as `ein` does) and prints the
// graph in the invocation's format: DOT (text and dot), JSON, or SVG drawn by
// dot from the DOT text. The provider's messages and every class whose call
// failed go to stderr as for the other operations (JSON: messages in the
// document). Returns kExitOk, kExitCmpiError when a class's call failed (the
// graph of the others is printed all the same), kExitSetup when the database
// cannot be read or dot is missing or fails (then no SVG is printed).
int RunGraph(const Invocation& invocation, halvet::scenario::ProviderSession& session);

}  // namespace host

#endif
