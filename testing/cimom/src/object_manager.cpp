// The object manager: its state, the registry of live object managers, the
// up-call counter, and the repository operations behind the broker.
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "internal.h"

namespace testcimom {
namespace {

// Holds what Current() returns. A constructor takes the slot if it is empty, MakeCurrent() takes
// it over in any case, and a destructor empties it if it still holds the object being destroyed.
std::atomic<ObjectManager*> g_current{nullptr};

// A function-local static is built on first use, so an object manager constructed during the
// static initialization of another file still finds a working mutex.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
// Entries go in and out in the constructor and destructor of Impl. Take RegistryMutex() before
// touching the set, and look a pointer up here before following it.
std::set<const ObjectManager::Impl*>& Registry() {
  static std::set<const ObjectManager::Impl*> registry;
  return registry;
}

// No list at all selects every name, while a list that is present but empty selects none.
bool Contains(const std::optional<std::vector<std::string>>& names, std::string_view name) {
  if (!names) return true;
  for (const auto& n : *names) {
    if (SameName(n, name)) return true;
  }
  return false;
}

// Decides whether a fault applies to the numbered up-call `number`. With atCall 5, onward matches
// calls 5, 6, 7 and so on, otherwise call 5 alone matches; atCall 0 matches any number. A fault
// whose times has come down to 0 is spent.
bool Matches(const Fault& f, std::uint64_t number, std::string_view function) {
  if (f.times == 0) return false;
  if (f.atCall != 0 && (f.onward ? number < f.atCall : number != f.atCall)) return false;
  if (f.function.empty()) return true;
  // A trailing star compares prefixes: "get*" matches "get" and "getKey". A shorter function name
  // such as "ge" is compared whole and fails, since substr clamps its length.
  if (f.function.back() == '*')
    return function.substr(0, f.function.size() - 1) ==
           std::string_view(f.function).substr(0, f.function.size() - 1);
  return f.function == function;
}

std::string DefaultNamespace(std::string_view ns) {
  return ns.empty() ? "root/cimv2" : std::string(ns);
}

}  // namespace

// ---- Impl ----------------------------------------------------------------------

ObjectManager::Impl::Impl(ObjectManager* owner)
    : self(owner), ownArena(std::make_unique<detail::Arena>()) {
  // The broker carries its Impl in hdl; FromBroker() reads it back from there and checks it
  // against the registry.
  broker.hdl = this;
  broker.bft = &detail::kBrokerFT;
  broker.eft = &detail::kBrokerEncFT;
  broker.xft = &detail::kBrokerExtFT;
  broker.mft = &detail::kBrokerMemFT;
  // Registering comes last, so a thread that finds this Impl in the registry sees a broker whose
  // fields are filled in.
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().insert(this);
}

ObjectManager::Impl::~Impl() {
  // The entry goes before the members are destroyed, so a lookup under the registry lock does not
  // reach a broker that is already gone.
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().erase(this);
}

// Counts one call and returns the failure to inject, or nullopt when no fault applies. Calls that
// are not numbered are counted by name but neither advance upCalls nor meet a fault, so atCall
// refers to numbered calls.
std::optional<InjectedFailure> ObjectManager::Impl::Count(std::string_view function,
                                                          bool numbered) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = counts.find(function);
  // The key string is built only on the first call of a function; later calls find their entry by
  // the string_view.
  if (it == counts.end()) it = counts.emplace(std::string(function), 0).first;
  ++it->second;
  if (!numbered) return std::nullopt;
  ++upCalls;
  // The first matching fault in the order of injection wins, and it alone is used up. Of two
  // faults for the same function with times 1 each, the first fails one call and the second fails
  // the next.
  for (auto& f : faults) {
    if (!Matches(f, upCalls, function)) continue;
    // A negative times is left as it is, so such a fault does not run out.
    if (f.times > 0) --f.times;
    ++faultsHit;
    faultedCalls.emplace_back(function);
    return InjectedFailure{f.rc, f.message};
  }
  return std::nullopt;
}

