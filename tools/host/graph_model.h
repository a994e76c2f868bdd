// The graph `assoc-host graph` draws: the end instances of the association
// instances the provider delivered, grouped by class and namespace, and one
// edge per association instance.
#ifndef HALVET_TOOLS_HOST_GRAPH_MODEL_H
#define HALVET_TOOLS_HOST_GRAPH_MODEL_H

#include <cstddef>
#include <string>
#include <vector>

#include "testcimom/model.h"

namespace host {

// One end instance. `id` is "n<index>", the name the formats give it.
struct GraphNode {
  std::string id;
  testcimom::Path path;
  std::size_t cluster = 0;  // index into AssociationGraph::Clusters()
};

// The end instances of one class in one namespace, in the order first met.
struct GraphCluster {
  std::string nameSpace;
  std::string className;
  std::vector<std::size_t> nodes;  // indices into AssociationGraph::Nodes()
};

// One association instance: from the end its first reference names to the
// end its second reference names.
struct GraphEdge {
  testcimom::Path association;
  std::size_t from = 0;  // node indices
  std::size_t to = 0;
  std::string fromRole;  // the reference property names, as the path holds them
  std::string toRole;
};

class AssociationGraph {
 public:
  // Adds the association instance named by `association`. Its reference
  // keys are its ends: the key named `leftRole` (any letter case) is the
  // tail when there is one, else the first reference key as the path holds
  // them. An end already in the graph (the same object by the object
  // manager's comparison: names case-blind, keys in any order) is not added
  // twice; a new end joins the cluster of its class and namespace (compared
  // case-blind), made when it is the first. An association instance whose
  // path holds other than exactly two reference keys cannot be drawn: it is
  // left out and false is returned.
  bool AddAssociation(const testcimom::Path& association, const std::string& leftRole);

  const std::vector<GraphNode>& Nodes() const { return nodes_; }
  const std::vector<GraphCluster>& Clusters() const { return clusters_; }
  const std::vector<GraphEdge>& Edges() const { return edges_; }

 private:
  std::size_t NodeOf(const testcimom::Path& end);

  std::vector<GraphNode> nodes_;
  std::vector<GraphCluster> clusters_;
  std::vector<GraphEdge> edges_;
};

}  // namespace host

#endif
