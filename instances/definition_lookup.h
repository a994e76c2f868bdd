// What the three instance operations do before handing a request down: the
// definition query for the requested class and the copy of the first row's
// properties into the request's slots.
#ifndef HALVET_INSTANCES_DEFINITION_LOOKUP_H
#define HALVET_INSTANCES_DEFINITION_LOOKUP_H

#include <cstddef>

#include "halvet/definitions.h"
#include "halvet/request.h"

namespace halvet::instances {

// Size of the query buffer of an instance operation.
inline constexpr std::size_t kQuerySize = 2048;

// Writes the select of every `association` row whose ClassName is `className`
// in any letter case (quoted as an SQL literal, compared COLLATE NOCASE) into
// `query`. Returns false, leaving `query`
// empty, when the query would not fit the buffer or cannot be made: a query
// is refused, never cut.
bool WriteDefinitionQuery(const char* className, char (&query)[kQuerySize]) noexcept;

// Messages of the refusals of CopyPropertySlots.
inline constexpr const char kTooManyProperties[] = "Maximum property count reached";
inline constexpr const char kInvalidRecord[] = "Invalid association record";

// Copies the properties of `row` into the request's slots, in row order (name,
// CMPI type from the type name, value zero) and sets propertyCount; answers
// nullptr. A row whose properties cannot fill the slots is not copied
// (nothing changes) and the refusal is answered: kTooManyProperties for more
// properties than there are slots; kInvalidRecord when the row lacks its two
// reference properties (fewer than two), a property is unnamed, or a
// property name does not fit a slot (cut, it would name another property).
const char* CopyPropertySlots(const AssociationRow& row, AssocRequest* request);

}  // namespace halvet::instances

#endif
