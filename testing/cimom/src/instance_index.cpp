// The index of stored instances: the order they were added, their classes and
// a text that equal paths share, so that lookups and enumerations need no walk.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "internal.h"

namespace testcimom::detail {
namespace {

void AppendSized(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

bool AppendPathKey(const Path& path, std::string& out);

// Appends a text that every value equal to `value` (operator==) gives too;
// unequal values may give the same text. False when `value` holds a path
// that has no such text.
bool AppendValueKey(const Value& value, std::string& out) {
  if (value.null) {
    out += 'n';
    return true;
  }
  if (value.IsArray()) {
    out += 'a';
    out += std::to_string(value.elements.size());
    out += '[';
    for (const Value& element : value.elements) {
      if (!AppendValueKey(element, out)) return false;
      out += ',';
    }
    out += ']';
    return true;
  }
  const CMPIType t = value.type;
  const bool integer = t == CMPI_char16 || IsUnsignedInteger(t) || IsSignedInteger(t);
  if (integer || t == CMPI_real32 || t == CMPI_real64) {
    // Numbers equal across widths, signedness and reals, and whenever a real
    // takes part they compare as doubles: equal numbers have one double.
    double number = IsSignedInteger(t)                     ? static_cast<double>(value.s)
                    : t == CMPI_real32 || t == CMPI_real64 ? value.r
                                                           : static_cast<double>(value.u);
    if (number == 0) number = 0;  // -0 equals 0
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    out += '#';
    out += std::to_string(bits);
    return true;
  }
  switch (t) {
    case CMPI_boolean:
      out += 'b';
      out += std::to_string(value.u);
      return true;
    case CMPI_string:
      out += 's';
      AppendSized(out, value.text);
      return true;
    case CMPI_dateTime:
      out += 'd';
      AppendSized(out, value.text);
      return true;
    case CMPI_ref:
      out += 'r';
      return !value.ref || AppendPathKey(*value.ref, out);
    case CMPI_instance:
      // Equal embedded instances have equal paths.
      out += 'i';
      return !value.instance || AppendPathKey(value.instance->path, out);
    default:
      // Equal to nothing: any text will do.
      out += '?';
      return true;
  }
}

// The same for a path: namespace and class folded, the keys sorted by their
// folded names. A path whose key names repeat (case-blind) has none, for its
// equality is not decided key by key.
bool AppendPathKey(const Path& path, std::string& out) {
  std::vector<std::pair<std::string, std::string>> keys;
  keys.reserve(path.keys.size());
  for (const Property& key : path.keys) {
    std::string value;
    if (!AppendValueKey(key.value, value)) return false;
    keys.emplace_back(FoldName(key.name), std::move(value));
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].first == keys[i - 1].first) return false;
  }
  out += '(';
  AppendSized(out, FoldName(path.nameSpace));
  AppendSized(out, FoldName(path.className));
  out += std::to_string(keys.size());
  for (const auto& [name, value] : keys) {
    AppendSized(out, name);
    out += value;
  }
  out += ')';
  return true;
}

// The text equal paths share, or nullopt for a path that has none.
std::optional<std::string> PathMatchKey(const Path& path) {
  std::string key;
  if (!AppendPathKey(path, key)) return std::nullopt;
  return key;
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string ClassKey(std::string_view ns, std::string_view name) {
  std::string key;
  AppendSized(key, FoldName(ns));
  key += FoldName(name);
  return key;
}

void InstanceIndex::Add(Instance instance) {
  const std::uint64_t number = next_;
  std::optional<std::string> match = PathMatchKey(instance.path);
  std::string classKey = ClassKey(instance.path.nameSpace, instance.path.className);
  stored_.emplace(number, std::move(instance));
  ++next_;
  byClass_[classKey].insert(number);
  if (match) {
    byPath_[*match].push_back(number);
  } else {
    unmatched_.insert(number);
  }
}

std::optional<std::uint64_t> InstanceIndex::FirstMatch(const Path& path) const {
  auto equal = [&](std::uint64_t number) { return stored_.at(number).path == path; };
  std::optional<std::string> match = PathMatchKey(path);
  if (!match) {
    // No text to look up: every stored path is compared, in the order added.
    for (const auto& [number, instance] : stored_) {
      if (instance.path == path) return number;
    }
    return std::nullopt;
  }
  std::optional<std::uint64_t> first;
  if (auto it = byPath_.find(*match); it != byPath_.end()) {
    auto found = std::find_if(it->second.begin(), it->second.end(), equal);
    if (found != it->second.end()) first = *found;
  }
  for (std::uint64_t number : unmatched_) {
    if (first && number > *first) break;
    if (equal(number)) return number;
  }
  return first;
}

const Instance* InstanceIndex::Find(const Path& path) const {
  std::optional<std::uint64_t> number = FirstMatch(path);
  return number ? &stored_.at(*number) : nullptr;
}

Instance* InstanceIndex::Find(const Path& path) {
  std::optional<std::uint64_t> number = FirstMatch(path);
  return number ? &stored_.at(*number) : nullptr;
}

bool InstanceIndex::Remove(const Path& path) {
  std::optional<std::uint64_t> number = FirstMatch(path);
  if (!number) return false;
  auto it = stored_.find(*number);
  const Path& stored = it->second.path;
  if (auto cls = byClass_.find(ClassKey(stored.nameSpace, stored.className));
      cls != byClass_.end()) {
    cls->second.erase(*number);
    if (cls->second.empty()) byClass_.erase(cls);
  }
  if (std::optional<std::string> match = PathMatchKey(stored)) {
    if (auto bucket = byPath_.find(*match); bucket != byPath_.end()) {
      std::erase(bucket->second, *number);
      if (bucket->second.empty()) byPath_.erase(bucket);
    }
  } else {
    unmatched_.erase(*number);
  }
  stored_.erase(it);
  return true;
}

std::vector<const Instance*> InstanceIndex::OfClasses(
    std::string_view ns, const std::vector<std::string>& classNames) const {
  std::vector<std::uint64_t> numbers;
  for (const std::string& name : classNames) {
    auto it = byClass_.find(ClassKey(ns, name));
    if (it != byClass_.end()) numbers.insert(numbers.end(), it->second.begin(), it->second.end());
  }
  // Each class's numbers ascend; several classes are merged into the order added.
  if (classNames.size() > 1) std::sort(numbers.begin(), numbers.end());
  std::vector<const Instance*> out;
  out.reserve(numbers.size());
  for (std::uint64_t number : numbers) out.push_back(&stored_.at(number));
  return out;
}

}  // namespace testcimom::detail
