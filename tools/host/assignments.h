// Property values given on the command line in wbemcli's form:
// Prop=value[,value...][,Prop2=value...], strings in double quotes.
#ifndef HALVET_TOOLS_HOST_ASSIGNMENTS_H
#define HALVET_TOOLS_HOST_ASSIGNMENTS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One value as typed: its text with quotes and escapes removed, and whether it
// was quoted (a quoted value is always a string).
struct ValueText {
  std::string text;
  bool quoted = false;
};

// One property assignment. More than one value, or a value list ending in a
// comma-separated tail, makes an array.
struct Assignment {
  std::string name;
  std::string typeName;  // from "Name:type=value"; empty when not given
  std::vector<ValueText> values;
  bool isArray() const { return values.size() > 1; }
};

// Parses "A=1,B=\"x, y\",C=1,2,3" into assignments, in order. A comma-separated
// word without "=" outside quotes adds a value to the property before it, as
// wbemcli reads arrays. "Name:type=value" names the CIM type ("uint16",
// "string[]", ...) where the repository cannot tell it. Returns nothing and fills `error` when the
// text is malformed (an unterminated quote, a value before any name, an empty name).
std::optional<std::vector<Assignment>> ParseAssignments(std::string_view text, std::string& error);

// Splits "path Prop=value,..." at the first blank outside double quotes: the
// path and the assignment text (empty when there is no blank).
void SplitPathAndAssignments(std::string_view text, std::string& path, std::string& assignments);

// Splits a comma-separated property list ("A,B,C"); empty items are dropped.
std::vector<std::string> SplitPropertyList(std::string_view text);

}  // namespace host

#endif
