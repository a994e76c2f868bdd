// Function tables of CMPIArgs and CMPIContext: named values, copied when
// added; what the getters hand out belongs to the container.
#include "internal.h"

namespace testcimom::detail {
namespace {

// Args and contexts share one payload, a list of named values in the order they were added. The
// generic functions do the work, and the thin wrappers below supply the kind to check the handle
// against, the name the call is counted under and the error code for a missing entry. Names are
// matched with SameName, so adding a name that is already there replaces its value. Getters build
// what they return as views of the container's node, under keys whose prefix tells the access
// apart.
std::vector<Property>& Entries(Node* n) {
  return static_cast<EntriesPayload*>(n->payload.get())->entries;
}

Property* Find(Node* n, std::string_view name) {
  for (auto& e : Entries(n)) {
    if (SameName(e.name, name)) return &e;
  }
  return nullptr;
}

// Nothing is changed until the handle, the name and the value have all been accepted, so a failed
// add leaves the entries and the version as they were.
CMPIStatus Add(const void* handle, Kind kind, const char* function, const char* name,
               const CMPIValue* value, CMPIType type) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(handle, kind, function, &rc);
    if (!n) return rc;
    if (!name) return MakeStatus(n->om, CMPI_RC_ERR_INVALID_PARAMETER, "no name");
    Value v;
    CMPIrc read = ReadValue(value, type, v, function);
    if (read != CMPI_RC_OK) return MakeStatus(n->om, read, "value cannot be stored");
    // A replaced entry keeps its position, so the indexes seen by GetAt do not shift, and the
    // count stays the same. The name also keeps the spelling it was first added with.
    if (Property* e = Find(n, name)) {
      e->value = std::move(v);
    } else {
      Entries(n).push_back(Property{name, std::move(v)});
    }
    ++n->version;
    return Ok();
  });
}

// The code for a missing entry is a parameter because the two tables differ: args report
// CMPI_RC_ERR_NOT_FOUND, contexts CMPI_RC_ERR_NO_SUCH_PROPERTY.
CMPIData Get(const void* handle, Kind kind, const char* function, const char* name, CMPIrc missing,
             CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(handle, kind, function, rc);
    if (!n) return NotFoundData();
    Property* e = name ? Find(n, name) : nullptr;
    if (!e) {
      // A null name ends up here as well. It is replaced by a text, because building a std::string
      // from a null pointer is undefined.
      SetStatus(rc, n->om, missing, std::string("no entry ") + (name ? name : "(null)"));
      return NotFoundData();
    }
    SetOk(rc);
    // The name is lowered so that different spellings of one entry share a key, in step with the
    // lookup. The prefix keeps it apart from the "n:" and "i:" keys of GetAt.
    return MakeData(n, "v:" + Lower(name), e->value);
  });
}

CMPIData GetAt(const void* handle, Kind kind, const char* function, CMPICount index,
               CMPIString** name, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(handle, kind, function, rc);
    if (!n) return NotFoundData();
    auto& entries = Entries(n);
    if (index >= entries.size()) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NO_SUCH_PROPERTY, "index out of range");
      return NotFoundData();
    }
    const Property& e = entries[index];
    // The name is optional, and it is set just for a valid index; on an error the caller's pointer
    // keeps its old value. The string is a child of the container's node.
    if (name) {
      *name = As<CMPIString>(View(n, IndexKey("n:", index), [&] {
        return MakeChild(n, Kind::String, MakeStringPayload(e.name.c_str()));
      }));
    }
    SetOk(rc);
    return MakeData(n, IndexKey("i:", index), e.value);
  });
}

CMPICount Count(const void* handle, Kind kind, const char* function, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPICount {
    Node* n = Enter(handle, kind, function, rc);
    if (!n) return 0;
    SetOk(rc);
    return static_cast<CMPICount>(Entries(n).size());
  });
}

// T and kind must name the same CMPI type, since As<T> is applied to a node made with that kind.
// The wrappers keep the two in step.
template <class T>
T* Clone(const void* handle, Kind kind, const char* function, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> T* {
    Node* n = Enter(handle, kind, function, rc);
    if (!n) return nullptr;
    SetOk(rc);
    return As<T>(NewEntries(*n->om, kind, Entries(n)));
  });
}

CMPIStatus ArgsRelease(CMPIArgs* as) { return ReleaseObject(as, Kind::Args, "Args.release"); }
CMPIArgs* ArgsClone(const CMPIArgs* as, CMPIStatus* rc) {
  return Clone<CMPIArgs>(as, Kind::Args, "Args.clone", rc);
}
// The handle is const, as the CMPI table demands, yet the entry is added to the node behind it.
CMPIStatus ArgsAddArg(const CMPIArgs* as, const char* name, const CMPIValue* value,
                      const CMPIType type) {
  return Add(as, Kind::Args, "Args.addArg", name, value, type);
}
CMPIData ArgsGetArg(const CMPIArgs* as, const char* name, CMPIStatus* rc) {
  return Get(as, Kind::Args, "Args.getArg", name, CMPI_RC_ERR_NOT_FOUND, rc);
}
CMPIData ArgsGetArgAt(const CMPIArgs* as, CMPICount index, CMPIString** name, CMPIStatus* rc) {
  return GetAt(as, Kind::Args, "Args.getArgAt", index, name, rc);
}
CMPICount ArgsGetArgCount(const CMPIArgs* as, CMPIStatus* rc) {
  return Count(as, Kind::Args, "Args.getArgCount", rc);
}

CMPIStatus ContextRelease(CMPIContext* ctx) {
  return ReleaseObject(ctx, Kind::Context, "Context.release");
}
CMPIContext* ContextClone(const CMPIContext* ctx, CMPIStatus* rc) {
  return Clone<CMPIContext>(ctx, Kind::Context, "Context.clone", rc);
}
CMPIData ContextGetEntry(const CMPIContext* ctx, const char* name, CMPIStatus* rc) {
  return Get(ctx, Kind::Context, "Context.getEntry", name, CMPI_RC_ERR_NO_SUCH_PROPERTY, rc);
}
CMPIData ContextGetEntryAt(const CMPIContext* ctx, CMPICount index, CMPIString** name,
                           CMPIStatus* rc) {
  return GetAt(ctx, Kind::Context, "Context.getEntryAt", index, name, rc);
}
CMPICount ContextGetEntryCount(const CMPIContext* ctx, CMPIStatus* rc) {
  return Count(ctx, Kind::Context, "Context.getEntryCount", rc);
}
CMPIStatus ContextAddEntry(const CMPIContext* ctx, const char* name, const CMPIValue* value,
                           const CMPIType type) {
  return Add(ctx, Kind::Context, "Context.addEntry", name, value, type);
}

}  // namespace

// Entries are matched by position. The adding function comes before the getters here but last in
// the context table below, so one list cannot be copied from the other.
const CMPIArgsFT kArgsFT = {CMPICurrentVersion, ArgsRelease,  ArgsClone,      ArgsAddArg,
                            ArgsGetArg,         ArgsGetArgAt, ArgsGetArgCount};

const CMPIContextFT kContextFT = {CMPICurrentVersion, ContextRelease,    ContextClone,
                                  ContextGetEntry,    ContextGetEntryAt, ContextGetEntryCount,
                                  ContextAddEntry};

}  // namespace testcimom::detail
