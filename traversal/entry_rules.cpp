// The entry tests of the association matching.
#include "traversal/entry_rules.h"

#include <string_view>

#include "support/class_list.h"
#include "support/text.h"

namespace halvet::traversal {
namespace {

// An absent filter admits every property; a given one must name it.
bool Admits(const char* wanted, const char* propertyName) {
  // The null check comes first, so a missing property name reaches the comparison only when a
  // filter was given.
  return wanted == nullptr || EqualsNoCase(wanted, propertyName);
}

// The callers pass the source's end as roleIndex and the far end as resultRoleIndex: 0, 1 or 1, 0.
bool PassesRoleTest(const AssocRequest& request, const AssociationRow& row, int roleIndex,
                    int resultRoleIndex) {
  return Admits(request.role, ReferencePropertyName(row, roleIndex)) &&
         Admits(request.resultRole, ReferencePropertyName(row, resultRoleIndex));
}

}  // namespace

const char* ReferencePropertyName(const AssociationRow& row, int index) {
  return halvet::ListEntry(row.PropertyNames, row.PropertyCount, index);
}

bool PassesSourceLeftTest(const AssocRequest& request, const AssociationRow& row) {
  return PassesRoleTest(request, row, 0, 1);
}

bool PassesSourceRightTest(const AssocRequest& request, const AssociationRow& row) {
  return PassesRoleTest(request, row, 1, 0);
}

RightOccurrence FirstRightOccurrence(const char* rightText, const char* sourceClass,
                                     bool looseMatch) {
  // This must precede the views below, since building a string_view from a null pointer is
  // undefined.
  if (rightText == nullptr || sourceClass == nullptr) return RightOccurrence::kNone;
  const std::string_view text{rightText};
  const std::string_view source{sourceClass};
  const std::size_t at = text.find(source);
  if (at == std::string_view::npos) return RightOccurrence::kNone;
  if (looseMatch) return RightOccurrence::kCounts;
  const std::size_t end = at + source.size();
  // The length check guards text[end], which must not be read at size(). With source "A_Fan", end
  // is 5: "A_Fan;A_Disk" has ';' there and counts, while "A_FanUnit" has 'U' and does not.
  if (end == text.size() || text[end] == ';') return RightOccurrence::kCounts;
  return RightOccurrence::kDoesNotCount;
}

}  // namespace halvet::traversal
