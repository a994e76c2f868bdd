// Plain C++ values of the in-memory object manager: CIM values, object paths,
// instances and class definitions, with their text form and comparison rules.
//
// These records hold no CMPI handle and no request memory: they are what the
// repository stores, what a recorded result keeps (deep copies) and what tests
// compare against. Conversions from and to CMPI handles are in cmpi_bridge.h.
#ifndef TESTCIMOM_MODEL_H
#define TESTCIMOM_MODEL_H

#include <cmpidt.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testcimom {

struct Path;
struct Instance;

/// One CIM value with its CMPI type code.
///
/// `type` is the CMPI type (CMPI_uint32, CMPI_string, CMPI_ref, CMPI_stringA...);
/// an array has the CMPI_ARRAY bit and keeps its elements (each with the
/// element type) in `elements`. Which member holds the value:
///   boolean, char16, uint8..uint64 -> `u`;  sint8..sint64 -> `s`;
///   real32, real64 -> `r`;  string, dateTime (25-character CIM text) -> `text`;
///   ref -> `ref`;  instance (embedded) -> `instance`.
/// CMPI_chars never appears here: it is stored as CMPI_string.
/// `null` marks a NULL value (of the given type); a null array has no elements.
/// Paths and instances inside values are immutable and shared between copies.
struct Value {
  CMPIType type = CMPI_null;
  bool null = true;
  std::uint64_t u = 0;
  std::int64_t s = 0;
  double r = 0;
  std::string text;
  std::shared_ptr<const Path> ref;
  std::shared_ptr<const Instance> instance;
  std::vector<Value> elements;

  static Value Null(CMPIType type);
  static Value String(std::string_view text);
  static Value Boolean(bool value);
  /// boolean, char16, uint8..uint64 (the value is cut to the type's width).
  static Value Unsigned(CMPIType type, std::uint64_t value);
  /// sint8..sint64 (cut to the type's width).
  static Value Signed(CMPIType type, std::int64_t value);
  /// real32 or real64.
  static Value Real(CMPIType type, double value);
  static Value Uint8(std::uint8_t v) { return Unsigned(CMPI_uint8, v); }
  static Value Uint16(std::uint16_t v) { return Unsigned(CMPI_uint16, v); }
  static Value Uint32(std::uint32_t v) { return Unsigned(CMPI_uint32, v); }
  static Value Uint64(std::uint64_t v) { return Unsigned(CMPI_uint64, v); }
  static Value Sint32(std::int32_t v) { return Signed(CMPI_sint32, v); }
  static Value Sint64(std::int64_t v) { return Signed(CMPI_sint64, v); }
  /// A dateTime from its 25-character CIM text (timestamp
  /// "yyyymmddhhmmss.mmmmmm+utc" or interval "ddddddddhhmmss.mmmmmm:000").
  static Value DateTime(std::string_view cimText);
  static Value Ref(Path path);
  static Value Embedded(Instance instance);
  /// An array of `elementType` (without the array bit); each element must
  /// have that type (or be a null value).
  static Value Array(CMPIType elementType, std::vector<Value> elements);

  bool IsArray() const { return (type & CMPI_ARRAY) != 0; }
  CMPIType ElementType() const { return static_cast<CMPIType>(type & ~CMPI_ARRAY); }
};

/// Same value: numbers compare by value across widths and signedness
/// (uint32 5 equals uint64 5 and sint8 5), strings and dateTimes by exact
/// text, references by path equality, arrays element by element. A null value
/// equals only a null value.
bool operator==(const Value& a, const Value& b);

/// A named value: a property, a key, an argument or a context entry.
struct Property {
  std::string name;
  Value value;
};

/// An object path: namespace, class and keys. `host` is kept but ignored by
/// comparison and not printed.
struct Path {
  std::string nameSpace;
  std::string className;
  std::string host;
  std::vector<Property> keys;

  /// The key of that name, compared case-blind; nullptr when absent.
  const Value* Key(std::string_view name) const;
  /// Adds the key or replaces the value of a key of that name (case-blind).
  Path& SetKey(std::string_view name, Value value);
};

/// Same object: namespace and class compared case-blind, the same set of key
/// names (case-blind, any order) with equal values (see Value equality).
bool operator==(const Path& a, const Path& b);

/// An instance: its path (namespace, class, keys) and its properties in the
/// order they were set. The key values are also properties.
struct Instance {
  Path path;
  std::vector<Property> properties;

  /// The property of that name, case-blind; nullptr when absent.
  const Value* Get(std::string_view name) const;
  /// Adds the property or replaces the value of one of that name (case-blind).
  Instance& Set(std::string_view name, Value value);
};

/// A class of the repository.
struct ClassDef {
  std::string name;
  std::string superClass;  ///< empty for a root class
  std::string nameSpace = "root/cimv2";
  bool registered = false;              ///< answered by the registered-class query
  std::vector<std::string> properties;  ///< properties this class adds; empty = not declared
  std::vector<std::string> keys;        ///< key properties this class adds; inherited by subclasses
};

// ---- text forms --------------------------------------------------------------

/// The object path text: `root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"`.
/// Keys are printed sorted by name (case-blind), strings and dateTimes quoted
/// with `"` and `\` escaped by a backslash, references as the quoted text of
/// their path, numbers and booleans (`true`, `false`) bare. A path without
/// keys is `root/cimv2:CIM_Fan`; without namespace the `ns:` prefix is left
/// out. A text that would begin with `//` gets an empty host prefix `///`, so
/// that it does not read as a host.
std::string ToText(const Path& path);

/// Parses the object path text made by ToText (a leading `//host/` is
/// accepted). Bare values: `true`/`false` (any case) are booleans, integers are
/// uint64 (sint64 when negative), other numbers real64. A quoted value is a
/// reference when its unescaped text parses as a path with a namespace and at
/// least one key; otherwise a string. Returns nullopt on a syntax error, with a
/// description in *error when error is not null.
std::optional<Path> ParsePathText(std::string_view text, std::string* error = nullptr);

/// A value as it appears in path and instance text: `"text"`, `42`, `true`,
/// `{1,2}`, `NULL`.
std::string ToText(const Value& value);

/// An instance in wbemcli's style: the path text, a space, then every property
/// as `Name=value`, separated by commas.
std::string ToText(const Instance& instance);

/// CMPI type code to its CIM type name ("uint32", "string", "ref",
/// "datetime", "uint16[]", ...); "unknown" for codes without a name.
std::string TypeName(CMPIType type);

/// CIM type name to CMPI type code, case-blind; accepts "ref"/"reference",
/// "datetime"/"dateTime", "chars" (as string) and a "[]" suffix for arrays.
std::optional<CMPIType> TypeFromName(std::string_view name);

/// uint8..uint64 (not boolean or char16).
constexpr bool IsUnsignedInteger(CMPIType t) { return t < 0x100 && (t & 0xC0) == CMPI_UINT; }
/// sint8..sint64.
constexpr bool IsSignedInteger(CMPIType t) { return t < 0x100 && (t & 0xC0) == CMPI_SINT; }

/// Case-blind equality of names (ASCII).
bool SameName(std::string_view a, std::string_view b);

}  // namespace testcimom

#endif
