// The built provider library loaded as an object manager loads it, over the
// in-memory object manager, with one call per MI slot.
#include "scenario/provider_session.h"

#include <dlfcn.h>

#include "scenario/namespace.h"
#include "testcimom/cmpi_bridge.h"

namespace halvet::scenario {
namespace {

// Loads the provider library, obtains its two MI records from exported factories and wraps the
// slots of their function tables in methods. Open does the loading and creates the requested MIs;
// a slot method then refuses if its MI is absent, or hands a lambda to Call, which sets up a
// request, enters the provider and records what came back. The session shares the MI pointers and
// two live flags among its methods: creation sets a flag, cleanup clears it, and the destructor
// cleans up whatever is still live before it unloads the library.
constexpr const char* kInstanceFactory = "Halvet_AssociationProvider_Create_InstanceMI";
constexpr const char* kAssociationFactory = "Halvet_AssociationProvider_Create_AssociationMI";

using InstanceFactory = CMPIInstanceMI* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
using AssociationFactory = CMPIAssociationMI* (*)(const CMPIBroker*, const CMPIContext*,
                                                  CMPIStatus*);

// A NULL-terminated array of C strings over `list`, valid while both live.
class CStringList {
 public:
  // An absent list and an empty one must stay different. Absent leaves `pointers_` empty, so get()
  // returns NULL, meaning no property filter; an empty list yields an array holding only the
  // terminator, which asks for no properties. The pointers refer to the caller's strings, not to
  // copies.
  explicit CStringList(const PropertyList& list) {
    if (!list) return;
    for (const std::string& name : *list) pointers_.push_back(name.c_str());
    pointers_.push_back(nullptr);
  }
  const char** get() { return pointers_.empty() ? nullptr : pointers_.data(); }

