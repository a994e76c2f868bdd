// The definition query and the property-slot copy of the instance operations.
#include "instances/definition_lookup.h"

#include <cstring>
#include <new>
#include <string>

#include "support/text.h"

namespace halvet::instances {

bool WriteDefinitionQuery(const char* className, char (&query)[kQuerySize]) noexcept {
  query[0] = '\0';
  if (className == nullptr) return false;
  try {
    // Class names are case-blind, as everywhere else in the definition rows
    // (and as the association operations' LIKE is): a row spelled in another
    // letter case defines the same class.
    const std::string text =
        "SELECT * FROM association WHERE ClassName = " + QuoteSqlLiteral(className) +
        " COLLATE NOCASE";
    if (text.size() >= kQuerySize) return false;
    std::memcpy(query, text.c_str(), text.size() + 1);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

// Why the properties of `row` cannot fill the request's slots, or nullptr.
const char* PropertySlotsRefusal(const AssociationRow& row) {
  const int count = row.PropertyCount > 0 ? row.PropertyCount : 0;
  if (count > HALVET_PROPERTY_SLOTS) return kTooManyProperties;
  if (count < 2 || row.PropertyNames == nullptr) return kInvalidRecord;
  for (int i = 0; i < count; ++i) {
    const char* name = row.PropertyNames[i];
    // An unnamed property cannot be set on an instance, and a name that does
    // not fit would have to be cut into another property's name.
    if (!FitsFixed(name, HALVET_PROPERTY_NAME_SIZE) || name[0] == '\0') return kInvalidRecord;
  }
  return nullptr;
}

}  // namespace

const char* CopyPropertySlots(const AssociationRow& row, AssocRequest* request) {
  if (const char* refusal = PropertySlotsRefusal(row)) return refusal;
  const int count = row.PropertyCount;
  for (int i = 0; i < count; ++i) {
    PropertySlot& slot = request->properties[i];
    const char* type = row.PropertyTypes != nullptr ? row.PropertyTypes[i] : nullptr;
    CopyFixed(slot.name, row.PropertyNames[i]);
    slot.data.type = static_cast<CMPIType>(GetCMPIDataType(type));
    slot.data.state = 0;
    std::memset(&slot.data.value, 0, sizeof slot.data.value);
  }
  request->propertyCount = count;
  return nullptr;
}

}  // namespace halvet::instances
