// The broker's up-calls (CMPIBrokerFT): instance operations over the
// repository and the class provider's "getallchildren" method.
#include "internal.h"

namespace testcimom::detail {
namespace {

// InvokeMethod compares the path's class name with this one, and no other class has methods here.
constexpr const char* kClassProvider = "$ClassProvider$";

// The path argument of an up-call; NULL with *rc set when missing or bad.
const Path* PathArg(ObjectManager::Impl* om, const CMPIObjectPath* op, const char* function,
                    CMPIStatus* rc) {
  // `bad` is set when a handle was given but is unusable; without it the path was simply missing.
  // The two cases get different status codes.
  bool bad = false;
  Node* n = Arg(op, Kind::ObjectPath, function, &bad);
  if (!n) {
    SetStatus(rc, om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
              "no object path");
    return nullptr;
  }
  // Points into the object path's own payload, without a copy, so it is valid only as long as `op`
  // is. The up-calls use it within the one call.
  return &static_cast<PathPayload*>(n->payload.get())->path;
}

// Deep inheritance as the context's invocation flags say (0 without context).
bool DeepInheritance(const CMPIContext* ctx, const char* function) {
  // No `bad` flag is passed: a missing or unusable context means no deep inheritance and does not
  // fail the up-call.
  Node* n = Arg(ctx, Kind::Context, function);
  if (!n) return false;
  for (const auto& e : static_cast<EntriesPayload*>(n->payload.get())->entries) {
    // Null entries are passed over, so the first entry of that name with a value decides and later
    // ones are not read.
    if (!SameName(e.name, CMPIInvocationFlags) || e.value.null) continue;
    // An integer value is kept in `s` or `u` according to its type, and a provider may have added
    // the flags as either. Both become unsigned, so that one bit test serves them; other flags set
    // beside the deep bit do not matter.
    std::uint64_t flags =
        IsSignedInteger(e.value.type) ? static_cast<std::uint64_t>(e.value.s) : e.value.u;
    return (flags & CMPI_FLAG_DeepInheritance) != 0;
  }
  return false;
}

// Gives the new thread its own context with a copy of the entries, so it does not depend on the
// original context. There is no status argument, so null stands for a refused call as well as for
// an unusable context.
CMPIContext* PrepareAttachThread(const CMPIBroker* mb, const CMPIContext* ctx) {
  return Guarded(nullptr, [&]() -> CMPIContext* {
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.prepareAttachThread", nullptr);
    if (!om) return nullptr;
    Node* n = Arg(ctx, Kind::Context, "Broker.prepareAttachThread");
    if (!n) return nullptr;
    return As<CMPIContext>(
        NewEntries(*om, Kind::Context, static_cast<EntriesPayload*>(n->payload.get())->entries));
  });
}

CMPIStatus AttachThread(const CMPIBroker* mb, const CMPIContext*) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    // Attaching takes nothing from the context here. The result of EnterBroker is ignored because
    // `rc` already holds the outcome: OK, or the refusal.
    EnterBroker(mb, "Broker.attachThread", &rc);
    return rc;
  });
}

CMPIStatus DetachThread(const CMPIBroker* mb, const CMPIContext*) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    EnterBroker(mb, "Broker.detachThread", &rc);
    return rc;
  });
}

// Up-calls this object manager does not serve: rc 7.
CMPIStatus NotSupportedStatus(const CMPIBroker* mb, const char* function) {
  // The function name serves twice, for the count and for the message, for example
  // "Broker.setProperty is not supported".
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    ObjectManager::Impl* om = EnterBroker(mb, function, &rc);
    if (!om) return rc;
    return MakeStatus(om, CMPI_RC_ERR_NOT_SUPPORTED, std::string(function) + " is not supported");
  });
}

// The counterpart for up-calls that return an enumeration: the result is null in every case, and
// the reason is in *rc.
CMPIEnumeration* NotSupportedEnumeration(const CMPIBroker* mb, const char* function,
                                         CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIEnumeration* {
    ObjectManager::Impl* om = EnterBroker(mb, function, rc);
    if (om)
      SetStatus(rc, om, CMPI_RC_ERR_NOT_SUPPORTED, std::string(function) + " is not supported");
    return nullptr;
  });
}

