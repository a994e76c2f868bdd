// The host's command line: which command to run, on which object, with which
// wbemcli-style operation options and which host options.
#ifndef HALVET_TOOLS_HOST_COMMAND_LINE_H
#define HALVET_TOOLS_HOST_COMMAND_LINE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assignments.h"

namespace host {

enum class Command {
  Help,
  Info,
  Plugins,
  ShowStores,
  EnumInstanceNames,  // ein
  EnumInstances,      // ei
  GetInstance,        // gi
  AssociatorNames,    // ain
  Associators,        // ai
  ReferenceNames,     // rin
  References,         // ri
  CreateInstance,     // ci
  ModifyInstance,     // mi
  DeleteInstance,     // di
  ExecQuery,          // eq
  Engine,             // engine: the exported engine (engine_operands.h)
  Check,              // check: the association database read for problems
  Register,           // register: the object manager registration
  Graph,              // graph: the association instances drawn as a graph
};

// Text and JSON apply to every command; DOT and SVG to graph only, whose
// text form is DOT.
enum class OutputFormat { Text, Json, Dot, Svg };

// Which object manager the provider finds in its private namespace: the
// daemon file of the chosen one is present, the other absent, and the chosen
// client library is the stand-in built beside the provider.
enum class CimomChoice { Zor, Sfcb, None };

// The object manager whose registration `register` prints.
enum class RegisterFor { Unset, Sfcb, Zor };

struct HostOptions {
  // --repo (repeatable): repository files of the object manager, loaded in order.
  std::vector<std::string> repositories;
  std::string database;  // --db: SQLite file or .sql text
  CimomChoice cimom = CimomChoice::Sfcb;
  std::string provider;   // --provider: empty means the built library
  std::string store;      // --store: CIM-XML subscription store file
  std::string ipmiState;  // --ipmi: IPMI state file of the libipmi stand-in
  OutputFormat format = OutputFormat::Text;
  bool propertyPerLine = false;                  // -nl: one property per line in text output
  bool checkPlugins = false;                     // --plugins (check): open the plugins too
  bool trace = false;                            // --trace: the provider's trace messages too
  RegisterFor registerFor = RegisterFor::Unset;  // --for (register)
  std::string registerNamespace;                 // --namespace (register): for rows naming none
};

struct Invocation {
  Command command = Command::Help;
  std::string commandWord;  // as typed, for messages
  HostOptions options;
  std::string objectPath;                  // text form, any http://host:port/ prefix removed
  std::optional<std::string> assocClass;   // -ac
  std::optional<std::string> resultClass;  // -arc
  std::optional<std::string> role;         // -ar
  std::optional<std::string> resultRole;   // -arr
  // -pl or the trailing wbemcli property list; absent means all properties.
  std::optional<std::vector<std::string>> propertyList;
  std::vector<Assignment> assignments;      // ci, mi: new property values
  std::string query;                        // eq
  std::string queryLanguage = "WQL";        // eq: -ql
  Command engineOperation = Command::Help;  // engine: the operation it serves
  // graph: the association classes to draw, as typed; empty means every
  // class of the database.
  std::vector<std::string> graphClasses;
};

// The outcome of parsing: an invocation, or the text of a usage error.
struct ParseOutcome {
  std::optional<Invocation> invocation;
  std::string error;
};

// Parses argv[1..]: host options (--name VALUE or --name=VALUE) and wbemcli
// option letters may stand anywhere; the first other word is the command, the
// words after it its operands. Never exits; a usage error comes back as text.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args);

// Removes a wbemcli URL prefix from an object path: "scheme://[user:pwd@]host:port/"
// and the bare "host:port/" that wbemcli prints. Any other text comes back as it is.
std::string StripUrlPrefix(std::string_view path);

// The text of --help: every command with an example.
std::string HelpText();

}  // namespace host

#endif
