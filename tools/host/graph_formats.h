// The two texts of `assoc-host graph`: Graphviz's DOT language and one JSON
// document, both made from the same AssociationGraph.
#ifndef HALVET_TOOLS_HOST_GRAPH_FORMATS_H
#define HALVET_TOOLS_HOST_GRAPH_FORMATS_H

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_model.h"

namespace host {

// What the enumeration of one association class answered.
struct EnumeratedClass {
  std::string className;
  std::string nameSpace;
  bool called = false;  // false: the call could not be made (setupError says why)
  std::string setupError;
  int rc = 0;
  std::optional<std::string> message;
  std::size_t delivered = 0;          // instance names delivered
  std::vector<std::string> notDrawn;  // path texts of those that are no edge
};

// `text` as a DOT quoted string, quotes included: '"' and '\' escaped by a
// backslash, a line break written as DOT's "\n", other control characters as
// "?", and a byte that is not UTF-8 as U+FFFD (DOT input is UTF-8), so any
// text of a path reads back as one string whatever it holds.
std::string DotQuoted(std::string_view text);

// The graph as a DOT digraph: one subgraph cluster per class and namespace
// of end instances (labelled "Class (namespace)"), each end a box node named
// by its GraphNode id, labelled with its keys and carrying its whole path as
// tooltip; one edge per association instance, from its first end to its
// second, labelled with the association class, its tail and head labelled
// with the two roles, its path as tooltip.
std::string GraphDot(const AssociationGraph& graph);

// {"command": "graph", "associations": [{"className", "nameSpace", "rc",
// "message", "delivered", "notDrawn"}], "clusters": [{"nameSpace",
// "className", "nodes": [id...]}], "nodes": [{"id", "path", "nameSpace",
// "className"}], "edges": [{"path", "className", "nameSpace", "from",
// "fromRole", "to", "toRole"}]}; paths in the object manager's text form
// (as ein prints them), from and to node ids. A class whose call could not
// be made has rc null and its reason as message.
nlohmann::ordered_json GraphJson(const AssociationGraph& graph,
                                 const std::vector<EnumeratedClass>& classes);

}  // namespace host

#endif