 private:
  std::vector<const char*> pointers_;
};

// An absent text becomes NULL, but a present empty text stays "", so a test can send either to the
// provider. The pointer belongs to the optional and must not outlive it.
const char* OrNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// Both factory methods call this while their request still exists, so the message object is turned
// into plain text before that request ends.
FactoryStatus Record(const CMPIStatus& status) {
  FactoryStatus recorded;
  recorded.rc = status.rc;
  if (status.msg != nullptr) recorded.message = testcimom::StringText(status.msg);
  return recorded;
}

// Leaves `called` unset, which lets a test tell a call that never reached the provider from one
// the provider answered with an error.
CallResult NotCalled(std::string why) {
  CallResult result;
  result.setupError = std::move(why);
  return result;
}

}  // namespace

// A status of 0 without a message reads "rc 0: (no message)".
std::string CallResult::Describe() const {
  if (!called) return "not called: " + setupError;
  return "rc " + std::to_string(static_cast<int>(rc)) + ": " + message.value_or("(no message)");
}

// Takes over `handle`: the destructor closes it, or leaves the library loaded when `unloadOnClose`
// is false.
ProviderSession::ProviderSession(Key, testcimom::ObjectManager& om, void* handle,
                                 const SessionOptions& options)
    : om_(om), handle_(handle), unloadOnClose_(options.unloadOnClose) {}

std::unique_ptr<ProviderSession> ProviderSession::Open(testcimom::ObjectManager& om,
                                                       std::string* error,
                                                       const SessionOptions& options) {
  auto fail = [error](std::string text) {
    if (error != nullptr) *error = std::move(text);
    return nullptr;
  };
  // Checked before dlopen, because loading a library already runs its initializers.
  if (options.requirePrivateNamespace && !InPrivateNamespace()) {
    return fail(
        "not inside a scenario's private namespace: the provider would read the "
        "machine's own /tmp/Association.db and /usr/local");
  }
  // As SFCB loads a provider: every symbol resolved now, and the library's
  // symbols visible to what it loads later (plugins, client libraries).
  void* handle = ::dlopen(options.library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return fail("cannot load " + options.library + ": " + (why != nullptr ? why : "?"));
  }
  // From here on the session owns the handle, so the failure returns below need no dlclose of
  // their own. If the second factory returns null, destroying the session still gives the first MI
  // its cleanup call.
  auto session = std::make_unique<ProviderSession>(Key{}, om, handle, options);
  // Both names are looked up even when the options ask for only one MI, so a missing export is
  // reported by name and not as a factory that returned nothing.
  for (const char* factory : {kInstanceFactory, kAssociationFactory}) {
    if (session->RawSymbol(factory) == nullptr) {
      return fail(options.library + " has no " + factory);
    }
  }
  // An MI that was not asked for counts as made. Its pointer stays unset, and the matching slot
  // methods then answer with a setup error.
  auto makeInstance = [&]() -> bool {
    if (!options.createInstanceMI) return true;
    CMPIInstanceMI* mi = session->CreateInstanceMI();
    return mi != nullptr && mi->ft != nullptr;
  };
  auto makeAssociation = [&]() -> bool {
    if (!options.createAssociationMI) return true;
    CMPIAssociationMI* mi = session->CreateAssociationMI();
    return mi != nullptr && mi->ft != nullptr;
  };
  // The order matters to tests of state the two factories share. Because && stops at the first
  // failure, the second factory is not entered after the first one failed.
  bool made = options.associationFirst ? makeAssociation() && makeInstance()
                                       : makeInstance() && makeAssociation();
  if (!made)
    return fail(options.library + ": a factory returned no MI record or no function table");
  return session;
}

// The cleanup functions are code inside the library, so they must run before dlclose. An MI
// already cleaned up by a test is not live and is not cleaned up twice.
ProviderSession::~ProviderSession() {
  if (instanceLive_) InstanceCleanup(true);
  if (associationLive_) AssociationCleanup(true);
  if (unloadOnClose_ && handle_ != nullptr) ::dlclose(handle_);
}

void* ProviderSession::RawSymbol(const char* name) const {
  return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

// A null `broker` selects the object manager's own one; a test may pass another. The factory's
// status is recorded even if it returns null, so the reason for a failure remains readable. When
// the export itself is missing, the status of an earlier attempt stays as it was.
CMPIInstanceMI* ProviderSession::CreateInstanceMI(const CMPIBroker* broker) {
  auto factory = reinterpret_cast<InstanceFactory>(RawSymbol(kInstanceFactory));
  if (factory == nullptr) return nullptr;
  testcimom::Request request(om_);
  CMPIStatus status{CMPI_RC_OK, nullptr};
  CMPIInstanceMI* mi =
      factory(broker != nullptr ? broker : om_.Broker(), request.Context(), &status);
  instanceFactoryStatus_ = Record(status);
  // A null result leaves the pointer and live flag of an MI created earlier untouched.
  if (mi != nullptr) {
    instanceMI_ = mi;
    instanceLive_ = true;
  }
  return mi;
}

// Works as CreateInstanceMI does, but with its own status, pointer and live flag, so either MI can
// be created or cleaned up without the other.
CMPIAssociationMI* ProviderSession::CreateAssociationMI(const CMPIBroker* broker) {
  auto factory = reinterpret_cast<AssociationFactory>(RawSymbol(kAssociationFactory));
  if (factory == nullptr) return nullptr;
  testcimom::Request request(om_);
  CMPIStatus status{CMPI_RC_OK, nullptr};
  CMPIAssociationMI* mi =
      factory(broker != nullptr ? broker : om_.Broker(), request.Context(), &status);
  associationFactoryStatus_ = Record(status);
  if (mi != nullptr) {
    associationMI_ = mi;
    associationLive_ = true;
  }
  return mi;
}

// The common path of all slot methods. The order is fixed: invocation flags, object path,
// `prepare`, the provider, `inspect`, and last the recorded results. Each call gets a fresh
// request, so deliveries and object counts never mix between calls.
CallResult ProviderSession::Call(
    std::optional<std::string_view> path, const CallOptions& options,
    const std::function<CMPIStatus(testcimom::Request&, const CMPIObjectPath*)>& invoke) {
  CallResult result;
  testcimom::Request request(om_);
  request.SetInvocationFlags(options.invocationFlags);
  const CMPIObjectPath* op = nullptr;
  // No path at all, as in the cleanup calls, gives the slot a null object path. An empty text is
  // still a path and goes to the parser. If parsing fails, neither `prepare` nor the provider
  // runs.
  if (path) {
    std::string error;
    op = om_.ParsePath(*path, &error);
    if (op == nullptr) return NotCalled("bad object path \"" + std::string(*path) + "\": " + error);
  }
  if (options.prepare) options.prepare(request);
  const CMPIStatus status = invoke(request, op);
  // Set whatever the status says: an error from the provider is a completed call, reported in `rc`
  // and not in `setupError`.
  result.called = true;
  result.rc = status.rc;
  if (status.msg != nullptr) result.message = testcimom::StringText(status.msg);
  // Runs while the request and the raw status are still there, for checks that the copied result
  // cannot support.
  if (options.inspect) options.inspect(request, status);
  result.result = request.Recorded();
  // Both counts must be read before `request` goes out of scope at the end of this method.
  result.objectsMade = request.ObjectsMade();
  result.objectsAlive = request.ObjectsAlive();
  return result;
}

CallResult ProviderSession::EnumerateInstanceNames(std::string_view path,
                                                   const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [this](testcimom::Request& r, const CMPIObjectPath* op) {
    return instanceMI_->ft->enumerateInstanceNames(instanceMI_, r.Context(), r.Result(), op);
  });
}

CallResult ProviderSession::EnumerateInstances(std::string_view path,
                                               const PropertyList& properties,
                                               const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    // Built inside the lambda so that the array lives until the slot returns; the same holds for
    // the other slots that take properties.
    CStringList list(properties);
    return instanceMI_->ft->enumerateInstances(instanceMI_, r.Context(), r.Result(), op,
                                               list.get());
  });
}

