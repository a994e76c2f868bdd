// Construction and comparison of the plain CIM values, paths and instances.
#include "testcimom/model.h"

#include <algorithm>
#include <cctype>

namespace testcimom {
namespace {

// These are the types whose value is kept in the `u` field. Boolean is among them, so AsNumber has
// to sort it out before asking this.
bool IsUnsignedType(CMPIType t) {
  return t == CMPI_boolean || t == CMPI_char16 || IsUnsignedInteger(t);
}
bool IsSignedType(CMPIType t) { return IsSignedInteger(t); }
bool IsRealType(CMPIType t) { return t == CMPI_real32 || t == CMPI_real64; }

// Number of value bits of an integer type, for cutting a value to its width.
int Bits(CMPIType t) {
  switch (t) {
    case CMPI_boolean:
      return 1;
    case CMPI_uint8:
    case CMPI_sint8:
      return 8;
    case CMPI_char16:
    case CMPI_uint16:
    case CMPI_sint16:
      return 16;
    case CMPI_uint32:
    case CMPI_sint32:
      return 32;
    // 64 means that nothing is cut off; types that are not integers end here as well.
    default:
      return 64;
  }
}

// A number as a comparable triple; integers and reals compare by value.
struct Number {
  // For a real, `magnitude` is 0 and unused. For an integer, `real` carries a double copy, needed
  // only when the other side is a real.
  bool isReal;
  bool negative;
  std::uint64_t magnitude;
  double real;
};

// Gives no number for strings, references and other non-numeric types. A sint32 of -5 becomes
// negative with magnitude 5, so signed and unsigned values of different widths can be compared
// without converting one into the other.
std::optional<Number> AsNumber(const Value& v) {
  CMPIType t = v.type;
  if (t == CMPI_boolean) return std::nullopt;  // booleans equal only booleans
  if (IsUnsignedType(t)) return Number{false, false, v.u, static_cast<double>(v.u)};
  if (IsSignedType(t)) {
    bool neg = v.s < 0;
    // Negating the smallest sint64 directly would overflow. Adding 1 first gives
    // -9223372036854775807, which negates cleanly, and the last 1 is added back in unsigned
    // arithmetic: 9223372036854775808.
    std::uint64_t mag =
        neg ? static_cast<std::uint64_t>(-(v.s + 1)) + 1 : static_cast<std::uint64_t>(v.s);
    return Number{false, neg, mag, static_cast<double>(v.s)};
  }
  if (IsRealType(t)) return Number{true, v.r < 0, 0, v.r};
  return std::nullopt;
}

}  // namespace

// Compares names without regard to case, as the key, property and type name lookups below need.
// The casts matter because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

Value Value::Null(CMPIType type) {
  Value v;
  // The C string types are folded into the string types, so a null made from CMPI_chars has the
  // same type as one made from CMPI_string.
  v.type = type == CMPI_chars ? CMPI_string : type == CMPI_charsA ? CMPI_stringA : type;
  v.null = true;
  return v;
}

Value Value::String(std::string_view text) {
  Value v;
  v.type = CMPI_string;
  v.null = false;
  v.text = std::string(text);
  return v;
}

Value Value::Boolean(bool value) { return Unsigned(CMPI_boolean, value ? 1 : 0); }

// Keeps the low bits that fit the type: 300 as uint8 is 300 & 255, which is 44.
Value Value::Unsigned(CMPIType type, std::uint64_t value) {
  Value v;
  v.type = type;
  v.null = false;
  int bits = Bits(type);
  // The 64-bit case is kept apart because shifting a 64-bit number by 64 is undefined.
  v.u = bits >= 64 ? value : (value & ((std::uint64_t{1} << bits) - 1));
  return v;
}

// The cast to the narrow type cuts the value and restores its sign: 200 as sint8 becomes -56.
Value Value::Signed(CMPIType type, std::int64_t value) {
  Value v;
  v.type = type;
  v.null = false;
  switch (Bits(type)) {
    case 8:
      v.s = static_cast<std::int8_t>(value);
      break;
    case 16:
      v.s = static_cast<std::int16_t>(value);
      break;
    case 32:
      v.s = static_cast<std::int32_t>(value);
      break;
    default:
      v.s = value;
      break;
  }
  return v;
}

Value Value::Real(CMPIType type, double value) {
  Value v;
  v.type = type;
  v.null = false;
  // Going through float drops the digits a real32 cannot hold. As a result 0.1 as real32 does not
  // equal 0.1 as real64, while 0.5 equals itself in both.
  v.r = type == CMPI_real32 ? static_cast<double>(static_cast<float>(value)) : value;
  return v;
}

Value Value::DateTime(std::string_view cimText) {
  Value v;
  v.type = CMPI_dateTime;
  v.null = false;
  v.text = std::string(cimText);
  return v;
}

Value Value::Ref(Path path) {
  Value v;
  v.type = CMPI_ref;
  v.null = false;
  // The path is held by a shared pointer to const, so copies of the value share one path that
  // cannot be changed through them.
  v.ref = std::make_shared<const Path>(std::move(path));
  return v;
}

Value Value::Embedded(Instance instance) {
  Value v;
  v.type = CMPI_instance;
  v.null = false;
  v.instance = std::make_shared<const Instance>(std::move(instance));
  return v;
}

// The element type is given without the array bit, which is added here. The elements are taken as
// they are; their own types are not compared with it.
Value Value::Array(CMPIType elementType, std::vector<Value> elements) {
  Value v;
  if (elementType == CMPI_chars) elementType = CMPI_string;
  v.type = static_cast<CMPIType>(elementType | CMPI_ARRAY);
  v.null = false;
  v.elements = std::move(elements);
  return v;
}

bool operator==(const Value& a, const Value& b) {
  // Two nulls are equal whatever their types, and a null equals no value.
  if (a.null || b.null) return a.null && b.null;
  if (a.IsArray() || b.IsArray()) {
    // Arrays compare element by element in order. The array types are not compared, so a uint8
    // array and a uint32 array holding the same numbers are equal.
    if (!a.IsArray() || !b.IsArray() || a.elements.size() != b.elements.size()) return false;
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
      if (!(a.elements[i] == b.elements[i])) return false;
    }
    return true;
  }
  auto na = AsNumber(a);
  auto nb = AsNumber(b);
  if (na || nb) {
    if (!na || !nb) return false;
    // As soon as one side is a real, both are compared as doubles, so uint8 5 equals real64 5.0.
    // Two integers take the exact comparison below, because doubles cannot tell all integers above
    // 2^53 apart.
    if (na->isReal || nb->isReal) return na->real == nb->real;
    return na->negative == nb->negative && na->magnitude == nb->magnitude;
  }
  if (a.type != b.type) return false;
  switch (a.type) {
    case CMPI_boolean:
      return a.u == b.u;
    case CMPI_string:
    case CMPI_dateTime:
      return a.text == b.text;
    case CMPI_ref:
      return a.ref && b.ref && *a.ref == *b.ref;
    case CMPI_instance:
      if (!a.instance || !b.instance) return false;
      if (!(a.instance->path == b.instance->path)) return false;
      if (a.instance->properties.size() != b.instance->properties.size()) return false;
      // Order does not matter. With equal counts and names that are unique, as Set keeps them,
      // looking in one direction is enough.
      for (const auto& p : a.instance->properties) {
        const Value* other = b.instance->Get(p.name);
        if (!other || !(*other == p.value)) return false;
      }
      return true;
    default:
      return false;
  }
}

