// Reading wbemcli-style property assignments and property lists.
#include "assignments.h"

#include <cctype>

namespace host {
namespace {

// One comma-separated piece of an assignment text, with its name part when it
// held an "=" outside quotes.
struct Piece {
  std::optional<std::string> name;
  std::string typeName;
  bool typed = false;  // a ":" stood between name and "="
  ValueText value;
};

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Reads one piece from text[pos..], up to the next comma outside quotes.
// Leaves pos after the comma (or at the end). False on an unterminated quote.
bool ReadPiece(std::string_view text, std::size_t& pos, Piece& piece, std::string& error) {
  piece = Piece{};
  std::size_t start = pos;
  // A name is a run of name characters, optionally ":" and a type name,
  // followed directly by "=".
  std::size_t n = start;
  while (n < text.size() && IsNameCharacter(text[n])) ++n;
  std::size_t nameEnd = n;
  if (n < text.size() && text[n] == ':') {
    ++n;
    while (n < text.size() && (IsNameCharacter(text[n]) || text[n] == '[' || text[n] == ']')) ++n;
  }
  if (n < text.size() && text[n] == '=') {
    piece.name = std::string(text.substr(start, nameEnd - start));
    piece.typed = nameEnd < n;
    if (piece.typed) piece.typeName = std::string(text.substr(nameEnd + 1, n - nameEnd - 1));
    pos = n + 1;
  }
  if (pos < text.size() && text[pos] == '"') {
    piece.value.quoted = true;
    ++pos;
    bool closed = false;
    while (pos < text.size()) {
      char c = text[pos++];
      if (c == '\\' && pos < text.size()) {
        piece.value.text.push_back(text[pos++]);
        continue;
      }
      if (c == '"') {
        closed = true;
        break;
      }
      piece.value.text.push_back(c);
    }
    if (!closed) {
      error = "unterminated quote in property values";
      return false;
    }
    if (pos < text.size() && text[pos] != ',') {
      error = "text after a closing quote in property values";
      return false;
    }
  } else {
    while (pos < text.size() && text[pos] != ',') piece.value.text.push_back(text[pos++]);
  }
  if (pos < text.size()) ++pos;  // the comma
  return true;
}

}  // namespace

std::optional<std::vector<Assignment>> ParseAssignments(std::string_view text, std::string& error) {
  std::vector<Assignment> result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Piece piece;
    if (!ReadPiece(text, pos, piece, error)) return std::nullopt;
    if (piece.name) {
      if (piece.name->empty()) {
        error = "empty property name in property values";
        return std::nullopt;
      }
      if (piece.typed && piece.typeName.empty()) {
        error = "empty type name for property " + *piece.name;
        return std::nullopt;
      }
      result.push_back(Assignment{*piece.name, piece.typeName, {piece.value}});
      continue;
    }
    if (result.empty()) {
      error = "property values must start with Name=value";
      return std::nullopt;
    }
    result.back().values.push_back(piece.value);
  }
  return result;
}

void SplitPathAndAssignments(std::string_view text, std::string& path, std::string& assignments) {
  bool inQuotes = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && inQuotes) {
      ++i;  // an escaped character never ends the quoted text
      continue;
    }
    if (c == '"') inQuotes = !inQuotes;
    if (c == ' ' && !inQuotes) {
      path = std::string(text.substr(0, i));
      std::size_t rest = text.find_first_not_of(' ', i);
      assignments = rest == std::string_view::npos ? std::string() : std::string(text.substr(rest));
      return;
    }
  }
  path = std::string(text);
  assignments.clear();
}

std::vector<std::string> SplitPropertyList(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    std::string_view item = text.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) names.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace host
