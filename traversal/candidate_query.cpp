// Building the candidate query of the association operations.
#include "traversal/candidate_query.h"

#include <cmpift.h>

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "cimom/string_arrays.h"
#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace halvet::traversal {
namespace {

// Registered classes that agree with the filter in this many leading
// characters are taken for the filter itself and add no alternative.
constexpr std::size_t kFilterPrefixLength = 64;

// The query as it grows: every piece goes through the clause buffer's limit
// first, then must still fit the query buffer.
class QueryText {
 public:
  explicit QueryText(char (&query)[kQuerySize]) : query_(query) { query_[0] = '\0'; }

  // Appends `piece` (at most kClauseSize - 1 characters). False, with nothing
  // appended, when it would not fit the clause or the rest of the query.
  bool AppendPiece(std::string_view piece) {
    if (piece.size() >= kClauseSize) return false;
    return Append(piece);
  }

  // Appends `text` straight into the query buffer (the opening select is
  // not bound by the clause buffer). False, with nothing appended, when it
  // would not fit.
  bool Append(std::string_view text) {
    if (text.size() >= kQuerySize - length_) return false;
    std::memcpy(query_ + length_, text.data(), text.size());
    length_ += text.size();
    query_[length_] = '\0';
    return true;
  }

  void Clear() {
    length_ = 0;
    query_[0] = '\0';
  }

 private:
  char (&query_)[kQuerySize];
  std::size_t length_ = 0;
};

bool SameFilterPrefix(const char* name, const char* filter) {
  return std::strncmp(name, filter, kFilterPrefixLength) == 0;
}

// The alternatives for the classes registered in the filter's hierarchy.
// The array is walked while the index is below its count as read at each
// step; elements without text and names that only repeat the filter are
// passed over.
bool AppendRegisteredAlternatives(QueryText& text, const CMPIArray* registered,
                                  const char* filter) {
  for (CMPICount i = 0; i < cimom::ElementCount(registered); ++i) {
    const char* name = cimom::StringElementText(registered, i);
    if (name == nullptr || name[0] == '\0') continue;
    if (SameFilterPrefix(name, filter)) continue;
    if (!text.AppendPiece("OR ClassName LIKE " + QuoteSqlContainsPattern(name) + " ")) {
      return false;
    }
  }
  return true;
}

bool AppendFilter(QueryText& text, const CMPIBroker* broker, const CMPIContext* context,
                  const char* filter) {
  if (!text.AppendPiece("AND (ClassName LIKE " + QuoteSqlContainsPattern(filter) + " ")) {
    return false;
  }
  Owned<CMPIArray> registered(
      GetAllRegisteredClasses(broker, context, filter, CPL_GetNameSpace(filter)));
  if (registered && !AppendRegisteredAlternatives(text, registered.get(), filter)) return false;
  return text.AppendPiece(") ");
}

// Every test is a LIKE, which compares letters case-blind (the helper
// library's connection allows no pragma that would change that): class names
// match in any letter case, as in the instance operations' definition query.
bool Write(QueryText& text, const CMPIBroker* broker, const CMPIContext* context,
           const char* sourceClass, const char* filter) {
  const std::string pattern = QuoteSqlContainsPattern(sourceClass);
  if (!text.Append("SELECT * FROM association WHERE (DynamicLeftClassList LIKE " + pattern +
                   " OR DynamicRightClassList LIKE " + pattern + ") ")) {
    return false;
  }
  if (filter == nullptr) return true;
  return AppendFilter(text, broker, context, filter);
}

}  // namespace

bool WriteCandidateQuery(const CMPIBroker* broker, const CMPIContext* context,
                         const char* sourceClass, const char* assocClassFilter,
                         char (&query)[kQuerySize]) noexcept {
  QueryText text(query);
  if (sourceClass == nullptr) return false;
  try {
    if (Write(text, broker, context, sourceClass, assocClassFilter)) return true;
  } catch (const std::bad_alloc&) {
    // Falls through to the refusal: a query that cannot be made whole is
    // not run.
  }
  text.Clear();
  return false;
}

}  // namespace halvet::traversal
