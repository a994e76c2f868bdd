// A strict reader of the DOT subset the host writes: tokens, then statements.
#include "dot_reader.h"

#include <cstddef>
#include <set>

namespace hosttest {
namespace {

// Turns DOT text into a DotGraph in two passes: Tokens splits the whole text, then Parser walks
// the tokens by recursive descent and fills graph_ as it goes. The name of the enclosing cluster
// is handed down through Statement, and an empty name means the outer level; this decides where
// nodes and edges are allowed. A failure at any depth returns at once up to ReadDot, with the
// reason in the caller's error string.
struct Token {
  enum class Kind { Id, Quoted, Punct, End } kind = Kind::End;
  std::string text;  // a quoted string's value, unescaped
};

// A digit may come first, so 12 is an Id. A point is not included, so a value such as 1.5 has to
// be quoted.
bool IsIdChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Expects at on the opening quote and leaves it just past the closing one. The unescaped
// characters are appended to value, so a\"b is read as a"b.
bool ReadQuoted(const std::string& text, std::size_t& at, std::string& value, std::string* error) {
  ++at;  // the opening quote
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '"') return true;
    if (c == '\n') {
      *error = "line break inside a quoted string";
      return false;
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    // A backslash that ends the text has nothing to escape; leaving the loop reports an unfinished
    // string instead of reading past the end.
    if (at >= text.size()) break;
    const char escaped = text[at++];
    if (escaped == '"' || escaped == '\\') {
      value += escaped;
    } else if (escaped == 'n') {
      value += '\n';
    } else {
      *error = std::string("unexpected escape \\") + escaped;
      return false;
    }
  }
  *error = "a quoted string does not end";
  return false;
}

std::optional<std::vector<Token>> Tokens(const std::string& text, std::string* error) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++at;
    } else if (text.compare(at, 2, "//") == 0) {
      // Stops on the line break, which the next round skips as a blank; a comment on an
      // unterminated last line ends the loop.
      at = text.find('\n', at);
      if (at == std::string::npos) at = text.size();
    } else if (text.compare(at, 2, "->") == 0) {
      tokens.push_back({Token::Kind::Punct, "->"});
      at += 2;
    } else if (std::string("{}[]=;,").find(c) != std::string::npos) {
      tokens.push_back({Token::Kind::Punct, std::string(1, c)});
      ++at;
    } else if (c == '"') {
      Token t{Token::Kind::Quoted, {}};
      if (!ReadQuoted(text, at, t.text, error)) return std::nullopt;
      tokens.push_back(std::move(t));
    } else if (IsIdChar(c)) {
      const std::size_t start = at;
      while (at < text.size() && IsIdChar(text[at])) ++at;
      tokens.push_back({Token::Kind::Id, text.substr(start, at - start)});
    } else {
      *error = std::string("unexpected character '") + c + "'";
      return std::nullopt;
    }
  }
  // Parser reads tokens_[at_] without a bounds check. That holds because at_ moves only past
  // tokens already recognized as something other than End.
  tokens.push_back({Token::Kind::End, {}});
  return tokens;
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, std::string* error)
      : tokens_(std::move(tokens)), error_(error) {}

  std::optional<DotGraph> Graph() {
    if (!Word("digraph") || !Id() || !Punct("{")) return std::nullopt;
    while (!Peek("}")) {
      if (!Statement("")) return std::nullopt;
    }
    ++at_;
    if (tokens_[at_].kind != Token::Kind::End) {
      Fail("text after the graph");
      return std::nullopt;
    }
    // Moves the result out, so Graph can be called just once per Parser.
    return std::move(graph_);
  }

 private:
  bool Peek(const std::string& punct) const {
    return tokens_[at_].kind == Token::Kind::Punct && tokens_[at_].text == punct;
  }
  // Records the first reason; always false.
  bool Fail(const std::string& why) {
    if (error_->empty()) *error_ = why + " (token " + std::to_string(at_) + ")";
    return false;
  }
  bool Punct(const std::string& punct) {
    if (!Peek(punct)) return Fail("expected '" + punct + "'");
    ++at_;
    return true;
  }
  bool IsValue() const {
    return tokens_[at_].kind == Token::Kind::Id || tokens_[at_].kind == Token::Kind::Quoted;
  }
  std::optional<std::string> Id() {
    if (tokens_[at_].kind != Token::Kind::Id) {
      Fail("expected a name");
      return std::nullopt;
    }
    return tokens_[at_++].text;
  }
  bool Word(const std::string& word) {
    std::optional<std::string> id = Id();
    return id && (*id == word || Fail("expected '" + word + "'"));
  }

  std::optional<DotAttributes> Attributes() {
    DotAttributes attributes;
    if (!Punct("[")) return std::nullopt;
    while (!Peek("]")) {
      // Asks for a comma before every entry but the first. In [a=1,] the comma is taken and Id
      // then meets the bracket, so a trailing comma is an error.
      if (!attributes.empty() && !Punct(",")) return std::nullopt;
      std::optional<std::string> name = Id();
      if (!name || !Punct("=")) return std::nullopt;
      // emplace refuses a name already in the map. at_ has not moved yet, so the second IsValue
      // call tells the two causes apart.
      if (!IsValue() || !attributes.emplace(*name, tokens_[at_].text).second) {
        Fail(IsValue() ? "attribute given twice" : "expected a value");
        return std::nullopt;
      }
      ++at_;
    }
    ++at_;
    return attributes;
  }

  // The first name picks the kind of statement, and keywords are tested before anything else, so
  // no node can be called graph, node or edge. Default lists and NAME=value settings are checked
  // for form and then dropped.
  bool Statement(const std::string& cluster) {
    std::optional<std::string> id = Id();
    if (!id) return false;
    if (*id == "subgraph") return Subgraph(cluster);
    if (*id == "graph" || *id == "node" || *id == "edge") return Attributes() && Punct(";");
    if (Peek("=")) {
      ++at_;
      if (!IsValue()) return Fail("expected a value");
      ++at_;
      return Punct(";");
    }
    if (Peek("->")) return Edge(*id, cluster);
    return Node(*id, cluster);
  }

  bool Subgraph(const std::string& enclosing) {
    if (!enclosing.empty()) return Fail("a subgraph inside a subgraph");
    std::optional<std::string> name = Id();
    if (!name) return false;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (name->rfind("cluster_", 0) != 0) return Fail("a subgraph that is no cluster");
    graph_.clusters.push_back(*name);
    if (!Punct("{")) return false;
    while (!Peek("}")) {
      if (!Statement(*name)) return false;
    }
    ++at_;
    return true;
  }

  bool Node(const std::string& id, const std::string& cluster) {
    if (cluster.empty()) return Fail("node " + id + " outside every cluster");
    // The set covers the whole graph, so the same id in two different clusters is refused as well.
    if (!declared_.insert(id).second) return Fail("node " + id + " declared twice");
    std::optional<DotAttributes> attributes = Attributes();
    if (!attributes || !Punct(";")) return false;
    graph_.nodes.push_back({id, cluster, std::move(*attributes)});
    return true;
  }

  bool Edge(const std::string& from, const std::string& cluster) {
    if (!cluster.empty()) return Fail("an edge inside a cluster");
    ++at_;  // ->
    std::optional<std::string> to = Id();
    if (!to) return false;
    // Both ends must have been declared earlier in the text; an edge written before its nodes
    // fails even if they follow.
    if (declared_.count(from) == 0 || declared_.count(*to) == 0) {
      return Fail("edge " + from + " -> " + *to + " joins an undeclared node");
    }
    std::optional<DotAttributes> attributes = Attributes();
    if (!attributes || !Punct(";")) return false;
    graph_.edges.push_back({from, *to, std::move(*attributes)});
    return true;
  }

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  std::string* error_;
  DotGraph graph_;
  std::set<std::string> declared_;
};

}  // namespace

std::optional<DotGraph> ReadDot(const std::string& text, std::string* error) {
  // Fail keeps a reason that is already there, so text left from an earlier call would hide the
  // new one.
  error->clear();
  std::optional<std::vector<Token>> tokens = Tokens(text, error);
  if (!tokens) return std::nullopt;
  return Parser(std::move(*tokens), error).Graph();
}

}  // namespace hosttest