CMPIStatus DeliverIndication(const CMPIBroker* mb, const CMPIContext*, const char*,
                             const CMPIInstance*) {
  return NotSupportedStatus(mb, "Broker.deliverIndication");
}

// Common body of the two enumeration up-calls. `names` decides three things together: no property
// filter, paths instead of instances as items, and the element type of the array.
CMPIEnumeration* Enumerate(const CMPIBroker* mb, const CMPIContext* ctx, const CMPIObjectPath* op,
                           const char** properties, bool names, const char* function,
                           CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIEnumeration* {
    ObjectManager::Impl* om = EnterBroker(mb, function, rc);
    if (!om) return nullptr;
    const Path* path = PathArg(om, op, function, rc);
    // PathArg has already set *rc, so the null can be returned without touching the status.
    if (!path) return nullptr;
    std::vector<Instance> found;
    std::string message;
    // The repository fills `found` and, on failure, `message`. For names the property list is left
    // out, as only the paths are used afterwards.
    CMPIrc code = om->Enumerate(path->nameSpace, path->className, DeepInheritance(ctx, function),
                                names ? std::nullopt : NameList(properties), found, message);
    if (code != CMPI_RC_OK) {
      SetStatus(rc, om, code, message);
      return nullptr;
    }
    std::vector<Value> items;
    items.reserve(found.size());
    // The loop variable is a non-const reference so that whole instances can be moved out of
    // `found`, which is not used again. For names only the path is taken.
    for (auto& inst : found)
      items.push_back(names ? Value::Ref(inst.path) : Value::Embedded(std::move(inst)));
    SetOk(rc);
    // No matches give an empty enumeration with an OK status, not null, so a caller must not take
    // null for "none found".
    return As<CMPIEnumeration>(
        NewEnumeration(*om, Value::Array(names ? CMPI_ref : CMPI_instance, std::move(items))));
  });
}

CMPIEnumeration* EnumerateInstanceNames(const CMPIBroker* mb, const CMPIContext* ctx,
                                        const CMPIObjectPath* op, CMPIStatus* rc) {
  return Enumerate(mb, ctx, op, nullptr, true, "Broker.enumerateInstanceNames", rc);
}

CMPIEnumeration* EnumerateInstances(const CMPIBroker* mb, const CMPIContext* ctx,
                                    const CMPIObjectPath* op, const char** properties,
                                    CMPIStatus* rc) {
  return Enumerate(mb, ctx, op, properties, false, "Broker.enumerateInstances", rc);
}

CMPIInstance* GetInstance(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                          const char** properties, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIInstance* {
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.getInstance", rc);
    if (!om) return nullptr;
    const Path* path = PathArg(om, op, "Broker.getInstance", rc);
    if (!path) return nullptr;
    Instance found;
    std::string message;
    // The whole path is passed on, keys included, because it has to name one instance. The context
    // is not used here, so its flags have no influence.
    CMPIrc code = om->Get(*path, NameList(properties), found, message);
    if (code != CMPI_RC_OK) {
      SetStatus(rc, om, code, message);
      return nullptr;
    }
    SetOk(rc);
    return As<CMPIInstance>(NewInstanceNode(*om, std::move(found)));
  });
}

CMPIObjectPath* CreateInstance(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                               const CMPIInstance* inst, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIObjectPath* {
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.createInstance", rc);
    if (!om) return nullptr;
    const Path* path = PathArg(om, op, "Broker.createInstance", rc);
    if (!path) return nullptr;
    bool bad = false;
    Node* n = Arg(inst, Kind::Instance, "Broker.createInstance", &bad);
    if (!n) {
      SetStatus(rc, om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                "no instance");
      return nullptr;
    }
    // A copy, because the namespace and class are adjusted below and the caller's instance must
    // stay as it was.
    Instance instance = static_cast<InstancePayload*>(n->payload.get())->instance;
    // The two fields follow different rules: a namespace in `op` replaces the instance's own, but
    // its class name only fills an empty one. With `op` as root/a and class X, and an instance
    // from root/b of class Y, the result is created in root/a as class Y.
    if (!path->nameSpace.empty()) instance.path.nameSpace = path->nameSpace;
    if (instance.path.className.empty()) instance.path.className = path->className;
    Path created;
    std::string message;
    // `created` receives the path that is returned to the caller; it is read only after an OK
    // code.
    CMPIrc code = om->Create(std::move(instance), created, message);
    if (code != CMPI_RC_OK) {
      SetStatus(rc, om, code, message);
      return nullptr;
    }
    SetOk(rc);
    return As<CMPIObjectPath>(NewPath(*om, std::move(created)));
  });
}

