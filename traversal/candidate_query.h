// The candidate query of an association operation: the select of every
// `association` row whose dynamic class lists mention the source class,
// optionally narrowed to association classes that contain a filter name or
// one of the classes registered in the filter's hierarchy.
#ifndef HALVET_TRAVERSAL_CANDIDATE_QUERY_H
#define HALVET_TRAVERSAL_CANDIDATE_QUERY_H

#include <cmpidt.h>

#include <cstddef>

namespace halvet::traversal {

// Size of the query buffer, terminating zero included.
inline constexpr std::size_t kQuerySize = 2048;
// Size of the buffer each appended piece is formatted into first: a piece
// holds at most kClauseSize - 1 characters.
inline constexpr std::size_t kClauseSize = 256;

// The message of a query that was refused because it would not fit.
inline constexpr const char kQueryTooLong[] =
    "Association query too long for the given class names";

// Writes the candidate query for `sourceClass` into `query`. With a non-null
// `assocClassFilter` it asks GetAllRegisteredClasses(broker, context, filter,
// CPL_GetNameSpace(filter)) for the filter's registered classes and adds one
// alternative per registered class whose first 64 characters differ from the
// filter's (the array is released here). Every name is quoted by
// QuoteSqlContainsPattern.
//
// Returns true when the whole query was written. Returns false, leaving
// `query` empty, when the query would not fit `query`, when one piece would
// not fit the clause buffer, or when memory runs out: a query is refused,
// never cut, and no alternative is dropped.
bool WriteCandidateQuery(const CMPIBroker* broker, const CMPIContext* context,
                         const char* sourceClass, const char* assocClassFilter,
                         char (&query)[kQuerySize]) noexcept;

}  // namespace halvet::traversal

#endif
