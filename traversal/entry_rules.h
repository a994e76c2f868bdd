// The tests the matching applies to one pairing entry of a definition row:
// where the source class occurs, whether the role and result role fit the
// end the source takes, and when an occurrence at the right end counts.
#ifndef HALVET_TRAVERSAL_ENTRY_RULES_H
#define HALVET_TRAVERSAL_ENTRY_RULES_H

#include "halvet/definitions.h"
#include "halvet/request.h"

namespace halvet::traversal {

// The name of reference property `index` (0 left, 1 right) of `row`, or
// nullptr when the row does not have that many properties.
const char* ReferencePropertyName(const AssociationRow& row, int index);

// The source-left test: the request's role is absent or names the row's left
// reference property, and its result role is absent or names the right one
// (letter case ignored).
bool PassesSourceLeftTest(const AssocRequest& request, const AssociationRow& row);

// The source-right test: role against the right reference property, result
// role against the left one.
bool PassesSourceRightTest(const AssocRequest& request, const AssociationRow& row);

// How the first occurrence of the source class name in a right entry text
// stands.
enum class RightOccurrence {
  kNone,          // the name does not occur in the text
  kCounts,        // it is followed by ';' or the end, or loose matching is on
  kDoesNotCount,  // it continues into a longer name and loose matching is off
};

// Finds the first (case-sensitive) occurrence of `sourceClass` in
// `rightText`. Only that first occurrence is judged.
RightOccurrence FirstRightOccurrence(const char* rightText, const char* sourceClass,
                                     bool looseMatch);

}  // namespace halvet::traversal

#endif
