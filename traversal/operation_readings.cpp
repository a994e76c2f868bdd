// What an association operation reads once for all the pairs it delivers.
#include <cmpift.h>
#include <cmpimacs.h>

#include "support/cmpi_read.h"
#include "traversal/result_production.h"

namespace halvet::traversal {

const CMPIObjectPath* OperationReadings::PathOf(const CMPIInstance* instance) {
  if (instance == nullptr || instance != source_) {
    return halvet::cmpi::PathOf(instance, request_->status);
  }
  if (sourcePath_ == nullptr) sourcePath_ = halvet::cmpi::PathOf(instance, request_->status);
  return sourcePath_;
}

const char* OperationReadings::RequestNameSpace() {
  if (requestNameSpace_ == nullptr) {
    requestNameSpace_ = halvet::cmpi::NameSpaceOf(request_->objectPath, request_->status);
  }
  return requestNameSpace_;
}

}  // namespace halvet::traversal