CallResult ProviderSession::GetInstance(std::string_view path, const PropertyList& properties,
                                        const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    CStringList list(properties);
    return instanceMI_->ft->getInstance(instanceMI_, r.Context(), r.Result(), op, list.get());
  });
}

CallResult ProviderSession::CreateInstance(std::string_view path,
                                           const testcimom::Instance& instance,
                                           const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    // Made inside the lambda, so nothing is built when the path is bad, and the call's request
    // already exists when it is made.
    const CMPIInstance* inst = om_.NewInstance(instance);
    return instanceMI_->ft->createInstance(instanceMI_, r.Context(), r.Result(), op, inst);
  });
}

// The full instance is passed on together with the property list; choosing which properties to
// change is left to the provider.
CallResult ProviderSession::ModifyInstance(std::string_view path,
                                           const testcimom::Instance& instance,
                                           const PropertyList& properties,
                                           const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    const CMPIInstance* inst = om_.NewInstance(instance);
    CStringList list(properties);
    return instanceMI_->ft->modifyInstance(instanceMI_, r.Context(), r.Result(), op, inst,
                                           list.get());
  });
}

CallResult ProviderSession::DeleteInstance(std::string_view path, const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [this](testcimom::Request& r, const CMPIObjectPath* op) {
    return instanceMI_->ft->deleteInstance(instanceMI_, r.Context(), r.Result(), op);
  });
}

CallResult ProviderSession::ExecQuery(std::string_view path, std::string_view query,
                                      std::string_view language, const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    // A string_view need not end in a NUL, which the C interface expects, so both texts are copied
    // into strings that live through the call.
    const std::string queryText(query);
    const std::string languageText(language);
    return instanceMI_->ft->execQuery(instanceMI_, r.Context(), r.Result(), op, queryText.c_str(),
                                      languageText.c_str());
  });
}

// Goes through Call without a path, so a cleanup yields a status and object counts like any other
// slot.
CallResult ProviderSession::InstanceCleanup(bool terminating, const CallOptions& options) {
  if (instanceMI_ == nullptr) return NotCalled("no instance MI");
  CallResult result =
      Call(std::nullopt, options, [&](testcimom::Request& r, const CMPIObjectPath*) {
        return instanceMI_->ft->cleanup(instanceMI_, r.Context(), terminating ? 1 : 0);
      });
  // Cleared even if the provider returned an error, so the destructor does not repeat a cleanup
  // that a test has already made.
  instanceLive_ = false;
  return result;
}

// All four filter fields are passed on, each as NULL when absent.
CallResult ProviderSession::Associators(std::string_view path, const AssocFilter& filter,
                                        const PropertyList& properties,
                                        const CallOptions& options) {
  if (associationMI_ == nullptr) return NotCalled("no association MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    CStringList list(properties);
    return associationMI_->ft->associators(
        associationMI_, r.Context(), r.Result(), op, OrNull(filter.assocClass),
        OrNull(filter.resultClass), OrNull(filter.role), OrNull(filter.resultRole), list.get());
  });
}

CallResult ProviderSession::AssociatorNames(std::string_view path, const AssocFilter& filter,
                                            const CallOptions& options) {
  if (associationMI_ == nullptr) return NotCalled("no association MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    return associationMI_->ft->associatorNames(
        associationMI_, r.Context(), r.Result(), op, OrNull(filter.assocClass),
        OrNull(filter.resultClass), OrNull(filter.role), OrNull(filter.resultRole));
  });
}

// This slot has no parameters for `assocClass` and `resultRole`, so values set there have no
// effect; only `resultClass` and `role` reach the provider.
CallResult ProviderSession::References(std::string_view path, const AssocFilter& filter,
                                       const PropertyList& properties, const CallOptions& options) {
  if (associationMI_ == nullptr) return NotCalled("no association MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    CStringList list(properties);
    return associationMI_->ft->references(associationMI_, r.Context(), r.Result(), op,
                                          OrNull(filter.resultClass), OrNull(filter.role),
                                          list.get());
  });
}

// Uses the same two filter fields as References, but takes no property list since only paths are
// asked for.
CallResult ProviderSession::ReferenceNames(std::string_view path, const AssocFilter& filter,
                                           const CallOptions& options) {
  if (associationMI_ == nullptr) return NotCalled("no association MI");
  return Call(path, options, [&](testcimom::Request& r, const CMPIObjectPath* op) {
    return associationMI_->ft->referenceNames(associationMI_, r.Context(), r.Result(), op,
                                              OrNull(filter.resultClass), OrNull(filter.role));
  });
}

// Clears only the association flag; an instance MI that is still live keeps its own cleanup for
// later.
CallResult ProviderSession::AssociationCleanup(bool terminating, const CallOptions& options) {
  if (associationMI_ == nullptr) return NotCalled("no association MI");
  CallResult result =
      Call(std::nullopt, options, [&](testcimom::Request& r, const CMPIObjectPath*) {
        return associationMI_->ft->cleanup(associationMI_, r.Context(), terminating ? 1 : 0);
      });
  associationLive_ = false;
  return result;
}

}  // namespace halvet::scenario
