// `assoc-host --trace` end to end: the JSON document's "trace" array carries
// the very messages whose lines the text form prints before the answer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "broker_messages.h"
#include "run_host.h"
#include "scenario/temp_dir.h"
#include "world.h"

namespace trace_test {
namespace {

constexpr std::string_view kTextPrefix = "  trace ";

// The trace lines of the text form, without their indent and "trace ":
// "<level> <component>: <text>".
std::vector<std::string> TextTrace(const hosttest::HostRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.OutLines()) {
    if (line.rfind(kTextPrefix, 0) == 0) lines.push_back(line.substr(kTextPrefix.size()));
  }
  return lines;
}

// The level number of a trace level's name; -1 for any other name.
int LevelOf(const std::string& name) {
  if (name == "info") return CMPI_LEV_INFO;
  if (name == "warning") return CMPI_LEV_WARNING;
  if (name == "verbose") return CMPI_LEV_VERBOSE;
  return -1;
}

// The "trace" array of the JSON form, each entry written as the text form
// writes a message (host::MessageLine, which drops the blanks that end a
// text), "trace " cut off; a missing or malformed entry gives a line that
// says so.
std::vector<std::string> JsonTrace(const nlohmann::json& doc) {
  if (!doc.contains("trace") || !doc["trace"].is_array()) return {"(no trace array)"};
  std::vector<std::string> lines;
  for (const nlohmann::json& entry : doc["trace"]) {
    if (!entry.is_object() || !entry.contains("level") || !entry["level"].is_string() ||
        !entry.contains("component") || !entry["component"].is_string() ||
        !entry.contains("text") || !entry["text"].is_string()) {
      lines.push_back("(malformed entry " + entry.dump() + ")");
      continue;
    }
    const testcimom::BrokerMessage message{
        testcimom::BrokerMessage::Kind::Trace, LevelOf(entry["level"].get<std::string>()),
        entry["component"].get<std::string>(), entry["text"].get<std::string>()};
    lines.push_back(host::MessageLine(message).substr(std::string_view("trace ").size()));
  }
  return lines;
}

// The text of the JSON form's entry that starts with `start`; "" when none.
std::string JsonText(const nlohmann::json& doc, std::string_view start) {
  if (!doc.contains("trace") || !doc["trace"].is_array()) return "";
  for (const nlohmann::json& entry : doc["trace"]) {
    if (!entry.is_object() || !entry.contains("text") || !entry["text"].is_string()) continue;
    const std::string text = entry["text"].get<std::string>();
    if (text.rfind(start, 0) == 0) return text;
  }
  return "";
}

TEST(TraceHost, JsonTraceArrayCarriesTheLinesTheTextFormPrints) {
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  // The reflexive entry: paths with quotes and backslashes in many lines.
  const std::string sql = std::string(sc::kDefinitionSchemaSql) + DefinitionSql(FanPeer()) +
                          PluginSql("Halvet_FanPeer", sc::TestPlugin::kAcceptAll);
  const std::string database = dir.WriteFile("defs.sql", sql);
  const std::string repository = dir.WriteFile("repo.json", kRepository);
  ASSERT_FALSE(database.empty());
  ASSERT_FALSE(repository.empty());
  const std::vector<std::string> common = {"--repo", repository, "--db", database, "--trace"};
  const std::vector<std::string> operation = {"rin", kFan1};

  std::vector<std::string> textArgs = common;
  textArgs.insert(textArgs.end(), operation.begin(), operation.end());
  const hosttest::HostRun text = hosttest::RunHost(textArgs);
  ASSERT_EQ(text.exitCode, 0) << text.err;

  std::vector<std::string> jsonArgs = {"--format", "json"};
  jsonArgs.insert(jsonArgs.end(), common.begin(), common.end());
  jsonArgs.insert(jsonArgs.end(), operation.begin(), operation.end());
  const hosttest::HostRun json = hosttest::RunHost(jsonArgs);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json.out;

  const std::vector<std::string> lines = TextTrace(text);
  // The request's start line first, its summary last: a whole trace.
  ASSERT_GE(lines.size(), 2u) << text.out;
  EXPECT_EQ(lines.front(),
            std::string("info ") + kComponent + ": ReferenceNames CIM_Fan in root/cimv2");
  EXPECT_EQ(lines.back(), std::string("info ") + kComponent +
                              ": summary: rows 1, offered 4, accepted 4, delivered 4");
  EXPECT_EQ(JsonTrace(doc), lines);
  // The JSON form keeps each text exactly: the candidate query ends in a
  // blank, which the text line leaves out.
  const std::string query = JsonText(doc, "definition query: ");
  EXPECT_TRUE(query.ends_with(") ")) << query;
}

}  // namespace
}  // namespace trace_test
