// Function table of CMPIResult: every delivery is recorded as a deep copy;
// deliveries after returnDone are recorded as violations of the result.
#include "internal.h"

namespace testcimom::detail {
namespace {

// Collects what is delivered through a CMPIResult into a ResultStore that the result object shares
// with its Request. A return call enters the node, copies its argument into a Delivered item with
// a text form, and passes it to Record, which appends it under the store's mutex. returnDone only
// sets a flag and a count; later deliveries are still accepted, but leave a violation beside the
// item. Bad instance or path arguments leave a violation and no item.
ResultStore& Store(Node* n) { return *static_cast<ResultPayload*>(n->payload.get())->store; }

// Appends a delivery; one after returnDone is kept but marked.
void Record(Node* n, Delivered item, const char* function) {
  ResultStore& store = Store(n);
  std::lock_guard<std::mutex> lock(store.mutex);
  // The flag is read under the same lock as the append, so a returnDone on another thread falls
  // wholly before or after this delivery. The message needs item.text and must be built before the
  // item is moved away below.
  if (store.recorded.done)
    store.recorded.violations.push_back(std::string(function) + " after returnDone: " + item.text);
  store.recorded.items.push_back(std::move(item));
}

// For calls that have nothing to deliver. It takes the store's mutex itself, so it must not be
// called with that mutex held.
void RecordViolation(Node* n, std::string what) {
  ResultStore& store = Store(n);
  std::lock_guard<std::mutex> lock(store.mutex);
  store.recorded.violations.push_back(std::move(what));
}

CMPIStatus ResultRelease(CMPIResult* rslt) {
  return ReleaseObject(rslt, Kind::Result, "Result.release");
}

CMPIResult* ResultClone(const CMPIResult* rslt, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIResult* {
    Node* n = Enter(rslt, Kind::Result, "Result.clone", rc);
    if (!n) return nullptr;
    SetStatus(rc, n->om, CMPI_RC_ERR_NOT_SUPPORTED, "results cannot be cloned");
    return nullptr;
  });
}

CMPIStatus ResultReturnData(const CMPIResult* rslt, const CMPIValue* value, const CMPIType type) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(rslt, Kind::Result, "Result.returnData", &rc);
    if (!n) return rc;
    Delivered item;
    item.kind = Delivered::Kind::Data;
    CMPIrc read = ReadValue(value, type, item.data, "Result.returnData");
    // A value that cannot be read ends here, with neither an item nor a violation added by this
    // function.
    if (read != CMPI_RC_OK) return MakeStatus(n->om, read, "value cannot be delivered");
    item.text = ToText(item.data);
    Record(n, std::move(item), "returnData");
    return Ok();
  });
}

CMPIStatus ResultReturnInstance(const CMPIResult* rslt, const CMPIInstance* inst) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(rslt, Kind::Result, "Result.returnInstance", &rc);
    if (!n) return rc;
    bool bad = false;
    Node* instance = Arg(inst, Kind::Instance, "Result.returnInstance", &bad);
    // NULL covers two cases: bad is set for a released or wrong-kind object and stays false when
    // the caller passed NULL. The flag picks both the violation text and the status code.
    if (!instance) {
      RecordViolation(n, bad ? "returnInstance of a released instance" : "returnInstance of NULL");
      return MakeStatus(n->om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                        "no instance");
    }
    Delivered item;
    item.kind = Delivered::Kind::Instance;
    item.instance = InstanceOf(instance);
    // Taken from the copy just made, so the item's path is the one InstanceOf gave the instance,
    // computed by the repository.
    item.path = item.instance.path;
    item.text = ToText(item.instance);
    Record(n, std::move(item), "returnInstance");
    return Ok();
  });
}

CMPIStatus ResultReturnObjectPath(const CMPIResult* rslt, const CMPIObjectPath* ref) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(rslt, Kind::Result, "Result.returnObjectPath", &rc);
    if (!n) return rc;
    bool bad = false;
    Node* path = Arg(ref, Kind::ObjectPath, "Result.returnObjectPath", &bad);
    if (!path) {
      RecordViolation(n, bad ? "returnObjectPath of a released path" : "returnObjectPath of NULL");
      return MakeStatus(n->om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                        "no path");
    }
    Delivered item;
    item.kind = Delivered::Kind::ObjectPath;
    item.path = static_cast<PathPayload*>(path->payload.get())->path;
    item.text = ToText(item.path);
    Record(n, std::move(item), "returnObjectPath");
    return Ok();
  });
}

CMPIStatus ResultReturnDone(const CMPIResult* rslt) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(rslt, Kind::Result, "Result.returnDone", &rc);
    if (!n) return rc;
    ResultStore& store = Store(n);
    std::lock_guard<std::mutex> lock(store.mutex);
    // The flag is tested before it is set, so the first call is clean and each further one adds a
    // violation: three calls give a doneCount of 3 and two violations. The push is done directly
    // because RecordViolation would lock the same non-recursive mutex again.
    if (store.recorded.done) store.recorded.violations.push_back("returnDone called again");
    store.recorded.done = true;
    ++store.recorded.doneCount;
    return Ok();
  });
}

CMPIStatus ResultReturnError(const CMPIResult* rslt, const CMPIError* er) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    Node* n = Enter(rslt, Kind::Result, "Result.returnError", &rc);
    if (!n) return rc;
    // This object manager makes no CMPIError objects; the delivery itself is
    // what a test can check.
    Delivered item;
    item.kind = Delivered::Kind::Error;
    // The pointer is only compared with NULL and never followed, so the text says no more than
    // whether an error object was given.
    item.text = er ? "CMPIError" : "CMPIError NULL";
    Record(n, std::move(item), "returnError");
    return Ok();
  });
}

}  // namespace

// The order of the entries must follow the members of CMPIResultFT, as they are matched by
// position.
const CMPIResultFT kResultFT = {CMPICurrentVersion, ResultRelease,        ResultClone,
                                ResultReturnData,   ResultReturnInstance, ResultReturnObjectPath,
                                ResultReturnDone,   ResultReturnError};

}  // namespace testcimom::detail
