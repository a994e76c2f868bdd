// The in-memory CIM object manager: a repository of classes and instances, a
// CMPI 2.0 broker over it, request-scoped memory for every CMPI object it
// hands out, fault injection and up-call counting, and recorded results.
//
// Typical use by a test or a host:
//
//   auto om = testcimom::ObjectManager::FromJson(R"({"classes": [...]})");
//   testcimom::Request req(*om);                  // a context and a result
//   req.SetInvocationFlags(0);
//   CMPIObjectPath* op = om->ParsePath("root/cimv2:CIM_Fan");
//   mi->ft->enumerateInstanceNames(mi, req.Context(), req.Result(), op);
//   testcimom::RecordedResult r = req.Recorded(); // deep copies, done flag
//   // ~Request frees every object made during the request
//
// Memory: a Request makes the calling thread's broker objects request-scoped;
// they live until the Request ends unless released earlier with CMRelease.
// Objects made on a thread without a Request live until the ObjectManager is
// destroyed. A released object stays as a tombstone until its memory ends: any
// later use through its function table, a second release, or handing it to
// another call is a violation (default: message on stderr, then abort()).
// What a release frees, and what is copied when set, follows the CMPI rules:
//  - setProperty, addKey, addArg, addEntry, setElementAt copy what they are given
//    (strings, references, instances, arrays deep);
//  - getProperty, getKey, getArg, getEntry, getElementAt, getNext,
//    getClassName, getNameSpace return objects owned by their container, valid
//    until the container is released (released with it, never by the caller:
//    a release of one is a violation);
//  - an instance's getObjectPath returns a new path at every call, as SFCB
//    does: the caller's, in the current request memory, independent of the
//    instance (it outlives the instance's release), released once by the
//    caller or with the request;
//  - newX, clone, toString, getStringFormat and the broker's up-calls
//    (getInstance, enumerations, createInstance) return the caller's objects;
//  - returnInstance and returnObjectPath copy;
//  - a CMPI_chars value is the character pointer itself and is kept as a string.
//
// Up-calls: every call through the broker's tables (bft, eft, xft, mft), through
// the table of any encapsulated object, and every client stand-in symbol
// (libzorclient.so, libsfcbclient.so) counts as one up-call under a name
// "<Table>.<member>" with Table one of Broker, Enc, Ext, Mem, Context, Result,
// Instance, ObjectPath, Args, String, Array, Enumeration, DateTime,
// SelectExp, or the bare client symbol ("zor_get_child_classes",
// "zor_get_all_registered_classes_in_hierarchy", "zor_compare_objpath",
// "zor_newstring", "zor_string_to_objpath", "objectpathCompare",
// "getObjectPath"). A fault makes a chosen up-call fail: its status gets the
// rc and a message, it returns NULL, a null CMPIData, 0 or the status as its
// signature allows; a failing client symbol returns NULL (comparisons: 1,
// "different"; getObjectPath: NULL with a constant message).
//
// Thread safety: an ObjectManager may be used from several threads at once,
// each with its own Request; a single CMPI object is not to be used by two
// threads at the same time (as with a real broker).
#ifndef TESTCIMOM_OBJECT_MANAGER_H
#define TESTCIMOM_OBJECT_MANAGER_H

#include <cmpidt.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testcimom/model.h"

namespace testcimom {

/// Makes up-calls fail. A call matches when its running number equals
/// `atCall` (1-based, counted from the last ResetCounters) and its name equals
/// `function`; `atCall` 0 matches any number, an empty `function` any name,
/// and a `function` ending in "*" every name with that prefix ("Enc.*"). A
/// matching call fails with `rc` and `message`; `times` says how many
/// matching calls fail (-1: all of them). With `onward` set, every number
/// from `atCall` on matches too: {atCall N, onward, times -1} makes the Nth
/// up-call and every later one fail (a broker that stays down).
///
/// Calls that cannot report a failure (the thread services of the Ext table,
/// cmpiFree and the free* members of the Mem table) are counted by name but
/// take no running number and never fail, so a sweep over N = 1, 2, ... meets
/// only calls that can fail.
struct Fault {
  std::uint64_t atCall = 0;
  std::string function;
  CMPIrc rc = CMPI_RC_ERR_FAILED;
  std::string message = "injected fault";
  int times = 1;
  bool onward = false;
};

/// What a violation of the memory or result rules does.
enum class ViolationAction {
  Abort,  ///< print "testcimom: violation: ..." on stderr and abort()
  Record  ///< keep it in Violations(); the offending call answers
          ///< CMPI_RC_ERR_INVALID_HANDLE (or NULL)
};

/// One delivery into a result, deep-copied when it was made.
struct Delivered {
  enum class Kind { Instance, ObjectPath, Data, Error };
  Kind kind = Kind::Data;
  Instance instance;  ///< Kind::Instance
  Path path;          ///< Kind::ObjectPath, and the instance's path for Kind::Instance
  Value data;         ///< Kind::Data
  std::string text;   ///< the text form (path text, instance text, value text, error text)
};

/// What a CMPIResult received.
struct RecordedResult {
  std::vector<Delivered> items;
  bool done = false;  ///< returnDone was called
  int doneCount = 0;  ///< how often returnDone was called
  /// Rule breaks met on this result: a delivery after returnDone, a second
  /// returnDone, a NULL or released object delivered. Recorded, never aborted.
  std::vector<std::string> violations;

