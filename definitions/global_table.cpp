// The global definition table g_Association: built from every definition row
// of the helper library and released again.
#include <cstdlib>
#include <mutex>

#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "ProviderHelper.h"
#include "support/allocation.h"
#include "definitions/table_access.h"
#include "support/c_boundary.h"
#include "support/text.h"

extern "C" {
HALVET_EXPORT AssociationEntry* g_Association = nullptr;
HALVET_EXPORT int g_Association_Count = 0;
}

namespace halvet::definitions {
namespace {

// The property slots of a row that has properties (PropertyCount > 0), or
// nullptr when they cannot be allocated.
PropertySlot* MakeSlots(const AssociationRow& row) {
  auto* slots = static_cast<PropertySlot*>(
      AllocateZeroed(static_cast<std::size_t>(row.PropertyCount), sizeof(PropertySlot)));
  if (slots == nullptr) return nullptr;
  for (int i = 0; i < row.PropertyCount; ++i) {
    const char* name = row.PropertyNames != nullptr ? row.PropertyNames[i] : nullptr;
    // A name that does not fit the slot stays empty rather than cut: cut, it
    // would name another property. SetAllProperties makes no association
    // instance whose reference slots are unnamed.
    if (FitsFixed(name, HALVET_PROPERTY_NAME_SIZE)) CopyFixed(slots[i].name, name);
    const char* type = row.PropertyTypes != nullptr ? row.PropertyTypes[i] : nullptr;
    slots[i].data.type = static_cast<CMPIType>(GetCMPIDataType(type));
  }
  return slots;
}

// Fills `entry` from `row`, whose slots are already in `entry.Properties`; the
// four list arrays and their texts move from the row into the entry.
void FillEntry(AssociationEntry& entry, const AssociationRow& row) {
  CopyFixed(entry.ClassName, row.ClassName);
  CopyFixed(entry.NameSpace, row.NameSpace);
  CopyFixed(entry.LeftClass, row.LeftClass);
  CopyFixed(entry.RightClass, row.RightClass);
  CopyFixed(entry.StaticInstanceSource, row.StaticInstanceSource);
  entry.PropertyCount = entry.Properties != nullptr ? row.PropertyCount : 0;
  entry.StaticLeftClasses = row.StaticLeftClasses;
  entry.StaticRightClasses = row.StaticRightClasses;
  entry.StaticLeftCount = row.StaticLeftCount;
  entry.StaticRightCount = row.StaticRightCount;
  entry.DynamicLeftClassList = row.DynamicLeftClassList;
  entry.DynamicRightClassList = row.DynamicRightClassList;
  entry.DynamicLeftCount = row.DynamicLeftCount;
  entry.DynamicRightCount = row.DynamicRightCount;
}

// Releases a text array and its texts in order, up to `count` or the first
// NULL entry, whichever comes first: what lies past a NULL entry is not held
// through this array.
void ReleaseTexts(char** texts, int count) {
  if (texts == nullptr) return;
  for (int i = 0; i < count && texts[i] != nullptr; ++i) std::free(texts[i]);
  std::free(texts);
}

// Releases the helper's answer of assoc_get_global_data, whose every block is
// ours: each row's property names and types, and, unless the table took them
// over, its four class lists; then the row array. The helper's FreeDBData is
// not for this answer.
void ReleaseGlobalRows(AssociationRow* rows, int rowCount, bool listsTakenOver) {
  if (rows == nullptr) return;
  for (int i = 0; i < rowCount; ++i) {
    AssociationRow& row = rows[i];
    ReleaseTexts(row.PropertyNames, row.PropertyCount);
    ReleaseTexts(row.PropertyTypes, row.PropertyCount);
    if (listsTakenOver) continue;
    ReleaseTexts(row.StaticLeftClasses, row.StaticLeftCount);
    ReleaseTexts(row.StaticRightClasses, row.StaticRightCount);
    ReleaseTexts(row.DynamicLeftClassList, row.DynamicLeftCount);
    ReleaseTexts(row.DynamicRightClassList, row.DynamicRightCount);
  }
  std::free(rows);
}

int Build(AssociationEntry** table) {
  if (table == nullptr) return -1;
  if (*table != nullptr) return 0;

  AssociationRow* rows = nullptr;
  int rowCount = 0;
  const int status = assoc_get_global_data(&rows, &rowCount);
  if (rowCount < 0) rowCount = 0;
  // Nothing is published unless the whole table is made; the helper's answer,
  // whole or partial, is then ours to release. The count stays 0 with no
  // table published.
  const auto fail = [&] {
    ReleaseGlobalRows(rows, rowCount, false);
    return -1;
  };
  if (status != 0 || rowCount == 0) return fail();

  auto* entries = static_cast<AssociationEntry*>(
      AllocateZeroed(static_cast<std::size_t>(rowCount), sizeof(AssociationEntry)));
  if (entries == nullptr) return fail();
  // Every slot array is made before anything moves out of the rows: an entry
  // whose slots cannot be had would serve its class without properties, so
  // running out of memory here fails the whole build, with nothing left over.
  for (int i = 0; i < rowCount; ++i) {
    if (rows[i].PropertyCount <= 0) continue;
    entries[i].Properties = MakeSlots(rows[i]);
    if (entries[i].Properties != nullptr) continue;
    for (int made = 0; made < i; ++made) std::free(entries[made].Properties);
    std::free(entries);
    return fail();
  }
  for (int i = 0; i < rowCount; ++i) FillEntry(entries[i], rows[i]);
  // Published last: a reader that sees the table sees it whole, count included.
  PublishCount(rowCount);
  PublishTable(table, entries);
  ReleaseGlobalRows(rows, rowCount, true);

  // Outside callers build the table before running the engine: make sure the
  // object manager client is bound for it too.
  get_cimom_interface(&g_interface, &g_handle);
  return 0;
}

void Release(AssociationEntry** table) {
  if (table == nullptr || *table == nullptr) return;
  AssociationEntry* entries = *table;
  // Withdrawn before anything is freed: a reader that comes now finds no table.
  PublishTable(table, nullptr);
  const int count = PublishedCount();
  for (int i = 0; i < count; ++i) {
    AssociationEntry& entry = entries[i];
    std::free(entry.Properties);
    ReleaseTexts(entry.StaticLeftClasses, entry.StaticLeftCount);
    ReleaseTexts(entry.StaticRightClasses, entry.StaticRightCount);
    ReleaseTexts(entry.DynamicLeftClassList, entry.DynamicLeftCount);
    ReleaseTexts(entry.DynamicRightClassList, entry.DynamicRightCount);
  }
  std::free(entries);
  // The count describes the table just released.
  PublishCount(0);
}

}  // namespace
}  // namespace halvet::definitions

namespace {

// Several outside components may build the table at once, each before its
// engine call: builds and releases run one at a time, so the table is built
// once and a second builder finds it made. Constant-initialised.
std::mutex table_lock;

int BuildLocked(AssociationEntry** table) {
  const std::lock_guard<std::mutex> guard(table_lock);
  return halvet::definitions::Build(table);
}

void ReleaseLocked(AssociationEntry** table) {
  const std::lock_guard<std::mutex> guard(table_lock);
  halvet::definitions::Release(table);
}

}  // namespace

extern "C" HALVET_EXPORT int GetGlobalStructure(AssociationEntry** table) noexcept {
  return halvet::AtCBoundary(-1, [&] { return BuildLocked(table); });
}

extern "C" HALVET_EXPORT void freeGlobalStructure(AssociationEntry** table) noexcept {
  halvet::AtCBoundary([&] { ReleaseLocked(table); });
}
