// The pieces of `assoc-host graph` that decide what is written and what is
// run: DOT quoting of any text a path may hold, and which file on PATH is
// taken for dot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "dot_reader.h"
#include "external_program.h"
#include "graph_formats.h"
#include "scenario/temp_dir.h"

namespace host {
namespace {

struct QuotingCase {
  const char* name;
  std::string text;
  std::string quoted;    // DotQuoted's answer
  std::string readBack;  // what a DOT reader makes of it
};

void PrintTo(const QuotingCase& c, std::ostream* os) { *os << c.name; }

class DotQuoting : public testing::TestWithParam<QuotingCase> {};

// Each text is quoted as expected and reads back as one string: the
// attribute value of a one-node graph.
TEST_P(DotQuoting, KeepsTheTextOneString) {
  const QuotingCase& c = GetParam();
  EXPECT_EQ(DotQuoted(c.text), c.quoted);
  std::string error;
  const auto graph = hosttest::ReadDot(
      "digraph g { subgraph cluster_0 { n0 [label=" + DotQuoted(c.text) + "]; } }", &error);
  ASSERT_TRUE(graph) << error;
  ASSERT_EQ(graph->nodes.size(), 1u);
  EXPECT_EQ(graph->nodes[0].attributes.at("label"), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DotQuoting,
    testing::Values(QuotingCase{"Plain", "CIM_Fan (root/cimv2)", "\"CIM_Fan (root/cimv2)\"",
                                "CIM_Fan (root/cimv2)"},
                    QuotingCase{"Empty", "", "\"\"", ""},
                    QuotingCase{"Quotes", R"(Name="a")", R"("Name=\"a\"")", R"(Name="a")"},
                    // A backslash before the closing quote must not escape it.
                    QuotingCase{"TrailingBackslash", "a\\", R"("a\\")", "a\\"},
                    QuotingCase{"NestedPath", R"(Ref="x:C.K=\"v\"")",
                                R"("Ref=\"x:C.K=\\\"v\\\"\"")", R"(Ref="x:C.K=\"v\"")"},
                    QuotingCase{"LineBreak", "a\nb", "\"a\\nb\"", "a\nb"},
                    QuotingCase{"ControlCharacters", std::string("a\tb\rc\x01", 6) + "\x7f",
                                "\"a?b?c??\"", "a?b?c??"},
                    QuotingCase{"Utf8Kept", "Lüfter", "\"Lüfter\"", "Lüfter"},
                    QuotingCase{"NotUtf8Replaced",
                                "a\xff"
                                "b",
                                "\"a\xef\xbf\xbd"
                                "b\"",
                                "a\xef\xbf\xbd"
                                "b"}),
    [](const testing::TestParamInfo<QuotingCase>& p) { return p.param.name; });

struct SearchCase {
  const char* name;
  // PATH with {exec} a folder holding an executable "dot", {plain} one whose
  // "dot" is not executable, {folder} one where "dot" is a folder.
  std::string path;
  std::string program = "dot";
  bool unset = false;  // PATH not set at all
  std::string found;   // "" for none, else the folder placeholder it is in
  // Searched from inside the fixture folder, where the relative entry
  // "exec" names the folder holding an executable dot.
  bool fromFixture = false;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class DotSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(DotSearch, TakesOnlyAnExecutableFileInAnAbsoluteFolder) {
  namespace fs = std::filesystem;
  const SearchCase& c = GetParam();
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::map<std::string, std::string> folders = {{"{exec}", dir.File("exec")},
                                                      {"{plain}", dir.File("plain")},
                                                      {"{folder}", dir.File("folder")}};
  for (const auto& [placeholder, folder] : folders) ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_FALSE(dir.WriteFile("exec/dot", "#!/bin/sh\n", 0755).empty());
  ASSERT_FALSE(dir.WriteFile("plain/dot", "#!/bin/sh\n", 0644).empty());
  ASSERT_TRUE(fs::create_directory(dir.File("folder/dot")));
  std::string path = c.path;
  for (const auto& [placeholder, folder] : folders) {
    for (std::size_t at = path.find(placeholder); at != std::string::npos;
         at = path.find(placeholder)) {
      path.replace(at, placeholder.size(), folder);
    }
  }
  const fs::path before = fs::current_path();
  if (c.fromFixture) fs::current_path(dir.path());
  const std::optional<std::string> found = FindOnPath(c.program, c.unset ? nullptr : path.c_str());
  fs::current_path(before);
  if (c.found.empty()) {
    EXPECT_FALSE(found) << *found;
  } else {
    EXPECT_EQ(found, folders.at(c.found) + "/dot");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DotSearch,
    testing::Values(
        SearchCase{
            .name = "FirstExecutableWins", .path = "{plain}:{folder}:{exec}", .found = "{exec}"},
        SearchCase{.name = "TrailingSlash", .path = "{exec}/", .found = "{exec}"},
        SearchCase{.name = "NotExecutable", .path = "{plain}"},
        SearchCase{.name = "AFolderNamedDot", .path = "{folder}"},
        SearchCase{
            .name = "EmptyAndRelativeEntries", .path = "::exec:./exec:", .fromFixture = true},
        SearchCase{.name = "ProgramWithASlash", .path = "{exec}", .program = "./dot"},
        SearchCase{.name = "NoPath", .path = "{exec}", .unset = true}),
    [](const testing::TestParamInfo<SearchCase>& p) { return p.param.name; });

}  // namespace
}  // namespace host