// alive and peak are indexed by the number of the kind. The check takes DateTime to be the last
// kind, so a kind added after it must be named here instead.
static_assert(static_cast<std::size_t>(detail::Kind::DateTime) + 1 ==
                  ObjectManager::Impl::kKindCount,
              "one live-object counter per kind of CMPI object");

// Counts the new object, then raises the peak if this thread's count exceeds it. Relaxed order is
// enough because each counter stands by itself and orders no other data.
void ObjectManager::Impl::ObjectMade(detail::Kind kind) {
  const auto index = static_cast<std::size_t>(kind);
  const std::int64_t now = alive[index].fetch_add(1, std::memory_order_relaxed) + 1;
  std::int64_t seen = peak[index].load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop retries only while the peak is still too low.
  // With now 5 and seen 3, another thread storing 6 makes the exchange fail, seen becomes 6 and
  // the loop ends.
  while (now > seen && !peak[index].compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

void ObjectManager::Impl::ObjectGone(detail::Kind kind) {
  alive[static_cast<std::size_t>(kind)].fetch_sub(1, std::memory_order_relaxed);
}

// Code that already holds the mutex must call repo.PathOf() directly, as Create() does, because a
// std::mutex cannot be locked twice by one thread.
Path ObjectManager::Impl::PathOf(const Instance& instance) const {
  std::lock_guard<std::mutex> lock(mutex);
  return repo.PathOf(instance);
}

std::vector<std::string> ObjectManager::Impl::KeyNames(std::string_view ns,
                                                       std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex);
  return repo.KeyNames(ns, name);
}

namespace {
// The rc for a namespace or class that the repository does not know.
CMPIrc UnknownClass(const detail::Repository& repo, std::string_view ns, std::string_view cls,
                    std::string& message) {
  // The namespace is tested first, so a class asked for in an unknown namespace is reported as a
  // namespace error. The message is left alone on success.
  if (!repo.HasNamespace(ns)) {
    message = "unknown namespace " + std::string(ns);
    return CMPI_RC_ERR_INVALID_NAMESPACE;
  }
  if (!repo.FindClass(ns, cls)) {
    message = "unknown class " + std::string(cls) + " in " + std::string(ns);
    return CMPI_RC_ERR_INVALID_CLASS;
  }
  return CMPI_RC_OK;
}
}  // namespace

// Covers instances of the class and of its descendants. Results are appended to `out`, which is
// neither cleared here nor touched when the class is unknown.
CMPIrc ObjectManager::Impl::Enumerate(std::string_view ns, std::string_view className, bool deep,
                                      const std::optional<std::vector<std::string>>& properties,
                                      std::vector<Instance>& out, std::string& message) const {
  std::lock_guard<std::mutex> lock(mutex);
  if (CMPIrc rc = UnknownClass(repo, ns, className, message); rc != CMPI_RC_OK) return rc;
  for (const Instance* stored : repo.InstancesOf(ns, className)) {
    // The view is a copy, so trimming it leaves the stored instance whole. Both trimming steps
    // keep the properties that are keys in its path.
    Instance view = repo.ViewAs(*stored, className, deep);
    if (properties) repo.ApplyPropertyList(view, *properties);
    out.push_back(std::move(view));
  }
  return CMPI_RC_OK;
}

// The namespace is taken as given, without the default that Create() fills in. `out` is written
// only on success and holds the instance as its own class, not as a view of an ancestor.
CMPIrc ObjectManager::Impl::Get(const Path& path,
                                const std::optional<std::vector<std::string>>& properties,
                                Instance& out, std::string& message) const {
  std::lock_guard<std::mutex> lock(mutex);
  // Checking the class first tells an unknown class apart from a missing instance, which would
  // both fail the lookup below.
  if (CMPIrc rc = UnknownClass(repo, path.nameSpace, path.className, message); rc != CMPI_RC_OK)
    return rc;
  const Instance* stored = repo.FindInstance(path);
  if (!stored) {
    message = "no instance " + ToText(path);
    return CMPI_RC_ERR_NOT_FOUND;
  }
  out = *stored;
  if (properties) repo.ApplyPropertyList(out, *properties);
  return CMPI_RC_OK;
}

// Makes the checks of Repository::AddInstance() beforehand, so that bad input comes back as a CMPI
// rc and a message instead of an exception.
CMPIrc ObjectManager::Impl::Create(Instance instance, Path& created, std::string& message) {
  std::lock_guard<std::mutex> lock(mutex);
  instance.path.nameSpace = DefaultNamespace(instance.path.nameSpace);
  const Path& given = instance.path;
  if (CMPIrc rc = UnknownClass(repo, given.nameSpace, given.className, message); rc != CMPI_RC_OK)
    return rc;
  for (const auto& key : repo.KeyNames(given.nameSpace, given.className)) {
    // A key may come as a property or in the path; either will do.
    if (!instance.Get(key) && !given.Key(key)) {
      message = "key property " + key + " missing";
      return CMPI_RC_ERR_INVALID_PARAMETER;
    }
  }
  // The path is computed before the instance is moved into the repository, since `given` refers
  // into that instance and must not be read afterwards.
  Path path = repo.PathOf(instance);
  if (repo.FindInstance(path)) {
    message = "instance " + ToText(path) + " exists already";
    return CMPI_RC_ERR_ALREADY_EXISTS;
  }
  repo.AddInstance(std::move(instance));
  created = std::move(path);
  return CMPI_RC_OK;
}

// Changes the properties that the given instance carries and the list admits; other stored
// properties stay. A name that is in the list but not in the instance changes nothing. An unknown
// class or namespace gives NOT_FOUND here, as no instance is found.
CMPIrc ObjectManager::Impl::Modify(const Path& path, const Instance& instance,
                                   const std::optional<std::vector<std::string>>& properties,
                                   std::string& message) {
  std::lock_guard<std::mutex> lock(mutex);
  Instance* stored = repo.FindInstance(path);
  if (!stored) {
    message = "no instance " + ToText(path);
    return CMPI_RC_ERR_NOT_FOUND;
  }
  for (const auto& p : instance.properties) {
    // Keys name the instance; they do not change.
    if (!Contains(properties, p.name) || stored->path.Key(p.name)) continue;
    // With Id as key, a stored Id=1, State=a modified by Id=2, State=b ends as Id=1, State=b.
    // Writing the key as well would make the properties disagree with the path the instance is
    // stored under.
    stored->Set(p.name, p.value);
  }
  return CMPI_RC_OK;
}

CMPIrc ObjectManager::Impl::Delete(const Path& path, std::string& message) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!repo.RemoveInstance(path)) {
    message = "no instance " + ToText(path);
    return CMPI_RC_ERR_NOT_FOUND;
  }
  return CMPI_RC_OK;
}

