// The three read operations of the instance interface: enumerate instance
// names, enumerate instances and get instance of a dynamic association class.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "definitions/read_failure.h"
#include "definitions/row_cache.h"
#include "definitions/row_trace.h"
#include "halvet/definitions.h"
#include "halvet/instances.h"
#include "instances/instance_operations.h"
#include "support/cmpi_read.h"
#include "instances/definition_lookup.h"

namespace {

using halvet::cmpi::ClassNameOf;
using halvet::instances::kQuerySize;

constexpr const char* kNameTooLong = "Association class name too long for the definition query";

// The working state of one instance operation, on the call's stack: the
// status the request's broker calls leave their rc in, the definition rows
// (released exactly once, on every path), the query buffer and the request.
class InstanceCall {
 public:
  InstanceCall(const CMPIBroker* broker, const CMPIContext* context, const CMPIResult* result,
               const CMPIObjectPath* path, const char** properties, AssocOperation operation) {
    request_.broker = broker;
    request_.context = context;
    request_.result = result;
    request_.objectPath = path;
    request_.status = &status_;
    request_.operation = static_cast<unsigned char>(operation);
    request_.namesOnly = operation == ASSOC_OP_ENUM_INSTANCE_NAMES ? 1 : 0;
    request_.matchPath = operation == ASSOC_OP_GET_INSTANCE ? 1 : 0;
    request_.isAssociationCall = 0;
    request_.propertyList = operation == ASSOC_OP_ENUM_INSTANCE_NAMES ? nullptr : properties;
  }
  InstanceCall(const InstanceCall&) = delete;
  InstanceCall& operator=(const InstanceCall&) = delete;
  ~InstanceCall() { ReleaseRows(); }

  // Reads the definition rows of the requested class and fills the property
  // slots from the first row. True when the request can be handed down; when
  // false, either nothing is to be done (no class name, no row: rc as the
  // broker left it), the error pair says why the call is refused, or the
  // helper library could not read the rows (the completion then answers
  // FailedRead()).
  bool Prepare() {
    const CMPIObjectPath* path = request_.objectPath;
    if (path == nullptr || path->hdl == nullptr) return false;
    const char* className = ClassNameOf(path, &status_);
    if (status_.rc != CMPI_RC_OK || className == nullptr) return false;
    if (!halvet::instances::WriteDefinitionQuery(className, query_)) {
      return Refuse(kNameTooLong);
    }
    const int answer = halvet::definitions::ReadDefinitionRows(query_, rows_);
    request_.records = rows_.rows();
    rowCount_ = rows_.count();
    halvet::definitions::TraceRows(request_.broker, query_, answer, request_.records, rowCount_);
    if (halvet::definitions::DefinitionReadFailed(answer)) {
      unreadable_ = true;
      return false;
    }
    if (rowCount_ <= 0 || request_.records == nullptr) return false;
    if (const char* refusal =
            halvet::instances::CopyPropertySlots(request_.records[0], &request_)) {
      return Refuse(refusal);
    }
    return true;
  }

  AssocRequest* request() { return &request_; }

  // Completion of the two enumerations: the result is closed, the rows
  // released, and a recorded error pair becomes the status. Rows the helper
  // could not read leave the result open and answer FailedRead().
  CMPIStatus FinishEnumeration() {
    if (unreadable_) return FailedRead();
    CMReturnDone(request_.result);
    ReleaseRows();
    if (request_.errorCode != 0 && request_.errorMessage != nullptr) {
      status_.rc = static_cast<CMPIrc>(request_.errorCode);
      status_.msg = CMNewString(request_.broker, request_.errorMessage, nullptr);
    }
    return status_;
  }

  // Completion of get instance: the status is what resolution left in it; the
  // result is closed only when it says rc 0. A refusal by this front end is
  // written into the status here, as resolution writes its own; rows the
  // helper could not read answer FailedRead().
  CMPIStatus FinishGetInstance() {
    if (unreadable_) return FailedRead();
    if (request_.errorCode != 0 && request_.errorMessage != nullptr && refused_) {
      status_.rc = static_cast<CMPIrc>(request_.errorCode);
      status_.msg = CMNewString(request_.broker, request_.errorMessage, nullptr);
    }
    if (status_.rc == CMPI_RC_OK) CMReturnDone(request_.result);
    ReleaseRows();
    return status_;
  }

 private:
  // rc 1 with kDefinitionsUnreadable, whatever the broker calls before left
  // in the status; the result stays open and the rows are released.
  CMPIStatus FailedRead() {
    ReleaseRows();
    status_.rc = CMPI_RC_ERR_FAILED;
    status_.msg =
        CMNewString(request_.broker, halvet::definitions::kDefinitionsUnreadable, nullptr);
    return status_;
  }

  bool Refuse(const char* message) {
    request_.errorCode = CMPI_RC_ERR_FAILED;
    request_.errorMessage = message;
    refused_ = true;
    return false;
  }

  void ReleaseRows() {
    if (released_) return;
    released_ = true;
    rows_.Release();
    request_.records = nullptr;
  }

  CMPIStatus status_{CMPI_RC_OK, nullptr};
  halvet::definitions::DefinitionRows rows_;
  int rowCount_ = 0;
  char query_[kQuerySize] = {};
  AssocRequest request_{};
  bool refused_ = false;
  bool unreadable_ = false;
  bool released_ = false;
};

}  // namespace

namespace halvet::instances {

CMPIStatus EnumerateInstances(const CMPIBroker* broker, const CMPIContext* ctx,
                              const CMPIResult* rslt, const CMPIObjectPath* op,
                              const char** properties, AssocOperation operation) {
  InstanceCall call(broker, ctx, rslt, op, properties, operation);
  if (call.Prepare()) CreateDynamicInstances_Enumeration(call.request());
  return call.FinishEnumeration();
}

CMPIStatus GetInstance(const CMPIBroker* broker, const CMPIContext* ctx, const CMPIResult* rslt,
                       const CMPIObjectPath* op, const char** properties) {
  InstanceCall call(broker, ctx, rslt, op, properties, ASSOC_OP_GET_INSTANCE);
  if (call.Prepare()) GetInstanceForAssociation(call.request());
  return call.FinishGetInstance();
}

}  // namespace halvet::instances
