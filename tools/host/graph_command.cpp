// Enumerating the association classes for `graph` and printing the graph.
#include "graph_command.h"

#include <cstdlib>
#include <iostream>

#include "broker_messages.h"
#include "definition_reader.h"
#include "definition_rules.h"
#include "exit_codes.h"
#include "external_program.h"
#include "graph_formats.h"
#include "graph_model.h"
#include "output.h"
#include "registration.h"
#include "scenario/fixed_paths.h"

namespace host {
namespace {

using halvet::scenario::CallResult;

// Reads the association definitions, works out which classes to ask for, enumerates the instance
// names of each through the provider and prints the resulting graph as JSON, DOT text or SVG.
// RunGraph drives these steps in order and gathers edges, call results and rule breaks in three
// separate containers. A failed call does not stop the others: its class is recorded, the graph is
// still printed, and the failure shows up afterwards on stderr and in the exit status. Class names
// and namespaces are compared without regard to letter case throughout.
bool Contains(const std::vector<GraphTarget>& targets, const GraphRow& row, const std::string& ns) {
  for (const GraphTarget& t : targets) {
    if (EqualsNoCase(t.className, row.className) && EqualsNoCase(t.nameSpace, ns)) return true;
  }
  return false;
}

// The first row's first property: the left reference, whose end is the tail.
std::string LeftRole(const std::vector<GraphRow>& rows, const std::string& className) {
  // Only the first row of the class counts, whatever its namespace. If that row has no properties
  // the role is empty, even when a later row has some.
  for (const GraphRow& row : rows) {
    if (!EqualsNoCase(row.className, className)) continue;
    return row.propertyNames.empty() ? std::string() : row.propertyNames.front();
  }
  return {};
}

// Adds one target for each namespace the class is defined in. Two rows for a class in one
// namespace give one target, while rows in two namespaces give two. Rows without a class name are
// skipped.
void AddTargetsOf(const std::vector<GraphRow>& rows, const std::string& className,
                  std::vector<GraphTarget>& targets) {
  for (const GraphRow& row : rows) {
    if (row.className.empty() || !EqualsNoCase(row.className, className)) continue;
    // The default is filled in before the duplicate test, so a row with no namespace and one that
    // spells out the default count as the same target.
    const std::string ns = row.nameSpace.empty() ? kDefaultNamespace : row.nameSpace;
    if (Contains(targets, row, ns)) continue;
    targets.push_back({row.className, ns, LeftRole(rows, row.className)});
  }
}

bool Defines(const std::vector<GraphRow>& rows, const std::string& className) {
  for (const GraphRow& row : rows) {
    if (EqualsNoCase(row.className, className)) return true;
  }
  return false;
}

// The rows of the database the provider reads; nullopt after printing why
// it cannot be read.
std::optional<std::vector<GraphRow>> ReadRows() {
  const std::string path(halvet::scenario::kAssociationDatabasePath);
  std::string error;
  SqliteDatabase db = OpenReadOnly(path, &error);
  std::optional<std::vector<DefinitionRow>> rows;
  // If opening failed, `rows` stays empty and the text from the open is reported below; one branch
  // thus covers both failures.
  if (db) rows = ReadDefinitionRows(db.get(), &error);
  if (!rows) {
    std::cerr << "assoc-host: graph: cannot read the association database: " << error << '\n';
    return std::nullopt;
  }
  std::vector<GraphRow> out;
  for (const DefinitionRow& row : *rows) {
    out.push_back({row.className, row.nameSpace, row.propertyNames.items});
  }
  return out;
}

std::string ClassPath(const GraphTarget& target) {
  testcimom::Path path;
  path.nameSpace = target.nameSpace;
  path.className = target.className;
  return testcimom::ToText(path);
}

// Enumerates one class and adds what it delivered to the graph; the rule
// breaks of its result are added to *violations.
EnumeratedClass Enumerate(const GraphTarget& target, halvet::scenario::ProviderSession& session,
                          AssociationGraph& graph, std::vector<std::string>* violations) {
  // The outcome is filled even when the call fails, so that the caller keeps one entry for each
  // target. When the call was not made, rc and message are left untouched and only setupError
  // explains it.
  EnumeratedClass out;
  out.className = target.className;
  out.nameSpace = target.nameSpace;
  const CallResult r = session.EnumerateInstanceNames(ClassPath(target));
  out.called = r.called;
  out.setupError = r.setupError;
  if (!r.called) return out;
  out.rc = static_cast<int>(r.rc);
  out.message = r.message;
  // Results are taken over whatever rc is, so paths delivered before a failure still appear in the
  // graph.
  for (const testcimom::Delivered& item : r.result.items) {
    if (item.kind != testcimom::Delivered::Kind::ObjectPath &&
        item.kind != testcimom::Delivered::Kind::Instance) {
      out.notDrawn.push_back(item.text);
      continue;
    }
    // Counts every path or instance, including those the graph refuses. With 5 delivered and 1
    // refused, `delivered` is 5 and `notDrawn` has one entry.
    ++out.delivered;
    if (!graph.AddAssociation(item.path, target.leftRole)) out.notDrawn.push_back(item.text);
  }
  for (const std::string& v : r.result.violations) {
    violations->push_back(ClassPath(target) + ": " + v);
  }
  return out;
}

// `called` must be tested too, because rc says nothing about a call that was never made.
bool Failed(const EnumeratedClass& c) { return !c.called || c.rc != 0; }

// What goes to stderr after the output: rule breaks, paths that are no
// edge, failed calls.
void PrintProblems(const std::vector<EnumeratedClass>& classes,
                   const std::vector<std::string>& violations) {
  for (const std::string& v : violations) {
    std::cerr << "assoc-host: warning: result rule broken: " << v << '\n';
  }
  for (const EnumeratedClass& c : classes) {
    for (const std::string& path : c.notDrawn) {
      std::cerr << "assoc-host: warning: graph: " << path
                << ": not two references, so no edge is drawn for it\n";
    }
  }
  for (const EnumeratedClass& c : classes) {
    if (!Failed(c)) continue;
    std::cerr << "assoc-host: graph: " << c.nameSpace << ':' << c.className << ": "
              << (c.called ? StatusLine(static_cast<CMPIrc>(c.rc), c.message)
                           : "not called: " + c.setupError)
              << '\n';
  }
}

// Draws `dot` as SVG with Graphviz's dot; prints the SVG, or why there is
// none. Returns the exit status for the drawing.
int PrintSvg(const std::string& dot) {
  // getenv gives null when PATH is unset; FindOnPath then returns nullopt and the missing-program
  // message is printed.
  const std::optional<std::string> program = FindOnPath(kDotProgram, std::getenv("PATH"));
  if (!program) {
    std::cerr << "assoc-host: " << kNoDotMessage << '\n';
    return kExitSetup;
  }
  // The graph text goes in on stdin, and with no output file named, dot writes the SVG to stdout,
  // where RunFilter captures it.
  const FilterRun run = RunFilter(*program, {"-Tsvg"}, dot);
  // Output captured from a failed run is dropped, so stdout never carries a partial picture.
  if (!run.ok()) {
    std::cerr << "assoc-host: graph: " << *program << " -Tsvg failed (" << run.Describe()
              << "); no SVG was written\n";
    std::cerr << run.err;
    // Ends an unfinished last line so that the messages printed next start on their own line.
    if (!run.err.empty() && run.err.back() != '\n') std::cerr << '\n';
    return kExitSetup;
  }
  std::cout << run.out;
  // What dot warned about goes with the picture.
  std::cerr << run.err;
  return kExitOk;
}

}  // namespace

// With no names given, every defined class is a target and `unknown` is not touched. Otherwise it
// must not be null, since a name without a definition is reported through it. Targets keep the
// order of the rows or of the names.
std::vector<GraphTarget> GraphTargets(const std::vector<GraphRow>& rows,
                                      const std::vector<std::string>& named,
                                      std::vector<std::string>* unknown) {
  std::vector<GraphTarget> targets;
  if (named.empty()) {
    // A class with several rows passes through here once for each, and the duplicate test in
    // AddTargetsOf keeps the list free of repeats.
    for (const GraphRow& row : rows) AddTargetsOf(rows, row.className, targets);
    return targets;
  }
  for (const std::string& name : named) {
    if (Defines(rows, name)) {
      AddTargetsOf(rows, name, targets);
      continue;
    }
    // Naming an undefined class twice, even in different letter case, gives one target and one
    // warning.
    bool already = false;
    for (const GraphTarget& t : targets) already = already || EqualsNoCase(t.className, name);
    if (already) continue;
    unknown->push_back("no association row defines " + name + "; it is asked in " +
                       kDefaultNamespace);
    // The left role is empty because no row tells which reference comes first.
    targets.push_back({name, kDefaultNamespace, {}});
  }
  return targets;
}

int RunGraph(const Invocation& inv, halvet::scenario::ProviderSession& session) {
  const testcimom::ObjectManager& om = session.Manager();
  const std::optional<std::vector<GraphRow>> rows = ReadRows();
  if (!rows) {
    // Broker messages are printed on this early exit as well, so they are not lost when the
    // database cannot be read.
    PrintRunMessages(inv, om);
    return kExitSetup;
  }
  std::vector<std::string> unknown;
  const std::vector<GraphTarget> targets = GraphTargets(*rows, inv.graphClasses, &unknown);
  for (const std::string& line : unknown)
    std::cerr << "assoc-host: warning: graph: " << line << '\n';

  AssociationGraph graph;
  std::vector<EnumeratedClass> classes;
  std::vector<std::string> violations;
  for (const GraphTarget& target : targets) {
    classes.push_back(Enumerate(target, session, graph, &violations));
  }
  int status = kExitOk;
  if (inv.options.format == OutputFormat::Json) {
    nlohmann::ordered_json doc = GraphJson(graph, classes);
    // In JSON the run messages become part of the document, so they must be added before it is
    // printed; the other two formats print them separately.
    AddRunMessages(doc, inv, om);
    std::cout << JsonText(doc, 2) << '\n';
  } else if (inv.options.format == OutputFormat::Svg) {
    status = PrintSvg(GraphDot(graph));
    PrintRunMessages(inv, om);
  } else {
    std::cout << GraphDot(graph);
    PrintRunMessages(inv, om);
  }
  // Flushed before the problems go to stderr, so that on a shared terminal the graph comes first.
  std::cout.flush();
  PrintProblems(classes, violations);
  // A failed drawing outranks failed calls: if both happen, the status is kExitSetup rather than
  // kExitCmpiError.
  if (status != kExitOk) return status;
  for (const EnumeratedClass& c : classes) {
    if (Failed(c)) return kExitCmpiError;
  }
  return kExitOk;
}

}  // namespace host
