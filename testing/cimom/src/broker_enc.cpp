// The broker's encapsulated-type services (CMPIBrokerEncFT): constructors of
// every object, type queries, text forms, messages, and the log and trace
// messages a provider gives, recorded in order.
#include <cstdarg>
#include <ctime>
#include <optional>
#include <sys/time.h>

#include "internal.h"

namespace testcimom::detail {
namespace {

// The text form of any object of ours, for toString.
std::string TextOf(Node* n) {
  // The kind tag decides which payload type each cast assumes, so a new kind needs its own case
  // with the payload that its nodes really carry. The caller passes a node that AnyObject has
  // accepted, so a released object does not get here.
  switch (n->kind) {
    case Kind::String: {
      // A CMPIString may hold no text at all; it reads as the empty string, because a std::string
      // must not be built from a null pointer.
      const char* t = static_cast<StringPayload*>(n->payload.get())->text;
      return t ? t : "";
    }
    case Kind::ObjectPath:
      return ToText(static_cast<PathPayload*>(n->payload.get())->path);
    case Kind::Instance:
      return ToText(InstanceOf(n));
    case Kind::Array:
    case Kind::Enumeration:
    case Kind::DateTime:
      return ToText(ValueOf(n));
    case Kind::Args:
    case Kind::Context: {
      // Entries become name=value pairs in stored order, with commas only between them. Each pair
      // adds at least its "=", so an empty `out` surely means the first entry. No entries give the
      // empty string.
      std::string out;
      for (const auto& e : static_cast<EntriesPayload*>(n->payload.get())->entries) {
        if (!out.empty()) out += ",";
        out += e.name + "=" + ToText(e.value);
      }
      return out;
    }
    case Kind::Result:
      return "CMPIResult";
  }
  // Reached only by a kind value that has no case above. As the switch has no default label, a
  // compiler that warns about unhandled enumerators can point out a newly added kind.
  return "";
}

// Checks an object of any kind handed to a type query.
Node* AnyObject(ObjectManager::Impl* om, const void* object, const char* function, CMPIStatus* rc) {
  // Peek is given no expected kind, so unlike Arg this accepts every kind of object. A pointer
  // that yields no node is a bad parameter, not a bad handle.
  Node* n = Peek(object);
  if (!n) {
    SetStatus(rc, om, CMPI_RC_ERR_INVALID_PARAMETER, "no object");
    return nullptr;
  }
  // The violation goes to the object manager that the object belongs to, while the status is made
  // with the one whose broker was called. The caller just returns its empty value, since *rc is
  // already set here.
  if (n->released) {
    Violation(n->om, std::string("a released ") + KindName(n->kind) + " passed to " + function);
    SetStatus(rc, om, CMPI_RC_ERR_INVALID_HANDLE, "released object");
    return nullptr;
  }
  return n;
}

// Shows the order that the constructors here keep: enter the broker, which counts the call and may
// refuse it, then check the arguments, then set *rc to OK and build the node. When EnterBroker
// gives null the body returns at once and leaves *rc as that call set it.
CMPIInstance* EncNewInstance(const CMPIBroker* mb, const CMPIObjectPath* op, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIInstance* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newInstance", rc);
    if (!om) return nullptr;
    bool bad = false;
    // `bad` separates the two ways to get no node: it is set when a handle was given but cannot be
    // used, which becomes INVALID_HANDLE. Otherwise the argument was missing, which becomes
    // INVALID_PARAMETER.
    Node* p = Arg(op, Kind::ObjectPath, "Enc.newInstance", &bad);
    if (!p) {
      SetStatus(rc, om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                "no object path");
      return nullptr;
    }
    Instance inst;
    // The path is copied, so the new instance does not depend on the caller's object path. A path
    // without keys gives an instance that starts with no properties.
    inst.path = static_cast<PathPayload*>(p->payload.get())->path;
    // Keys of the path are the new instance's first properties.
    inst.properties = inst.path.keys;
    SetOk(rc);
    return As<CMPIInstance>(NewInstanceNode(*om, std::move(inst)));
  });
}