// Lists descendants at every depth, not just direct subclasses, and replaces the contents of
// `out`.
CMPIrc ObjectManager::Impl::Children(std::string_view ns, std::string_view className,
                                     std::vector<std::string>& out) const {
  std::lock_guard<std::mutex> lock(mutex);
  // Descendants() returns an empty list both for an unknown class and for one without subclasses,
  // so the unknown class has to be caught here.
  if (!repo.FindClass(ns, className)) return CMPI_RC_ERR_INVALID_CLASS;
  out = repo.Descendants(ns, className);
  return CMPI_RC_OK;
}

// Appends the class itself, if registered, and then its registered descendants in the order they
// were defined.
CMPIrc ObjectManager::Impl::Registered(std::string_view ns, std::string_view className,
                                       std::vector<std::string>& out) const {
  std::lock_guard<std::mutex> lock(mutex);
  const ClassDef* root = repo.FindClass(ns, className);
  if (!root) return CMPI_RC_ERR_INVALID_CLASS;
  if (root->registered) out.push_back(root->name);
  for (const auto& name : repo.Descendants(ns, className)) {
    // FindClass() cannot return null here: the names come from the same class table, read under
    // the same lock.
    if (repo.FindClass(ns, name)->registered) out.push_back(name);
  }
  return CMPI_RC_OK;
}

