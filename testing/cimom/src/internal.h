// Internals of the in-memory object manager shared by its source files: the
// object manager state, the repository, request memory (arenas of nodes), the
// up-call gate and the conversions between CMPI values and plain values.
#ifndef TESTCIMOM_SRC_INTERNAL_H
#define TESTCIMOM_SRC_INTERNAL_H

#include <cmpift.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "testcimom/object_manager.h"

namespace testcimom::detail {

// ---- repository ----------------------------------------------------------------

// The case-blind form of a name: two names are SameName exactly when their
// folded forms are equal.
std::string FoldName(std::string_view name);

// Stored instances in the order they were added, indexed by namespace and
// class and by path, so that enumerations and lookups touch only the
// instances they answer. Answers are those of a walk over every instance in
// the order added. Not thread-safe: the object manager guards it.
class InstanceIndex {
 public:
  // Stores an instance after every one stored; its path is final (an
  // instance's path never changes while it is stored).
  void Add(Instance instance);
  // The first instance in the order added whose path equals `path`
  // (stored == path); nullptr when none.
  const Instance* Find(const Path& path) const;
  Instance* Find(const Path& path);
  // Removes the instance Find answers; false when none.
  bool Remove(const Path& path);
  // The instances whose namespace is `ns` and whose class is one of
  // `classNames` (both case-blind), in the order added.
  std::vector<const Instance*> OfClasses(std::string_view ns,
                                         const std::vector<std::string>& classNames) const;

 private:
  std::optional<std::uint64_t> FirstMatch(const Path& path) const;

  std::uint64_t next_ = 0;                    // number of the next instance added
  std::map<std::uint64_t, Instance> stored_;  // by number: the order added
  // Numbers of the instances of each class, by ClassKey(namespace, class).
  std::map<std::string, std::set<std::uint64_t>, std::less<>> byClass_;
  // Numbers of the instances by a text that equal paths share (PathMatchKey),
  // ascending; paths that have no such text are in unmatched_, compared one
  // by one.
  std::map<std::string, std::vector<std::uint64_t>, std::less<>> byPath_;
  std::set<std::uint64_t> unmatched_;
};

// Classes and instances. Not thread-safe: the object manager guards it.
class Repository {
 public:
  // Throw std::invalid_argument on bad input (see ObjectManager).
  void AddClass(ClassDef def);
  void AddInstance(Instance instance);

  const ClassDef* FindClass(std::string_view ns, std::string_view name) const;
  bool HasNamespace(std::string_view ns) const;
  std::vector<ClassDef> Classes(std::string_view ns) const;
  // All generations below `name`, in the order the classes were added.
  std::vector<std::string> Descendants(std::string_view ns, std::string_view name) const;
  bool IsA(std::string_view ns, std::string_view name, std::string_view ancestor) const;
  // Keys of the class and its ancestors, root first.
  std::vector<std::string> KeyNames(std::string_view ns, std::string_view name) const;

  // The path an instance has: the class's key properties taken from its
  // properties, named as the instance spells them; for a class without known
  // keys, the keys it was given plus its reference properties (associations
  // are keyed by their references).
  Path PathOf(const Instance& instance) const;

  const Instance* FindInstance(const Path& path) const;
  // The stored instance to change in place; its path must stay as it is.
  Instance* FindInstance(const Path& path);
  bool RemoveInstance(const Path& path);
  // Stored instances of the class and its subclasses, in the order added.
  std::vector<const Instance*> InstancesOf(std::string_view ns, std::string_view name) const;

  // A stored instance as seen through an enumeration of `asClass`: without
  // deep inheritance the properties that classes below `asClass` add are left
  // out (keys always stay).
  Instance ViewAs(const Instance& stored, std::string_view asClass, bool deep) const;
  // Keeps only the listed properties (case-blind) and the keys.
  void ApplyPropertyList(Instance& instance, const std::vector<std::string>& list) const;

 private:
  // Properties declared by `name` and its ancestors.
  std::vector<std::string> DeclaredUpTo(std::string_view ns, std::string_view name) const;
  // Indexes in classes_ of every class below the one at `index`, ascending.
  std::vector<std::size_t> Below(std::size_t index) const;

