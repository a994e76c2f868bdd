// Fuzz target: the conversion of a static association row's column texts into
// typed CMPI values in the request's property slots, one column at a time and
// a whole row at once. The helper library is replaced by columns taken from
// the input; paths are parsed by the SFCB or zor client stand-in over the
// in-memory object manager.
#include <cmpidt.h>
#include <cmpift.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProviderHelper.h"
#include "check.h"
#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "halvet/request.h"
#include "testcimom/cmpi_bridge.h"
#include "testcimom/model.h"
#include "testcimom/object_manager.h"

namespace {

using halvet::fuzz::AsText;

constexpr char kTable[] = "Fuzz_Association";
// The helper library writes at most this many characters of a column.
constexpr std::size_t kColumnText = 256;

// The columns of the row in hand, served by the helper functions below.
std::vector<std::string> g_columns;

// The slot types a column can meet: every type the conversion knows, and
// some it leaves as zero.
constexpr CMPIType kTypes[] = {CMPI_ref,      CMPI_uint16,  CMPI_uint64,  CMPI_string,
                               CMPI_dateTime, CMPI_uint16A, CMPI_boolean, CMPI_uint32,
                               CMPI_stringA,  CMPI_null,    CMPI_sint32};
constexpr std::size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

struct World {
  testcimom::ObjectManager om;
  AssociationEntry entry{};
  void* sfcbClient = nullptr;
  void* zorClient = nullptr;
  World() {
    om.MakeCurrent();
    std::strcpy(entry.ClassName, kTable);
    g_Association = &entry;
    g_Association_Count = 1;
    sfcbClient = dlopen(HALVET_FUZZ_SFCB_CLIENT, RTLD_NOW);
    zorClient = dlopen(HALVET_FUZZ_ZOR_CLIENT, RTLD_LAZY);
    FUZZ_CHECK(sfcbClient != nullptr && zorClient != nullptr);
  }
  // Paths are parsed by the client stand-in of either object manager.
  void Bind(bool zor) {
    g_interface = zor ? CIMOM_ZOR : CIMOM_SFCB;
    g_handle = zor ? zorClient : sfcbClient;
  }
};

World& TheWorld() {
  static World* world = new World;  // lives until the process ends
  return *world;
}

// What the helper library hands out for column `index`: its first 256
// characters, without a terminator when it fills them all.
std::string_view ServedText(std::size_t index) {
  return std::string_view(g_columns[index]).substr(0, kColumnText);
}

bool IsDecimal(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::uint64_t DecimalValue(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

bool AllZero(const CMPIValue& value) {
  static const CMPIValue zero{};
  return std::memcmp(&value, &zero, sizeof value) == 0;
}

// The value a column text must convert to, by the slot's type. `converted`
// says whether the conversion reported success.
void CheckConversion(CMPIType type, std::string_view text, bool converted, const CMPIValue& value) {
  switch (type) {
    case CMPI_ref: {
      // Everything after the first "=" is the path text; the parsed path is
      // the one the object manager reads from it.
      const std::size_t equals = text.find('=');
      std::optional<testcimom::Path> expected;
      if (equals != std::string_view::npos) {
        expected = testcimom::ParsePathText(std::string(text.substr(equals + 1)).c_str());
      }
      FUZZ_CHECK(converted == expected.has_value());
      if (converted) {
        FUZZ_CHECK(value.ref != nullptr && value.ref->hdl != nullptr);
        FUZZ_CHECK(testcimom::ToModel(value.ref) == *expected);
      }
      return;
    }
    case CMPI_uint16:
      FUZZ_CHECK(converted);
      if (IsDecimal(text, 4)) FUZZ_CHECK(value.uint16 == DecimalValue(text));
      return;
    case CMPI_uint64:
      FUZZ_CHECK(converted);
      if (IsDecimal(text, 19)) FUZZ_CHECK(value.uint64 == DecimalValue(text));
      return;
    case CMPI_string:
      FUZZ_CHECK(converted && value.string != nullptr);
      FUZZ_CHECK(testcimom::StringText(value.string) == text);
      return;
    case CMPI_dateTime:
      FUZZ_CHECK(converted);
      return;
    case CMPI_uint16A: {
      FUZZ_CHECK(converted && value.array != nullptr);
      char** items = nullptr;
      unsigned short count = 0;
      const std::string copy(text);
      FUZZ_CHECK(PH_GetArrayCount(copy.c_str(), &items, &count) == 0);
      const CMPIArray* array = value.array;
      FUZZ_CHECK(array->ft->getSize(array, nullptr) == count);
      for (unsigned short i = 0; i < count; ++i) {
        const CMPIData element = array->ft->getElementAt(array, i, nullptr);
        FUZZ_CHECK(element.type == CMPI_uint16);
        if (IsDecimal(items[i], 4)) FUZZ_CHECK(element.value.uint16 == DecimalValue(items[i]));
        std::free(items[i]);
      }
      std::free(items);
      return;
    }
    default:
      FUZZ_CHECK(converted && AllZero(value));
      return;
  }
}

// Stands in for a slot whose value must not change.
constexpr unsigned char kUntouched = 0xA5;

void FillUntouched(CMPIValue& value) { std::memset(&value, kUntouched, sizeof value); }

bool IsUntouched(const CMPIValue& value) {
  CMPIValue expected;
  FillUntouched(expected);
  return std::memcmp(&value, &expected, sizeof value) == 0;
}

void ReleaseReference(CMPIType type, const CMPIValue& value) {
  if (type == CMPI_ref && value.ref != nullptr) value.ref->ft->release(value.ref);
}

// One column into one slot, the index of which may lie outside the table.
void CheckOneColumn(World& world, int slotIndex, CMPIType type) {
  AssocRequest request{};
  request.broker = world.om.Broker();
  request.recordIndex = 0;
  request.propertyCount = 0x5A5A;
  for (PropertySlot& slot : request.properties) {
    slot.data.type = type;
    FillUntouched(slot.data.value);
  }
  PH_ColumnName column{};
  const int rc = ASSOC_GetKeyValue(kTable, &request, &column, 1, kTable, slotIndex);
  FUZZ_CHECK(request.propertyCount == 0x5A5A);
  if (slotIndex < 0 || slotIndex >= HALVET_PROPERTY_SLOTS) {
    FUZZ_CHECK(rc == -1);
    for (const PropertySlot& slot : request.properties) FUZZ_CHECK(IsUntouched(slot.data.value));
    return;
  }
  for (int k = 0; k < HALVET_PROPERTY_SLOTS; ++k) {
    if (k != slotIndex) FUZZ_CHECK(IsUntouched(request.properties[k].data.value));
  }
  CMPIValue& value = request.properties[slotIndex].data.value;
  if (rc != 0) FUZZ_CHECK(IsUntouched(value));
  CheckConversion(type, ServedText(0), rc == 0, value);
  if (rc == 0) ReleaseReference(type, value);
}

// The whole row: column k into slot k for the first fifteen columns, the two
// reference slots first as the engine sets them; later columns are ignored.
void CheckRow(World& world, std::size_t firstType) {
  AssocRequest request{};
  request.broker = world.om.Broker();
  request.recordIndex = 0;
  request.propertyCount = 0x5A5A;
  for (int k = 0; k < HALVET_PROPERTY_SLOTS; ++k) {
    PropertySlot& slot = request.properties[k];
    slot.data.type =
        k < 2 ? CMPI_ref : kTypes[(firstType + static_cast<std::size_t>(k)) % kTypeCount];
    FillUntouched(slot.data.value);
  }
  FUZZ_CHECK(GetLeftRight(kTable, &request, 1, kTable) == 0);
  FUZZ_CHECK(request.propertyCount == 0x5A5A);
  for (int k = 0; k < HALVET_PROPERTY_SLOTS; ++k) {
    PropertySlot& slot = request.properties[k];
    if (static_cast<std::size_t>(k) >= g_columns.size()) {
      FUZZ_CHECK(IsUntouched(slot.data.value));
      continue;
    }
    // A column that failed leaves its slot as it was.
    const bool converted = !IsUntouched(slot.data.value);
    CheckConversion(slot.data.type, ServedText(static_cast<std::size_t>(k)), converted,
                    slot.data.value);
    if (converted) ReleaseReference(slot.data.type, slot.data.value);
  }
  // A table name that is not the entry's class reads no row.
  FUZZ_CHECK(GetLeftRight(kTable, &request, 1, "Other_Association") == -1);
}

}  // namespace

// The helper library, answered from g_columns: one column record per column,
// the column's index in its name.
extern "C" int GetColumnNames(void** columns, const char* /*source*/, const char* /*className*/) {
  PH_ColumnName* first = nullptr;
  for (std::size_t i = g_columns.size(); i-- > 0;) {
    auto* column = static_cast<PH_ColumnName*>(std::calloc(1, sizeof(PH_ColumnName)));
    FUZZ_CHECK(column != nullptr);
    std::snprintf(column->name, sizeof column->name, "%zu", i);
    column->next = first;
    first = column;
  }
  *columns = first;
  return 0;
}

extern "C" void free_column_names(void* columns) {
  auto* column = static_cast<PH_ColumnName*>(columns);
  while (column != nullptr) {
    PH_ColumnName* next = column->next;
    std::free(column);
    column = next;
  }
}

extern "C" int GetColumnValues(const char* /*source*/, char* text, void* column,
                               const char* /*className*/, int /*row*/) {
  const std::size_t index = std::strtoul(static_cast<PH_ColumnName*>(column)->name, nullptr, 10);
  if (index >= g_columns.size()) return 1;
  const std::string_view served = ServedText(index);
  std::memset(text, 0, kColumnText);
  std::memcpy(text, served.data(), served.size());
  return 0;
}

// Input: one byte choosing the slot of the single column (-2 to 16) and,
// by its high bit, the object manager client; one byte choosing the slot
// types; then the column texts separated by "\n".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  World& world = TheWorld();
  const int slotIndex = static_cast<int>(data[0] % 19) - 2;
  const std::size_t typeChoice = data[1];
  world.Bind((data[0] & 0x80) != 0);
  g_columns = halvet::fuzz::Fields(AsText(data + 2, size - 2));
  {
    testcimom::Request request(world.om);
    CheckOneColumn(world, slotIndex, kTypes[typeChoice % kTypeCount]);
    CheckRow(world, typeChoice);
  }
  g_columns.clear();
  return 0;
}