bool ObjectManager::Impl::ClassIsA(std::string_view ns, std::string_view name,
                                   std::string_view ancestor) const {
  std::lock_guard<std::mutex> lock(mutex);
  return repo.IsA(ns, name, ancestor);
}

void ObjectManager::Impl::RecordViolation(std::string what) {
  std::lock_guard<std::mutex> lock(mutex);
  violations.push_back(std::move(what));
}

void ObjectManager::Impl::RecordMessage(BrokerMessage message) {
  std::lock_guard<std::mutex> lock(mutex);
  messages.push_back(std::move(message));
}

namespace detail {
// Returns the Impl behind a broker, or nullptr if no live object manager owns that broker. The
// result is good only as long as the object manager lives, since the lock ends with this call.
ObjectManager::Impl* FromBroker(const CMPIBroker* broker) {
  if (!broker) return nullptr;
  auto* om = static_cast<ObjectManager::Impl*>(broker->hdl);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // The set compares the pointer without following it, so `om` is dereferenced only once it is
  // known to be alive. The second test rejects a copy of a broker, whose hdl is right but whose
  // address is not.
  if (!Registry().count(om) || &om->broker != broker) return nullptr;
  return om;
}
}  // namespace detail

// ---- ObjectManager -------------------------------------------------------------

ObjectManager::ObjectManager() : impl_(std::make_unique<Impl>(this)) {
  ObjectManager* none = nullptr;
  // A failed exchange writes the present holder into `none`, hence the throwaway local. An object
  // manager made while another is current leaves that one in place.
  g_current.compare_exchange_strong(none, this);
}

ObjectManager::~ObjectManager() {
  ObjectManager* me = this;
  // No successor is chosen: Current() returns nullptr afterwards, even if other object managers
  // are alive, until one is made current or constructed.
  g_current.compare_exchange_strong(me, nullptr);
}

std::unique_ptr<ObjectManager> ObjectManager::FromJson(std::string_view text, std::string* error) {
  // Construction may already make this the current object manager; when loading fails, its
  // destruction gives the slot back.
  auto om = std::make_unique<ObjectManager>();
  std::string why = om->LoadJson(text);
  if (!why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  return om;
}

std::unique_ptr<ObjectManager> ObjectManager::FromJsonFile(const std::string& fileName,
                                                           std::string* error) {
  std::ifstream in(fileName);
  if (!in) {
    if (error) *error = "cannot read " + fileName;
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  // A local string takes the reason so that the file name can be put in front of it, and so that
  // `error` may be null.
  std::string why;
  auto om = FromJson(text.str(), &why);
  if (!om && error) *error = fileName + ": " + why;
  return om;
}

std::string ObjectManager::LoadJson(std::string_view text) {
  // The lock is held from the copy to the replacement, or a class or instance added in between
  // would be lost. An empty result means success.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // All or nothing: fill a copy, keep it only when the whole text fits.
  detail::Repository copy = impl_->repo;
  std::string why = detail::LoadJsonInto(copy, text);
  if (why.empty()) impl_->repo = std::move(copy);
  return why;
}

void ObjectManager::AddClass(ClassDef def) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->repo.AddClass(std::move(def));
}

// Unlike Create(), this throws std::invalid_argument for an unknown class, a missing key or a
// duplicate.
void ObjectManager::AddInstance(Instance instance) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->repo.AddInstance(std::move(instance));
}

// Returns a copy, because the repository's pointer leads into a table that may change once the
// lock is released.
std::optional<ClassDef> ObjectManager::FindClass(std::string_view nameSpace,
                                                 std::string_view name) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const ClassDef* c = impl_->repo.FindClass(nameSpace, name);
  return c ? std::optional<ClassDef>(*c) : std::nullopt;
}