  std::vector<ClassDef> classes_;  // in the order added
  // Index in classes_ by ClassKey(namespace, name).
  std::map<std::string, std::size_t, std::less<>> classAt_;
  // Indexes in classes_ of the direct subclasses, by ClassKey of the superclass.
  std::map<std::string, std::vector<std::size_t>, std::less<>> subclasses_;
  std::set<std::string, std::less<>> namespaces_;  // folded
  InstanceIndex instances_;
};

// The index key of a class: namespace and name, case-blind.
std::string ClassKey(std::string_view ns, std::string_view name);

// Adds a JSON repository text to `repo`; "" on success, else the reason.
std::string LoadJsonInto(Repository& repo, std::string_view text);

// ---- date-time text ------------------------------------------------------------

struct BinaryTime {
  std::uint64_t micros;
  bool interval;
};
// Parses a 25-character CIM dateTime; nullopt when malformed.
std::optional<BinaryTime> ParseDateTime(std::string_view text);
std::string FormatDateTime(std::uint64_t micros, bool interval);

// ---- nodes: every CMPI object handed out --------------------------------------

enum class Kind : std::uint8_t {
  String,
  ObjectPath,
  Instance,
  Array,
  Args,
  Context,
  Result,
  Enumeration,
  DateTime
};
// "CMPIString", "CMPIObjectPath", ...
const char* KindName(Kind kind);

constexpr std::uint32_t kNodeMagic = 0x7e57c1a0u;

struct Arena;

struct Payload {
  virtual ~Payload() = default;
};

struct StringPayload : Payload {
  char* text = nullptr;  // malloc'd, NUL-terminated; NULL for a NULL string
  ~StringPayload() override;
};
// A string payload holding a copy of text (NULL stays NULL).
std::unique_ptr<StringPayload> MakeStringPayload(const char* text);
struct PathPayload : Payload {
  Path path;
};
struct InstancePayload : Payload {
  Instance instance;
  bool filtered = false;
  std::vector<std::string> filter;  // property names kept (keys included)
};
struct ArrayPayload : Payload {
  Value array;  // type element | CMPI_ARRAY, never null
};
// Arguments and context entries.
struct EntriesPayload : Payload {
  std::vector<Property> entries;
};
// What a result received; shared between the result object and its Request.
struct ResultStore {
  std::mutex mutex;
  RecordedResult recorded;
};
struct ResultPayload : Payload {
  std::shared_ptr<ResultStore> store;
};
struct EnumerationPayload : Payload {
  Value items;  // array of instances or references
  std::size_t next = 0;
};
struct DateTimePayload : Payload {
  std::string text;  // 25-character CIM text
};

// One CMPI object. The first two members are the CMPI handle {hdl, ft}, so a
// CMPIString* (or any handle) of ours is the address of its node. A string's
// hdl is its character buffer (CMGetCharPtr reads it directly); every other
// node's hdl is the node itself.
struct Node {
  void* hdl = nullptr;
  const void* ft = nullptr;
  std::uint32_t magic = kNodeMagic;
  Kind kind = Kind::String;
  bool released = false;      // a tombstone: payload freed, kept until its memory ends
  bool managerOwned = false;  // a request's context or result: never released by a caller
  ObjectManager::Impl* om = nullptr;
  Arena* arena = nullptr;
  Node* owner = nullptr;        // the container that owns it, or NULL for the caller's
  std::vector<Node*> children;  // objects this container owns
  // Objects handed out for a member ("p:name", "e:3", "array"...), with the
  // container version they were made for.
  std::map<std::string, std::pair<Node*, std::uint64_t>> views;
  std::uint64_t version = 0;  // bumped by every change of the payload
  std::unique_ptr<Payload> payload;
};

// Memory of one request (or of the object manager itself): owns its nodes and
// the blocks of cmpiMalloc until it ends.
struct Arena {
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  std::mutex mutex;
  std::vector<std::unique_ptr<Node>> nodes;
  std::set<void*> blocks;
  std::size_t made = 0;
  std::size_t released = 0;
};

// The calling thread's current request memory for an object manager (the
// innermost Request of that object manager on this thread), else its own.
Arena& CurrentArena(ObjectManager::Impl& om);

// A request on the calling thread, innermost first.
struct RequestFrame {
  ObjectManager::Impl* om;
  Arena* arena;
  RequestFrame* previous;
};
void PushFrame(RequestFrame* frame);
void PopFrame(RequestFrame* frame);

// Makes a node in `arena`, owned by `owner` (NULL: the caller's).
Node* MakeNode(ObjectManager::Impl& om, Arena& arena, Node* owner, Kind kind,
               std::unique_ptr<Payload> payload);
// Caller-owned objects in the current arena.
Node* NewString(ObjectManager::Impl& om, const char* text);
Node* NewPath(ObjectManager::Impl& om, Path path);
Node* NewInstanceNode(ObjectManager::Impl& om, Instance instance);
Node* NewArray(ObjectManager::Impl& om, Value array);
Node* NewEntries(ObjectManager::Impl& om, Kind kind, std::vector<Property> entries);
Node* NewEnumeration(ObjectManager::Impl& om, Value items);
Node* NewDateTime(ObjectManager::Impl& om, std::string text);

// A container-owned object for `key`: the one made before while the
// container has not changed since, else a new one made by `make` as a child.
template <class Make>
Node* View(Node* container, const std::string& key, Make&& make) {
  auto it = container->views.find(key);
  if (it != container->views.end() && it->second.second == container->version &&
      !it->second.first->released)
    return it->second.first;
  Node* child = make();
  container->views[key] = {child, container->version};
  return child;
}
// A child of `container` in its arena.
Node* MakeChild(Node* container, Kind kind, std::unique_ptr<Payload> payload);

// Releases a node: its payload is freed, it stays as a tombstone; the
// objects it owns are released with it.
void ReleaseNode(Node* node);

template <class T>
T* As(Node* node) {
  return reinterpret_cast<T*>(node);
}

// ---- checks, violations and up-calls -------------------------------------------

// The node of a handle when it carries our mark; NULL for NULL. A pointer
// without our mark is a violation (abort).
Node* Peek(const void* handle);

// Reports a violation of the memory or call rules: aborts with a message, or
// records it when the object manager records violations. `om` may be NULL.
void Violation(ObjectManager::Impl* om, const std::string& what);

// Entry of every encapsulated-object function: counts the up-call `function`
// on the object's manager, checks the handle (ours, of that kind, alive; for
// `isRelease`, not released before and not the manager's), applies an
// injected fault. Returns the node when the call proceeds; otherwise fills
// *rc (when rc is not NULL) and returns NULL.
Node* Enter(const void* handle, Kind kind, const char* function, CMPIStatus* rc,
            bool isRelease = false);
// Entry of every broker function: the same for the broker itself.
ObjectManager::Impl* EnterBroker(const CMPIBroker* broker, const char* function, CMPIStatus* rc);
// Checks an object handed in as an argument (not counted). NULL for NULL;
// a released object or one of another kind is a violation (NULL returned
// when violations are recorded; *bad set then).
Node* Arg(const void* handle, Kind kind, const char* function, bool* bad = nullptr);

// The object manager of a broker of ours, else NULL.
ObjectManager::Impl* FromBroker(const CMPIBroker* broker);

// Status helpers: the message is a string of the current request memory.
CMPIStatus MakeStatus(ObjectManager::Impl* om, CMPIrc rc, std::string_view message);
void SetStatus(CMPIStatus* rc, ObjectManager::Impl* om, CMPIrc code, std::string_view message);
inline void SetOk(CMPIStatus* rc) {
  if (rc) *rc = CMPIStatus{CMPI_RC_OK, nullptr};
}
inline CMPIStatus Ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }

// ---- values --------------------------------------------------------------------

// Reads a value handed to a set function (deep copy; CMPI_chars becomes a
// string). Returns CMPI_RC_OK, CMPI_RC_ERR_INVALID_HANDLE for a bad object
// (after the violation), or CMPI_RC_ERR_NOT_SUPPORTED for types not stored.
CMPIrc ReadValue(const CMPIValue* value, CMPIType type, Value& out, const char* function);
// The CMPIData for a value held by `container`; objects are container-owned
// views under `key`.
CMPIData MakeData(Node* container, const std::string& key, const Value& value,
                  CMPIValueState extraState = CMPI_goodValue);
// A null CMPIData for "not found" answers.
CMPIData NotFoundData();
// The plain value an object stands for (references, instances with their
// computed path, arrays, strings, dateTimes).
Value ValueOf(Node* node);
// The instance with the path the repository gives it.
Instance InstanceOf(Node* node);
// Lower-case copy, for view keys.
std::string Lower(std::string_view text);
// NULL-terminated name list to vector; nullopt for NULL.
std::optional<std::vector<std::string>> NameList(const char** names);

// ---- exception shields: nothing thrown inside crosses the C boundary ----------

// Runs f; an exception (memory exhaustion) becomes CMPI_RC_ERROR_SYSTEM in
// *rc and a zero result.
template <class F>
auto Guarded(CMPIStatus* rc, F&& f) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    if (rc) *rc = CMPIStatus{CMPI_RC_ERROR_SYSTEM, nullptr};
    return decltype(f()){};
  }
}
template <class F>
CMPIStatus GuardedStatus(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return CMPIStatus{CMPI_RC_ERROR_SYSTEM, nullptr};
  }
}

