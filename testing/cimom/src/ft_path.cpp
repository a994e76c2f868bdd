// Function table of CMPIObjectPath: namespace, host, class and keys; key
// names are matched case-blind, key values copied when added.
#include "internal.h"

namespace testcimom::detail {
namespace {

// Runs the calls made through a CMPIObjectPath handle. Apart from release, each one passes Enter,
// which yields the handle's node or fills in the status, and then works on the Path in the node's
// payload. Setters bump the node's version; getters hand out objects cached under a key and that
// version, so the next getter after a change builds a fresh one. Objects from getters belong to
// the path, while clone and toString give objects the caller owns.
Path& PathIn(Node* n) { return static_cast<PathPayload*>(n->payload.get())->path; }

// A container-owned string view of one text member of the path.
CMPIString* TextView(Node* n, const char* key, const std::string& text) {
  // While the version is unchanged, repeated calls return the same string object. A stale one is
  // replaced in the view table but not released here, so a pointer taken before a change keeps its
  // old text until it or the path is released.
  return As<CMPIString>(
      View(n, key, [&] { return MakeChild(n, Kind::String, MakeStringPayload(text.c_str())); }));
}

CMPIStatus PathRelease(CMPIObjectPath* op) {
  return ReleaseObject(op, Kind::ObjectPath, "ObjectPath.release");
}

CMPIObjectPath* PathClone(const CMPIObjectPath* op, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIObjectPath* {
    Node* n = Enter(op, Kind::ObjectPath, "ObjectPath.clone", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // NewPath takes the Path by value, so later changes to either path do not show in the other.
    // The clone goes into the calling thread's current arena, which need not be the one holding
    // the source.
    return As<CMPIObjectPath>(NewPath(*n->om, PathIn(n)));
  });
}

// Sets one text member of the path.
CMPIStatus SetText(CMPIObjectPath* op, const char* function, const char* text,
                   std::string Path::*member) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(op, Kind::ObjectPath, function, &rc);
    if (!n) return rc;
    // NULL is stored as an empty text, so the matching getter then returns an empty string.
    PathIn(n).*member = text ? text : "";
    // This outdates every view of the path, not just the changed member's. A namespace view made
    // at version 0 no longer matches once the path is at 1, so the next getNameSpace builds a new
    // string.
    ++n->version;
    return Ok();
  });
}

CMPIString* GetText(const CMPIObjectPath* op, const char* function, const char* key,
                    std::string Path::*member, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    Node* n = Enter(op, Kind::ObjectPath, function, rc);
    if (!n) return nullptr;
    SetOk(rc);
    return TextView(n, key, PathIn(n).*member);
  });
}

CMPIStatus PathSetNameSpace(CMPIObjectPath* op, const char* ns) {
  return SetText(op, "ObjectPath.setNameSpace", ns, &Path::nameSpace);
}
CMPIString* PathGetNameSpace(const CMPIObjectPath* op, CMPIStatus* rc) {
  return GetText(op, "ObjectPath.getNameSpace", "ns", &Path::nameSpace, rc);
}
CMPIStatus PathSetHostname(CMPIObjectPath* op, const char* hn) {
  return SetText(op, "ObjectPath.setHostname", hn, &Path::host);
}
CMPIString* PathGetHostname(const CMPIObjectPath* op, CMPIStatus* rc) {
  return GetText(op, "ObjectPath.getHostname", "host", &Path::host, rc);
}
CMPIStatus PathSetClassName(CMPIObjectPath* op, const char* cn) {
  return SetText(op, "ObjectPath.setClassName", cn, &Path::className);
}
CMPIString* PathGetClassName(const CMPIObjectPath* op, CMPIStatus* rc) {
  return GetText(op, "ObjectPath.getClassName", "class", &Path::className, rc);
}

CMPIStatus PathAddKey(CMPIObjectPath* op, const char* name, const CMPIValue* value,
                      const CMPIType type) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(op, Kind::ObjectPath, "ObjectPath.addKey", &rc);
    if (!n) return rc;
    if (!name || !*name)
      return MakeStatus(n->om, CMPI_RC_ERR_INVALID_PARAMETER, "key without a name");
    // The value is read into a local first, so one that cannot be stored leaves both the keys and
    // the version as they were.
    Value v;
    CMPIrc read = ReadValue(value, type, v, "ObjectPath.addKey");
    if (read != CMPI_RC_OK) return MakeStatus(n->om, read, "key value cannot be stored");
    PathIn(n).SetKey(name, std::move(v));
    ++n->version;
    return Ok();
  });
}

CMPIData PathGetKey(const CMPIObjectPath* op, const char* name, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(op, Kind::ObjectPath, "ObjectPath.getKey", rc);
    if (!n) return NotFoundData();
    // A NULL name counts as not found. The message below spells it (null), since a std::string
    // must not be built from a null pointer.
    const Value* v = name ? PathIn(n).Key(name) : nullptr;
    if (!v) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NOT_FOUND,
                std::string("no key ") + (name ? name : "(null)"));
      return NotFoundData();
    }
    SetOk(rc);
    // Lowering the name lets Name and NAME share the view k:name, in line with the case-blind
    // match.
    return MakeData(n, "k:" + Lower(name), *v, CMPI_keyValue);
  });
}

