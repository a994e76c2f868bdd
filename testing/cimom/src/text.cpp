// Text forms of values, object paths and instances, and the path parser.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "testcimom/model.h"

namespace testcimom {
namespace {

std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string RealText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Class and key names: anything but the path's delimiters, quotes and white
// space (CIM names are identifiers, but a test may probe odd ones).
bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u > ' ' && u != 0x7f && std::string_view(".,=\":\\").find(c) == std::string_view::npos;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Parser over one path text; records the first error.
class PathParser {
 public:
  explicit PathParser(std::string_view text) : text_(text) {}

  std::optional<Path> Parse(std::string* error) {
    Path path;
    if (!ParseInto(path)) {
      if (error) *error = error_;
      return std::nullopt;
    }
    return path;
  }

 private:
  bool Fail(std::string message) {
    if (error_.empty())
      error_ =
          message + " at offset " + std::to_string(pos_) + " of \"" + std::string(text_) + "\"";
    return false;
  }

  bool ParseInto(Path& path) {
    if (text_.substr(0, 2) == "//") {
      std::size_t slash = text_.find('/', 2);
      if (slash == std::string_view::npos) return Fail("host without namespace");
      path.host = std::string(text_.substr(2, slash - 2));
      pos_ = slash + 1;
    }
    std::size_t stop = text_.find_first_of(":.=\"", pos_);
    if (stop != std::string_view::npos && text_[stop] == ':') {
      path.nameSpace = std::string(text_.substr(pos_, stop - pos_));
      if (path.nameSpace.empty()) return Fail("empty namespace");
      pos_ = stop + 1;
    }
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    if (pos_ == start) return Fail("missing class name");
    path.className = std::string(text_.substr(start, pos_ - start));
    if (pos_ == text_.size()) return true;
    if (text_[pos_] != '.') return Fail("expected '.' after the class name");
    ++pos_;
    for (;;) {
      if (!ParseKey(path)) return false;
      if (pos_ == text_.size()) return true;
      if (text_[pos_] != ',') return Fail("expected ',' between keys");
      ++pos_;
    }
  }

  bool ParseKey(Path& path) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    if (pos_ == start) return Fail("missing key name");
    std::string name(text_.substr(start, pos_ - start));
    if (pos_ >= text_.size() || text_[pos_] != '=') return Fail("expected '=' after key name");
    ++pos_;
    if (path.Key(name)) return Fail("key " + name + " given twice");
    Value value;
    if (!ParseValue(value)) return false;
    path.keys.push_back(Property{std::move(name), std::move(value)});
    return true;
  }

  bool ParseValue(Value& value) {
    if (pos_ < text_.size() && text_[pos_] == '"') return ParseQuoted(value);
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',') ++pos_;
    std::string_view bare = text_.substr(start, pos_ - start);
    if (bare.empty()) return Fail("missing key value");
    if (SameName(bare, "true") || SameName(bare, "false")) {
      value = Value::Boolean(SameName(bare, "true"));
      return true;
    }
    const char* first = bare.data();
    const char* last = bare.data() + bare.size();
    if (bare.front() == '-') {
      std::int64_t s = 0;
      auto r = std::from_chars(first, last, s);
      if (r.ec == std::errc() && r.ptr == last) {
        value = Value::Sint64(s);
        return true;
      }
    } else {
      std::uint64_t u = 0;
      auto r = std::from_chars(first + (bare.front() == '+' ? 1 : 0), last, u);
      if (r.ec == std::errc() && r.ptr == last) {
        value = Value::Uint64(u);
        return true;
      }
    }
    std::string copy(bare);
    char* end = nullptr;
    double d = std::strtod(copy.c_str(), &end);
    // "nan" is no number a key can hold: it would equal no value, not even
    // itself, so a path holding it could never name an object.
    // The whole value must be read: strtod stops at a NUL inside the text,
    // which must not pass as the end of the value.
    if (end == copy.c_str() + copy.size() && !std::isnan(d)) {
      value = Value::Real(CMPI_real64, d);
      return true;
    }
    return Fail("bad key value '" + copy + "'");
  }

  bool ParseQuoted(Value& value) {
    ++pos_;  // opening quote
    std::string text;
    for (;;) {
      if (pos_ >= text_.size()) return Fail("unterminated quoted value");
      char c = text_[pos_++];
      if (c == '"') break;
      if (c == '\\') {
        if (pos_ >= text_.size()) return Fail("unterminated escape");
        c = text_[pos_++];
      }
      text.push_back(c);
    }
    // A quoted value that is itself a full path (namespace and keys) is a
    // reference: that is how references are written inside path text.
    auto inner = PathParser(text).Parse(nullptr);
    if (inner && !inner->nameSpace.empty() && !inner->keys.empty()) {
      value = Value::Ref(std::move(*inner));
    } else {
      value = Value::String(text);
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::string ToText(const Value& value) {
  if (value.null) return "NULL";
  if (value.IsArray()) {
    std::string out = "{";
    for (std::size_t i = 0; i < value.elements.size(); ++i) {
      if (i) out += ",";
      out += ToText(value.elements[i]);
    }
    return out + "}";
  }
  switch (value.type) {
    case CMPI_boolean:
      return value.u ? "true" : "false";
    case CMPI_string:
    case CMPI_dateTime:
      return Quote(value.text);
    case CMPI_ref:
      return value.ref ? Quote(ToText(*value.ref)) : "NULL";
    case CMPI_instance:
      return value.instance ? Quote(ToText(*value.instance)) : "NULL";
    case CMPI_real32:
    case CMPI_real64:
      return RealText(value.r);
    default:
      break;
  }
  if (IsSignedInteger(value.type)) return std::to_string(value.s);
  return std::to_string(value.u);
}

std::string ToText(const Path& path) {
  std::string out;
  if (!path.nameSpace.empty()) out = path.nameSpace + ":";
  out += path.className;
  // A text that begins with "//" reads as a host prefix: an empty host
  // ("///") in front keeps such a namespace or class name as it is.
  if (out.starts_with("//")) out.insert(0, "///");
  std::vector<const Property*> keys;
  for (const auto& k : path.keys) keys.push_back(&k);
  std::stable_sort(keys.begin(), keys.end(), [](const Property* a, const Property* b) {
    return Lower(a->name) < Lower(b->name);
  });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out += i ? "," : ".";
    out += keys[i]->name + "=" + ToText(keys[i]->value);
  }
  return out;
}

std::string ToText(const Instance& instance) {
  std::string out = ToText(instance.path);
  for (std::size_t i = 0; i < instance.properties.size(); ++i) {
    out += i ? "," : " ";
    out += instance.properties[i].name + "=" + ToText(instance.properties[i].value);
  }
  return out;
}

std::optional<Path> ParsePathText(std::string_view text, std::string* error) {
  return PathParser(text).Parse(error);
}

}  // namespace testcimom
