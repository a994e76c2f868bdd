// assoc-host graph run as a person runs it: its edges are exactly what ein
// delivers for each association class, its DOT reads back to the same graph
// (and Graphviz accepts it where Graphviz runs), and SVG is drawn by the dot
// found on PATH or refused without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "dot_reader.h"
#include "external_program.h"
#include "host_case.h"
#include "run_host.h"
#include "scenario/temp_dir.h"
#include "testcimom/model.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A system with three fans and a fan profile in root/interop: the system
// holds each fan, the profile names each fan (a class whose row lives in
// root/interop), and fans with the same HalvetPairKey back each other up (a
// reflexive class: both ends are fans, a fan pairs with itself too). One fan's
// DeviceID holds quotes and a backslash, which every text form must carry.
// The reflexive class lists its keys in the other order than its row's
// properties: the object manager orders a path's keys by its class, so the
// edge's tail must come from the row, not from the key order.
constexpr const char* kSmallRepository = R"json({"classes": [
  {"name": "CIM_ComputerSystem", "keys": ["Name"]},
  {"name": "CIM_Fan", "keys": ["DeviceID", "SystemName"]},
  {"name": "CIM_RegisteredProfile", "namespace": "root/interop", "keys": ["InstanceID"]},
  {"name": "CIM_SystemDevice", "keys": ["GroupComponent", "PartComponent"]},
  {"name": "Halvet_RedundantFan", "keys": ["Backup", "Primary"]},
  {"name": "CIM_ElementConformsToProfile", "namespace": "root/interop",
   "keys": ["ConformantStandard", "ManagedElement"]}],
 "instances": [
  {"class": "CIM_ComputerSystem", "properties": {"Name": "bmc"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f1", "SystemName": "bmc", "HalvetPairKey": "front"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f2", "SystemName": "bmc", "HalvetPairKey": "front"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "rear \"3\" \\ left", "SystemName": "bmc",
   "HalvetPairKey": "rear"}},
  {"class": "CIM_RegisteredProfile", "namespace": "root/interop",
   "properties": {"InstanceID": "DMTF:Fan"}}]})json";

constexpr const char* kSmallDefinitions = R"sql(
CREATE TABLE association (ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT,
  RightClass TEXT, PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT,
  StaticRightClasses TEXT, DynamicLeftClassList TEXT, DynamicRightClassList TEXT,
  StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem',
  'CIM_Fan', '["GroupComponent", "PartComponent"]', '["REF", "REF"]', '[]', '[]',
  '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
INSERT INTO association VALUES ('Halvet_RedundantFan', 'root/cimv2', 'CIM_Fan', 'CIM_Fan',
  '["Primary", "Backup"]', '["REF", "REF"]', '[]', '[]', '["CIM_Fan"]', '["CIM_Fan"]', NULL);
INSERT INTO association VALUES ('CIM_ElementConformsToProfile', 'root/interop',
  'CIM_RegisteredProfile', 'CIM_Fan', '["ConformantStandard", "ManagedElement"]',
  '["REF", "REF"]', '[]', '[]', '["CIM_RegisteredProfile"]', '["CIM_Fan"]', NULL);
INSERT INTO plugins VALUES
  ('CIM_SystemDevice', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition'),
  ('Halvet_RedundantFan', 'Dynamic', '{plugin:pairkey}', 'HalvetTestCondition'),
  ('CIM_ElementConformsToProfile', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition');
)sql";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo database as the tour builds it, naming this build's demo plugin.
std::string DemoDefinitions() {
  std::string sql = ReadText(std::string(DEMO_DIR) + "/association.sql.in");
  const std::string marker = "@PLUGIN@";
  for (std::size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, at)) {
    sql.replace(at, marker.size(), DEMO_PLUGIN_PATH);
  }
  return sql;
}

// One association class the graph must show: where it is asked, the roles
// its edges go from and to, and how many instances the provider pairs.
struct ExpectedClass {
  std::string nameSpace;
  std::string className;
  std::string fromRole;
  std::string toRole;
  std::size_t edges = 0;
};

struct GraphCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // written into {dir}
  std::vector<std::string> hostArgs;                       // before the command
  std::vector<ExpectedClass> classes;                      // in the database's order
};

void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }

std::vector<GraphCase> GraphCases() {
  return {
      {"SmallSystem",
       {{"repo.json", kSmallRepository}, {"defs.sql", kSmallDefinitions}},
       {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql"},
       {{"root/cimv2", "CIM_SystemDevice", "GroupComponent", "PartComponent", 3},
        // f1 and f2 with each other and themselves, the rear fan with itself.
        {"root/cimv2", "Halvet_RedundantFan", "Primary", "Backup", 5},
        {"root/interop", "CIM_ElementConformsToProfile", "ConformantStandard", "ManagedElement",
         3}}},
      {"DemoController",
       {{"demo.sql", DemoDefinitions()}},
       {"--repo", std::string(DEMO_DIR) + "/repository.json", "--db", "{dir}/demo.sql", "--cimom",
        "zor"},
       // The tour's own counts: 4 devices of host, 3 sensors with their
       // device, 8 elements with their profile (bmc-temp among them).
       {{"root/cimv2", "CIM_SystemDevice", "GroupComponent", "PartComponent", 4},
        {"root/cimv2", "CIM_AssociatedSensor", "Antecedent", "Dependent", 3},
        {"root/cimv2", "CIM_ElementConformsToProfile", "ConformantStandard", "ManagedElement", 8}}},
  };
}

std::string Text(const json& value) { return value.get<std::string>(); }

std::string Streams(const HostRun& run) {
  return "exit " + std::to_string(run.exitCode) + "\n--- stdout\n" + run.out + "--- stderr\n" +
         run.err;
}

// A case's fixture folder with its files written, and its host arguments.
class Fixture {
 public:
  explicit Fixture(const GraphCase& c) : case_(c) {
    for (const auto& [name, contents] : c.files) {
      written_ = written_ && !dir_.WriteFile(name, Expand(contents, dir_.path())).empty();
    }
  }
  bool ok() const { return dir_.ok() && written_; }
  const std::string& dir() const { return dir_.path(); }
  // The case's host arguments, then `more`.
  std::vector<std::string> Args(const std::vector<std::string>& more) const {
    std::vector<std::string> args;
    for (const std::string& a : case_.hostArgs) args.push_back(Expand(a, dir_.path()));
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

 private:
  const GraphCase& case_;
  halvet::scenario::TempDir dir_;
  bool written_ = true;
};

std::multiset<std::string> Multiset(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

// The reference a key of an association path holds, as path text.
std::string ReferenceText(const testcimom::Path& association, const std::string& role) {
  const testcimom::Value* value = association.Key(role);
  if (value == nullptr || value->type != CMPI_ref || !value->ref)
    return "(no reference " + role + ")";
  return testcimom::ToText(*value->ref);
}

class HostGraph : public testing::TestWithParam<GraphCase> {};

// For every association class, the graph's edges are the instance names ein
// delivers, each edge joins the nodes its two references name (tail: the
// class's first property), and the nodes are exactly those ends, each once,
// in the cluster of its class and namespace.
TEST_P(HostGraph, EdgesAreTheEnumerationAnswers) {
  const GraphCase& c = GetParam();
  Fixture fixture(c);
  ASSERT_TRUE(fixture.ok());
  const HostRun run = RunHost(fixture.Args({"--format", "json", "graph"}));
  ASSERT_EQ(run.exitCode, 0) << Streams(run);
  const json doc = json::parse(run.out);

  std::map<std::string, std::string> pathOf;  // node id -> path
  std::set<std::string> paths;
  for (const json& node : doc["nodes"]) {
    pathOf[Text(node["id"])] = Text(node["path"]);
    EXPECT_TRUE(paths.insert(Text(node["path"])).second) << "one end drawn twice: " << node["path"];
  }
  std::map<std::string, int> clusterCount;
  for (const json& cluster : doc["clusters"]) {
    for (const json& id : cluster["nodes"]) {
      ++clusterCount[Text(id)];
      std::optional<testcimom::Path> path = testcimom::ParsePathText(pathOf[Text(id)]);
      ASSERT_TRUE(path) << id;
      EXPECT_TRUE(testcimom::SameName(path->className, Text(cluster["className"])));
      EXPECT_TRUE(testcimom::SameName(path->nameSpace, Text(cluster["nameSpace"])));
    }
  }
  for (const auto& [id, path] : pathOf) EXPECT_EQ(clusterCount[id], 1) << path;

  ASSERT_EQ(doc["associations"].size(), c.classes.size()) << run.out;
  std::set<std::string> used;
  for (std::size_t i = 0; i < c.classes.size(); ++i) {
    const ExpectedClass& expected = c.classes[i];
    const json& asked = doc["associations"][i];
    SCOPED_TRACE(expected.className);
    EXPECT_EQ(asked["className"], expected.className);
    EXPECT_EQ(asked["nameSpace"], expected.nameSpace);
    EXPECT_EQ(asked["rc"], 0);

    const HostRun ein =
        RunHost(fixture.Args({"ein", expected.nameSpace + ":" + expected.className}));
    ASSERT_EQ(ein.exitCode, 0) << Streams(ein);
    std::vector<std::string> edgePaths;
    for (const json& edge : doc["edges"]) {
      if (edge["className"] != expected.className || edge["nameSpace"] != expected.nameSpace) {
        continue;
      }
      edgePaths.push_back(Text(edge["path"]));
      EXPECT_EQ(edge["fromRole"], expected.fromRole);
      EXPECT_EQ(edge["toRole"], expected.toRole);
      std::optional<testcimom::Path> association = testcimom::ParsePathText(Text(edge["path"]));
      ASSERT_TRUE(association) << edge["path"];
      EXPECT_EQ(pathOf[Text(edge["from"])], ReferenceText(*association, expected.fromRole));
      EXPECT_EQ(pathOf[Text(edge["to"])], ReferenceText(*association, expected.toRole));
      used.insert(Text(edge["from"]));
      used.insert(Text(edge["to"]));
    }
    EXPECT_EQ(Multiset(edgePaths), Multiset(ein.OutLines()));
    EXPECT_EQ(edgePaths.size(), expected.edges);
    EXPECT_EQ(asked["delivered"], expected.edges);
  }
  EXPECT_EQ(used.size(), pathOf.size()) << "a node that no edge joins";
}

// The DOT text reads back strictly, and to the JSON document's graph: the
// same nodes in the same clusters with their paths as tooltips, the same
// edges with their class, roles and path. --format dot and the default agree.
TEST_P(HostGraph, DotReadsBackToTheSameGraph) {
  Fixture fixture(GetParam());
  ASSERT_TRUE(fixture.ok());
  const HostRun dot = RunHost(fixture.Args({"graph"}));
  ASSERT_EQ(dot.exitCode, 0) << Streams(dot);
  EXPECT_EQ(dot.err, "");
  const HostRun named = RunHost(fixture.Args({"--format", "dot", "graph"}));
  EXPECT_EQ(named.out, dot.out);
  const HostRun run = RunHost(fixture.Args({"--format", "json", "graph"}));
  ASSERT_EQ(run.exitCode, 0) << Streams(run);
  const json doc = json::parse(run.out);

  std::string error;
  const std::optional<DotGraph> graph = ReadDot(dot.out, &error);
  ASSERT_TRUE(graph) << error << '\n' << dot.out;
  ASSERT_EQ(graph->clusters.size(), doc["clusters"].size());
  ASSERT_EQ(graph->nodes.size(), doc["nodes"].size());
  std::map<std::string, std::string> clusterOf;
  for (std::size_t c = 0; c < doc["clusters"].size(); ++c) {
    for (const json& id : doc["clusters"][c]["nodes"]) clusterOf[Text(id)] = graph->clusters[c];
  }
  std::map<std::string, const DotNode*> nodes;
  for (const DotNode& node : graph->nodes) nodes[node.id] = &node;
  for (const json& node : doc["nodes"]) {
    const DotNode* drawn = nodes[Text(node["id"])];
    ASSERT_NE(drawn, nullptr) << node["id"];
    EXPECT_EQ(drawn->attributes.at("tooltip"), Text(node["path"]));
    EXPECT_EQ(drawn->cluster, clusterOf[Text(node["id"])]);
  }
  ASSERT_EQ(graph->edges.size(), doc["edges"].size());
  for (std::size_t i = 0; i < graph->edges.size(); ++i) {
    const DotEdge& drawn = graph->edges[i];
    const json& edge = doc["edges"][i];
    EXPECT_EQ(drawn.from, edge["from"]);
    EXPECT_EQ(drawn.to, edge["to"]);
    EXPECT_EQ(drawn.attributes.at("label"), edge["className"]);
    EXPECT_EQ(drawn.attributes.at("taillabel"), edge["fromRole"]);
    EXPECT_EQ(drawn.attributes.at("headlabel"), edge["toRole"]);
    EXPECT_EQ(drawn.attributes.at("tooltip"), edge["path"]);
  }
}

// Graphviz itself reads the DOT text and draws it. A dot that cannot draw a
// one-node graph here (not installed, or run under a memory checker that
// counts Graphviz's own leaks) says nothing about the host's text: the case
// is skipped then.
TEST_P(HostGraph, GraphvizDrawsTheDot) {
  const std::optional<std::string> dot = host::FindOnPath("dot", std::getenv("PATH"));
  if (!dot) GTEST_SKIP() << "Graphviz's dot is not installed";
  const host::FilterRun probe = host::RunFilter(*dot, {"-Tsvg"}, "digraph probe { a; }\n");
  if (!probe.ok()) GTEST_SKIP() << "dot cannot draw a one-node graph here: " << probe.Describe();
  Fixture fixture(GetParam());
  ASSERT_TRUE(fixture.ok());
  const HostRun text = RunHost(fixture.Args({"graph"}));
  ASSERT_EQ(text.exitCode, 0) << Streams(text);
  const host::FilterRun drawn = host::RunFilter(*dot, {"-Tsvg"}, text.out);
  EXPECT_TRUE(drawn.ok()) << drawn.Describe() << '\n' << drawn.err;
  EXPECT_EQ(drawn.err, "");
  EXPECT_NE(drawn.out.find("<svg"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Databases, HostGraph, testing::ValuesIn(GraphCases()),
                         [](const testing::TestParamInfo<GraphCase>& p) { return p.param.name; });

// --format svg: the DOT text goes to the dot found on PATH (here a stand-in
// that echoes what it was fed), a failing dot ends the run without SVG, and a
// PATH without a dot in an absolute folder refuses the run before anything
// is loaded.
struct SvgCase {
  std::string name;
  // The PATH of the run: {bin} is a folder holding the stand-in as "dot",
  // {relative-bin} the same folder named relative to the current directory,
  // {empty} a folder without dot.
  std::string path;
  std::vector<std::string> env;
  int exitCode = 0;
  bool drawn = false;  // stdout is the stand-in's answer to the host's DOT
  std::vector<std::string> stderrHas;
};

void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }

class HostGraphSvg : public testing::TestWithParam<SvgCase> {};

TEST_P(HostGraphSvg, GoesThroughTheDotOnPath) {
  const SvgCase& c = GetParam();
  const GraphCase small = GraphCases().front();
  Fixture fixture(small);
  ASSERT_TRUE(fixture.ok());
  const fs::path bin = fs::path(fixture.dir()) / "bin";
  const fs::path empty = fs::path(fixture.dir()) / "empty";
  ASSERT_TRUE(fs::create_directory(bin) && fs::create_directory(empty));
  fs::create_symlink(STAND_IN_DOT_PATH, bin / "dot");
  std::string path = c.path;
  auto replace = [&](const std::string& from, const std::string& to) {
    if (std::size_t at = path.find(from); at != std::string::npos)
      path.replace(at, from.size(), to);
  };
  replace("{relative-bin}", fs::relative(bin, fs::current_path()).string());
  replace("{bin}", bin.string());
  replace("{empty}", empty.string());
  std::vector<std::string> env = c.env;
  env.push_back("PATH=" + path);

  const HostRun run = RunHost(fixture.Args({"--format", "svg", "graph"}), env);
  EXPECT_EQ(run.exitCode, c.exitCode) << Streams(run);
  for (const std::string& part : c.stderrHas) {
    EXPECT_NE(run.err.find(part), std::string::npos) << "stderr lacks: " << part << '\n'
                                                     << Streams(run);
  }
  if (!c.drawn) {
    EXPECT_EQ(run.out, "");
    return;
  }
  const HostRun dot = RunHost(fixture.Args({"graph"}));
  ASSERT_EQ(dot.exitCode, 0) << Streams(dot);
  ASSERT_NE(dot.out, "");
  EXPECT_EQ(run.out, "<svg>\n" + dot.out + "</svg>\n");
}

constexpr const char* kNoDot =
    "assoc-host: graph: --format svg needs Graphviz's dot, which is not on PATH";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostGraphSvg,
    testing::Values(
        SvgCase{.name = "DrawnByTheDotOnPath", .path = "{empty}:{bin}", .drawn = true},
        SvgCase{.name = "FailingDotLeavesNoSvg",
                .path = "{bin}",
                .env = {"HALVET_TEST_DOT_FAIL=Error: <stdin>: syntax error in line 3"},
                .exitCode = 3,
                .stderrHas = {"/bin/dot -Tsvg failed (exit status 3); no SVG was written",
                              "Error: <stdin>: syntax error in line 3"}},
        SvgCase{
            .name = "RefusedWithoutDot", .path = "{empty}", .exitCode = 3, .stderrHas = {kNoDot}},
        SvgCase{.name = "RelativePathEntryIsNotSearched",
                .path = "{relative-bin}::{empty}",
                .exitCode = 3,
                .stderrHas = {kNoDot}}),
    [](const testing::TestParamInfo<SvgCase>& p) { return p.param.name; });

// Named classes, a class no row defines, a class whose enumeration fails.
class HostGraphCli : public testing::TestWithParam<HostCase> {};

TEST_P(HostGraphCli, AnswersAsTheCaseSays) { RunCase(GetParam()); }

const std::vector<std::pair<std::string, std::string>> kSmallFiles = {
    {"repo.json", kSmallRepository}, {"defs.sql", kSmallDefinitions}};

// The small system with a class whose row has no pairing rule: the provider
// answers "Invalid association record" for it.
std::vector<std::pair<std::string, std::string>> WithBrokenClass() {
  return {{"repo.json", kSmallRepository},
          {"defs.sql", std::string(kSmallDefinitions) +
                           "INSERT INTO association (ClassName, NameSpace, PropertyNames, "
                           "PropertyTypes) VALUES ('Halvet_Broken', 'root/cimv2', "
                           "'[\"A\", \"B\"]', '[\"REF\", \"REF\"]');\n"}};
}

const std::vector<std::string> kSmallArgs = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql"};

std::vector<std::string> SmallArgs(std::vector<std::string> more) {
  std::vector<std::string> args = kSmallArgs;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostGraphCli,
    testing::Values(
        HostCase{.name = "OnlyTheNamedClass",
                 .files = kSmallFiles,
                 .args = SmallArgs({"--format", "json", "graph", "cim_systemdevice"}),
                 .exitCode = 0,
                 .stdoutHas = {"\"className\": \"CIM_SystemDevice\"", "\"delivered\": 3"},
                 .quietStderr = true},
        HostCase{.name = "AClassNoRowDefinesIsAskedAllTheSame",
                 .files = kSmallFiles,
                 .args = SmallArgs({"--format", "json", "graph", "Halvet_Nothing"}),
                 .exitCode = 0,
                 .stdoutHas = {"\"className\": \"Halvet_Nothing\"", "\"edges\": []"},
                 .stderrHas = {"assoc-host: warning: graph: no association row defines "
                               "Halvet_Nothing; it is asked in root/cimv2"}},
        HostCase{.name = "AFailedClassIsReportedAndTheOthersDrawn",
                 .files = WithBrokenClass(),
                 .args = SmallArgs({"graph"}),
                 .exitCode = 1,
                 .stdoutHas = {"label=\"Halvet_RedundantFan\""},
                 .stderrHas = {"assoc-host: graph: root/cimv2:Halvet_Broken: CMPI rc 1: "}},
        HostCase{.name = "GraphNeedsADatabase",
                 .args = {"graph"},
                 .exitCode = 2,
                 .stderrHas = {"graph needs --db FILE"}},
        HostCase{.name = "SvgIsForGraphOnly",
                 .args = {"--format", "svg", "info"},
                 .exitCode = 2,
                 .stderrHas = {"--format svg applies to graph only"}}),
    [](const testing::TestParamInfo<HostCase>& p) { return p.param.name; });

}  // namespace
}  // namespace hosttest