// Namespace and class name are both optional: a null pointer becomes an empty string. Neither name
// is looked up here, so a path can be made for a class that does not exist.
CMPIObjectPath* EncNewObjectPath(const CMPIBroker* mb, const char* ns, const char* cn,
                                 CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIObjectPath* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newObjectPath", rc);
    if (!om) return nullptr;
    Path path;
    path.nameSpace = ns ? ns : "";
    path.className = cn ? cn : "";
    SetOk(rc);
    return As<CMPIObjectPath>(NewPath(*om, std::move(path)));
  });
}

CMPIArgs* EncNewArgs(const CMPIBroker* mb, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIArgs* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newArgs", rc);
    if (!om) return nullptr;
    SetOk(rc);
    // The argument list starts empty; entries are added to the node later, as GetAllChildren does
    // with its output arguments.
    return As<CMPIArgs>(NewEntries(*om, Kind::Args, {}));
  });
}

CMPIString* EncNewString(const CMPIBroker* mb, const char* data, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newString", rc);
    if (!om) return nullptr;
    SetOk(rc);
    // A null `data` is passed on as it is, so the new string can hold no text. TextOf and
    // MessageText both allow for that case.
    return As<CMPIString>(NewString(*om, data));
  });
}

CMPIArray* EncNewArray(const CMPIBroker* mb, CMPICount max, CMPIType type, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIArray* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newArray", rc);
    if (!om) return nullptr;
    // The array bit is dropped, so CMPI_uint32 and CMPI_uint32A both ask for an array of uint32
    // elements.
    CMPIType element = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    // CMPI_chars describes plain C text handed in by a caller; the elements are kept as
    // CMPI_string.
    if (element == CMPI_chars) element = CMPI_string;
    // The array gets its full length at once. A `max` of 3 gives three null elements of the
    // element type, and 0 gives an empty array.
    std::vector<Value> elements(max, Value::Null(element));
    SetOk(rc);
    return As<CMPIArray>(NewArray(*om, Value::Array(element, std::move(elements))));
  });
}

CMPIDateTime* EncNewDateTime(const CMPIBroker* mb, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIDateTime* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newDateTime", rc);
    if (!om) return nullptr;
    struct timeval now {};
    gettimeofday(&now, nullptr);
    // Seconds are widened to 64 bits before the multiplication, so it cannot overflow a narrower
    // time type. For example, 2 s and 500000 µs give 2500000.
    std::uint64_t micros =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_usec);
    SetOk(rc);
    // The `false` marks a point in time; EncNewDateTimeFromBinary passes its interval flag in the
    // same place.
    return As<CMPIDateTime>(NewDateTime(*om, FormatDateTime(micros, false)));
  });
}

CMPIDateTime* EncNewDateTimeFromBinary(const CMPIBroker* mb, CMPIUint64 binTime,
                                       CMPIBoolean interval, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIDateTime* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newDateTimeFromBinary", rc);
    if (!om) return nullptr;
    SetOk(rc);
    // `binTime` is taken as microseconds, the same unit that EncNewDateTime computes. Any nonzero
    // `interval` counts as true.
    return As<CMPIDateTime>(NewDateTime(*om, FormatDateTime(binTime, interval != 0)));
  });
}

CMPIDateTime* EncNewDateTimeFromChars(const CMPIBroker* mb, const char* datetime, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIDateTime* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newDateTimeFromChars", rc);
    if (!om) return nullptr;
    // The parse serves only as a check. Its result is dropped and the object is built from the
    // caller's own text. Null is refused before the parser sees it.
    if (!datetime || !ParseDateTime(datetime)) {
      SetStatus(rc, om, CMPI_RC_ERR_INVALID_PARAMETER, "not a CIM dateTime text");
      return nullptr;
    }
    SetOk(rc);
    return As<CMPIDateTime>(NewDateTime(*om, datetime));
  });
}

CMPISelectExp* EncNewSelectExp(const CMPIBroker* mb, const char*, const char*, CMPIArray**,
                               CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPISelectExp* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newSelectExp", rc);
    // The call still goes through EnterBroker, so it is counted like the others. The projection
    // argument is not written, so a caller must not read it after this failure.
    if (om) SetStatus(rc, om, CMPI_RC_ERR_NOT_SUPPORTED, "queries are not supported");
    return nullptr;
  });
}