CMPIStatus ModifyInstance(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                          const CMPIInstance* inst, const char** properties) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.modifyInstance", &rc);
    if (!om) return rc;
    const Path* path = PathArg(om, op, "Broker.modifyInstance", &rc);
    // `rc` was filled by PathArg, so it is returned as it stands.
    if (!path) return rc;
    bool bad = false;
    Node* n = Arg(inst, Kind::Instance, "Broker.modifyInstance", &bad);
    if (!n)
      return MakeStatus(om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                        "no instance");
    std::string message;
    // The target is named by `op` alone. Unlike in CreateInstance, the instance is passed by
    // itself, without taking over the namespace or class from `op`. The property list goes through
    // the same NameList conversion as in GetInstance.
    CMPIrc code = om->Modify(*path, static_cast<InstancePayload*>(n->payload.get())->instance,
                             NameList(properties), message);
    return code == CMPI_RC_OK ? Ok() : MakeStatus(om, code, message);
  });
}

CMPIStatus DeleteInstance(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.deleteInstance", &rc);
    if (!om) return rc;
    const Path* path = PathArg(om, op, "Broker.deleteInstance", &rc);
    if (!path) return rc;
    std::string message;
    // Only the path is needed. A failure passes on the repository's own code and message.
    CMPIrc code = om->Delete(*path, message);
    return code == CMPI_RC_OK ? Ok() : MakeStatus(om, code, message);
  });
}

CMPIEnumeration* ExecQuery(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*,
                           const char*, const char*, CMPIStatus* rc) {
  // The arguments of this and the next four up-calls are not checked, so a missing path also ends
  // in "not supported".
  return NotSupportedEnumeration(mb, "Broker.execQuery", rc);
}
CMPIEnumeration* Associators(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*,
                             const char*, const char*, const char*, const char*, const char**,
                             CMPIStatus* rc) {
  return NotSupportedEnumeration(mb, "Broker.associators", rc);
}
CMPIEnumeration* AssociatorNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*,
                                 const char*, const char*, const char*, const char*,
                                 CMPIStatus* rc) {
  return NotSupportedEnumeration(mb, "Broker.associatorNames", rc);
}
CMPIEnumeration* References(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*,
                            const char*, const char*, const char**, CMPIStatus* rc) {
  return NotSupportedEnumeration(mb, "Broker.references", rc);
}
CMPIEnumeration* ReferenceNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*,
                                const char*, const char*, CMPIStatus* rc) {
  return NotSupportedEnumeration(mb, "Broker.referenceNames", rc);
}

