// JSON form of values, paths and instances, and the repository file loader.
#include "json_codec.h"

#include <stdexcept>

#include "internal.h"

namespace testcimom::detail {
namespace {

bool IsSigned(CMPIType t) { return IsSignedInteger(t); }
// char16 counts as unsigned here, so it travels in JSON as a plain number such as 65 and not as a
// one-character string.
bool IsUnsigned(CMPIType t) { return t == CMPI_char16 || IsUnsignedInteger(t); }

// Null is tested before the type, so a null of whatever type, a null array included, becomes JSON
// null. Types without a case of their own fall out of the switch and are written as integers, from
// the signed or the unsigned field.
Json ScalarJson(const Value& v) {
  if (v.null) return nullptr;
  switch (v.type) {
    case CMPI_boolean:
      return v.u != 0;
    case CMPI_string:
    case CMPI_dateTime:
      return v.text;
    case CMPI_ref:
      // A reference value can be marked non-null and still hold no path; it is written as null so
      // the pointer is not dereferenced.
      return v.ref ? Json(ToText(*v.ref)) : Json(nullptr);
    case CMPI_instance:
      return v.instance ? InstanceToJson(*v.instance) : Json(nullptr);
    case CMPI_real32:
    case CMPI_real64:
      return v.r;
    default:
      break;
  }
  if (IsSigned(v.type)) return v.s;
  return v.u;
}

// Reads one scalar of a known type.
bool TypedScalar(const Json& j, CMPIType type, Value& out, std::string& error) {
  // Null fits whatever type is asked for, and the type is kept in the null value. Below, a case
  // that breaks out of the switch ends in the shared "does not fit" error, while a case with a
  // more exact reason sets its own and returns.
  if (j.is_null()) {
    out = Value::Null(type);
    return true;
  }
  switch (type) {
    case CMPI_boolean:
      if (!j.is_boolean()) break;
      out = Value::Boolean(j.get<bool>());
      return true;
    case CMPI_string:
      if (!j.is_string()) break;
      out = Value::String(j.get<std::string>());
      return true;
    case CMPI_dateTime:
      // ParseDateTime serves only as a check here; the text itself is stored unchanged. A
      // non-string and an unparsable string give the same error.
      if (!j.is_string() || !ParseDateTime(j.get<std::string>())) {
        error = "bad dateTime " + j.dump();
        return false;
      }
      out = Value::DateTime(j.get<std::string>());
      return true;
    case CMPI_ref: {
      if (!j.is_string()) break;
      std::string why;
      auto path = ParsePathText(j.get<std::string>(), &why);
      if (!path) {
        error = "bad reference: " + why;
        return false;
      }
      out = Value::Ref(std::move(*path));
      return true;
    }
    case CMPI_instance: {
      // The embedded instance is read in the repository form ("class", "namespace"), not in the
      // form InstanceToJson writes, whose "path" member CheckMembers would reject. The key names
      // can be dropped afterwards because InstanceFromJson has already put the keys into the
      // instance's path.
      Instance inst;
      std::vector<std::string> keys;
      if (!InstanceFromJson(j, inst, keys, error)) return false;
      out = Value::Embedded(std::move(inst));
      return true;
    }
    case CMPI_real32:
    case CMPI_real64:
      if (!j.is_number()) break;
      out = Value::Real(type, j.get<double>());
      return true;
    default:
      // The library counts an unsigned number as an integer too, so both 5 and -5 pass for a
      // signed type. For an unsigned type -5 fails the next test and ends in the error below, as
      // does 5.0 for either.
      if (IsSigned(type) && j.is_number_integer()) {
        out = Value::Signed(type, j.get<std::int64_t>());
        return true;
      }
      if (IsUnsigned(type) && j.is_number_unsigned()) {
        out = Value::Unsigned(type, j.get<std::uint64_t>());
        return true;
      }
      break;
  }
  error = "value " + j.dump() + " does not fit type " + TypeName(type);
  return false;
}

// Reads a bare JSON scalar with the type it implies.
bool BareScalar(const Json& j, Value& out, std::string& error) {
  // The unsigned test must come before the integer test, which is also true for unsigned numbers.
  // So 5 becomes uint64, -5 becomes sint64 and 5.0 becomes real64. A bare null has no type to
  // imply and is taken as a null string.
  if (j.is_string())
    out = Value::String(j.get<std::string>());
  else if (j.is_boolean())
    out = Value::Boolean(j.get<bool>());
  else if (j.is_number_unsigned())
    out = Value::Uint64(j.get<std::uint64_t>());
  else if (j.is_number_integer())
    out = Value::Sint64(j.get<std::int64_t>());
  else if (j.is_number_float())
    out = Value::Real(CMPI_real64, j.get<double>());
  else if (j.is_null())
    out = Value::Null(CMPI_string);
  else {
    // Reached by an object without "type" and by a list inside a list.
    error = "value " + j.dump() + " needs {\"type\", \"value\"}";
    return false;
  }
  return true;
}

// Rejects members outside the allowed list, so a misspelt optional member is reported instead of
// being silently ignored. The "comment" member is accepted in each object checked here, whatever
// its value.
bool CheckMembers(const Json& j, std::initializer_list<const char*> allowed,
                  const std::string& what, std::string& error) {
  if (!j.is_object()) {
    error = what + " must be an object";
    return false;
  }
  for (const auto& item : j.items()) {
    bool known = item.key() == "comment";
    for (const char* a : allowed) known = known || item.key() == a;
    if (!known) {
      error = what + ": unknown member \"" + item.key() + "\"";
      return false;
    }
  }
  return true;
}

// An absent member is no error and leaves the list as it was. Names are appended, so on a failure
// the ones before the bad entry are already in the list; callers give up on the whole object then.
bool StringList(const Json& j, const char* member, std::vector<std::string>& out,
                std::string& error) {
  if (!j.contains(member)) return true;
  const Json& list = j.at(member);
  if (!list.is_array()) {
    error = std::string(member) + " must be a list of names";
    return false;
  }
  for (const auto& e : list) {
    if (!e.is_string()) {
      error = std::string(member) + " must be a list of names";
      return false;
    }
    out.push_back(e.get<std::string>());
  }
  return true;
}

// An absent member leaves `out` untouched, so the caller's default stays in force.
bool OptionalString(const Json& j, const char* member, std::string& out, std::string& error) {
  if (!j.contains(member)) return true;
  if (!j.at(member).is_string()) {
    error = std::string(member) + " must be a string";
    return false;
  }
  out = j.at(member).get<std::string>();
  return true;
}

bool ClassFromJson(const Json& j, ClassDef& def, std::string& error) {
  if (!CheckMembers(j, {"name", "superclass", "namespace", "registered", "properties", "keys"},
                    "class", error))
    return false;
  if (!OptionalString(j, "name", def.name, error) ||
      !OptionalString(j, "superclass", def.superClass, error) ||
      !OptionalString(j, "namespace", def.nameSpace, error) ||
      !StringList(j, "properties", def.properties, error) ||
      !StringList(j, "keys", def.keys, error))
    return false;
  // Tested after the members are read, so a missing name and an empty one are refused alike.
  if (def.name.empty()) {
    error = "class without \"name\"";
    return false;
  }
  if (j.contains("registered")) {
    if (!j.at("registered").is_boolean()) {
      error = "class " + def.name + ": registered must be true or false";
      return false;
    }
    def.registered = j.at("registered").get<bool>();
  }
  return true;
}

}  // namespace

Json ValueToJson(const Value& value) {
  Json out = Json::object();
  out["type"] = TypeName(value.type);
  // A null array takes the other branch and is written as null, which keeps it distinct from an
  // empty array, written as [].
  if (value.IsArray() && !value.null) {
    Json list = Json::array();
    for (const auto& e : value.elements) list.push_back(ScalarJson(e));
    out["value"] = list;
  } else {
    out["value"] = ScalarJson(value);
  }
  return out;
}

bool ValueFromJson(const Json& j, Value& out, std::string& error) {
  // An object is taken as a typed value only when it has "type"; without it the object falls
  // through to BareScalar, which refuses it with a hint at the typed form.
  if (j.is_object() && j.contains("type")) {
    if (!CheckMembers(j, {"type", "value"}, "typed value", error)) return false;
    if (!j.at("type").is_string()) {
      error = "type must be a type name";
      return false;
    }
    auto type = TypeFromName(j.at("type").get<std::string>());
    if (!type) {
      error = "unknown type " + j.at("type").dump();
      return false;
    }
    // A missing "value" means null, so {"type": "uint32"} alone is a null uint32.
    Json value = j.contains("value") ? j.at("value") : Json(nullptr);
    if ((*type & CMPI_ARRAY) == 0) return TypedScalar(value, *type, out, error);
    // Taking the array bit off gives the type each element is read with: for "uint32[]" the
    // elements are read as uint32.
    CMPIType element = static_cast<CMPIType>(*type & ~CMPI_ARRAY);
    if (value.is_null()) {
      out = Value::Null(*type);
      return true;
    }
    if (!value.is_array()) {
      error = "value of type " + TypeName(*type) + " must be a list";
      return false;
    }
    std::vector<Value> elements;
    for (const auto& e : value) {
      Value v;
      if (!TypedScalar(e, element, v, error)) return false;
      elements.push_back(std::move(v));
    }
    out = Value::Array(element, std::move(elements));
    return true;
  }
  if (j.is_array()) {
    std::vector<Value> elements;
    // An empty bare list has no element to take a type from and so becomes an empty string array.
    CMPIType element = CMPI_string;
    for (const auto& e : j) {
      Value v;
      if (!BareScalar(e, v, error)) return false;
      // The first element fixes the type and the rest must match it. [1, 2] is a uint64 array, but
      // [1, -2] is refused because -2 reads as sint64, and [1, null] because a bare null reads as
      // a string.
      if (!elements.empty() && v.type != element) {
        error = "list " + j.dump() + " mixes types; give {\"type\", \"value\"}";
        return false;
      }
      element = v.type;
      elements.push_back(std::move(v));
    }
    out = Value::Array(element, std::move(elements));
    return true;
  }
  return BareScalar(j, out, error);
}

Json KeysToJson(const Path& path) {
  Json keys = Json::object();
  for (const auto& k : path.keys) keys[k.name] = ValueToJson(k.value);
  return keys;
}

Json InstanceToJson(const Instance& instance) {
  Json out = Json::object();
  out["path"] = ToText(instance.path);
  out["nameSpace"] = instance.path.nameSpace;
  out["className"] = instance.path.className;
  out["keys"] = KeysToJson(instance.path);
  Json props = Json::object();
  for (const auto& p : instance.properties) props[p.name] = ValueToJson(p.value);
  out["properties"] = props;
  return out;
}

// Fills `out` step by step, so after a false return it may be half filled and should be dropped.
// Values are read through ValueFromJson, which comes back here for embedded instances.
bool InstanceFromJson(const Json& j, Instance& out, std::vector<std::string>& keyNames,
                      std::string& error) {
  if (!CheckMembers(j, {"class", "namespace", "properties", "keys"}, "instance", error))
    return false;
  if (!OptionalString(j, "class", out.path.className, error) ||
      !OptionalString(j, "namespace", out.path.nameSpace, error) ||
      !StringList(j, "keys", keyNames, error))
    return false;
  if (out.path.className.empty()) {
    error = "instance without \"class\"";
    return false;
  }
  if (j.contains("properties")) {
    const Json& props = j.at("properties");
    if (!props.is_object()) {
      error = "properties must be an object";
      return false;
    }
    for (const auto& item : props.items()) {
      Value v;
      if (!ValueFromJson(item.value(), v, error)) {
        // The property name goes in front of the inner reason, so nested values build up a trail
        // from the outside in.
        error = "property " + item.key() + ": " + error;
        return false;
      }
      // Set matches names without regard to case, so of "Id" and "id" in one object the later
      // value replaces the earlier one.
      out.Set(item.key(), std::move(v));
    }
  }
  // Keys name properties and their values are copied into the path, so this must run after the
  // properties are read. The lookup ignores case, and the path takes the spelling used in "keys".
  for (const auto& k : keyNames) {
    const Value* v = out.Get(k);
    if (!v) {
      error = "key " + k + " is not among the properties";
      return false;
    }
    out.path.SetKey(k, *v);
  }
  return true;
}

// Returns an empty string on success, otherwise the reason. A failure does not undo earlier
// additions: classes and instances already added stay in the repository.
std::string LoadJsonInto(Repository& repo, std::string_view text) {
  // With exceptions switched off, bad text yields a discarded value, tested next, instead of a
  // throw.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return "the repository text is not valid JSON";
  std::string error;
  if (!CheckMembers(doc, {"classes", "instances"}, "repository", error)) return error;
  std::vector<ClassDef> classes;
  if (doc.contains("classes")) {
    if (!doc.at("classes").is_array()) return "classes must be a list";
    for (std::size_t i = 0; i < doc.at("classes").size(); ++i) {
      ClassDef def;
      if (!ClassFromJson(doc.at("classes").at(i), def, error))
        return "classes[" + std::to_string(i) + "]: " + error;
      classes.push_back(std::move(def));
    }
  }
  // Superclasses may be listed after their subclasses: add in passes.
  while (!classes.empty()) {
    // The size before the pass shows whether the pass added anything. For C (under B), B (under
    // A), A in that order, the first pass adds only A, the second B and the third C.
    std::size_t before = classes.size();
    for (auto it = classes.begin(); it != classes.end();) {
      // The default namespace serves only this lookup; the class is handed over with its namespace
      // as written.
      std::string ns = it->nameSpace.empty() ? "root/cimv2" : it->nameSpace;
      if (it->superClass.empty() || repo.FindClass(ns, it->superClass)) {
        try {
          repo.AddClass(*it);
        } catch (const std::invalid_argument& e) {
          // No list position is given here, because erasing added classes has shifted the
          // positions away from those in the file.
          return e.what();
        }
        it = classes.erase(it);
      } else {
        ++it;
      }
    }
    // A pass that adds nothing means that no later pass could either: a superclass is missing, or
    // classes name each other in a circle. Without this test the loop would not end.
    if (classes.size() == before)
      return "class " + classes.front().name + ": unknown superclass " + classes.front().superClass;
  }
  // Instances come after all classes are in, so the order of the two members in the file does not
  // matter.
  if (doc.contains("instances")) {
    if (!doc.at("instances").is_array()) return "instances must be a list";
    for (std::size_t i = 0; i < doc.at("instances").size(); ++i) {
      Instance inst;
      std::vector<std::string> keys;
      std::string where = "instances[" + std::to_string(i) + "]: ";
      if (!InstanceFromJson(doc.at("instances").at(i), inst, keys, error)) return where + error;
      try {
        repo.AddInstance(std::move(inst));
      } catch (const std::invalid_argument& e) {
        return where + e.what();
      }
    }
  }
  return "";
}

std::string InstanceJson(const Instance& instance) { return InstanceToJson(instance).dump(); }

}  // namespace testcimom::detail