  /// The text of every item, one per line, in delivery order.
  std::vector<std::string> Lines() const;
  /// The paths delivered: ObjectPath items, and the paths of Instance items.
  std::vector<Path> Paths() const;
  /// {"done": bool, "items": [...], "violations": [...]}; an instance item is
  /// {"kind":"instance","path":text,"nameSpace":..,"className":..,
  /// "keys":{..},"properties":{name:{"type":..,"value":..}}}, a path item
  /// {"kind":"objectPath","path":text,"nameSpace":..,"className":..,"keys":{..}},
  /// a data item {"kind":"data","type":..,"value":..}, an error
  /// {"kind":"error","message":..}. Values are written as in the repository
  /// file ({"type": name, "value": ...}; references as path text).
  std::string ToJson(int indent = -1) const;
};

/// One message a provider gave the broker's logMessage or trace up-call.
struct BrokerMessage {
  enum class Kind { Log, Trace };
  Kind kind = Kind::Log;
  /// logMessage: the severity (CMPI_SEV_ERROR 1, CMPI_SEV_INFO 2,
  /// CMPI_SEV_WARNING 3, CMPI_DEV_DEBUG 4); trace: the CMPILevel
  /// (CMPI_LEV_INFO 1, CMPI_LEV_WARNING 2, CMPI_LEV_VERBOSE 3). Kept as given,
  /// also when it is none of those.
  int level = 0;
  /// logMessage's id, trace's component; "" when NULL.
  std::string component;
  /// The text argument; when it is NULL, the text of the CMPIString argument;
  /// "" when both are NULL (or the string is a NULL string).
  std::string text;

  bool operator==(const BrokerMessage&) const = default;
};

/// The name of a message's severity or level: "error", "info", "warning",
/// "debug" for a log message, "info", "warning", "verbose" for a trace
/// message; any other number as decimal text ("7").
std::string LevelName(const BrokerMessage& message);

class Request;

class ObjectManager {
 public:
  /// An empty repository. The first ObjectManager made while none is current
  /// becomes the process-wide current one (see Current()).
  ObjectManager();
  ~ObjectManager();
  ObjectManager(const ObjectManager&) = delete;
  ObjectManager& operator=(const ObjectManager&) = delete;

  /// A repository from the JSON text described in README.md. Returns nullptr
  /// on a malformed text or an inconsistent repository, with the reason in
  /// *error when error is not null.
  static std::unique_ptr<ObjectManager> FromJson(std::string_view text,
                                                 std::string* error = nullptr);
  /// The same from a file.
  static std::unique_ptr<ObjectManager> FromJsonFile(const std::string& fileName,
                                                     std::string* error = nullptr);
  /// Adds the classes and instances of a JSON text to this repository.
  /// Returns "" on success, else the reason (nothing of the text is added then).
  std::string LoadJson(std::string_view text);

  // ---- repository ---------------------------------------------------------

  /// Adds a class. Throws std::invalid_argument when the name is empty, the
  /// class exists already in that namespace, or the superclass is unknown there.
  void AddClass(ClassDef def);
  /// Adds an instance; path.className names its class and path.nameSpace
  /// its namespace (empty: "root/cimv2"). Keys:
  /// when `path.keys` is empty, the key properties of the class (its own and
  /// inherited `keys`) are taken from the properties; keys given in the path
  /// and missing among the properties are added to them. Throws
  /// std::invalid_argument for an unknown class, a missing key property, or
  /// an instance that exists already.
  void AddInstance(Instance instance);

  /// The class, looked up case-blind; nullopt when unknown.
  std::optional<ClassDef> FindClass(std::string_view nameSpace, std::string_view name) const;
  /// Every class of the namespace, in the order added.
  std::vector<ClassDef> Classes(std::string_view nameSpace) const;
  /// Names of all classes derived from `name` (all generations) in the
  /// namespace, in the order added; empty when none or unknown.
  std::vector<std::string> Descendants(std::string_view nameSpace, std::string_view name) const;
  /// Whether `name` is `ancestor` or derives from it (case-blind).
  bool IsA(std::string_view nameSpace, std::string_view name, std::string_view ancestor) const;
  /// Key property names of a class: its own and its ancestors' `keys`.
  std::vector<std::string> KeyNames(std::string_view nameSpace, std::string_view name) const;
  /// The stored instance with that path; nullopt when absent.
  std::optional<Instance> FindInstance(const Path& path) const;
  /// Stored instances of the class and its subclasses, as stored (all their
  /// properties), in the order added.
  std::vector<Instance> Instances(std::string_view nameSpace, std::string_view className) const;

  // ---- CMPI ----------------------------------------------------------------

