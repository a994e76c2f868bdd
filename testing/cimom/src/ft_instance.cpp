// Function table of CMPIInstance: properties copied when set and handed out
// as the instance's own; the path, the one the repository's keys give, is a
// new object of the caller's at every call.
#include "internal.h"

namespace testcimom::detail {
namespace {

// Reads look a property up by name or index and hand out a view of the instance's node; writes go
// through SetPropertyAs, which applies the property filter before storing. Setting a filter also
// strips the properties already there that it does not admit. The path is not a view: it is
// computed anew from the instance's current content. Setting a path works the other way and writes
// its keys into the properties.
InstancePayload& Data(Node* n) { return *static_cast<InstancePayload*>(n->payload.get()); }

// Without a filter every name is admitted. With one, the name must be listed, and since key names
// are added to the list when the filter is set, keys pass as well.
bool Admitted(const InstancePayload& p, std::string_view name) {
  if (!p.filtered) return true;
  for (const auto& f : p.filter) {
    if (SameName(f, name)) return true;
  }
  return false;
}

CMPIStatus InstanceRelease(CMPIInstance* inst) {
  return ReleaseObject(inst, Kind::Instance, "Instance.release");
}

CMPIInstance* InstanceClone(const CMPIInstance* inst, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIInstance* {
    Node* n = Enter(inst, Kind::Instance, "Instance.clone", rc);
    if (!n) return nullptr;
    SetOk(rc);
    Node* copy = NewInstanceNode(*n->om, Data(n).instance);
    // The filter goes along with the clone, so later sets on the copy are dropped or kept just as
    // on the original.
    Data(copy).filtered = Data(n).filtered;
    Data(copy).filter = Data(n).filter;
    return As<CMPIInstance>(copy);
  });
}

CMPIData InstanceGetProperty(const CMPIInstance* inst, const char* name, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(inst, Kind::Instance, "Instance.getProperty", rc);
    if (!n) return NotFoundData();
    const Value* v = name ? Data(n).instance.Get(name) : nullptr;
    if (!v) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NO_SUCH_PROPERTY,
                std::string("no property ") + (name ? name : "(null)"));
      return NotFoundData();
    }
    SetOk(rc);
    // Access by name uses the "p:" prefix with the lowered name, while access by index uses "pi:"
    // and "pn:", so the keys of the three do not clash.
    return MakeData(n, "p:" + Lower(name), *v);
  });
}

CMPIData InstanceGetPropertyAt(const CMPIInstance* inst, CMPICount index, CMPIString** name,
                               CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(inst, Kind::Instance, "Instance.getPropertyAt", rc);
    if (!n) return NotFoundData();
    const auto& props = Data(n).instance.properties;
    if (index >= props.size()) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NO_SUCH_PROPERTY, "property index out of range");
      return NotFoundData();
    }
    // The name is written just when asked for and when the index is valid, as a string child of
    // the instance.
    if (name) {
      *name = As<CMPIString>(View(n, IndexKey("pn:", index), [&] {
        return MakeChild(n, Kind::String, MakeStringPayload(props[index].name.c_str()));
      }));
    }
    SetOk(rc);
    return MakeData(n, IndexKey("pi:", index), props[index].value);
  });
}

CMPICount InstanceGetPropertyCount(const CMPIInstance* inst, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPICount {
    Node* n = Enter(inst, Kind::Instance, "Instance.getPropertyCount", rc);
    if (!n) return 0;
    SetOk(rc);
    return static_cast<CMPICount>(Data(n).instance.properties.size());
  });
}

// Both setters end here and differ in the function name they pass, under which the call is entered
// and can be told apart.
CMPIStatus SetPropertyAs(const CMPIInstance* inst, const char* function, const char* name,
                         const CMPIValue* value, CMPIType type) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(inst, Kind::Instance, function, &rc);
    if (!n) return rc;
    if (!name || !*name)
      return MakeStatus(n->om, CMPI_RC_ERR_INVALID_PARAMETER, "property without a name");
    Value v;
    // The value is read before the filter is consulted, so one that cannot be stored is an error
    // even for a property the filter would drop.
    CMPIrc read = ReadValue(value, type, v, function);
    if (read != CMPI_RC_OK) return MakeStatus(n->om, read, "value cannot be stored");
    // A property outside the instance's filter is dropped silently.
    if (!Admitted(Data(n), name)) return Ok();
    Data(n).instance.Set(name, std::move(v));
    ++n->version;
    return Ok();
  });
}

