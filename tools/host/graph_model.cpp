// Building the graph of end instances and association instances.
#include "graph_model.h"

#include <utility>

namespace host {
namespace {

// The reference keys of an association path, in the order it holds them.
std::vector<const testcimom::Property*> ReferenceKeys(const testcimom::Path& path) {
  std::vector<const testcimom::Property*> refs;
  for (const testcimom::Property& key : path.keys) {
    // AddAssociation dereferences value.ref without a further check, so a null reference must be
    // dropped here. It then doesn't count as an end.
    if (key.value.type == CMPI_ref && !key.value.null && key.value.ref) refs.push_back(&key);
  }
  return refs;
}

}  // namespace

std::size_t AssociationGraph::NodeOf(const testcimom::Path& end) {
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].path == end) return i;
  }
  // The size of the list means "no cluster found"; it is also the index the new cluster gets when
  // one is appended below.
  std::size_t cluster = clusters_.size();
  for (std::size_t c = 0; c < clusters_.size(); ++c) {
    if (testcimom::SameName(clusters_[c].nameSpace, end.nameSpace) &&
        testcimom::SameName(clusters_[c].className, end.className)) {
      cluster = c;
      break;
    }
  }
  if (cluster == clusters_.size()) clusters_.push_back({end.nameSpace, end.className, {}});
  const std::size_t index = nodes_.size();
  std::string id = std::to_string(index);
  id.insert(id.begin(), 'n');
  nodes_.push_back({std::move(id), end, cluster});
  // The node holds its cluster's index and the cluster holds the node's, so both are written
  // together. Nodes are only ever appended, which keeps these indices and the ids valid.
  clusters_[cluster].nodes.push_back(index);
  return index;
}

bool AssociationGraph::AddAssociation(const testcimom::Path& association,
                                      const std::string& leftRole) {
  std::vector<const testcimom::Property*> refs = ReferenceKeys(association);
  // Refusing before NodeOf is called leaves no stray end nodes behind for an association that
  // isn't drawn.
  if (refs.size() != 2) return false;
  if (!leftRole.empty() && testcimom::SameName(refs[1]->name, leftRole)) {
    std::swap(refs[0], refs[1]);
  }
  GraphEdge edge;
  edge.association = association;
  // The tail is looked up first, so in an empty graph it becomes n0 and a different head n1. When
  // both references name the same object, the edge is a loop on one node.
  edge.from = NodeOf(*refs[0]->value.ref);
  edge.to = NodeOf(*refs[1]->value.ref);
  edge.fromRole = refs[0]->name;
  edge.toRole = refs[1]->name;
  edges_.push_back(std::move(edge));
  return true;
}

}  // namespace host
