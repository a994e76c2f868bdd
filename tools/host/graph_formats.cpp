// Writing the association graph as DOT and as JSON.
#include "graph_formats.h"

namespace host {
namespace {

// `text` with every byte that is not UTF-8 replaced by U+FFFD, by the same
// rule the host's JSON output follows.
std::string ValidUtf8(std::string_view text) {
  // Building the value only copies the bytes; nlohmann's JSON checks UTF-8 when it dumps, so the
  // replacement happens in the next step.
  const nlohmann::json value = std::string(text);
  // With ensure_ascii false, valid non-ASCII text stays as it is. The replace handler writes
  // U+FFFD for a bad byte where the default handler would throw.
  const std::string dumped = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Parsing takes off the quotes and escapes that the dump added, so a"b comes back as a"b and
  // only the replaced bytes differ from the input.
  return nlohmann::json::parse(dumped).get<std::string>();
}

// A node's label: its keys, one "Name=value" a line.
std::string KeyLabel(const testcimom::Path& path) {
  std::string label;
  for (const testcimom::Property& key : path.keys) {
    if (!label.empty()) label += '\n';
    label += key.name + "=" + testcimom::ToText(key.value);
  }
  // A path without keys would give a blank box, so its class name stands in.
  return label.empty() ? path.className : label;
}

}  // namespace

std::string DotQuoted(std::string_view text) {
  std::string out = "\"";
  // The bytes are made valid first. Every byte of a multi-byte UTF-8 character is 0x80 or above,
  // so the byte tests below can't split one.
  for (char c : ValidUtf8(text)) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass for a control character
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    // Doubling the backslash also keeps DOT from reading label escapes such as \N, which stands
    // for the node's name. The text a\N"b" is written as "a\\N\"b\"".
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string GraphDot(const AssociationGraph& graph) {
  std::string dot =
      "// The association instances the provider delivered, drawn by assoc-host graph.\n"
      "digraph associations {\n"
      "  rankdir=LR;\n"
      "  node [shape=box, fontsize=10];\n"
      "  edge [fontsize=9];\n";
  for (std::size_t c = 0; c < graph.Clusters().size(); ++c) {
    const GraphCluster& cluster = graph.Clusters()[c];
    // Graphviz draws a box around a subgraph only when its name begins with "cluster". The index
    // keeps the names distinct when two namespaces hold the same class.
    dot += "  subgraph cluster_" + std::to_string(c) + " {\n";
    dot += "    label=" + DotQuoted(cluster.className + " (" + cluster.nameSpace + ")") + ";\n";
    for (std::size_t n : cluster.nodes) {
      const GraphNode& node = graph.Nodes()[n];
      // The id goes unquoted because a letter followed by digits is a plain DOT identifier.
      // KeyLabel's line breaks become DOT's \n in DotQuoted.
      dot += "    " + node.id + " [label=" + DotQuoted(KeyLabel(node.path)) +
             ", tooltip=" + DotQuoted(testcimom::ToText(node.path)) + "];\n";
    }
    dot += "  }\n";
  }
  for (const GraphEdge& edge : graph.Edges()) {
    dot += "  " + graph.Nodes()[edge.from].id + " -> " + graph.Nodes()[edge.to].id +
           " [label=" + DotQuoted(edge.association.className) +
           ", taillabel=" + DotQuoted(edge.fromRole) + ", headlabel=" + DotQuoted(edge.toRole) +
           ", tooltip=" + DotQuoted(testcimom::ToText(edge.association)) + "];\n";
  }
  return dot + "}\n";
}

nlohmann::ordered_json GraphJson(const AssociationGraph& graph,
                                 const std::vector<EnumeratedClass>& classes) {
  using Json = nlohmann::ordered_json;
  Json doc;
  doc["command"] = "graph";
  // Starting from an explicit array makes an empty list print as [] and not as null; the three
  // lists below do the same.
  doc["associations"] = Json::array();
  for (const EnumeratedClass& c : classes) {
    Json entry;
    entry["className"] = c.className;
    entry["nameSpace"] = c.nameSpace;
    // Null keeps a call that was never made apart from one that answered rc 0.
    entry["rc"] = c.called ? Json(c.rc) : Json();
    if (!c.called) {
      entry["message"] = c.setupError;
    } else {
      entry["message"] = c.message ? Json(*c.message) : Json();
    }
    entry["delivered"] = c.delivered;
    entry["notDrawn"] = c.notDrawn;
    doc["associations"].push_back(std::move(entry));
  }
  doc["clusters"] = Json::array();
  for (const GraphCluster& cluster : graph.Clusters()) {
    Json ids = Json::array();
    for (std::size_t n : cluster.nodes) ids.push_back(graph.Nodes()[n].id);
    // A brace list whose items are all pairs led by a string becomes a JSON object, so this
    // appends one object and not nested arrays.
    doc["clusters"].push_back(
        {{"nameSpace", cluster.nameSpace}, {"className", cluster.className}, {"nodes", ids}});
  }
  doc["nodes"] = Json::array();
  for (const GraphNode& node : graph.Nodes()) {
    doc["nodes"].push_back({{"id", node.id},
                            {"path", testcimom::ToText(node.path)},
                            {"nameSpace", node.path.nameSpace},
                            {"className", node.path.className}});
  }
  doc["edges"] = Json::array();
  for (const GraphEdge& edge : graph.Edges()) {
    doc["edges"].push_back({{"path", testcimom::ToText(edge.association)},
                            {"className", edge.association.className},
                            {"nameSpace", edge.association.nameSpace},
                            {"from", graph.Nodes()[edge.from].id},
                            {"fromRole", edge.fromRole},
                            {"to", graph.Nodes()[edge.to].id},
                            {"toRole", edge.toRole}});
  }
  return doc;
}

}  // namespace host