CMPIStatus InstanceSetProperty(const CMPIInstance* inst, const char* name, const CMPIValue* value,
                               CMPIType type) {
  return SetPropertyAs(inst, "Instance.setProperty", name, value, type);
}

// The last parameter, the origin, is left unnamed and ignored; the property is stored as by
// setProperty.
CMPIStatus InstanceSetPropertyWithOrigin(const CMPIInstance* inst, const char* name,
                                         const CMPIValue* value, const CMPIType type, const char*) {
  return SetPropertyAs(inst, "Instance.setPropertyWithOrigin", name, value, type);
}

// As SFCB does, every call makes a new path in the current request memory:
// the caller's, which it may release once, and which outlives the instance.
CMPIObjectPath* InstanceGetObjectPath(const CMPIInstance* inst, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIObjectPath* {
    Node* n = Enter(inst, Kind::Instance, "Instance.getObjectPath", rc);
    if (!n) return nullptr;
    // PathOf works on the instance's present properties, so a path fetched before a key was
    // changed does not follow the change.
    Node* path = NewPath(*n->om, n->om->PathOf(Data(n).instance));
    SetOk(rc);
    return As<CMPIObjectPath>(path);
  });
}

CMPIStatus InstanceSetPropertyFilter(CMPIInstance* inst, const char** propertyList,
                                     const char** keys) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(inst, Kind::Instance, "Instance.setPropertyFilter", &rc);
    if (!n) return rc;
    InstancePayload& p = Data(n);
    // A null list lifts the filter for later sets. Properties removed by an earlier filter are
    // gone and do not come back.
    if (!propertyList) {
      p.filtered = false;
      p.filter.clear();
      return Ok();
    }
    p.filtered = true;
    // The result is dereferenced without a test because the null list was dealt with above. The
    // keys argument may still be null, which is why the next line does test it.
    p.filter = *NameList(propertyList);
    if (auto k = NameList(keys)) p.filter.insert(p.filter.end(), k->begin(), k->end());
    // Key properties of the class are admitted even if the caller lists them nowhere; stripping
    // them would leave the instance without the values its path is made from. A name listed twice
    // does no harm, as the filter is just searched.
    for (const auto& k : n->om->KeyNames(p.instance.path.nameSpace, p.instance.path.className))
      p.filter.push_back(k);
    std::vector<Property> kept;
    // With a filter of "Name" on a class with the key "ID", the properties ID, Name and Size
    // shrink to ID and Name, in their old order. The name is tested before the property is moved
    // from.
    for (auto& prop : p.instance.properties) {
      if (Admitted(p, prop.name)) kept.push_back(std::move(prop));
    }
    p.instance.properties = std::move(kept);
    ++n->version;
    return Ok();
  });
}

CMPIStatus InstanceSetObjectPath(CMPIInstance* inst, const CMPIObjectPath* op) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(inst, Kind::Instance, "Instance.setObjectPath", &rc);
    if (!n) return rc;
    bool bad = false;
    Node* pathNode = Arg(op, Kind::ObjectPath, "Instance.setObjectPath", &bad);
    // A bad handle and a null path get different codes, so this test must come before the one for
    // a missing node, which would catch both.
    if (bad) return MakeStatus(n->om, CMPI_RC_ERR_INVALID_HANDLE, "bad object path");
    if (!pathNode) return MakeStatus(n->om, CMPI_RC_ERR_INVALID_PARAMETER, "no object path");
    const Path& path = static_cast<PathPayload*>(pathNode->payload.get())->path;
    Instance& instance = Data(n).instance;
    // The whole path is replaced, with its namespace and class name, not just the keys.
    instance.path = path;
    // The keys are written straight into the instance, past the filter, so that properties and
    // path agree. Properties that are no keys of the new path stay as they were.
    for (const auto& key : path.keys) instance.Set(key.name, key.value);
    ++n->version;
    return Ok();
  });
}

}  // namespace

// The order is that of CMPIInstanceFT, and a function put in the wrong place may still compile if
// its signature fits. setPropertyWithOrigin therefore stands last, away from setProperty.
const CMPIInstanceFT kInstanceFT = {
    CMPICurrentVersion,
    InstanceRelease,
    InstanceClone,
    InstanceGetProperty,
    InstanceGetPropertyAt,
    InstanceGetPropertyCount,
    InstanceSetProperty,
    InstanceGetObjectPath,
    InstanceSetPropertyFilter,
    InstanceSetObjectPath,
    InstanceSetPropertyWithOrigin,
};

}  // namespace testcimom::detail
