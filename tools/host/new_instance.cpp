// Building the instance of a create or modify from wbemcli-style values.
#include "new_instance.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace host {
namespace {

using testcimom::Value;

// CIM schema types of the subscription properties a client sets, for
// repositories that hold no instance of the class to learn them from.
struct SchemaType {
  std::string_view className;
  std::string_view property;
  CMPIType type;
};

// KnownType turns to this table last, after the typed name and the stored instances. The entries
// are scalar types, so an assignment that gives an array to one of these properties is refused in
// BuildInstance.
constexpr std::array<SchemaType, 6> kSchemaTypes{{
    {"CIM_IndicationSubscription", "SubscriptionState", CMPI_uint16},
    {"CIM_IndicationSubscription", "OnFatalErrorPolicy", CMPI_uint16},
    {"CIM_IndicationSubscription", "RepeatNotificationPolicy", CMPI_uint16},
    {"CIM_IndicationSubscription", "RepeatNotificationCount", CMPI_uint16},
    {"CIM_IndicationSubscription", "FailureTriggerTimeInterval", CMPI_uint64},
    {"CIM_IndicationSubscription", "SubscriptionDuration", CMPI_uint64},
}};

// Width in bits of an integer type code (uint8/sint8 -> 8 ... 64).
int IntegerBits(CMPIType t) { return 8 << ((t >> 4) & 3); }

// A leading sign is refused up front because strtoull accepts one and wraps: "-1" would come back
// as 18446744073709551615. Base 0 lets the prefix choose the base, so "0x10" is 16 and "010" is 8.
// Text with no digits leaves `end` at its start, and trailing characters leave it before the
// terminator; both fail the last test.
bool ReadUnsigned(const std::string& text, std::uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtoull(text.c_str(), &end, 0);
  return errno == 0 && end != nullptr && *end == '\0';
}

// Takes either sign. On overflow strtoll returns the nearest limit and sets ERANGE, so errno has
// to be cleared before the call and tested after it; the returned number alone would look valid.
bool ReadSigned(const std::string& text, std::int64_t& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 0);
  return errno == 0 && end != nullptr && *end == '\0';
}

// Follows the pattern of the integer readers: the whole text must be consumed, and a number too
// large for a double, such as "1e999", fails through ERANGE.
bool ReadReal(const std::string& text, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end != nullptr && *end == '\0';
}

}  // namespace

// `type` is an element type: BuildInstance clears CMPI_ARRAY and calls this once per value. `out`
// is written just before a true return and `error` just before a false one. The quoted flag is not
// consulted, so a quoted "5" still converts to a uint16.
bool ConvertValue(const ValueText& v, CMPIType type, Value& out, std::string& error) {
  const std::string& t = v.text;
  if (type == CMPI_string || type == CMPI_chars) {
    out = Value::String(t);
    return true;
  }
  if (type == CMPI_boolean) {
    if (testcimom::SameName(t, "true"))
      out = Value::Boolean(true);
    else if (testcimom::SameName(t, "false"))
      out = Value::Boolean(false);
    else {
      error = "'" + t + "' is no boolean (true or false)";
      return false;
    }
    return true;
  }
  // A char16 is typed as its numeric code from 0 to 65535, so "65" is accepted and "A" is not.
  if (type == CMPI_char16 || testcimom::IsUnsignedInteger(type)) {
    std::uint64_t n = 0;
    const int bits = type == CMPI_char16 ? 16 : IntegerBits(type);
    // 64 bits need their own case because shifting a 64-bit value by 64 is undefined. For uint16
    // the other case gives (1 << 16) - 1 = 65535, so "70000" is refused.
    const std::uint64_t max =
        bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << bits) - 1;
    // ReadUnsigned has to come first: `n` holds the parsed number once it has returned true.
    if (!ReadUnsigned(t, n) || n > max) {
      error = "'" + t + "' is no " + testcimom::TypeName(type) + " value";
      return false;
    }
    out = Value::Unsigned(type, n);
    return true;
  }
  if (testcimom::IsSignedInteger(type)) {
    std::int64_t n = 0;
    const int bits = IntegerBits(type);
    // One bit goes to the sign: sint8 gives max = (1 << 7) - 1 = 127 and min = -127 - 1 = -128.
    // Deriving min from max this way also reaches the lowest 64-bit value without overflowing.
    const std::int64_t max =
        bits == 64 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << (bits - 1)) - 1;
    const std::int64_t min = -max - 1;
    if (!ReadSigned(t, n) || n > max || n < min) {
      error = "'" + t + "' is no " + testcimom::TypeName(type) + " value";
      return false;
    }
    out = Value::Signed(type, n);
    return true;
  }
  if (type == CMPI_real32 || type == CMPI_real64) {
    double d = 0;
    if (!ReadReal(t, d)) {
      error = "'" + t + "' is no real number";
      return false;
    }
    out = Value::Real(type, d);
    return true;
  }
  if (type == CMPI_dateTime) {
    // The length is the one thing tested here; the characters go into the value as typed.
    if (t.size() != 25) {
      error = "'" + t + "' is no 25-character CIM dateTime";
      return false;
    }
    out = Value::DateTime(t);
    return true;
  }
  if (type == CMPI_ref) {
    std::string why;
    std::optional<testcimom::Path> path = testcimom::ParsePathText(t, &why);
    if (!path) {
      error = "'" + t + "' is no object path: " + why;
      return false;
    }
    out = Value::Ref(std::move(*path));
    return true;
  }
  error = "values of type " + testcimom::TypeName(type) + " cannot be typed in";
  return false;
}

