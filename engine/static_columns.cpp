// Reading one stored association row into the request's property slots: the
// row's columns in slot order, each column's text converted by the type of its
// slot.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/engine_support.h"
#include "engine/static_columns.h"
#include "halvet/cimom.h"
#include "halvet/engine.h"
#include "ProviderHelper.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace {

using halvet::engine::EntryAt;
using halvet::engine::kFailure;
using halvet::engine::StaticColumns;

// The helper library writes a column's text into a buffer of this size.
constexpr std::size_t kColumnTextSize = HALVET_NAME_SIZE;

// Releases the item texts PH_GetArrayCount hands out, and their array.
class ArrayItems {
 public:
  ArrayItems() = default;
  ArrayItems(const ArrayItems&) = delete;
  ArrayItems& operator=(const ArrayItems&) = delete;
  ~ArrayItems() {
    if (items == nullptr) return;
    for (unsigned short i = 0; i < count; ++i) std::free(items[i]);
    std::free(items);
  }
  char** items = nullptr;
  unsigned short count = 0;
};

// The reference a column text names: everything after its first "=" is the
// object path text. nullptr when there is no "=", the text does not parse, or
// the parser reports an error.
CMPIObjectPath* ReferenceOf(const char* text) {
  const char* equals = std::strchr(text, '=');
  if (equals == nullptr) return nullptr;
  char* message = nullptr;
  CMPIObjectPath* path = ConvertStringToObjectPath(equals + 1, &message);
  if (path == nullptr || path->hdl == nullptr) return nullptr;
  if (message != nullptr) {
    CMRelease(path);
    return nullptr;
  }
  return path;
}

CMPIUint16 Uint16Of(const char* text) {
  return static_cast<CMPIUint16>(std::strtol(text != nullptr ? text : "", nullptr, 10));
}

// A new uint16 array of the items of an array text; an empty array when the
// text has no items or cannot be split.
CMPIArray* Uint16ArrayOf(const CMPIBroker* broker, const char* text) {
  ArrayItems parts;
  const bool split = PH_GetArrayCount(text, &parts.items, &parts.count) == 0;
  const CMPICount count = split && parts.items != nullptr ? parts.count : 0;
  CMPIArray* array = CMNewArray(broker, count, CMPI_uint16, nullptr);
  if (array == nullptr || array->hdl == nullptr) return nullptr;
  for (CMPICount i = 0; i < count; ++i) {
    CMPIValue element{};
    element.uint16 = Uint16Of(parts.items[i]);
    CMSetArrayElementAt(array, i, &element, CMPI_uint16);
  }
  return array;
}

// Converts a column text by its slot's type. False when a reference cannot be
// had; types the engine does not read (boolean, uint32, stringA, ...) give an
// all-zero value.
bool Convert(const CMPIBroker* broker, CMPIType type, const char* text, CMPIValue& value) {
  switch (type) {
    case CMPI_ref:
      value.ref = ReferenceOf(text);
      return value.ref != nullptr;
    case CMPI_uint16:
      value.uint16 = Uint16Of(text);
      return true;
    case CMPI_uint64:
      // Unsigned reading: the whole uint64 range, negative texts wrap as with
      // a signed reading.
      value.uint64 = std::strtoull(text, nullptr, 10);
      return true;
    case CMPI_string:
      value.string = CMNewString(broker, text, nullptr);
      return true;
    case CMPI_dateTime:
      value.dateTime = CMNewDateTimeFromChars(broker, text, nullptr);
      return true;
    case CMPI_uint16A:
      value.array = Uint16ArrayOf(broker, text);
      return true;
    default:
      return true;
  }
}

bool NeedsBroker(CMPIType type) {
  return type == CMPI_string || type == CMPI_dateTime || type == CMPI_uint16A;
}

int ReadColumn(const char* source, AssocRequest* request, void* column, int rowNumber,
               const char* tableName, int slotIndex) {
  // The slot table ends at its fifteenth slot; nothing is written past it.
  if (request == nullptr || slotIndex < 0 || slotIndex >= HALVET_PROPERTY_SLOTS) return kFailure;
  PropertySlot& slot = request->properties[slotIndex];
  const CMPIType type = slot.data.type;
  if (NeedsBroker(type) && request->broker == nullptr) return kFailure;

  // One byte more than the helper may write: the text ends inside the buffer
  // whatever the helper leaves in its 256 characters.
  std::array<char, kColumnTextSize + 1> text{};
  if (GetColumnValues(source, text.data(), column, tableName, rowNumber) != 0) return kFailure;
  text.back() = '\0';

  CMPIValue value{};
  if (!Convert(request->broker, type, text.data(), value)) return kFailure;
  slot.data.value = value;
  return 0;
}

}  // namespace

namespace halvet::engine {

StaticColumns& StaticColumns::operator=(StaticColumns&& other) noexcept {
  if (this == &other) return *this;
  if (first_ != nullptr) free_column_names(first_);
  first_ = other.first_;
  other.first_ = nullptr;
  return *this;
}

StaticColumns::~StaticColumns() {
  if (first_ != nullptr) free_column_names(first_);
}

StaticColumns StaticColumns::List(const char* source, const AssocRequest* request,
                                  const char* tableName) {
  if (request == nullptr) return StaticColumns{};
  const AssociationEntry* entry = EntryAt(request->recordIndex);
  if (entry == nullptr || tableName == nullptr ||
      !halvet::EqualsNoCase(tableName, entry->ClassName)) {
    return StaticColumns{};
  }
  void* columns = nullptr;
  if (GetColumnNames(&columns, source, tableName) != 0) return StaticColumns{};
  return StaticColumns{static_cast<PH_ColumnName*>(columns)};
}

int ReadStaticRow(const char* source, AssocRequest* request, const StaticColumns& columns,
                  int rowNumber, const char* tableName) {
  if (request == nullptr || !columns) return kFailure;
  // Columns past the last slot are ignored; a column that cannot be read or
  // converted leaves its slot as it was.
  int k = 0;
  for (PH_ColumnName* column = columns.first(); column != nullptr && k < HALVET_PROPERTY_SLOTS;
       column = column->next, ++k) {
    ASSOC_GetKeyValue(source, request, column, rowNumber, tableName, k);
  }
  return 0;
}

}  // namespace halvet::engine

namespace {

int ReadRow(const char* source, AssocRequest* request, int rowNumber, const char* tableName) {
  const StaticColumns columns = StaticColumns::List(source, request, tableName);
  return halvet::engine::ReadStaticRow(source, request, columns, rowNumber, tableName);
}

}  // namespace

extern "C" {

// Reads static row `rowNumber` (from 1) of `source` into the request's slots,
// column k into slot k, for the first fifteen columns. -1 when the table name
// is not the association class of the entry in hand or the columns cannot be
// listed. The references it converts are the caller's to release. It lists
// the columns for this one row; a walk over all rows lists them once
// (StaticColumns).
int GetLeftRight(const char* source, AssocRequest* request, int rowNumber,
                 const char* tableName) noexcept {
  return halvet::AtCBoundary(-1, [&] { return ReadRow(source, request, rowNumber, tableName); });
}

// Reads one column of one row and stores its value, converted by the type of
// slot `slotIndex`, in that slot. -1, leaving the slot as it was, when the
// slot index lies outside the slot table, the text cannot be read, or a
// reference text has no "=" or does not parse.
int ASSOC_GetKeyValue(const char* source, AssocRequest* request, void* column, int rowNumber,
                      const char* tableName, int slotIndex) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return ReadColumn(source, request, column, rowNumber, tableName, slotIndex); });
}

}  // extern "C"