// The release member shared by every table: tombstones the object.
CMPIStatus ReleaseObject(const void* handle, Kind kind, const char* function);
// An index-keyed view name ("e:3").
inline std::string IndexKey(const char* prefix, CMPICount index) {
  return std::string(prefix) + std::to_string(index);
}

// ---- function tables -------------------------------------------------------------

extern const CMPIBrokerFT kBrokerFT;
extern const CMPIBrokerEncFT kBrokerEncFT;
extern const CMPIBrokerExtFT kBrokerExtFT;
extern const CMPIBrokerMemFT kBrokerMemFT;
extern const CMPIStringFT kStringFT;
extern const CMPIObjectPathFT kObjectPathFT;
extern const CMPIInstanceFT kInstanceFT;
extern const CMPIArrayFT kArrayFT;
extern const CMPIArgsFT kArgsFT;
extern const CMPIContextFT kContextFT;
extern const CMPIResultFT kResultFT;
extern const CMPIEnumerationFT kEnumerationFT;
extern const CMPIDateTimeFT kDateTimeFT;

// ---- JSON rendering shared by the loader and recorded results ------------------

std::string InstanceJson(const Instance& instance);  // one JSON object text
}  // namespace testcimom::detail

namespace testcimom {

// What an injected fault says.
struct InjectedFailure {
  CMPIrc rc;
  std::string message;
};

struct ObjectManager::Impl {
  explicit Impl(ObjectManager* self);
  ~Impl();

  // Counts an up-call; `numbered` calls take the next running number and may
  // fail by injection (calls that cannot report a failure are not numbered).
  std::optional<InjectedFailure> Count(std::string_view function, bool numbered = true);

  // Repository operations under the lock.
  Path PathOf(const Instance& instance) const;
  std::vector<std::string> KeyNames(std::string_view ns, std::string_view name) const;
  // Enumeration of a class: instances (views applied) or an error rc.
  CMPIrc Enumerate(std::string_view ns, std::string_view className, bool deep,
                   const std::optional<std::vector<std::string>>& properties,
                   std::vector<Instance>& out, std::string& message) const;
  CMPIrc Get(const Path& path, const std::optional<std::vector<std::string>>& properties,
             Instance& out, std::string& message) const;
  CMPIrc Create(Instance instance, Path& created, std::string& message);
  CMPIrc Modify(const Path& path, const Instance& instance,
                const std::optional<std::vector<std::string>>& properties, std::string& message);
  CMPIrc Delete(const Path& path, std::string& message);
  CMPIrc Children(std::string_view ns, std::string_view className,
                  std::vector<std::string>& out) const;
  CMPIrc Registered(std::string_view ns, std::string_view className,
                    std::vector<std::string>& out) const;
  bool ClassIsA(std::string_view ns, std::string_view name, std::string_view ancestor) const;

  void RecordViolation(std::string what);
  // Keeps a message given to logMessage or trace.
  void RecordMessage(BrokerMessage message);

  ObjectManager* self;
  CMPIBroker broker{};
  mutable std::mutex mutex;  // guards everything below
  detail::Repository repo;
  std::uint64_t upCalls = 0;
  std::uint64_t faultsHit = 0;
  std::vector<std::string> faultedCalls;
  std::map<std::string, std::uint64_t, std::less<>> counts;
  std::vector<Fault> faults;
  ViolationAction action = ViolationAction::Abort;
  std::vector<std::string> violations;
  std::vector<BrokerMessage> messages;  // logMessage and trace, in call order

  // CMPI objects alive per detail::Kind (made, not released, their memory not
  // ended) and the most alive at once since ResetCounters. Atomics, so that
  // making and releasing objects takes no lock; declared before ownArena,
  // whose end still counts its objects gone.
  static constexpr std::size_t kKindCount = 9;
  std::array<std::atomic<std::int64_t>, kKindCount> alive{};
  std::array<std::atomic<std::int64_t>, kKindCount> peak{};
  void ObjectMade(detail::Kind kind);
  void ObjectGone(detail::Kind kind);

  std::unique_ptr<detail::Arena> ownArena;  // objects made outside any request
};

}  // namespace testcimom

#endif
