// The built provider library loaded as an object manager loads it, over the
// in-memory object manager, with one call per MI slot.
//
// Typical use, inside RunIsolated (the library reads the fixed paths):
//
//   auto om = testcimom::ObjectManager::FromJson(repository);
//   std::string error;
//   auto session = ProviderSession::Open(*om, &error);
//   CallResult r = session->EnumerateInstanceNames("root/cimv2:Halvet_FanInSystem");
//   out.CheckEqual("rc", r.rc, CMPI_RC_OK);
//   for (const std::string& line : r.result.Lines()) out.Line(line);
#ifndef HALVET_SCENARIO_PROVIDER_SESSION_H
#define HALVET_SCENARIO_PROVIDER_SESSION_H

#include <cmpidt.h>
#include <cmpift.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/build_paths.h"
#include "testcimom/object_manager.h"

namespace halvet::scenario {

// A property list argument: unset passes NULL (all properties).
using PropertyList = std::optional<std::vector<std::string>>;

// The optional filters of the association calls; unset passes NULL.
struct AssocFilter {
  std::optional<std::string> assocClass;
  std::optional<std::string> resultClass;
  std::optional<std::string> role;
  std::optional<std::string> resultRole;
};

// How one call is made. `prepare` runs inside the call's request just before
// the MI function (set context entries, inject faults, reset counters);
// `inspect` runs inside it right after, while the request's objects still live.
struct CallOptions {
  CMPIUint32 invocationFlags = 0;
  std::function<void(testcimom::Request&)> prepare;
  std::function<void(testcimom::Request&, const CMPIStatus&)> inspect;
};

// What one MI call answered.
struct CallResult {
  // False when the call was not made (the path text did not parse, no MI);
  // `setupError` says why, and rc/message are meaningless.
  bool called = false;
  std::string setupError;
  CMPIrc rc = CMPI_RC_OK;
  // The status message text; nullopt when the status carried no message.
  std::optional<std::string> message;
  // What the result received, deep-copied, and whether it was closed.
  testcimom::RecordedResult result;
  // Request memory at the end of the call: objects made, and still alive.
  std::size_t objectsMade = 0;
  std::size_t objectsAlive = 0;

  bool ok() const { return called && rc == CMPI_RC_OK; }
  // "rc <n>: <message>" or the setup error, for test failure messages.
  std::string Describe() const;
};

// A factory's status argument after the call.
struct FactoryStatus {
  CMPIrc rc = CMPI_RC_OK;
  std::optional<std::string> message;
};

// How Open loads the provider.
struct SessionOptions {
  std::string library = DefaultProviderLibrary();
  // The object manager calls one factory per interface, in either order.
  bool associationFirst = false;
  bool createInstanceMI = true;
  bool createAssociationMI = true;
  // dlclose the library when the session ends (after the clean-ups).
  bool unloadOnClose = true;
  // Refuse to load the provider outside a scenario's namespace, where it
  // would read the machine's own fixed paths.
  bool requirePrivateNamespace = true;
};

// One loaded provider. Not copyable; use from the thread that opened it.
class ProviderSession {
 public:
  // dlopens `options.library` with RTLD_NOW | RTLD_GLOBAL, looks up both
  // factories and calls them (each in a request of its own) with `om`'s
  // broker. Returns nullptr with *error set when the process is not in a
  // scenario's namespace (unless allowed), or the library, a factory or an MI
  // record is missing. `om` must outlive the session.
  static std::unique_ptr<ProviderSession> Open(testcimom::ObjectManager& om, std::string* error,
                                               const SessionOptions& options = {});
  // Only Open can make the key.
  class Key {
    friend class ProviderSession;
    Key() = default;
  };
  ProviderSession(Key, testcimom::ObjectManager& om, void* handle, const SessionOptions& options);
  // Calls the clean-up of each MI that is created and not cleaned up yet
  // (instance first, terminating = true), then dlcloses unless told not to.
  ~ProviderSession();
  ProviderSession(const ProviderSession&) = delete;
  ProviderSession& operator=(const ProviderSession&) = delete;

