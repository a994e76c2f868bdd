// The engine's static pass: every stored association row of the definition in
// hand converted into the request's slots, checked against the static class
// lists and answered for the operation in progress.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <array>

#include "engine/engine_support.h"
#include "engine/static_columns.h"
#include "halvet/engine.h"
#include "support/cmpi_read.h"
#include "instances/reference_slots.h"
#include "ProviderHelper.h"
#include "support/c_boundary.h"

namespace {

using halvet::engine::EntryAt;
using halvet::engine::IsClassName;
using halvet::engine::kFailure;
using halvet::engine::kNotThisRow;
using halvet::engine::kStop;
using halvet::engine::ReferenceInSlot;
using halvet::engine::StaticColumns;

// The helper library names the stored rows' class in a buffer of this size.
constexpr std::size_t kTableNameSize = HALVET_NAME_SIZE;

// The two references of one row: the slots start empty, and when the row has
// been handled the paths its conversion made are released and the slots
// cleared, so no released path is ever left in the request.
class RowReferences {
 public:
  explicit RowReferences(AssocRequest* request) : request_(request) {
    halvet::instances::ClearReferenceSlots(request_);
  }
  RowReferences(const RowReferences&) = delete;
  RowReferences& operator=(const RowReferences&) = delete;
  ~RowReferences() {
    for (int slot = 0; slot < 2; ++slot) {
      const CMPIData& data = request_->properties[slot].data;
      if (data.type == CMPI_ref && data.value.ref != nullptr) CMRelease(data.value.ref);
    }
    halvet::instances::ClearReferenceSlots(request_);
  }

 private:
  AssocRequest* request_;
};

// Handles row `row`, read through `columns`: kStop when the wanted instance
// was delivered, kFailure when the walk must stop (no columns: nothing is
// read), anything else to go on.
int HandleRow(AssocRequest* request, const AssociationEntry& entry, const StaticColumns& columns,
              int row, const char* tableName) {
  RowReferences references(request);
  if (halvet::engine::ReadStaticRow(entry.StaticInstanceSource, request, columns, row, tableName) ==
      kFailure) {
    return kFailure;
  }
  CMPIObjectPath* left = ReferenceInSlot(request, 0);
  CMPIObjectPath* right = ReferenceInSlot(request, 1);
  if (left == nullptr || right == nullptr) return kNotThisRow;
  const char* leftClass = halvet::cmpi::ClassNameOf(left, request->status);
  const char* rightClass = halvet::cmpi::ClassNameOf(right, request->status);
  if (!IsClassName(leftClass) || !IsClassName(rightClass)) return kNotThisRow;
  if (CheckForClassList(leftClass, rightClass, request->recordIndex) != 0) return kNotThisRow;
  return request->isAssociationCall != 0 ? AssociationCalls(request) : InstanceCalls(request);
}

int RunStaticPass(AssocRequest* request) {
  const CMPIObjectPath* source = request->objectPath;
  const char* nameSpace = source != nullptr && source->hdl != nullptr
                              ? halvet::cmpi::NameSpaceOf(source, request->status)
                              : nullptr;
  if (!IsClassName(nameSpace)) return kFailure;
  const AssociationEntry* entry = EntryAt(request->recordIndex);
  if (entry == nullptr) return kFailure;

  std::array<char, kTableNameSize> tableName{};
  int rowCount = 0;
  if (get_static_instances(entry->StaticInstanceSource, &rowCount, tableName.data()) != 0) {
    return 0;
  }
  tableName.back() = '\0';

  // Listed once for the whole walk: every row is read through the same list.
  const StaticColumns columns =
      rowCount > 0 ? StaticColumns::List(entry->StaticInstanceSource, request, tableName.data())
                   : StaticColumns{};
  bool found = false;
  for (int row = 1; row <= rowCount; ++row) {
    const int rc = HandleRow(request, *entry, columns, row, tableName.data());
    if (rc == kFailure) break;
    if (rc == kStop) {
      found = true;
      break;
    }
  }

  if (request->isAssociationCall != 0) return 0;
  if (request->matchPath == 1 && request->namesOnly == 0) return found ? 0 : kFailure;
  return 0;
}

int AssociateRequest(AssocRequest* request) {
  if (request == nullptr) return kFailure;
  return RunStaticPass(request);
}

}  // namespace

extern "C" {

// Serves the stored rows of g_Association[request->recordIndex] for the
// operation in progress (see docs/engine.md). -1 when the source path has no
// namespace, the index is outside the definition table, or a get instance
// found no matching row; 0 otherwise, also when no rows can be listed. Slots
// 0 and 1 are empty when it returns; the values of the other slots stay as
// the last row read left them.
int Associate(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return AssociateRequest(request); });
}

}  // extern "C"
