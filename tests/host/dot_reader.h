// Reads back the DOT that `assoc-host graph` writes, strictly: the subset of
// Graphviz's language the host uses, so a quoting or nesting mistake in the
// host's text is a reading error here, whether Graphviz is installed or not.
#ifndef HALVET_TESTS_HOST_DOT_READER_H
#define HALVET_TESTS_HOST_DOT_READER_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

using DotAttributes = std::map<std::string, std::string>;

struct DotNode {
  std::string id;
  std::string cluster;  // the subgraph it is declared in
  DotAttributes attributes;
};

struct DotEdge {
  std::string from;
  std::string to;
  DotAttributes attributes;
};

struct DotGraph {
  std::vector<std::string> clusters;  // subgraph names, in order
  std::vector<DotNode> nodes;         // in order of declaration
  std::vector<DotEdge> edges;         // in order
};

// Reads `text`: one "digraph NAME { ... }" holding graph attributes
// (NAME=value;), default attribute lists (graph|node|edge [...];),
// "subgraph cluster_N { ... }" blocks of attributes and node statements
// (ID [...];), and edge statements (ID -> ID [...];) outside them. IDs are
// letters, digits and "_"; values are IDs or quoted strings, whose escapes
// are only \" \\ and \n (read as '"', '\', a line break); "//" starts a
// comment to the end of the line. A node is declared once, inside a cluster;
// an edge joins declared nodes. nullopt with *error set on anything else.
std::optional<DotGraph> ReadDot(const std::string& text, std::string* error);

}  // namespace hosttest

#endif