  testcimom::ObjectManager& Manager() const { return om_; }
  // The MI records as the factories returned them (nullptr when not created).
  CMPIInstanceMI* InstanceMI() const { return instanceMI_; }
  CMPIAssociationMI* AssociationMI() const { return associationMI_; }
  // The status the last call of each factory wrote into a block that starts
  // as {rc 0, no message}.
  const FactoryStatus& InstanceFactoryStatus() const { return instanceFactoryStatus_; }
  const FactoryStatus& AssociationFactoryStatus() const { return associationFactoryStatus_; }
  // The dlopen handle, and an exported symbol of the library (nullptr when
  // absent), e.g. Symbol<PluginEntry*>("g_Plugins").
  void* Handle() const { return handle_; }
  template <typename T>
  T* Symbol(const char* name) const {
    return static_cast<T*>(RawSymbol(name));
  }

  // Calls a factory again, as an object manager does after a clean-up (or
  // for the first time when Open did not), with `broker` (nullptr: the
  // session's object manager's). Returns the MI, or nullptr.
  CMPIInstanceMI* CreateInstanceMI(const CMPIBroker* broker = nullptr);
  CMPIAssociationMI* CreateAssociationMI(const CMPIBroker* broker = nullptr);

  // Instance MI. `path` is object path text (testcimom::ParsePathText).
  CallResult EnumerateInstanceNames(std::string_view path, const CallOptions& options = {});
  CallResult EnumerateInstances(std::string_view path, const PropertyList& properties = {},
                                const CallOptions& options = {});
  CallResult GetInstance(std::string_view path, const PropertyList& properties = {},
                         const CallOptions& options = {});
  CallResult CreateInstance(std::string_view path, const testcimom::Instance& instance,
                            const CallOptions& options = {});
  CallResult ModifyInstance(std::string_view path, const testcimom::Instance& instance,
                            const PropertyList& properties = {}, const CallOptions& options = {});
  CallResult DeleteInstance(std::string_view path, const CallOptions& options = {});
  CallResult ExecQuery(std::string_view path, std::string_view query, std::string_view language,
                       const CallOptions& options = {});
  CallResult InstanceCleanup(bool terminating = true, const CallOptions& options = {});

  // Association MI.
  CallResult Associators(std::string_view path, const AssocFilter& filter = {},
                         const PropertyList& properties = {}, const CallOptions& options = {});
  CallResult AssociatorNames(std::string_view path, const AssocFilter& filter = {},
                             const CallOptions& options = {});
  // References and ReferenceNames read only resultClass and role of `filter`.
  CallResult References(std::string_view path, const AssocFilter& filter = {},
                        const PropertyList& properties = {}, const CallOptions& options = {});
  CallResult ReferenceNames(std::string_view path, const AssocFilter& filter = {},
                            const CallOptions& options = {});
  CallResult AssociationCleanup(bool terminating = true, const CallOptions& options = {});

 private:
  void* RawSymbol(const char* name) const;

  // Runs one MI call in a request of its own: parses `path` (when given),
  // calls `invoke`, records status and result.
  CallResult Call(
      std::optional<std::string_view> path, const CallOptions& options,
      const std::function<CMPIStatus(testcimom::Request&, const CMPIObjectPath*)>& invoke);

  testcimom::ObjectManager& om_;
  void* handle_ = nullptr;
  bool unloadOnClose_ = true;
  CMPIInstanceMI* instanceMI_ = nullptr;
  CMPIAssociationMI* associationMI_ = nullptr;
  bool instanceLive_ = false;  // created and not cleaned up since
  bool associationLive_ = false;
  FactoryStatus instanceFactoryStatus_;
  FactoryStatus associationFactoryStatus_;
};

}  // namespace halvet::scenario

#endif
