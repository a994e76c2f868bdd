// The global definition table g_Association: built from every definition row
// of the helper library and released again.
#include <cstdlib>

#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "platform/providerhelper/include/ProviderHelper.h"
#include "provider/support/text.h"

extern "C" {
HALVET_EXPORT AssociationEntry* g_Association = nullptr;
HALVET_EXPORT int g_Association_Count = 0;
}

namespace halvet::definitions {
namespace {

// The property slots of one row, or nullptr when the row has none or they
// cannot be allocated (the entry then has no slots at all).
PropertySlot* MakeSlots(const AssociationRow& row) {
  if (row.PropertyCount <= 0) return nullptr;
  auto* slots = static_cast<PropertySlot*>(
      std::calloc(static_cast<std::size_t>(row.PropertyCount), sizeof(PropertySlot)));
  if (slots == nullptr) return nullptr;
  for (int i = 0; i < row.PropertyCount; ++i) {
    CopyFixed(slots[i].name, row.PropertyNames != nullptr ? row.PropertyNames[i] : nullptr);
    const char* type = row.PropertyTypes != nullptr ? row.PropertyTypes[i] : nullptr;
    slots[i].data.type = static_cast<CMPIType>(GetCMPIDataType(type));
  }
  return slots;
}

// Fills `entry` from `row`; the four list arrays and their texts move from the
// row into the entry.
void FillEntry(AssociationEntry& entry, const AssociationRow& row) {
  CopyFixed(entry.ClassName, row.ClassName);
  CopyFixed(entry.NameSpace, row.NameSpace);
  CopyFixed(entry.LeftClass, row.LeftClass);
  CopyFixed(entry.RightClass, row.RightClass);
  CopyFixed(entry.StaticInstanceSource, row.StaticInstanceSource);
  entry.Properties = MakeSlots(row);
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

// Releases what is left of the helper's answer once the lists have moved into
// the table: the property name and type texts, their arrays, the row array.
void ReleaseRowsAfterTakeOver(AssociationRow* rows, int rowCount) {
  for (int i = 0; i < rowCount; ++i) {
    AssociationRow& row = rows[i];
    for (int p = 0; p < row.PropertyCount; ++p) {
      if (row.PropertyNames != nullptr) std::free(row.PropertyNames[p]);
      if (row.PropertyTypes != nullptr) std::free(row.PropertyTypes[p]);
    }
    std::free(row.PropertyNames);
    std::free(row.PropertyTypes);
  }
  std::free(rows);
}

int Build(AssociationEntry** table) {
  if (table == nullptr) return -1;
  if (*table != nullptr) return 0;

  AssociationRow* rows = nullptr;
  int rowCount = 0;
  if (assoc_get_global_data(&rows, &rowCount) != 0) {
    // The callee may have delivered part of an answer; it is ours to release.
    FreeDBData(&rows, rowCount > 0 ? rowCount : 0);
    return -1;
  }
  g_Association_Count = rowCount > 0 ? rowCount : 0;
  if (rowCount <= 0) {
    FreeDBData(&rows, 0);
    return -1;
  }

  auto* entries = static_cast<AssociationEntry*>(
      std::calloc(static_cast<std::size_t>(rowCount), sizeof(AssociationEntry)));
  if (entries == nullptr) {
    g_Association_Count = 0;
    FreeDBData(&rows, rowCount);
    return -1;
  }
  for (int i = 0; i < rowCount; ++i) FillEntry(entries[i], rows[i]);
  *table = entries;
  ReleaseRowsAfterTakeOver(rows, rowCount);

  // Outside callers build the table before running the engine: make sure the
  // object manager client is bound for it too.
  get_cimom_interface(&g_interface, &g_handle);
  return 0;
}

// Releases the texts of a list up to its count or its first NULL entry, then
// the list array.
void ReleaseList(char** list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count && list[i] != nullptr; ++i) std::free(list[i]);
  std::free(list);
}

void Release(AssociationEntry** table) {
  if (table == nullptr || *table == nullptr) return;
  AssociationEntry* entries = *table;
  for (int i = 0; i < g_Association_Count; ++i) {
    AssociationEntry& entry = entries[i];
    std::free(entry.Properties);
    ReleaseList(entry.StaticLeftClasses, entry.StaticLeftCount);
    ReleaseList(entry.StaticRightClasses, entry.StaticRightCount);
    ReleaseList(entry.DynamicLeftClassList, entry.DynamicLeftCount);
    ReleaseList(entry.DynamicRightClassList, entry.DynamicRightCount);
  }
  std::free(entries);
  *table = nullptr;
  // The count describes the table just released.
  g_Association_Count = 0;
}

}  // namespace
}  // namespace halvet::definitions

extern "C" HALVET_EXPORT int GetGlobalStructure(AssociationEntry** table) {
  return halvet::definitions::Build(table);
}

extern "C" HALVET_EXPORT void freeGlobalStructure(AssociationEntry** table) {
  halvet::definitions::Release(table);
}