CMPIBoolean EncClassPathIsA(const CMPIBroker* mb, const CMPIObjectPath* op, const char* type,
                            CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIBoolean {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.classPathIsA", rc);
    if (!om) return 0;
    bool bad = false;
    Node* p = Arg(op, Kind::ObjectPath, "Enc.classPathIsA", &bad);
    // A null `type` leaves `bad` unset and so reports INVALID_PARAMETER; only an unusable path
    // handle reports INVALID_HANDLE.
    if (!p || !type) {
      SetStatus(rc, om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                "no path or class");
      return 0;
    }
    const Path& path = static_cast<PathPayload*>(p->payload.get())->path;
    SetOk(rc);
    // The class is looked up in the namespace that the path itself names. The 0 returned here
    // comes with an OK status, which is how a caller tells "is not a" from a failed query.
    return om->ClassIsA(path.nameSpace, path.className, type) ? 1 : 0;
  });
}

CMPIString* EncToString(const CMPIBroker* mb, const void* object, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.toString", rc);
    if (!om) return nullptr;
    Node* n = AnyObject(om, object, "Enc.toString", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // The text is copied into a new CMPIString, so the result stays the same if the object changes
    // later.
    return As<CMPIString>(NewString(*om, TextOf(n).c_str()));
  });
}

CMPIBoolean EncIsOfType(const CMPIBroker* mb, const void* object, const char* type,
                        CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIBoolean {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.isOfType", rc);
    if (!om) return 0;
    Node* n = AnyObject(om, object, "Enc.isOfType", rc);
    if (!n) return 0;
    SetOk(rc);
    // Compares the characters, not the pointers, and is case-sensitive. A null `type` answers 0
    // with an OK status.
    return type && std::string_view(type) == KindName(n->kind) ? 1 : 0;
  });
}

CMPIString* EncGetType(const CMPIBroker* mb, const void* object, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.getType", rc);
    if (!om) return nullptr;
    Node* n = AnyObject(om, object, "Enc.getType", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // Gives the same name that EncIsOfType compares with, so passing this text back for the same
    // object answers 1.
    return As<CMPIString>(NewString(*om, KindName(n->kind)));
  });
}

// Messages: no message files; the default text is the message.
CMPIString* EncGetMessage(const CMPIBroker* mb, const char*, const char* defMsg, CMPIStatus* rc,
                          CMPICount, ...) {
  return Guarded(rc, [&]() -> CMPIString* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.getMessage", rc);
    if (!om) return nullptr;
    SetOk(rc);
    // The variable arguments are not read, so placeholders in the default text stay as they are. A
    // missing default gives an empty message.
    return As<CMPIString>(NewString(*om, defMsg ? defMsg : ""));
  });
}

// The text of a message: `text` when given (CMPI reads the string only when
// the text is NULL), else the CMPIString's. nullopt when that string is a
// violation (released, or another kind of object): the violation is reported.
std::optional<std::string> MessageText(const char* text, const CMPIString* string,
                                       const char* function) {
  // Given text wins without a look at the string, so a released CMPIString beside it causes no
  // violation.
  if (text) return std::string(text);
  bool bad = false;
  Node* n = Arg(string, Kind::String, function, &bad);
  // Only an unusable handle is a failure. With neither text nor string, Arg returns null without
  // setting `bad` and the message becomes empty.
  if (bad) return std::nullopt;
  const char* t = n ? static_cast<StringPayload*>(n->payload.get())->text : nullptr;
  return std::string(t ? t : "");
}

