// An engine request prepared the way an outside component of the controller
// prepares one for the provider's exported engine (docs/engine.md): the global
// definition table built, the association class's index and property slots,
// definition rows placed for the delivery layers, and the request filled for
// one operation. Used by `assoc-host engine` and by the engine tests.
#ifndef HALVET_TOOLS_HOST_ENGINE_REQUEST_H
#define HALVET_TOOLS_HOST_ENGINE_REQUEST_H

#include <cmpidt.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halvet/definitions.h"
#include "halvet/request.h"
#include "scenario/provider_session.h"
#include "testcimom/object_manager.h"

namespace host {

// The operations the engine serves, with the request fields each one sets.
enum class EngineOperation {
  AssociatorNames,    // ain
  Associators,        // ai
  ReferenceNames,     // rin
  References,         // ri
  EnumInstanceNames,  // ein
  EnumInstances,      // ei
  GetInstance,        // gi
};
// The host command word of an operation (ain, ai, rin, ri, ein, ei, gi).
const char* EngineOperationWord(EngineOperation operation);
bool IsInstanceOperation(EngineOperation operation);

// The exported functions and globals an outside component calls, looked up in
// the loaded provider (the helper library's row calls through it).
struct EngineSymbols {
  using BuildTable = int (*)(AssociationEntry**);
  using MapClass = int (*)(const char*);
  using CopyProperties = int (*)(AssocRequest*, int);
  using SelectRows = int (*)(AssociationRow**, const char*, int*);
  using FreeRows = void (*)(AssociationRow**, int);
  using Engine = int (*)(AssocRequest*, const char*);

  AssociationEntry** table = nullptr;  // &g_Association
  int* tableCount = nullptr;           // &g_Association_Count
  unsigned char* validClass = nullptr;
  BuildTable getGlobalStructure = nullptr;
  MapClass mapClass = nullptr;
  CopyProperties getCurrentPropertyList = nullptr;
  SelectRows getAssociationData = nullptr;
  FreeRows freeDBData = nullptr;
  Engine getAssociatedInstances = nullptr;

  // Every symbol of `session`'s library; nullopt with *error naming the first
  // one missing.
  static std::optional<EngineSymbols> Find(const halvet::scenario::ProviderSession& session,
                                           std::string* error);
};

// What the caller asks for.
struct EngineArguments {
  EngineOperation operation = EngineOperation::AssociatorNames;
  // The association class; for the instance operations, empty means the
  // class of the path.
  std::string assocClass;
  std::optional<std::string> resultClass;
  std::optional<std::string> role;
  std::optional<std::string> resultRole;
  std::optional<std::vector<std::string>> propertyList;
  // Whether to build the global definition table first (an outside component
  // always does; a test may show a call made before it exists).
  bool buildTable = true;
  // An index to use instead of Map_Class's answer.
  std::optional<int> recordIndex;
};

// One request, prepared inside one testcimom::Request and valid while it
// lives. The definition rows are released when it ends.
class EngineRequest {
 public:
  EngineRequest(const EngineSymbols& symbols, testcimom::Request& request);
  ~EngineRequest();
  EngineRequest(const EngineRequest&) = delete;
  EngineRequest& operator=(const EngineRequest&) = delete;

  // Fills the request for `path` and `arguments`: builds the table (when
  // asked), maps the class, copies its property slots, selects its rows and
  // places them so that the first row and the row at the index are this
  // association's definition. False with *error when the path cannot be read,
  // the table cannot be built or the rows cannot be selected; a class without
  // definition is no error (the index is then -1, as the engine expects).
  // When the property slots are refused (15 or more properties) the error
  // pair says so and Run must not be called: `Runnable()` is false.
  bool Prepare(std::string_view path, const EngineArguments& arguments, std::string* error);
  bool Runnable() const { return runnable_; }

  // GetAssociatedInstances(request, resultClass).
  int Run();

  AssocRequest& request() { return request_; }
  CMPIStatus& status() { return status_; }
  const EngineSymbols& symbols() const { return symbols_; }
  const char* resultClass() const { return resultClass_ ? resultClass_->c_str() : nullptr; }

 private:
  const EngineSymbols& symbols_;
  testcimom::Request& call_;
  AssocRequest request_{};
  CMPIStatus status_{CMPI_RC_OK, nullptr};
  AssociationRow* rows_ = nullptr;
  int rowCount_ = 0;
  std::vector<AssociationRow> placed_;
  std::optional<std::string> resultClass_;
  std::optional<std::string> role_;
  std::optional<std::string> resultRole_;
  std::vector<std::string> propertyNames_;
  std::vector<const char*> propertyList_;
  bool runnable_ = false;
};

// What one engine call left behind, read while its request lived.
struct EngineOutcome {
  bool called = false;
  std::string setupError;
  int index = -1;
  int rc = -1;
  int errorCode = 0;
  std::optional<std::string> errorMessage;
  CMPIrc statusRc = CMPI_RC_OK;
  testcimom::RecordedResult result;
  // The far-end class list is empty again (NULL, count 0).
  bool farEndEmpty = true;
  // "CMPIInvocationFlags" of the context after the call (nullopt: absent).
  std::optional<testcimom::Value> invocationFlags;
  unsigned char validClass = 0;
};

// How RunEngineCall makes the call.
struct EngineCallOptions {
  // "CMPIInvocationFlags" of the call's context.
  CMPIUint32 invocationFlags = 0;
  // Close the result afterwards, as an MI function would.
  bool closeResult = true;
  // Run inside the call's request right before and right after the engine
  // call (inject faults, reset counters, read request fields).
  std::function<void(testcimom::Request&, EngineRequest&)> beforeRun;
  std::function<void(testcimom::Request&, EngineRequest&)> afterRun;
  // Replaces the GetAssociatedInstances call, e.g. by a lower engine function
  // on the prepared request; its answer becomes the outcome's rc.
  std::function<int(EngineRequest&)> run;
};

// Prepares and runs one engine call on `path` in a request of its own over
// the session's object manager.
EngineOutcome RunEngineCall(halvet::scenario::ProviderSession& session, std::string_view path,
                            const EngineArguments& arguments,
                            const EngineCallOptions& options = {});

}  // namespace host

#endif