namespace {

// The type a stored instance gives the property, when it has it.
std::optional<CMPIType> TypeIn(const testcimom::Instance& instance, std::string_view property) {
  const Value* v = instance.Get(property);
  // A stored null says nothing about the property's type, so it counts as absent and KnownType
  // goes on to its next source.
  if (v == nullptr || v->type == CMPI_null) return std::nullopt;
  return v->type;
}

// An empty result has two meanings, told apart by `error`: set, the typed type name is unknown and
// the build must stop; still empty, no source knows the property and the caller infers a type from
// the text.
std::optional<CMPIType> KnownType(const testcimom::ObjectManager& om, const testcimom::Path& path,
                                  const Assignment& a, std::string& error) {
  // A typed name settles the matter either way: an unknown one is an error and does not fall
  // through to the stored instances.
  if (!a.typeName.empty()) {
    std::optional<CMPIType> t = testcimom::TypeFromName(a.typeName);
    if (!t) error = "unknown CIM type '" + a.typeName + "' for " + a.name;
    return t;
  }
  if (std::optional<testcimom::Instance> stored = om.FindInstance(path)) {
    if (auto t = TypeIn(*stored, a.name)) return t;
  }
  for (const testcimom::Instance& other : om.Instances(path.nameSpace, path.className)) {
    // An instance whose own class differs from the one in the path does not lend its type. Among
    // the rest, the first that holds a non-null value for the property decides.
    if (!testcimom::SameName(other.path.className, path.className)) continue;
    if (auto t = TypeIn(other, a.name)) return t;
  }
  for (const SchemaType& s : kSchemaTypes) {
    if (testcimom::SameName(s.className, path.className) &&
        testcimom::SameName(s.property, a.name)) {
      return s.type;
    }
  }
  return std::nullopt;
}

}  // namespace

// The order of attempts decides the type. "5" becomes uint64; "-5" is refused by ReadUnsigned and
// becomes sint64; "1.5" fails both and becomes real64. So does 18446744073709551616, which is one
// too large for uint64. Text that fits nothing stays a string, so inference cannot fail.
Value InferValue(const ValueText& v) {
  if (v.quoted) {
    // A quoted path with keys is a reference, as in the path text form.
    std::optional<testcimom::Path> path = testcimom::ParsePathText(v.text);
    // Both a namespace and keys are required, so ordinary text that happens to parse as a path
    // remains a string.
    if (path && !path->nameSpace.empty() && !path->keys.empty())
      return Value::Ref(std::move(*path));
    return Value::String(v.text);
  }
  if (testcimom::SameName(v.text, "true")) return Value::Boolean(true);
  if (testcimom::SameName(v.text, "false")) return Value::Boolean(false);
  if (std::uint64_t u = 0; ReadUnsigned(v.text, u)) return Value::Uint64(u);
  if (std::int64_t s = 0; ReadSigned(v.text, s)) return Value::Sint64(s);
  double d = 0;
  if (ReadReal(v.text, d)) return Value::Real(CMPI_real64, d);
  std::optional<testcimom::Path> path = testcimom::ParsePathText(v.text);
  if (path && !path->nameSpace.empty() && !path->keys.empty()) return Value::Ref(std::move(*path));
  return Value::String(v.text);
}

// `error` must be empty on entry: it is tested after each KnownType call, and leftover text would
// be taken for a failure. The first assignment that fails ends the build, and the partly filled
// instance is dropped.
std::optional<testcimom::Instance> BuildInstance(const testcimom::ObjectManager& om,
                                                 const testcimom::Path& path,
                                                 const std::vector<Assignment>& assignments,
                                                 std::string& error) {
  testcimom::Instance instance;
  instance.path = path;
  for (const testcimom::Property& key : path.keys) instance.Set(key.name, key.value);
  for (const Assignment& a : assignments) {
    std::optional<CMPIType> type = KnownType(om, path, a, error);
    if (!error.empty()) return std::nullopt;
    Value value;
    if (!type) {
      // No source knew the type. The front() calls here and below need the assignment to hold at
      // least one value.
      if (!a.isArray()) {
        value = InferValue(a.values.front());
      } else {
        std::vector<Value> elements;
        for (const ValueText& v : a.values) elements.push_back(InferValue(v));
        // Elements of one array share one type: the first one's, unless they differ.
        CMPIType element = elements.front().type;
        // Values 1 and -2 infer as uint64 and sint64, so the array becomes one of strings, "1" and
        // "-2".
        for (const Value& e : elements) {
          if (e.type != element) element = CMPI_string;
        }
        if (element == CMPI_string) {
          for (std::size_t i = 0; i < elements.size(); ++i) {
            // The typed text is used again, not the inferred value, so 0x10 next to abc stays
            // "0x10" and does not turn into "16".
            if (elements[i].type != CMPI_string) elements[i] = Value::String(a.values[i].text);
          }
        }
        value = Value::Array(element, std::move(elements));
      }
      instance.Set(a.name, std::move(value));
      continue;
    }
    // The array flag is split off because ConvertValue works on single values; Value::Array is
    // given the element type too.
    const bool arrayType = (*type & CMPI_ARRAY) != 0;
    const CMPIType element = static_cast<CMPIType>(*type & ~CMPI_ARRAY);
    // The opposite mismatch is accepted: a single value for an array type becomes an array of one
    // element.
    if (!arrayType && a.isArray()) {
      error = a.name + " is a " + testcimom::TypeName(*type) + ", not an array";
      return std::nullopt;
    }
    std::vector<Value> elements;
    for (const ValueText& v : a.values) {
      Value converted;
      std::string why;
      if (!ConvertValue(v, element, converted, why)) {
        error = a.name + ": " + why;
        return std::nullopt;
      }
      elements.push_back(std::move(converted));
    }
    value = arrayType ? Value::Array(element, std::move(elements)) : std::move(elements.front());
    instance.Set(a.name, std::move(value));
  }
  return instance;
}

}  // namespace host
