// The four operations of the association interface: associator names,
// associators, reference names and references of a source object, each
// selecting its candidate definition rows, handing them to the matching, and
// judging the outcome.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstdlib>
#include <cstring>

#include "definitions/read_failure.h"
#include "definitions/row_cache.h"
#include "definitions/row_trace.h"
#include "halvet/definitions.h"
#include "halvet/traversal.h"
#include "support/cmpi_read.h"
#include "support/allocation.h"
#include "traversal/association_operations.h"
#include "traversal/candidate_query.h"

namespace {

using halvet::cmpi::ClassNameOf;
using halvet::traversal::Arguments;
using halvet::traversal::kQuerySize;

constexpr const char kKeyMissing[] = "Key Property Missing";
constexpr const char kNoClassName[] = "Unable to retrieve classname from objectpath";
constexpr const char kNoMemory[] = "Out of memory copying the source class name";
constexpr const char kInvalidRole[] = "Invalid Role for the instance";
constexpr const char kInvalidResultClass[] = "Invalid Result/Referenced Class";
constexpr const char kInvalidRoles[] = "Invalid Role/ResultRole for the instance";

bool IsReferenceOperation(AssocOperation operation) {
  return operation == ASSOC_OP_REFERENCE_NAMES || operation == ASSOC_OP_REFERENCES;
}

bool IsNamesOnly(AssocOperation operation) {
  return operation == ASSOC_OP_ASSOCIATOR_NAMES || operation == ASSOC_OP_REFERENCE_NAMES;
}

// A status with rc 1 and the message made on the request's broker.
CMPIStatus Failure(const CMPIBroker* broker, const char* message) {
  CMPIStatus status{CMPI_RC_ERR_FAILED, nullptr};
  if (broker != nullptr) status.msg = CMNewString(broker, message, nullptr);
  return status;
}

// One association operation on the call's stack: the status block every
// broker call made for the request leaves its rc in, the row count, the query
// buffer and the request. The copy of the source class and the definition
// rows are released when the call ends, on every path.
class AssociationCall {
 public:
  AssociationCall(const CMPIBroker* broker, const CMPIContext* context, const CMPIResult* result,
                  const CMPIObjectPath* path, const Arguments& arguments)
      : arguments_(arguments) {
    request_.broker = broker;
    request_.context = context;
    request_.result = result;
    request_.objectPath = path;
    request_.status = &status_;
    request_.isAssociationCall = 1;
    request_.matchPath = IsReferenceOperation(arguments.operation) ? 1 : 0;
    request_.namesOnly = IsNamesOnly(arguments.operation) ? 1 : 0;
    request_.operation = static_cast<unsigned char>(arguments.operation);
    request_.role = arguments.role;
    request_.resultRole = arguments.resultRole;
    request_.propertyList = arguments.properties;
  }
  AssociationCall(const AssociationCall&) = delete;
  AssociationCall& operator=(const AssociationCall&) = delete;
  ~AssociationCall() {
    std::free(request_.sourceClass);
    rows_.Release();
  }

  CMPIStatus Run() {
    const CMPIObjectPath* path = request_.objectPath;
    if (halvet::traversal::CheckKeys(request_.broker, path, &status_) != 0) return status_;
    const char* className = ClassNameOf(path, &status_);
    if (className == nullptr || className[0] == '\0') return Failure(request_.broker, kNoClassName);
    request_.sourceClass = halvet::DuplicateText(className);
    if (request_.sourceClass == nullptr) return Failure(request_.broker, kNoMemory);

    if (!halvet::traversal::WriteCandidateQuery(request_.broker, request_.context, className,
                                                arguments_.assocClassFilter, query_)) {
      return Failure(request_.broker, halvet::traversal::kQueryTooLong);
    }
    // A read that failed is no answer about the source class: it is reported,
    // and the result stays open as on the other failures.
    const int answer = halvet::definitions::ReadDefinitionRows(query_, rows_);
    request_.records = rows_.rows();
    rowCount_ = rows_.count();
    halvet::definitions::TraceRows(request_.broker, query_, answer, request_.records, rowCount_);
    if (halvet::definitions::DefinitionReadFailed(answer)) {
      return Failure(request_.broker, halvet::definitions::kDefinitionsUnreadable);
    }
    if (rowCount_ > 0 && request_.records != nullptr) {
      if (GetAssociatedInstancesDB(&request_, arguments_.resultClassFilter, rowCount_) != -1) {
        JudgeOutcome();
        // The result is closed also when the judgement recorded an error.
        Close();
      }
    }
    if (request_.errorCode != 0 && request_.errorMessage != nullptr) {
      status_.rc = static_cast<CMPIrc>(request_.errorCode);
      status_.msg = CMNewString(request_.broker, request_.errorMessage, nullptr);
    }
    return status_;
  }

 private:
  // Closes the result. When the broker cannot close it and no error is
  // recorded, its answer is what the operation returns: a result that is
  // not closed must not be reported as a success.
  void Close() {
    if (request_.result == nullptr) return;
    const CMPIStatus closed = CMReturnDone(request_.result);
    if (closed.rc != CMPI_RC_OK) status_ = closed;
  }

  void Record(const char* message) {
    request_.errorCode = CMPI_RC_ERR_FAILED;
    request_.errorMessage = message;
  }

  // What the match flags say about the filters the client gave.
  void JudgeOutcome() {
    if (IsReferenceOperation(arguments_.operation)) {
      if (arguments_.role != nullptr && request_.roleMatched != 1) Record(kInvalidRole);
      return;
    }
    if (arguments_.resultClassFilter != nullptr && request_.classMatched != 1) {
      Record(kInvalidResultClass);
      return;
    }
    if (request_.roleMatched != 1 &&
        (arguments_.role != nullptr || arguments_.resultRole != nullptr)) {
      Record(kInvalidRoles);
    }
  }

  Arguments arguments_;
  CMPIStatus status_{CMPI_RC_OK, nullptr};
  halvet::definitions::DefinitionRows rows_;
  int rowCount_ = 0;
  char query_[kQuerySize] = {};
  AssocRequest request_{};
};

}  // namespace

namespace halvet::traversal {

CMPIStatus RunAssociationOperation(const CMPIBroker* broker, const CMPIContext* context,
                                   const CMPIResult* result, const CMPIObjectPath* path,
                                   const Arguments& arguments) {
  AssociationCall call(broker, context, result, path, arguments);
  return call.Run();
}

int CheckKeys(const CMPIBroker* broker, const CMPIObjectPath* objectPath, CMPIStatus* status) {
  CMPICount keys = 0;
  if (objectPath != nullptr && objectPath->hdl != nullptr) {
    keys = CMGetKeyCount(objectPath, status);
  }
  if (keys != 0) return 0;
  if (status != nullptr) *status = Failure(broker, kKeyMissing);
  return -1;
}

}  // namespace halvet::traversal