// The pointer leads into the key list, so a SetKey that adds a key may leave it dangling. Null
// means there is no such key, which differs from a key with a null value.
const Value* Path::Key(std::string_view name) const {
  for (const auto& k : keys) {
    if (SameName(k.name, name)) return &k.value;
  }
  return nullptr;
}

// Replacing keeps the position and the first spelling of the name; only a new name is appended.
// This keeps names unique without regard to case.
Path& Path::SetKey(std::string_view name, Value value) {
  for (auto& k : keys) {
    if (SameName(k.name, name)) {
      k.value = std::move(value);
      return *this;
    }
  }
  keys.push_back(Property{std::string(name), std::move(value)});
  return *this;
}

bool operator==(const Path& a, const Path& b) {
  if (!SameName(a.nameSpace, b.nameSpace) || !SameName(a.className, b.className)) return false;
  if (a.keys.size() != b.keys.size()) return false;
  for (const auto& k : a.keys) {
    const Value* other = b.Key(k.name);
    if (!other || !(*other == k.value)) return false;
  }
  return true;
}

const Value* Instance::Get(std::string_view name) const {
  for (const auto& p : properties) {
    if (SameName(p.name, name)) return &p.value;
  }
  return nullptr;
}

Instance& Instance::Set(std::string_view name, Value value) {
  for (auto& p : properties) {
    if (SameName(p.name, name)) {
      p.value = std::move(value);
      return *this;
    }
  }
  properties.push_back(Property{std::string(name), std::move(value)});
  return *this;
}

namespace {
struct TypeNameRow {
  CMPIType type;
  const char* name;
};
// Read in both directions, by TypeName and by TypeFromName, so a type added here can be both
// written and parsed.
constexpr TypeNameRow kTypeNames[] = {
    {CMPI_boolean, "boolean"},   {CMPI_char16, "char16"}, {CMPI_real32, "real32"},
    {CMPI_real64, "real64"},     {CMPI_uint8, "uint8"},   {CMPI_uint16, "uint16"},
    {CMPI_uint32, "uint32"},     {CMPI_uint64, "uint64"}, {CMPI_sint8, "sint8"},
    {CMPI_sint16, "sint16"},     {CMPI_sint32, "sint32"}, {CMPI_sint64, "sint64"},
    {CMPI_instance, "instance"}, {CMPI_ref, "ref"},       {CMPI_string, "string"},
    {CMPI_dateTime, "datetime"},
};
}  // namespace

std::string TypeName(CMPIType type) {
  bool array = (type & CMPI_ARRAY) != 0;
  CMPIType element = static_cast<CMPIType>(type & ~CMPI_ARRAY);
  if (element == CMPI_chars) element = CMPI_string;
  // Tested on the whole type before the table search, as the table has no row for it.
  if (type == CMPI_null) return "null";
  for (const auto& row : kTypeNames) {
    if (row.type == element) return std::string(row.name) + (array ? "[]" : "");
  }
  return "unknown";
}

std::optional<CMPIType> TypeFromName(std::string_view name) {
  bool array = false;
  // The length test leaves a bare "[]" alone, so it fails as an unknown name rather than as an
  // array of an empty one.
  if (name.size() > 2 && name.substr(name.size() - 2) == "[]") {
    array = true;
    name.remove_suffix(2);
  }
  std::optional<CMPIType> element;
  // These two aliases are accepted on reading only; TypeName writes "ref" and "string" for them.
  if (SameName(name, "reference"))
    element = CMPI_ref;
  else if (SameName(name, "chars"))
    element = CMPI_string;
  for (const auto& row : kTypeNames) {
    if (!element && SameName(name, row.name)) element = row.type;
  }
  if (!element) return std::nullopt;
  return static_cast<CMPIType>(array ? (*element | CMPI_ARRAY) : *element);
}

}  // namespace testcimom