  /// The CMPI 2.0 broker of this object manager; valid while it lives.
  const CMPIBroker* Broker() const;

  /// New CMPI objects in the calling thread's request memory (or the object
  /// manager's own memory when the thread has no Request). These calls are
  /// not up-calls: they neither count nor fail by injection.
  CMPIObjectPath* NewPath(const Path& path);
  CMPIInstance* NewInstance(const Instance& instance);
  CMPIString* NewString(std::string_view text);
  /// Parses path text (see ParsePathText); NULL with *error set on failure.
  CMPIObjectPath* ParsePath(std::string_view text, std::string* error = nullptr);

  // ---- current object manager ---------------------------------------------

  /// Makes this the process-wide current object manager: the one the client
  /// stand-ins ask when a call carries no object of a known object manager.
  void MakeCurrent();
  /// The current object manager, or nullptr.
  static ObjectManager* Current();
  /// The object manager that made a broker or an encapsulated CMPI object;
  /// nullptr when the pointer is not one of ours.
  static ObjectManager* Owner(const void* cmpiObject);

  // ---- fault injection and counting ---------------------------------------

  void InjectFault(Fault fault);
  void ClearFaults();
  /// Up-calls counted since the last ResetCounters.
  std::uint64_t UpCalls() const;
  /// Injected failures that happened since the last ResetCounters.
  std::uint64_t FaultsHit() const;
  /// The names of the up-calls that failed by injection since the last
  /// ResetCounters, in the order they failed.
  std::vector<std::string> FaultedCalls() const;
  /// Up-calls by name since the last ResetCounters.
  std::map<std::string, std::uint64_t> CallCounts() const;
  std::uint64_t CallCount(std::string_view function) const;
  /// Sets the counters to 0 (faults stay) and starts every peak below at the
  /// number of objects alive now.
  void ResetCounters();

  /// CMPI objects of one type made by this object manager and alive now
  /// (made, not released, their request memory not ended), and the most that
  /// were alive at once since the last ResetCounters (or since the object
  /// manager was made). `typeName` is the CMPI type name ("CMPIArray",
  /// "CMPIEnumeration", "CMPIInstance", "CMPIObjectPath", "CMPIString",
  /// "CMPIArgs", "CMPIContext", "CMPIResult", "CMPIDateTime"); any other name
  /// gives 0. Objects that a container hands out (the array of an
  /// enumeration's toArray, an array property read with getProperty) count
  /// until their container goes. Cheap and lock-free; under concurrent
  /// requests a peak is exact per type, the types are not read at one instant.
  std::size_t ObjectsAlive(std::string_view typeName) const;
  std::size_t PeakObjectsAlive(std::string_view typeName) const;

  // ---- violations and logs ------------------------------------------------

  void SetViolationAction(ViolationAction action);
  /// Violations recorded under ViolationAction::Record.
  std::vector<std::string> Violations() const;
  /// Messages given to the broker's logMessage and trace, in the order the
  /// calls were made (calls from several threads in the order they were
  /// recorded), since the object manager was made or last cleared; only those
  /// of one kind when `kind` is given. A call that failed by injection, or
  /// whose CMPIString argument was a violation (released, not a string), is
  /// not recorded. Recording adds no up-call: the counts stay as they were.
  std::vector<BrokerMessage> BrokerMessages(
      std::optional<BrokerMessage::Kind> kind = std::nullopt) const;
  /// Forgets every recorded message (Logs() is empty afterwards too).
  void ClearBrokerMessages();
  /// The same messages as lines: "log <severity> <id>: <text>" and
  /// "trace <level> <component>: <text>", numbers in decimal.
  std::vector<std::string> Logs() const;

  /// The internals, for the library's own sources only.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Request;
  std::unique_ptr<Impl> impl_;
};

/// One request, as the object manager runs each provider call: on
/// construction it starts request memory on the calling thread and makes a
/// context (entry "CMPIInvocationFlags" = uint32 0) and a result; on
/// destruction it frees every object made during the request that is still
/// alive, tombstones included. Requests nest (the inner one is current until it
/// ends); each belongs to the thread that made it.
class Request {
 public:
  explicit Request(ObjectManager& om);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  ObjectManager& Manager() const { return om_; }
  const CMPIContext* Context() const;
  const CMPIResult* Result() const;

  /// Sets "CMPIInvocationFlags" (uint32) in the context.
  void SetInvocationFlags(CMPIUint32 flags);
  /// Sets any context entry (copied).
  void SetContextEntry(std::string_view name, const Value& value);
  /// A context entry as it is now (after the provider's changes); nullopt
  /// when absent.
  std::optional<Value> ContextEntry(std::string_view name) const;

  /// A snapshot of what the result received so far.
  RecordedResult Recorded() const;

  /// Objects made in this request's memory so far, and those still alive
  /// (made and not released).
  std::size_t ObjectsMade() const;
  std::size_t ObjectsAlive() const;

  struct State;

 private:
  ObjectManager& om_;
  std::unique_ptr<State> state_;
};

}  // namespace testcimom

#endif
