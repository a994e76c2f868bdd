// The text of `assoc-host --help`: every command with an example.
#include "command_line.h"

namespace host {

// Returns the whole help as one fixed text, with nothing filled in at run time. The defaults
// (sfcb, WQL, root/cimv2), the option letters, the command names and the exit codes are typed out
// here and not taken from the constants or the parser, so a change to any of them has to be
// repeated in this text by hand. The same goes for behaviour described in passing, such as graph
// printing DOT for the text format and needing dot on PATH for svg, which the graph command's own
// header also states.
std::string HelpText() {
  // In a raw string, line breaks, blanks, quotes and backslashes are printed exactly as typed, so
  // the column layout is the output and an escape such as \n would show as two characters. The
  // examples rely on this: in gi, Name=\"bmc\" keeps its backslashes, which the shell's single
  // quotes pass on, because that path is nested inside another quoted value. A closing parenthesis
  // directly followed by a double quote would end the literal early, so new text must avoid that
  // pair. The text starts right after the opening parenthesis, without a blank line, and ends with
  // a line break.
  return R"(usage: assoc-host [host options] COMMAND [operation options] OPERANDS

Loads the provider library as an object manager does (dlopen RTLD_NOW|RTLD_GLOBAL,
both factories) over an in-memory object manager and runs ONE command, in a
private mount namespace where /tmp/Association.db, the object manager daemons and
client libraries are the ones chosen below. The machine's own files are untouched.

Object paths use the in-memory object manager's text form, for example
  'root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"'
A wbemcli URL prefix (http://host:port/ or host:port/) is accepted and removed.

Host options:
  --repo FILE           repository JSON of the in-memory object manager; repeat it
                        to add more files (e.g. the subscription that mi and di fetch)
  --db FILE             association database: an SQLite file, or a .sql text file
                        that is built into a temporary database first
  --cimom zor|sfcb|none object manager the provider detects (default sfcb)
  --provider PATH       provider library (default: the one built with the host)
  --store FILE          CIM-XML subscription store (PH_SUBSCRIPTION_STORE)
  --ipmi FILE           IPMI state file of the libipmi stand-in (IPMI_STATE_FILE)
  --format text|json|dot|svg
                        output format (default text); dot and svg for graph only,
                        whose text form is DOT; svg needs Graphviz's dot on PATH
  -nl                   text output: one property per line
  --trace               also print the provider's trace messages (its log messages
                        are always printed)
  --plugins             check: also open every plugin library and find its symbol
  --for sfcb|zor        register: the object manager to register with
  --namespace NS        register: namespace of classes whose rows name none
                        (default root/cimv2)
  -h, --help            this text

Operation options (wbemcli's letters):
  -ac CLASS             association class (ain, ai, engine)
  -arc CLASS            result class (ain, ai); association class filter (rin, ri)
  -ar ROLE              role (ain, ai, rin, ri)
  -arr ROLE             result role (ain, ai)
  -pl A,B,...           property list (ei, gi, ai, ri); also accepted as the operand
                        after the path, as wbemcli takes it
  -ql LANGUAGE          query language (eq; default WQL)

Commands:
  info          load the library and print both MI records
                  assoc-host info
  plugins       the plugin table as loaded, and why an entry has no condition
                  assoc-host --db defs.sql plugins
  show-stores   print the CIM-XML subscription store and the IPMI alert table
                  assoc-host --store subs.db --ipmi ipmi.state show-stores
  check         read the database (read-only) for every problem the provider would
                meet silently: one "error:" or "warning:" line per finding; exit 1
                when there is an error. Loads no provider
                  assoc-host check --db defs.sql --repo repo.json --plugins
  register      print the object manager registration of every association class
                and of CIM_IndicationSubscription (docs/registration.md)
                  assoc-host register --for sfcb --db defs.sql
  graph [CLASS...]
                enumerate the instance names of every association class of the
                database (or of the classes named) and draw what the provider
                delivered: end instances grouped by class and namespace, one edge
                per association instance labelled with its class and two roles.
                DOT by default, --format json, or --format svg (drawn by dot)
                  assoc-host --repo repo.json --db defs.sql --format svg graph > graph.svg
  ein PATH      enumerate instance names of an association class
                  assoc-host --repo repo.json --db defs.sql ein 'root/cimv2:CIM_SystemDevice'
  ei PATH [PL]  enumerate instances
                  assoc-host --repo repo.json --db defs.sql ei -pl GroupComponent 'root/cimv2:CIM_SystemDevice'
  gi PATH [PL]  get one association instance
                  assoc-host --repo repo.json --db defs.sql gi 'root/cimv2:CIM_SystemDevice.GroupComponent="root/cimv2:CIM_ComputerSystem.Name=\"bmc\"",PartComponent="root/cimv2:CIM_Fan.DeviceID=\"f1\""'
  ain PATH      associator names of an object
                  assoc-host --repo repo.json --db defs.sql ain -ac CIM_SystemDevice 'root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"'
  ai PATH [PL]  associators of an object
                  assoc-host --repo repo.json --db defs.sql ai -arc CIM_ComputerSystem 'root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"'
  rin PATH      reference names of an object
                  assoc-host --repo repo.json --db defs.sql rin -ar PartComponent 'root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"'
  ri PATH [PL]  references of an object
                  assoc-host --repo repo.json --db defs.sql ri -arc CIM_SystemDevice 'root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"'
  ci PATH [VALUES]
                create an instance; VALUES are Prop=value[,Prop=value...] as a second
                operand, or after a blank in the path operand; strings in double quotes
                  assoc-host --repo repo.json --store subs.db ci 'root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"x:CIMXML-1\"",Handler="root/interop:CIM_ListenerDestinationCIMXML.Name=\"h1\""' 'SubscriptionState=2'
  mi PATH [VALUES]
                modify an instance; only the properties given are modified. mi and di
                fetch the subscription through the object manager: give a repository
                file that holds it
                  assoc-host --repo repo.json --repo created.json --store subs.db mi '<path as for ci> SubscriptionState=4'
  di PATH       delete an instance
                  assoc-host --repo repo.json --repo created.json --store subs.db di '<path as for ci>'
  eq PATH QUERY run a query against a class
                  assoc-host eq 'root/cimv2:CIM_SystemDevice' 'SELECT * FROM CIM_SystemDevice'
  engine OP PATH [PL]
                run the exported association engine as another controller component
                does (docs/engine.md); OP is ain, ai, rin, ri (with -ac CLASS) or ein,
                ei, gi; prints what was delivered, the engine's answer and error pair
                  assoc-host --repo repo.json --db defs.sql engine ain -ac CIM_SystemDevice 'root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"'

Output: one delivered path, or path and properties, per line in wbemcli's style;
with --format json one JSON document. On failure "CMPI rc N: message" on stderr.
What the provider logs through the broker goes to stderr, one
"log SEVERITY COMPONENT: text" line per message (in JSON: the "log" array).
Exit codes: 0 success, 1 the provider answered a CMPI error (check: an error was
found; register: a row was left out), 2 usage error, 3 the host could not set up
(library, repository, database, namespace; graph: Graphviz's dot missing or failing).
)";
}

}  // namespace host
