// Reading the host's command line into an Invocation.
#include "command_line.h"

#include <array>
#include <cctype>
#include <initializer_list>

#include "engine_operands.h"

namespace host {
namespace {

// Turns the argument words into an Invocation or the text of one usage error. ParseCommandLine
// sorts the words in one pass into host options, option letters, the command word and operands,
// and looks the command up only afterwards, because options may stand before it. ApplyLetters,
// CheckOperands and CheckCommandOptions then run in that order, and an empty string from each
// means success. The order matters: a property list given with -pl has to be in the Invocation
// before CheckOperands looks for a second one among the operands.
struct CommandName {
  std::string_view word;
  Command command;
};

// The count is part of the type. An extra row does not compile until it is raised, while a count
// too high adds rows with an empty word, which an empty argument would match as Help.
constexpr std::array<CommandName, 19> kCommands{{
    {"help", Command::Help},
    {"info", Command::Info},
    {"plugins", Command::Plugins},
    {"show-stores", Command::ShowStores},
    {"ein", Command::EnumInstanceNames},
    {"ei", Command::EnumInstances},
    {"gi", Command::GetInstance},
    {"ain", Command::AssociatorNames},
    {"ai", Command::Associators},
    {"rin", Command::ReferenceNames},
    {"ri", Command::References},
    {"ci", Command::CreateInstance},
    {"mi", Command::ModifyInstance},
    {"di", Command::DeleteInstance},
    {"eq", Command::ExecQuery},
    {"engine", Command::Engine},
    {"check", Command::Check},
    {"register", Command::Register},
    {"graph", Command::Graph},
}};

bool IsOneOf(Command c, std::initializer_list<Command> set) {
  for (Command s : set) {
    if (s == c) return true;
  }
  return false;
}

// Lists the exceptions, so a new command needs an object path unless it is added here. Engine
// counts as taking one, but CheckOperands hands its operands to ReadEngineOperands.
bool TakesObjectPath(Command c) {
  return !IsOneOf(c, {Command::Help, Command::Info, Command::Plugins, Command::ShowStores,
                      Command::Check, Command::Register, Command::Graph});
}

// A CIM class name: a letter or "_", then letters, digits and "_".
bool IsClassName(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // A digit passes only from the second character on: "A1" is accepted, "1A" fails at i = 0.
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// engine takes one for the operations that do (engine_operands.cpp checks).
bool TakesPropertyList(Command c) {
  return IsOneOf(c, {Command::EnumInstances, Command::GetInstance, Command::Associators,
                     Command::References, Command::Engine});
}

// Matches the exact lower-case words. On false, out keeps its former value; the two parsers below
// behave the same way.
bool ParseCimom(std::string_view text, CimomChoice& out) {
  if (text == "zor")
    out = CimomChoice::Zor;
  else if (text == "sfcb")
    out = CimomChoice::Sfcb;
  else if (text == "none")
    out = CimomChoice::None;
  else
    return false;
  return true;
}

// No word yields Unset, so CheckCommandOptions can read Unset as "--for was not given".
bool ParseRegisterFor(std::string_view text, RegisterFor& out) {
  if (text == "sfcb")
    out = RegisterFor::Sfcb;
  else if (text == "zor")
    out = RegisterFor::Zor;
  else
    return false;
  return true;
}

// Accepts dot and svg whatever the command is, since the command word may still follow;
// CheckCommandOptions limits them to graph.
bool ParseFormat(std::string_view text, OutputFormat& out) {
  if (text == "text")
    out = OutputFormat::Text;
  else if (text == "json")
    out = OutputFormat::Json;
  else if (text == "dot")
    out = OutputFormat::Dot;
  else if (text == "svg")
    out = OutputFormat::Svg;
  else
    return false;
  return true;
}

// Reads a host option "--name[=value]" at args[i]; advances i past its value.
bool ReadHostOption(const std::vector<std::string>& args, std::size_t& i, HostOptions& options,
                    std::string& error) {
  std::string_view word = args[i];
  // The caller has seen the leading "--", so there are at least two characters to skip.
  std::string name(word.substr(2));
  std::optional<std::string> value;
  // Only the first '=' splits: "--db=a=b" gives the name "db" and the value "a=b". The value is
  // copied out before resize cuts it off.
  if (std::size_t eq = name.find('='); eq != std::string::npos) {
    value = name.substr(eq + 1);
    name.resize(eq);
  }
  // The last branch of the chain below treats whatever name is left as "format", so a name added
  // here needs a branch of its own as well.
  static constexpr std::array<std::string_view, 9> kNames{
      "repo", "db", "cimom", "provider", "store", "ipmi", "format", "for", "namespace"};
  // The options without a value.
  if (name == "plugins" || name == "trace") {
    // "--trace=" is refused too: its value is empty but present.
    if (value) {
      error = "option --" + name + " takes no value";
      return false;
    }
    if (name == "plugins")
      options.checkPlugins = true;
    else
      options.trace = true;
    return true;
  }
  bool known = false;
  for (std::string_view k : kNames) known = known || k == name;
  if (!known) {
    error = "unknown option --" + name;
    return false;
  }
  if (!value) {
    if (i + 1 >= args.size()) {
      error = "option --" + name + " needs a value";
      return false;
    }
    // The next word is taken whatever it looks like, so "--db --trace" names a file "--trace".
    // Advancing i keeps the caller's loop from reading that word again.
    value = args[++i];
  }
  // Repeated --repo options add up in order; for the other options the last value wins.
  if (name == "repo")
    options.repositories.push_back(*value);
  else if (name == "db")
    options.database = *value;
  else if (name == "provider")
    options.provider = *value;
  else if (name == "store")
    options.store = *value;
  else if (name == "ipmi")
    options.ipmiState = *value;
  else if (name == "namespace")
    options.registerNamespace = *value;
  else if (name == "for") {
    if (!ParseRegisterFor(*value, options.registerFor)) {
      error = "--for must be sfcb or zor, not '" + *value + "'";
      return false;
    }
  } else if (name == "cimom") {
    if (!ParseCimom(*value, options.cimom)) {
      error = "--cimom must be zor, sfcb or none, not '" + *value + "'";
      return false;
    }
  } else if (!ParseFormat(*value, options.format)) {
    error = "--format must be text or json (graph: also dot or svg), not '" + *value + "'";
    return false;
  }
  // Catches "--db=" and an empty next word. The empty text is already stored by then, but the
  // caller drops the whole Invocation on an error. An empty --for, --cimom or --format has failed
  // above with its own message.
  if (value->empty()) {
    error = "option --" + name + " needs a value";
    return false;
  }
  return true;
}

// A wbemcli option letter as typed, with its value.
struct LetterValue {
  std::string flag;
  std::string value;
};

// Checks the number of operands and moves them into the Invocation. Returns the usage error, or an
// empty string when they fit; operands[0] may be rewritten on the way.
std::string CheckOperands(Invocation& inv, std::vector<std::string>& operands) {
  const std::string& cmd = inv.commandWord;
  if (inv.command == Command::Graph) {
    for (const std::string& name : operands) {
      if (!IsClassName(name)) return "graph: '" + name + "' is not a class name";
    }
    inv.graphClasses = operands;
    return {};
  }
  if (!TakesObjectPath(inv.command)) {
    if (!operands.empty()) return cmd + " takes no operands";
    return {};
  }
  if (inv.command == Command::Engine) return ReadEngineOperands(inv, operands);
  if (operands.empty()) return cmd + " needs an object path";
  if (inv.command == Command::ExecQuery) {
    if (operands.size() != 2) return "eq needs an object path and a query";
    inv.objectPath = StripUrlPrefix(operands[0]);
    inv.query = operands[1];
    return inv.query.empty() ? "eq needs a non-empty query" : std::string();
  }
  std::string assignmentText;
  if (IsOneOf(inv.command, {Command::CreateInstance, Command::ModifyInstance})) {
    if (operands.size() > 2) return cmd + " takes an object path and one list of property values";
    std::string path;
    // The values for ci and mi may be joined to the path in the first operand or stand alone as
    // the second, but not both.
    SplitPathAndAssignments(operands[0], path, assignmentText);
    if (operands.size() == 2) {
      if (!assignmentText.empty()) return cmd + ": property values given twice";
      assignmentText = operands[1];
    }
    // Leaves the bare path in place, so that the shared code at the end strips its URL prefix as
    // for the other commands.
    operands[0] = path;
    std::string error;
    auto parsed = ParseAssignments(assignmentText, error);
    if (!parsed) return cmd + ": " + error;
    inv.assignments = std::move(*parsed);
  } else if (TakesPropertyList(inv.command)) {
    if (operands.size() > 2) return cmd + " takes an object path and one property list";
    if (operands.size() == 2) {
      // ApplyLetters has already stored a -pl list, so a value here means that both forms were
      // typed.
      if (inv.propertyList) return cmd + ": property list given twice (-pl and operand)";
      inv.propertyList = SplitPropertyList(operands[1]);
    }
  } else if (operands.size() > 1) {
    return cmd + " takes one object path";
  }
  inv.objectPath = StripUrlPrefix(operands[0]);
  // Tested again after stripping, because an operand made of a URL prefix alone leaves nothing.
  if (inv.objectPath.empty()) return cmd + " needs an object path";
  return {};
}

// Commands that load the provider (and so may print its messages).
bool LoadsProvider(Command c) {
  // Lists the exceptions, so a new command counts as loading the provider until it is named here.
  return !IsOneOf(c, {Command::Help, Command::ShowStores, Command::Check, Command::Register});
}

// The host options that belong to some commands only: --plugins to check,
// --for and --namespace to register, which needs --for; check, register and
// graph read --db; --trace to the commands that load the provider; the
// formats dot and svg to graph.
std::string CheckCommandOptions(const Invocation& inv, const std::vector<std::string>& given) {
  const HostOptions& o = inv.options;
  // Looks at the names typed, not at the option values, since a stored value may equal its
  // default.
  auto was = [&](std::string_view name) {
    for (const std::string& g : given) {
      if (g == name) return true;
    }
    return false;
  };
  if (was("plugins") && inv.command != Command::Check) {
    return "--plugins does not apply to " + inv.commandWord;
  }
  if (was("trace") && !LoadsProvider(inv.command)) {
    return "--trace does not apply to " + inv.commandWord;
  }
  for (std::string_view name : {"for", "namespace"}) {
    if (was(name) && inv.command != Command::Register) {
      return "--" + std::string(name) + " does not apply to " + inv.commandWord;
    }
  }
  if (inv.command == Command::Register && o.registerFor == RegisterFor::Unset) {
    return "register needs --for sfcb or --for zor";
  }
  if (IsOneOf(inv.command, {Command::Check, Command::Register, Command::Graph}) &&
      o.database.empty()) {
    return inv.commandWord + " needs --db FILE";
  }
  // Tests the value rather than was("format"), because --format text and json fit all commands.
  if ((o.format == OutputFormat::Dot || o.format == OutputFormat::Svg) &&
      inv.command != Command::Graph) {
    return std::string("--format ") + (o.format == OutputFormat::Dot ? "dot" : "svg") +
           " applies to graph only";
  }
  return {};
}

// Applies the wbemcli option letters to the invocation, refusing a letter that
// the command does not take (as wbemcli documents them).
std::string ApplyLetters(Invocation& inv, const std::vector<LetterValue>& letters) {
  const std::initializer_list<Command> kAssocNames = {Command::AssociatorNames,
                                                      Command::Associators};
  const std::initializer_list<Command> kAllAssoc = {Command::AssociatorNames, Command::Associators,
                                                    Command::ReferenceNames, Command::References};
  for (const LetterValue& l : letters) {
    // Stays null for -pl and -ql, which store their values in their own branches.
    std::optional<std::string>* slot = nullptr;
    bool allowed = false;
    if (l.flag == "-ac") {
      slot = &inv.assocClass;
      allowed = IsOneOf(inv.command, kAssocNames);
    } else if (l.flag == "-arc") {
      slot = &inv.resultClass;
      allowed = IsOneOf(inv.command, kAllAssoc);
    } else if (l.flag == "-ar") {
      slot = &inv.role;
      allowed = IsOneOf(inv.command, kAllAssoc);
    } else if (l.flag == "-arr") {
      slot = &inv.resultRole;
      allowed = IsOneOf(inv.command, kAssocNames);
    } else if (l.flag == "-pl") {
      allowed = TakesPropertyList(inv.command);
      if (allowed) inv.propertyList = SplitPropertyList(l.value);
    } else if (l.flag == "-ql") {
      allowed = inv.command == Command::ExecQuery;
      if (allowed) inv.queryLanguage = l.value;
    }
    // For engine this replaces the verdict of the branches above. A -pl list is stored by then,
    // which does no harm on a refusal, as the error discards the Invocation.
    if (inv.command == Command::Engine) allowed = EngineTakesLetter(l.flag);
    if (!allowed) return l.flag + " does not apply to " + inv.commandWord;
    // Written only after the check; a letter given twice keeps its last value.
    if (slot != nullptr) *slot = l.value;
  }
  return {};
}

// Has to name the same letters as the branches of ApplyLetters: one left out here would be
// reported as an unknown option. -nl is absent because it takes no value.
bool IsValueLetter(std::string_view word) {
  return word == "-ac" || word == "-arc" || word == "-ar" || word == "-arr" || word == "-pl" ||
         word == "-ql";
}

}  // namespace

std::string StripUrlPrefix(std::string_view path) {
  // "scheme://anything-up-to-the-next-slash/"
  if (std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
    bool schemeWord = scheme > 0;
    for (std::size_t i = 0; i < scheme; ++i) {
      schemeWord = schemeWord && std::isalpha(static_cast<unsigned char>(path[i])) != 0;
    }
    if (schemeWord) {
      std::size_t slash = path.find('/', scheme + 3);
      // Cuts after the first slash behind the host. Without one there is no path, and the empty
      // result makes CheckOperands ask for one.
      return slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
    }
  }
  // "host:port/" as wbemcli prints paths: a ':' followed by digits and a '/'
  // before any '/', '"' or '.' of a namespace.
  std::size_t colon = path.find(':');
  std::size_t slash = path.find('/');
  // A namespace path has its slash first: in "root/cimv2:A" the slash is at 4 and the colon at 10,
  // so it comes back whole. In "localhost:5988/root/cimv2:A" they are at 14 and 9, and the digits
  // between them mark a port.
  if (colon == std::string_view::npos || slash == std::string_view::npos || colon > slash ||
      colon == 0 || colon + 1 == slash) {
    return std::string(path);
  }
  for (std::size_t i = colon + 1; i < slash; ++i) {
    // The cast is needed because isdigit is undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(path[i])) == 0) return std::string(path);
  }
  // A quote before the colon puts the colon inside a key value: X.Id="a:1/b" would otherwise pass
  // as a host with port 1.
  if (path.substr(0, colon).find('"') != std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

// On failure the result has only error set, and the first error found ends the parse.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome out;
  Invocation inv;
  std::optional<std::string> commandWord;
  std::vector<std::string> operands;
  std::vector<LetterValue> letters;
  std::vector<std::string> hostOptionsGiven;  // names, for the per-command check
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Only the first "--" is dropped. Words after it are the command or operands even when they
    // start with '-'.
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once, so later words are not read, though a bad option before it has already
    // failed. It has to precede the general "--" test, which would call --help unknown.
    if (!optionsEnded && (word == "--help" || word == "-h")) {
      inv.command = Command::Help;
      inv.commandWord = "help";
      out.invocation = std::move(inv);
      return out;
    }
    if (!optionsEnded && word.rfind("--", 0) == 0) {
      // Without '=' find returns npos, and the count is then large enough to take the rest of the
      // word.
      hostOptionsGiven.push_back(word.substr(2, word.find('=') - 2));
      if (!ReadHostOption(args, i, inv.options, out.error)) return out;
      continue;
    }
    if (!optionsEnded && word == "-nl") {
      inv.options.propertyPerLine = true;
      continue;
    }
    if (!optionsEnded && IsValueLetter(word)) {
      if (i + 1 >= args.size()) {
        out.error = "option " + word + " needs a value";
        return out;
      }
      // Kept for later, because whether a letter applies depends on the command. The next word is
      // taken as the value even if it starts with '-'.
      letters.push_back({word, args[++i]});
      continue;
    }
    // A lone "-" is not an option and goes on as the command or an operand.
    if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      out.error = "unknown option " + word;
      return out;
    }
    if (!commandWord) {
      commandWord = word;
      continue;
    }
    operands.push_back(word);
  }

  if (!commandWord) {
    out.error = "no command given";
    return out;
  }
  bool found = false;
  for (const CommandName& c : kCommands) {
    if (c.word == *commandWord) {
      inv.command = c.command;
      found = true;
    }
  }
  if (!found) {
    out.error = "unknown command '" + *commandWord + "'";
    return out;
  }
  inv.commandWord = *commandWord;
  if (std::string e = ApplyLetters(inv, letters); !e.empty()) {
    out.error = e;
    return out;
  }
  if (std::string e = CheckOperands(inv, operands); !e.empty()) {
    out.error = e;
    return out;
  }
  if (std::string e = CheckCommandOptions(inv, hostOptionsGiven); !e.empty()) {
    out.error = e;
    return out;
  }
  // Set only here and for --help, so a caller can tell success by the presence of the invocation.
  out.invocation = std::move(inv);
  return out;
}

}  // namespace host