CMPIData PathGetKeyAt(const CMPIObjectPath* op, CMPICount index, CMPIString** name,
                      CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(op, Kind::ObjectPath, "ObjectPath.getKeyAt", rc);
    if (!n) return NotFoundData();
    const auto& keys = PathIn(n).keys;
    // The index is unsigned, so one test is enough: with two keys, 0 and 1 pass and 2 is refused;
    // a path without keys refuses 0. On refusal *name is left unwritten.
    if (index >= keys.size()) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NO_SUCH_PROPERTY, "key index out of range");
      return NotFoundData();
    }
    // Name and value need separate view keys, kn:1 and ki:1 for index 1. Under a shared key the
    // value lookup could be answered with the name's string object.
    if (name) *name = TextView(n, IndexKey("kn:", index).c_str(), keys[index].name);
    SetOk(rc);
    return MakeData(n, IndexKey("ki:", index), keys[index].value, CMPI_keyValue);
  });
}

CMPICount PathGetKeyCount(const CMPIObjectPath* op, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPICount {
    Node* n = Enter(op, Kind::ObjectPath, "ObjectPath.getKeyCount", rc);
    if (!n) return 0;
    SetOk(rc);
    return static_cast<CMPICount>(PathIn(n).keys.size());
  });
}

CMPIStatus CopyFrom(CMPIObjectPath* op, const CMPIObjectPath* src, const char* function,
                    bool host) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(op, Kind::ObjectPath, function, &rc);
    if (!n) return rc;
    bool bad = false;
    Node* s = Arg(src, Kind::ObjectPath, function, &bad);
    // The node is NULL both for an absent source and for a released or wrong-kind one. Only the
    // flag tells them apart, so it has to be tested first.
    if (bad) return MakeStatus(n->om, CMPI_RC_ERR_INVALID_HANDLE, "bad source path");
    if (!s) return MakeStatus(n->om, CMPI_RC_ERR_INVALID_PARAMETER, "no source path");
    PathIn(n).nameSpace = PathIn(s).nameSpace;
    if (host) PathIn(n).host = PathIn(s).host;
    ++n->version;
    return Ok();
  });
}

CMPIStatus PathSetNameSpaceFromObjectPath(CMPIObjectPath* op, const CMPIObjectPath* src) {
  return CopyFrom(op, src, "ObjectPath.setNameSpaceFromObjectPath", false);
}
CMPIStatus PathSetHostAndNameSpaceFromObjectPath(CMPIObjectPath* op, const CMPIObjectPath* src) {
  return CopyFrom(op, src, "ObjectPath.setHostAndNameSpaceFromObjectPath", true);
}

// Qualifiers are not kept by this object manager.
CMPIData NoQualifier(const CMPIObjectPath* op, const char* function, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(op, Kind::ObjectPath, function, rc);
    if (!n) return NotFoundData();
    // Enter comes first, so a bad handle reports its own error and only a live path gets this
    // answer.
    SetStatus(rc, n->om, CMPI_RC_ERR_NOT_SUPPORTED, "qualifiers are not supported");
    return NotFoundData();
  });
}
CMPIData PathGetClassQualifier(const CMPIObjectPath* op, const char*, CMPIStatus* rc) {
  return NoQualifier(op, "ObjectPath.getClassQualifier", rc);
}
CMPIData PathGetPropertyQualifier(const CMPIObjectPath* op, const char*, const char*,
                                  CMPIStatus* rc) {
  return NoQualifier(op, "ObjectPath.getPropertyQualifier", rc);
}
CMPIData PathGetMethodQualifier(const CMPIObjectPath* op, const char*, const char*,
                                CMPIStatus* rc) {
  return NoQualifier(op, "ObjectPath.getMethodQualifier", rc);
}
CMPIData PathGetParameterQualifier(const CMPIObjectPath* op, const char*, const char*, const char*,
                                   CMPIStatus* rc) {
  return NoQualifier(op, "ObjectPath.getParameterQualifier", rc);
}

CMPIString* PathToString(const CMPIObjectPath* op, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    Node* n = Enter(op, Kind::ObjectPath, "ObjectPath.toString", rc);
    if (!n) return nullptr;
    SetOk(rc);
    return As<CMPIString>(NewString(*n->om, ToText(PathIn(n)).c_str()));
  });
}

}  // namespace

// Entries are matched to the table's members by position, so their order must follow
// CMPIObjectPathFT.
const CMPIObjectPathFT kObjectPathFT = {
    CMPICurrentVersion,
    PathRelease,
    PathClone,
    PathSetNameSpace,
    PathGetNameSpace,
    PathSetHostname,
    PathGetHostname,
    PathSetClassName,
    PathGetClassName,
    PathAddKey,
    PathGetKey,
    PathGetKeyAt,
    PathGetKeyCount,
    PathSetNameSpaceFromObjectPath,
    PathSetHostAndNameSpaceFromObjectPath,
    PathGetClassQualifier,
    PathGetPropertyQualifier,
    PathGetMethodQualifier,
    PathGetParameterQualifier,
    PathToString,
};

}  // namespace testcimom::detail
