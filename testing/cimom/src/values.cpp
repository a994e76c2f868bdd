// Conversions between CMPI values handed across the boundary and the plain
// values the objects hold: deep copies in, container-owned views out.
#include "internal.h"

namespace testcimom::detail {
namespace {

// Values cross the CMPI boundary here in both directions. On the way out, MakeData copies scalars
// into the CMPIData union, and has ViewFor supply a child node of the container for strings,
// references, instances, dates and arrays. On the way in, ReadValue takes scalars straight from
// the union and sends handles through ReadObject, which checks them before ValueOf copies the
// payload. MakeData must sort out nulls first, because ViewFor dereferences references and
// instances unchecked.
Node* ViewFor(Node* container, const std::string& key, const Value& v) {
  return View(container, key, [&]() -> Node* {
    // An array's type also carries its element type, so it is reduced to the bare array bit;
    // otherwise an array of CMPI_uint32 would match no case below.
    CMPIType kind = v.IsArray() ? static_cast<CMPIType>(CMPI_ARRAY) : v.type;
    switch (kind) {
      case CMPI_ARRAY: {
        auto p = std::make_unique<ArrayPayload>();
        p->array = v;
        return MakeChild(container, Kind::Array, std::move(p));
      }
      case CMPI_string: {
        return MakeChild(container, Kind::String, MakeStringPayload(v.text.c_str()));
      }
      case CMPI_ref: {
        auto p = std::make_unique<PathPayload>();
        // The view gets its own copy of the path, held in its own payload.
        p->path = *v.ref;
        return MakeChild(container, Kind::ObjectPath, std::move(p));
      }
      case CMPI_instance: {
        auto p = std::make_unique<InstancePayload>();
        p->instance = *v.instance;
        return MakeChild(container, Kind::Instance, std::move(p));
      }
      case CMPI_dateTime: {
        auto p = std::make_unique<DateTimePayload>();
        p->text = v.text;
        return MakeChild(container, Kind::DateTime, std::move(p));
      }
      default:
        return nullptr;
    }
  });
}

}  // namespace

CMPIData NotFoundData() {
  CMPIData d{};
  d.type = CMPI_null;
  // Both bits are set, so a caller that tests only for null also skips the value.
  d.state = CMPI_nullValue | CMPI_notFound;
  return d;
}

CMPIData MakeData(Node* container, const std::string& key, const Value& v,
                  CMPIValueState extraState) {
  CMPIData d{};
  d.type = v.type;
  d.state = extraState;
  // A reference or instance without a target counts as null even if its null flag is clear. The
  // declared type and the extra state bits are kept, so the caller still learns what kind of value
  // is absent.
  if (v.null || (v.type == CMPI_ref && !v.ref) || (v.type == CMPI_instance && !v.instance)) {
    d.state = static_cast<CMPIValueState>(d.state | CMPI_nullValue);
    return d;
  }
  if (v.IsArray()) {
    // An empty array still gets a view and is not reported as null.
    d.value.array = As<CMPIArray>(ViewFor(container, key, v));
    return d;
  }
  switch (v.type) {
    case CMPI_string:
      d.value.string = As<CMPIString>(ViewFor(container, key, v));
      break;
    case CMPI_ref:
      d.value.ref = As<CMPIObjectPath>(ViewFor(container, key, v));
      break;
    case CMPI_instance:
      d.value.inst = As<CMPIInstance>(ViewFor(container, key, v));
      break;
    case CMPI_dateTime:
      d.value.dateTime = As<CMPIDateTime>(ViewFor(container, key, v));
      break;
    case CMPI_boolean:
      // Booleans, char16 and unsigned integers are held in u, signed integers in s and reals in r.
      // The casts narrow without a range check, so the held value must already fit: 300 held as a
      // uint8 would come out as 44.
      d.value.boolean = static_cast<CMPIBoolean>(v.u);
      break;
    case CMPI_char16:
      d.value.char16 = static_cast<CMPIChar16>(v.u);
      break;
    case CMPI_uint8:
      d.value.uint8 = static_cast<CMPIUint8>(v.u);
      break;
    case CMPI_uint16:
      d.value.uint16 = static_cast<CMPIUint16>(v.u);
      break;
    case CMPI_uint32:
      d.value.uint32 = static_cast<CMPIUint32>(v.u);
      break;
    case CMPI_uint64:
      d.value.uint64 = v.u;
      break;
    case CMPI_sint8:
      d.value.sint8 = static_cast<CMPISint8>(v.s);
      break;
    case CMPI_sint16:
      d.value.sint16 = static_cast<CMPISint16>(v.s);
      break;
    case CMPI_sint32:
      d.value.sint32 = static_cast<CMPISint32>(v.s);
      break;
    case CMPI_sint64:
      d.value.sint64 = v.s;
      break;
    case CMPI_real32:
      d.value.real32 = static_cast<CMPIReal32>(v.r);
      break;
    case CMPI_real64:
      d.value.real64 = v.r;
      break;
    default:
      // A type with no case above goes out as null, so the caller does not read the zeroed union
      // as a value.
      d.state = static_cast<CMPIValueState>(d.state | CMPI_nullValue);
      break;
  }
  return d;
}

Instance InstanceOf(Node* node) {
  const auto* p = static_cast<const InstancePayload*>(node->payload.get());
  Instance inst = p->instance;
  // The path is worked out by the object manager and set on the copy only; the node's stored
  // instance stays as it was.
  inst.path = node->om->PathOf(inst);
  return inst;
}

Value ValueOf(Node* node) {
  // The kind decides which payload type the unchecked casts assume, so a node's kind and payload
  // must agree.
  switch (node->kind) {
    case Kind::String: {
      const char* text = static_cast<const StringPayload*>(node->payload.get())->text;
      // A string object without text becomes a null that still has the string type.
      return text ? Value::String(text) : Value::Null(CMPI_string);
    }
    case Kind::ObjectPath:
      return Value::Ref(static_cast<const PathPayload*>(node->payload.get())->path);
    case Kind::Instance:
      return Value::Embedded(InstanceOf(node));
    case Kind::Array:
      return static_cast<const ArrayPayload*>(node->payload.get())->array;
    case Kind::DateTime:
      return Value::DateTime(static_cast<const DateTimePayload*>(node->payload.get())->text);
    case Kind::Enumeration:
      return static_cast<const EnumerationPayload*>(node->payload.get())->items;
    default:
      return Value::Null(CMPI_null);
  }
}

namespace {

// Reads an encapsulated value: the object must be ours, of the kind, alive.
CMPIrc ReadObject(const void* handle, Kind kind, CMPIType type, Value& out, const char* function) {
  bool bad = false;
  Node* node = Arg(handle, kind, function, &bad);
  if (bad) return CMPI_RC_ERR_INVALID_HANDLE;
  // Arg returns no node both for a bad handle and for an acceptable null one, and the flag tells
  // them apart. A null handle becomes a null of the declared type; a bad one leaves out untouched.
  out = node ? ValueOf(node) : Value::Null(type);
  return CMPI_RC_OK;
}

}  // namespace

// Callers should check the return code before using out: an invalid handle or unsupported type
// leaves it unchanged, while an array type mismatch is found only after it was overwritten.
CMPIrc ReadValue(const CMPIValue* value, CMPIType type, Value& out, const char* function) {
  if (type == CMPI_chars) {
    // For CMPI_chars the value pointer is the character text itself, as
    // in CMSetProperty(inst, "Name", "text", CMPI_chars).
    const char* text = reinterpret_cast<const char*>(value);
    out = text ? Value::String(text) : Value::Null(CMPI_string);
    return CMPI_RC_OK;
  }
  if (type == CMPI_null) {
    out = Value::Null(CMPI_null);
    return CMPI_RC_OK;
  }
  // A missing value pointer is a null of the declared type, not an error. This test must precede
  // every read through the pointer below.
  if (!value) {
    out = Value::Null(type);
    return CMPI_RC_OK;
  }
  if (type & CMPI_ARRAY) {
    CMPIrc rc = ReadObject(value->array, Kind::Array, type, out, function);
    // The array's own type must equal the declared one: an array of CMPI_uint32 passed as
    // CMPI_uint16A is refused. An empty array passes whatever its type and keeps that type, and
    // CMPI_charsA is exempt from the comparison.
    if (rc == CMPI_RC_OK && !out.null && type != CMPI_charsA && out.type != type &&
        !out.elements.empty())
      return CMPI_RC_ERR_TYPE_MISMATCH;
    // A live array object may itself hold a null value, which takes the declared type here.
    if (rc == CMPI_RC_OK && out.null) out = Value::Null(type);
    return rc;
  }
  switch (type) {
    case CMPI_string:
      return ReadObject(value->string, Kind::String, type, out, function);
    case CMPI_ref:
      return ReadObject(value->ref, Kind::ObjectPath, type, out, function);
    case CMPI_instance:
      return ReadObject(value->inst, Kind::Instance, type, out, function);
    case CMPI_dateTime:
      return ReadObject(value->dateTime, Kind::DateTime, type, out, function);
    case CMPI_boolean:
      // Any nonzero byte counts as true, so 2 is stored as true.
      out = Value::Boolean(value->boolean != 0);
      return CMPI_RC_OK;
    case CMPI_char16:
      // The exact type is stored beside the widened number, so MakeData can later pick the same
      // union member and narrow it back without loss.
      out = Value::Unsigned(type, value->char16);
      return CMPI_RC_OK;
    case CMPI_uint8:
      out = Value::Unsigned(type, value->uint8);
      return CMPI_RC_OK;
    case CMPI_uint16:
      out = Value::Unsigned(type, value->uint16);
      return CMPI_RC_OK;
    case CMPI_uint32:
      out = Value::Unsigned(type, value->uint32);
      return CMPI_RC_OK;
    case CMPI_uint64:
      out = Value::Unsigned(type, value->uint64);
      return CMPI_RC_OK;
    case CMPI_sint8:
      out = Value::Signed(type, value->sint8);
      return CMPI_RC_OK;
    case CMPI_sint16:
      out = Value::Signed(type, value->sint16);
      return CMPI_RC_OK;
    case CMPI_sint32:
      out = Value::Signed(type, value->sint32);
      return CMPI_RC_OK;
    case CMPI_sint64:
      out = Value::Signed(type, value->sint64);
      return CMPI_RC_OK;
    case CMPI_real32:
      // Widening a real32 to double is exact, so casting it back in MakeData gives the same
      // number.
      out = Value::Real(type, value->real32);
      return CMPI_RC_OK;
    case CMPI_real64:
      out = Value::Real(type, value->real64);
      return CMPI_RC_OK;
    default:
      return CMPI_RC_ERR_NOT_SUPPORTED;
  }
}

}  // namespace testcimom::detail