// The class provider's "getallchildren": every descendant of the class named
// by "classignoreprov", in the path's namespace, into "children".
CMPIData GetAllChildren(ObjectManager::Impl* om, const Path& path, const CMPIArgs* in,
                        CMPIArgs* out, CMPIStatus* rc) {
  // Starts as a null value, and each failure below returns it unchanged; the caller finds the
  // reason in *rc.
  CMPIData result{};
  result.type = CMPI_null;
  result.state = CMPI_nullValue;
  // Both argument lists are checked before either is used. An unusable handle and a missing one
  // give the same code here, since no `bad` flag is asked for.
  Node* inNode = Arg(in, Kind::Args, "Broker.invokeMethod");
  Node* outNode = Arg(out, Kind::Args, "Broker.invokeMethod");
  if (!inNode || !outNode) {
    SetStatus(rc, om, CMPI_RC_ERR_INVALID_PARAMETER,
              "getallchildren needs input and output arguments");
    return result;
  }
  const Value* className = nullptr;
  // The loop runs to the end, so if the name occurs twice the last entry counts.
  for (const auto& e : static_cast<EntriesPayload*>(inNode->payload.get())->entries) {
    if (SameName(e.name, "classignoreprov")) className = &e.value;
  }
  // The type is tested before `text` is read further down; a null value counts as a missing
  // argument.
  if (!className || className->null || className->type != CMPI_string) {
    SetStatus(rc, om, CMPI_RC_ERR_INVALID_PARAMETER,
              "getallchildren needs the string argument classignoreprov");
    return result;
  }
  std::vector<std::string> children;
  // The namespace comes from the object path and the class from the argument. Children gives only
  // a code, so the message is put together here.
  CMPIrc code = om->Children(path.nameSpace, className->text, children);
  if (code != CMPI_RC_OK) {
    SetStatus(rc, om, code, "unknown class " + className->text + " in " + path.nameSpace);
    return result;
  }
  std::vector<Value> names;
  for (const auto& c : children) names.push_back(Value::String(c));
  auto& entries = static_cast<EntriesPayload*>(outNode->payload.get())->entries;
  Value array = Value::Array(CMPI_string, std::move(names));
  bool replaced = false;
  // An existing "children" entry keeps its place and its spelling and gets the new value, so
  // calling again with the same output list does not pile up entries. The array is copied here,
  // not moved, as more than one entry may match.
  for (auto& e : entries) {
    if (SameName(e.name, "children")) {
      e.value = array;
      replaced = true;
    }
  }
  // Here the array can be moved, because no entry took a copy. With no descendants the entry is
  // still written, holding an empty array.
  if (!replaced) entries.push_back(Property{"children", std::move(array)});
  // Goes up once for each successful call, whether the entry was replaced or added. The failures
  // above return earlier and leave both the entries and the version alone.
  ++outNode->version;
  SetOk(rc);
  // The method's own return value is a uint32 of 0; the class names travel only through the output
  // arguments.
  result.type = CMPI_uint32;
  result.state = CMPI_goodValue;
  result.value.uint32 = 0;
  return result;
}

CMPIData InvokeMethod(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                      const char* method, const CMPIArgs* in, CMPIArgs* out, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    CMPIData none = NotFoundData();
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.invokeMethod", rc);
    if (!om) return none;
    const Path* path = PathArg(om, op, "Broker.invokeMethod", rc);
    if (!path) return none;
    // The class is tested before the method, so a call on another class reports NOT_SUPPORTED
    // whatever the method is called. METHOD_NOT_FOUND appears only for the class provider.
    if (!SameName(path->className, kClassProvider)) {
      SetStatus(rc, om, CMPI_RC_ERR_NOT_SUPPORTED, "no method provider for " + path->className);
      return none;
    }
    // A null method name counts as not found, and the message shows "(null)" because a null
    // pointer must not be appended to a std::string.
    if (!method || !SameName(method, "getallchildren")) {
      SetStatus(rc, om, CMPI_RC_ERR_METHOD_NOT_FOUND,
                std::string("no method ") + (method ? method : "(null)"));
      return none;
    }
    return GetAllChildren(om, *path, in, out, rc);
  });
}

CMPIStatus SetProperty(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*, const char*,
                       const CMPIValue*, CMPIType) {
  return NotSupportedStatus(mb, "Broker.setProperty");
}

CMPIData GetProperty(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath*, const char*,
                     CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    ObjectManager::Impl* om = EnterBroker(mb, "Broker.getProperty", rc);
    if (om) SetStatus(rc, om, CMPI_RC_ERR_NOT_SUPPORTED, "Broker.getProperty is not supported");
    // The same data is returned whether or not EnterBroker refused the call; only *rc tells the
    // two apart.
    return NotFoundData();
  });
}

}  // namespace

// Filled by position, in the order of CMPIBrokerFT and not of the definitions above:
// EnumerateInstances comes after ExecQuery. AttachThread and DetachThread have the same signature,
// so the compiler would not catch a swap.
const CMPIBrokerFT kBrokerFT = {
    0,  // brokerCapabilities: none of the optional features
    CMPICurrentVersion,
    "testcimom",
    PrepareAttachThread,
    AttachThread,
    DetachThread,
    DeliverIndication,
    EnumerateInstanceNames,
    GetInstance,
    CreateInstance,
    ModifyInstance,
    DeleteInstance,
    ExecQuery,
    EnumerateInstances,
    Associators,
    AssociatorNames,
    References,
    ReferenceNames,
    InvokeMethod,
    SetProperty,
    GetProperty,
};

}  // namespace testcimom::detail
