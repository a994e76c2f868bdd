// Reading the operands of `assoc-host engine`.
#include "engine_operands.h"

#include <array>
#include <optional>
#include <string_view>

#include "assignments.h"

namespace host {
namespace {

// Checks the words after `engine` against a table of operations and writes the accepted request
// into the Invocation. The table row found for the first word decides how many operands may follow
// and which options are required or refused. The first problem found is returned as text and ends
// the reading. A property list operand is stored before the option checks, so an error can leave
// the Invocation partly filled; callers must go by the returned text.
struct Operation {
  std::string_view word;
  Command command;
  bool instanceOperation;
  bool takesPropertyList;
};

constexpr std::array<Operation, 7> kOperations{{
    {"ain", Command::AssociatorNames, false, false},
    {"ai", Command::Associators, false, true},
    {"rin", Command::ReferenceNames, false, false},
    {"ri", Command::References, false, true},
    {"ein", Command::EnumInstanceNames, true, false},
    {"ei", Command::EnumInstances, true, true},
    {"gi", Command::GetInstance, true, true},
}};

const Operation* Find(std::string_view word) {
  for (const Operation& operation : kOperations) {
    if (operation.word == word) return &operation;
  }
  return nullptr;
}

}  // namespace

bool EngineTakesLetter(const std::string& flag) {
  return flag == "-ac" || flag == "-arc" || flag == "-ar" || flag == "-arr" || flag == "-pl";
}

std::string ReadEngineOperands(Invocation& inv, const std::vector<std::string>& operands) {
  if (operands.empty()) {
    return "engine needs an operation (ain, ai, rin, ri, ein, ei, gi) and an object path";
  }
  const Operation* operation = Find(operands[0]);
  if (operation == nullptr) {
    return "engine: unknown operation '" + operands[0] + "' (ain, ai, rin, ri, ein, ei, gi)";
  }
  const std::string name = "engine " + operands[0];
  if (operands.size() < 2) return name + " needs an object path";
  // The count includes the operation word: `ai PATH LIST` is 3 and fits, while `ain PATH LIST`
  // exceeds its limit of 2.
  const std::size_t most = operation->takesPropertyList ? 3 : 2;
  if (operands.size() > most) {
    return name + " takes one object path" + (most == 3 ? " and one property list" : "");
  }
  if (operands.size() == 3) {
    if (inv.propertyList) return name + ": property list given twice (-pl and operand)";
    inv.propertyList = SplitPropertyList(operands[2]);
  }
  // A third operand was already refused above for these operations, so a list present here came
  // from -pl.
  if (inv.propertyList && !operation->takesPropertyList) return "-pl does not apply to " + name;
  if (!operation->instanceOperation && !inv.assocClass) {
    return name + " needs the association class (-ac CLASS)";
  }
  if (operation->instanceOperation && (inv.resultClass || inv.role || inv.resultRole)) {
    return name + " takes no -arc, -ar or -arr";
  }
  inv.engineOperation = operation->command;
  inv.objectPath = StripUrlPrefix(operands[1]);
  // Tested after the prefix is stripped, so an operand with nothing left behind its prefix is
  // refused like an empty one.
  if (inv.objectPath.empty()) return name + " needs an object path";
  return {};
}

}  // namespace host
