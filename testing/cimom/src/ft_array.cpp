// Function table of CMPIArray: elements are held as plain values; what
// getElementAt hands out belongs to the array.
#include "internal.h"

namespace testcimom::detail {
namespace {

// The table functions enter through the handle, which yields the node or an error, and then work
// on the one Value in its payload. Reading an element wraps a copy of it under a key made from its
// index, while setting one replaces the stored value and raises the node's version. The array
// keeps its size: an index past the end is an error for both. An array without an element type
// takes the type of the first value stored in it.
Value& Elements(Node* n) { return static_cast<ArrayPayload*>(n->payload.get())->array; }

CMPIStatus ArrayRelease(CMPIArray* ar) { return ReleaseObject(ar, Kind::Array, "Array.release"); }

CMPIArray* ArrayClone(const CMPIArray* ar, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIArray* {
    Node* n = Enter(ar, Kind::Array, "Array.clone", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // The clone is a separate array in the same object manager, made from the elements as they are
    // now.
    return As<CMPIArray>(NewArray(*n->om, Elements(n)));
  });
}

CMPICount ArrayGetSize(const CMPIArray* ar, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPICount {
    Node* n = Enter(ar, Kind::Array, "Array.getSize", rc);
    if (!n) return 0;
    SetOk(rc);
    return static_cast<CMPICount>(Elements(n).elements.size());
  });
}

CMPIType ArrayGetSimpleType(const CMPIArray* ar, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIType {
    Node* n = Enter(ar, Kind::Array, "Array.getSimpleType", rc);
    if (!n) return CMPI_null;
    SetOk(rc);
    return Elements(n).ElementType();
  });
}

CMPIData ArrayGetElementAt(const CMPIArray* ar, CMPICount index, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(ar, Kind::Array, "Array.getElementAt", rc);
    if (!n) return NotFoundData();
    Value& array = Elements(n);
    if (index >= array.elements.size()) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NO_SUCH_PROPERTY, "array index out of range");
      return NotFoundData();
    }
    SetOk(rc);
    Value element = array.elements[index];
    // A null element is reported with the array's element type, so the caller still learns what
    // would be there. The change is made on a copy and leaves the stored element alone.
    if (element.null) element.type = array.ElementType();
    return MakeData(n, IndexKey("e:", index), element);
  });
}

CMPIStatus ArraySetElementAt(const CMPIArray* ar, CMPICount index, const CMPIValue* value,
                             CMPIType type) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(ar, Kind::Array, "Array.setElementAt", &rc);
    if (!n) return rc;
    Value& array = Elements(n);
    if (index >= array.elements.size())
      return MakeStatus(n->om, CMPI_RC_ERR_NO_SUCH_PROPERTY, "array index out of range");
    CMPIType element = array.ElementType();
    // Character pointers are stored as strings, so they count as CMPI_string in the type check.
    // ReadValue below still needs the original type, since that tells which member of the value to
    // read.
    CMPIType given = type == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : type;
    if (element != CMPI_null && given != element)
      return MakeStatus(
          n->om, CMPI_RC_ERR_TYPE_MISMATCH,
          "element of type " + TypeName(given) + " set in an array of " + TypeName(element));
    Value v;
    CMPIrc read = ReadValue(value, type, v, "Array.setElementAt");
    if (read != CMPI_RC_OK) return MakeStatus(n->om, read, "value cannot be stored");
    // This happens after the value was read, so a failed set leaves the array untyped. A first
    // CMPI_uint32, for example, makes it a CMPI_uint32 array.
    if (element == CMPI_null) array.type = static_cast<CMPIType>(given | CMPI_ARRAY);
    array.elements[index] = std::move(v);
    ++n->version;
    return Ok();
  });
}

}  // namespace

// The entries are matched to the table by position, so their order must stay that of CMPIArrayFT.
const CMPIArrayFT kArrayFT = {CMPICurrentVersion, ArrayRelease,      ArrayClone,       ArrayGetSize,
                              ArrayGetSimpleType, ArrayGetElementAt, ArraySetElementAt};

}  // namespace testcimom::detail