// Both up-calls: counted (and failed by injection) first, as every up-call
// is; recorded only when they succeed. Reading the string argument is no
// up-call of its own.
CMPIStatus RecordMessage(const CMPIBroker* mb, const char* function, BrokerMessage::Kind kind,
                         int level, const char* component, const char* text,
                         const CMPIString* string) {
  CMPIStatus rc = Ok();
  ObjectManager::Impl* om = EnterBroker(mb, function, &rc);
  if (!om) return rc;
  std::optional<std::string> message = MessageText(text, string, function);
  if (!message)
    return MakeStatus(om, CMPI_RC_ERR_INVALID_HANDLE,
                      "the message string is not a live CMPIString");
  // `level` holds the severity for a log message and the trace level for a trace message, so it
  // can only be read together with `kind`. A null component is stored as empty text.
  om->RecordMessage(BrokerMessage{kind, level, component ? component : "", std::move(*message)});
  return Ok();
}

CMPIStatus EncLogMessage(const CMPIBroker* mb, int severity, const char* id, const char* text,
                         const CMPIString* string) {
  return GuardedStatus([&] {
    // A log message has an id where a trace message has a component; both are stored in the same
    // field.
    return RecordMessage(mb, "Enc.logMessage", BrokerMessage::Kind::Log, severity, id, text,
                         string);
  });
}

CMPIStatus EncTrace(const CMPIBroker* mb, CMPILevel level, const char* component, const char* text,
                    const CMPIString* string) {
  return GuardedStatus([&] {
    return RecordMessage(mb, "Enc.trace", BrokerMessage::Kind::Trace, static_cast<int>(level),
                         component, text, string);
  });
}

CMPIError* EncNewCMPIError(const CMPIBroker* mb, const char*, const char*, const char*,
                           const CMPIErrorSeverity, const CMPIErrorProbableCause, const CMPIrc,
                           CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIError* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.newCMPIError", rc);
    if (om) SetStatus(rc, om, CMPI_RC_ERR_NOT_SUPPORTED, "CMPIError objects are not supported");
    return nullptr;
  });
}

CMPIStatus EncOpenMessageFile(const CMPIBroker* mb, const char*, CMPIMsgFileHandle* handle) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.openMessageFile", &rc);
    if (!om) return rc;
    // Clears the caller's handle so that it does not keep an undefined value. If EnterBroker
    // refuses the call, the handle is left untouched.
    if (handle) *handle = nullptr;
    return MakeStatus(om, CMPI_RC_ERR_NOT_SUPPORTED, "message files are not supported");
  });
}

CMPIStatus EncCloseMessageFile(const CMPIBroker* mb, const CMPIMsgFileHandle) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.closeMessageFile", &rc);
    if (!om) return rc;
    // EncOpenMessageFile gives out no handle, so there is nothing to close and the argument is
    // ignored.
    return MakeStatus(om, CMPI_RC_ERR_NOT_SUPPORTED, "message files are not supported");
  });
}

CMPIString* EncGetMessage2(const CMPIBroker* mb, const char*, const CMPIMsgFileHandle,
                           const char* defMsg, CMPIStatus* rc, CMPICount, ...) {
  return Guarded(rc, [&]() -> CMPIString* {
    ObjectManager::Impl* om = EnterBroker(mb, "Enc.getMessage2", rc);
    if (!om) return nullptr;
    SetOk(rc);
    // The file handle and the variable arguments are ignored, which makes the result the same as
    // EncGetMessage gives for this default text.
    return As<CMPIString>(NewString(*om, defMsg ? defMsg : ""));
  });
}

}  // namespace

// Entries are matched to the members of CMPIBrokerEncFT by position alone. EncToString and
// EncGetType have the same signature, so the compiler would accept them swapped; keep the order of
// the CMPI header.
const CMPIBrokerEncFT kBrokerEncFT = {
    CMPICurrentVersion,
    EncNewInstance,
    EncNewObjectPath,
    EncNewArgs,
    EncNewString,
    EncNewArray,
    EncNewDateTime,
    EncNewDateTimeFromBinary,
    EncNewDateTimeFromChars,
    EncNewSelectExp,
    EncClassPathIsA,
    EncToString,
    EncIsOfType,
    EncGetType,
    EncGetMessage,
    EncLogMessage,
    EncTrace,
    EncNewCMPIError,
    EncOpenMessageFile,
    EncCloseMessageFile,
    EncGetMessage2,
};

}  // namespace testcimom::detail