std::vector<ClassDef> ObjectManager::Classes(std::string_view nameSpace) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->repo.Classes(nameSpace);
}

std::vector<std::string> ObjectManager::Descendants(std::string_view nameSpace,
                                                    std::string_view name) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->repo.Descendants(nameSpace, name);
}

bool ObjectManager::IsA(std::string_view nameSpace, std::string_view name,
                        std::string_view ancestor) const {
  // No lock here, since the Impl method takes the same mutex itself.
  return impl_->ClassIsA(nameSpace, name, ancestor);
}

std::vector<std::string> ObjectManager::KeyNames(std::string_view nameSpace,
                                                 std::string_view name) const {
  return impl_->KeyNames(nameSpace, name);
}

std::optional<Instance> ObjectManager::FindInstance(const Path& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Path p = path;
  // AddInstance() stores an instance without a namespace under the default one, so a lookup has to
  // fill it in too.
  p.nameSpace = DefaultNamespace(p.nameSpace);
  const Instance* found = impl_->repo.FindInstance(p);
  return found ? std::optional<Instance>(*found) : std::nullopt;
}

// Returns the stored instances whole, including what subclasses add, where Enumerate() can trim
// them. An unknown class gives an empty list.
std::vector<Instance> ObjectManager::Instances(std::string_view nameSpace,
                                               std::string_view className) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<Instance> out;
  for (const Instance* i : impl_->repo.InstancesOf(nameSpace, className)) out.push_back(*i);
  return out;
}

const CMPIBroker* ObjectManager::Broker() const { return &impl_->broker; }

CMPIObjectPath* ObjectManager::NewPath(const Path& path) {
  return detail::As<CMPIObjectPath>(detail::NewPath(*impl_, path));
}

CMPIInstance* ObjectManager::NewInstance(const Instance& instance) {
  return detail::As<CMPIInstance>(detail::NewInstanceNode(*impl_, instance));
}

CMPIString* ObjectManager::NewString(std::string_view text) {
  // A string_view need not end in a NUL, so a std::string supplies the terminated text that
  // c_str() hands on.
  return detail::As<CMPIString>(detail::NewString(*impl_, std::string(text).c_str()));
}

CMPIObjectPath* ObjectManager::ParsePath(std::string_view text, std::string* error) {
  auto path = ParsePathText(text, error);
  return path ? NewPath(*path) : nullptr;
}

void ObjectManager::MakeCurrent() { g_current.store(this); }

ObjectManager* ObjectManager::Current() { return g_current.load(); }

// Accepts a broker or an object made by one. A pointer that is not the broker of a live object
// manager is read as a detail::Node, so it must lead to readable memory of that size.
ObjectManager* ObjectManager::Owner(const void* cmpiObject) {
  if (!cmpiObject) return nullptr;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Brokers are recognized by address first, because a CMPIBroker does not start with a node's
    // magic value.
    for (const Impl* om : Registry()) {
      if (static_cast<const void*>(&om->broker) == cmpiObject) return om->self;
    }
  }
  const auto* node = static_cast<const detail::Node*>(cmpiObject);
  // The magic value is tested before `om` is followed.
  return node->magic == detail::kNodeMagic ? node->om->self : nullptr;
}

void ObjectManager::InjectFault(Fault fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.push_back(std::move(fault));
}

// Hits already recorded stay in FaultsHit() and FaultedCalls() until ResetCounters().
void ObjectManager::ClearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

// Numbered calls only, so this can be less than the sum of CallCounts(), which includes the
// others.
std::uint64_t ObjectManager::UpCalls() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->upCalls;
}

std::uint64_t ObjectManager::FaultsHit() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->faultsHit;
}

std::vector<std::string> ObjectManager::FaultedCalls() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->faultedCalls;
}

std::map<std::string, std::uint64_t> ObjectManager::CallCounts() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Copied by range because the internal map, searchable by string_view, is of another type than
  // the result.
  return {impl_->counts.begin(), impl_->counts.end()};
}

