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

// True for the slot types whose converted value is an object the broker
// made for the walk.
bool HoldsBrokerObject(CMPIType type) {
  return type == CMPI_string || type == CMPI_dateTime || type == CMPI_uint16A;
}

// The object a slot of such a type holds (nullptr when empty).
void* ObjectOf(const CMPIData& data) {
  switch (data.type) {
    case CMPI_string:
      return data.value.string;
    case CMPI_dateTime:
      return data.value.dateTime;
    case CMPI_uint16A:
      return data.value.array;
    default:
      return nullptr;
  }
}

void ReleaseValue(CMPIType type, const CMPIValue& value) {
  switch (type) {
    case CMPI_string:
      if (value.string != nullptr) CMRelease(value.string);
      return;
    case CMPI_dateTime:
      if (value.dateTime != nullptr) CMRelease(value.dateTime);
      return;
    case CMPI_uint16A:
      if (value.array != nullptr) CMRelease(value.array);
      return;
    default:
      return;
  }
}

// The values the walk's conversions made through the broker for the slots
// after the two references (strings, dateTimes, uint16 arrays). A row that
// replaces one releases it, so the walk keeps one row's values alive however
// many rows it reads; the last row's stay in the slots when the walk ends. A
// value the walk did not make (the caller's or a plugin's) is never released.
class ConvertedValues {
 public:
  explicit ConvertedValues(AssocRequest* request) : request_(request) {}
  ConvertedValues(const ConvertedValues&) = delete;
  ConvertedValues& operator=(const ConvertedValues&) = delete;

  // Notes what the slots hold before a row is read.
  void BeforeRow() {
    for (int slot = kFirstValueSlot; slot < HALVET_PROPERTY_SLOTS; ++slot) {
      before_[slot] = request_->properties[slot].data;
    }
  }

  // After the row: each value of ours that it replaced is released, and the
  // values it converted are ours. A slot whose column could not be read still
  // holds what it held.
  void AfterRow() {
    for (int slot = kFirstValueSlot; slot < HALVET_PROPERTY_SLOTS; ++slot) {
      const CMPIData& now = request_->properties[slot].data;
      if (!HoldsBrokerObject(now.type) || ObjectOf(now) == ObjectOf(before_[slot])) continue;
      if (ours_[slot]) ReleaseValue(before_[slot].type, before_[slot].value);
      ours_[slot] = ObjectOf(now) != nullptr;
    }
  }

 private:
  static constexpr int kFirstValueSlot = 2;

  AssocRequest* request_;
  std::array<CMPIData, HALVET_PROPERTY_SLOTS> before_{};
  std::array<bool, HALVET_PROPERTY_SLOTS> ours_{};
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
  ConvertedValues converted(request);
  for (int row = 1; row <= rowCount; ++row) {
    converted.BeforeRow();
    const int rc = HandleRow(request, *entry, columns, row, tableName.data());
    converted.AfterRow();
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
// the last row read left them, and the values an earlier row converted are
// released when a later row replaces them.
int Associate(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return AssociateRequest(request); });
}

}  // extern "C"