std::uint64_t ObjectManager::CallCount(std::string_view function) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->counts.find(function);
  return it == impl_->counts.end() ? 0 : it->second;
}

// Numbering starts again at 1, so a pending fault with atCall 3 now waits for the third numbered
// call after the reset. The faults themselves, the violations and the messages are kept.
void ObjectManager::ResetCounters() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->upCalls = 0;
  impl_->faultsHit = 0;
  impl_->faultedCalls.clear();
  impl_->counts.clear();
  for (std::size_t i = 0; i < Impl::kKindCount; ++i) {
    // The peak restarts from the objects still alive, not from 0: with 4 alive it becomes 4, so it
    // does not fall below the live count.
    impl_->peak[i].store(impl_->alive[i].load(std::memory_order_relaxed),
                         std::memory_order_relaxed);
  }
}

namespace {

// The kind whose CMPI type name is `typeName`; nullopt for any other name.
std::optional<std::size_t> KindIndex(std::string_view typeName) {
  for (std::size_t i = 0; i < ObjectManager::Impl::kKindCount; ++i) {
    if (typeName == detail::KindName(static_cast<detail::Kind>(i))) return i;
  }
  return std::nullopt;
}

std::size_t NotBelowZero(std::int64_t count) {
  // Cast directly, a count of -1 would turn into the largest size_t.
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace

// An unknown type name gives 0 as well, so a misspelt name looks the same as no live objects.
std::size_t ObjectManager::ObjectsAlive(std::string_view typeName) const {
  std::optional<std::size_t> index = KindIndex(typeName);
  if (!index) return 0;
  return NotBelowZero(impl_->alive[*index].load(std::memory_order_relaxed));
}

std::size_t ObjectManager::PeakObjectsAlive(std::string_view typeName) const {
  std::optional<std::size_t> index = KindIndex(typeName);
  if (!index) return 0;
  return NotBelowZero(impl_->peak[*index].load(std::memory_order_relaxed));
}

void ObjectManager::SetViolationAction(ViolationAction action) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->action = action;
}

std::vector<std::string> ObjectManager::Violations() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->violations;
}

// Log severities and trace levels are separate scales, so the kind of message decides how the
// number is read. A level without a name comes back as its number in text.
std::string LevelName(const BrokerMessage& message) {
  if (message.kind == BrokerMessage::Kind::Log) {
    switch (message.level) {
      case CMPI_SEV_ERROR:
        return "error";
      case CMPI_SEV_INFO:
        return "info";
      case CMPI_SEV_WARNING:
        return "warning";
      case CMPI_DEV_DEBUG:
        return "debug";
      default:
        return std::to_string(message.level);
    }
  }
  switch (message.level) {
    case CMPI_LEV_INFO:
      return "info";
    case CMPI_LEV_WARNING:
      return "warning";
    case CMPI_LEV_VERBOSE:
      return "verbose";
    default:
      return std::to_string(message.level);
  }
}

std::vector<BrokerMessage> ObjectManager::BrokerMessages(
    std::optional<BrokerMessage::Kind> kind) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!kind) return impl_->messages;
  std::vector<BrokerMessage> out;
  for (const BrokerMessage& m : impl_->messages) {
    if (m.kind == *kind) out.push_back(m);
  }
  return out;
}

void ObjectManager::ClearBrokerMessages() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->messages.clear();
}

std::vector<std::string> ObjectManager::Logs() const {
  std::vector<std::string> lines;
  // BrokerMessages() takes the lock and returns a copy, so this method must not hold the mutex
  // itself. Lines show the raw level, as in "log 2 comp: text", not its LevelName().
  for (const BrokerMessage& m : BrokerMessages()) {
    lines.push_back((m.kind == BrokerMessage::Kind::Log ? "log " : "trace ") +
                    std::to_string(m.level) + " " + m.component + ": " + m.text);
  }
  return lines;
}

}  // namespace testcimom
