// Fuzz target: the two queries the provider builds from client names, the
// definition query of the instance operations and the candidate query of the
// association operations. A query that is built must be exactly one SELECT
// that reads only the table `association`, and its string literals must be
// the names given; a query may be refused only when it would be too long.
#include <cmpidt.h>
#include <cmpift.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "halvet/cimom.h"
#include "instances/definition_lookup.h"
#include "testcimom/object_manager.h"
#include "traversal/candidate_query.h"

namespace {

using halvet::fuzz::AsText;
using halvet::fuzz::Fields;

// The classes the object manager reports as registered in the filter's
// hierarchy, for the request in hand.
std::vector<std::string> g_registered;

testcimom::ObjectManager& Manager() {
  static auto* om = new testcimom::ObjectManager;  // lives until the process ends
  return *om;
}

// An in-memory database with the table of the association definitions, and
// an authorizer that refuses everything but reading that table: a query that
// prepares under it does nothing else.
class Database {
 public:
  Database() {
    FUZZ_CHECK(sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    FUZZ_CHECK(sqlite3_exec(db_,
                            "CREATE TABLE association (ClassName TEXT NOT NULL, NameSpace TEXT,"
                            " LeftClass TEXT, RightClass TEXT, PropertyNames TEXT,"
                            " PropertyTypes TEXT, StaticLeftClasses TEXT,"
                            " StaticRightClasses TEXT, DynamicLeftClassList TEXT,"
                            " DynamicRightClassList TEXT, StaticInstanceSource TEXT)",
                            nullptr, nullptr, nullptr) == SQLITE_OK);
  }

  // Prepares `query` under the authorizer: true when it is one statement
  // (nothing but blanks after it) that only selects from `association`.
  bool IsOneSelectOnAssociation(const std::string& query) {
    sqlite3_set_authorizer(db_, &Database::Authorize, nullptr);
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, query.c_str(), static_cast<int>(query.size() + 1),
                                      &statement, &tail);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    const bool ok = rc == SQLITE_OK && statement != nullptr && sqlite3_stmt_readonly(statement) &&
                    tail != nullptr &&
                    std::string_view(tail).find_first_not_of(" \t\n\r") == std::string_view::npos;
    sqlite3_finalize(statement);
    return ok;
  }

  // The text SQLite reads from the literal `literal` ("'...'"); false when
  // it is no single text literal.
  bool LiteralText(const std::string& literal, std::string& text) {
    const std::string query = "SELECT " + literal;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, query.c_str(), -1, &statement, &tail) != SQLITE_OK) return false;
    bool ok = *tail == '\0' && sqlite3_step(statement) == SQLITE_ROW &&
              sqlite3_column_type(statement, 0) == SQLITE_TEXT;
    if (ok) {
      const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      const int bytes = sqlite3_column_bytes(statement, 0);
      ok = chars != nullptr;
      if (ok) text.assign(chars, static_cast<std::size_t>(bytes));
    }
    sqlite3_finalize(statement);
    return ok;
  }

  // Whether SQLite finds `name` LIKE `pattern` ESCAPE `escape` (both
  // literals as written in the query).
  bool Matches(const std::string& name, const std::string& pattern, const std::string& escape) {
    const std::string query = "SELECT ?1 LIKE " + pattern + " ESCAPE " + escape;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(statement, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
    sqlite3_finalize(statement);
    return ok;
  }

 private:
  // SELECT, reading columns of `association`, and the LIKE operator (SQLite
  // authorizes it as the function "like"); nothing else.
  static int Authorize(void*, int action, const char* first, const char* second, const char*,
                       const char*) {
    if (action == SQLITE_SELECT) return SQLITE_OK;
    if (action == SQLITE_READ && first != nullptr && std::string_view(first) == "association") {
      return SQLITE_OK;
    }
    if (action == SQLITE_FUNCTION && second != nullptr && std::string_view(second) == "like") {
      return SQLITE_OK;
    }
    return SQLITE_DENY;
  }

  sqlite3* db_ = nullptr;
};

Database& TheDatabase() {
  static auto* database = new Database;  // lives until the process ends
  return *database;
}

// A query cut into its string literals (as written, quotes included) and the
// text between them, read the way SQL reads them: a literal runs from "'" to
// the next "'" that is not doubled.
struct Cut {
  std::vector<std::string> literals;
  std::string skeleton;  // the query with every literal replaced by "?"
  bool ok = true;
};

Cut CutLiterals(std::string_view query) {
  Cut cut;
  std::size_t i = 0;
  while (i < query.size()) {
    if (query[i] != '\'') {
      cut.skeleton.push_back(query[i++]);
      continue;
    }
    std::size_t end = i + 1;
    for (;;) {
      end = query.find('\'', end);
      if (end == std::string_view::npos) {
        cut.ok = false;
        return cut;
      }
      if (end + 1 < query.size() && query[end + 1] == '\'') {
        end += 2;
        continue;
      }
      break;
    }
    cut.literals.emplace_back(query.substr(i, end + 1 - i));
    cut.skeleton.push_back('?');
    i = end + 1;
  }
  return cut;
}

// The text SQLite reads from literal `index` of `cut`; false when it reads
// as no text.
bool ReadLiteral(const Cut& cut, std::size_t index, std::string& text) {
  return index < cut.literals.size() && TheDatabase().LiteralText(cut.literals[index], text);
}

// The quoted length of a name: its characters, one more per quote, and the
// two quotes around it.
std::size_t QuotedSize(std::string_view name) {
  std::size_t size = name.size() + 2;
  for (char c : name) size += c == '\'' ? 1 : 0;
  return size;
}

void CheckDefinitionQuery(const std::string& className) {
  char query[halvet::instances::kQuerySize];
  std::memset(query, 'x', sizeof query);
  const bool built = halvet::instances::WriteDefinitionQuery(className.c_str(), query);
  const std::string skeleton = "SELECT * FROM association WHERE ClassName = ? COLLATE NOCASE";
  const std::size_t size = skeleton.size() - 1 + QuotedSize(className);
  FUZZ_CHECK(built == (size < sizeof query));
  if (!built) {
    FUZZ_CHECK(query[0] == '\0');
    return;
  }
  FUZZ_CHECK(TheDatabase().IsOneSelectOnAssociation(query));
  const Cut cut = CutLiterals(query);
  FUZZ_CHECK(cut.ok && cut.skeleton == skeleton);
  std::string literal;
  FUZZ_CHECK(ReadLiteral(cut, 0, literal) && literal == className);
}

// The registered classes that add an alternative: those with text that do
// not agree with the filter in their first 64 characters.
std::vector<std::string> Alternatives(const std::string& filter) {
  std::vector<std::string> alternatives;
  for (const std::string& name : g_registered) {
    if (name.empty() || name.compare(0, 64, filter, 0, 64) == 0) continue;
    alternatives.push_back(name);
  }
  return alternatives;
}

// A LIKE operand "<pattern> ESCAPE <character>" must match exactly the texts
// that contain `name`: read with its escape character the pattern is "%",
// the name's characters, each taken as itself, and "%". SQLite must agree
// that the name itself matches.
void CheckContainsPattern(const Cut& cut, std::size_t index, const std::string& name) {
  std::string pattern;
  std::string escape;
  FUZZ_CHECK(ReadLiteral(cut, index, pattern));
  FUZZ_CHECK(ReadLiteral(cut, index + 1, escape) && escape.size() == 1);
  std::string literal;
  bool wildcardsOnlyAtTheEnds =
      pattern.size() >= 2 && pattern.front() == '%' && pattern.back() == '%';
  for (std::size_t i = 1; wildcardsOnlyAtTheEnds && i + 1 < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == escape[0]) {
      // An escape takes the next character as itself; the closing "%" cannot
      // be escaped away.
      wildcardsOnlyAtTheEnds = i + 2 < pattern.size();
      c = pattern[++i];
    } else if (c == '%' || c == '_') {
      wildcardsOnlyAtTheEnds = false;
    }
    literal.push_back(c);
  }
  FUZZ_CHECK(wildcardsOnlyAtTheEnds);
  FUZZ_CHECK(literal == name);
  FUZZ_CHECK(TheDatabase().Matches(name, cut.literals[index], cut.literals[index + 1]));
}

void CheckCandidateQuery(const std::string& source, const std::string* filter) {
  testcimom::Request request(Manager());
  char query[halvet::traversal::kQuerySize];
  std::memset(query, 'x', sizeof query);
  const bool built =
      halvet::traversal::WriteCandidateQuery(Manager().Broker(), request.Context(), source.c_str(),
                                             filter != nullptr ? filter->c_str() : nullptr, query);

  // What the query is made of, a LIKE operand written "? ESCAPE ?".
  std::string skeleton =
      "SELECT * FROM association WHERE (DynamicLeftClassList LIKE ? ESCAPE ? OR "
      "DynamicRightClassList LIKE ? ESCAPE ?) ";
  std::vector<std::string> names = {source, source};
  // Bounds of the length: an operand takes at least its name, the quotes,
  // two "%" and the escape clause " ESCAPE '?'", at most twice its name
  // (every character escaped or doubled) and the same.
  constexpr std::size_t kOperandExtra = 4 + 11;
  auto least = [](const std::string& name) { return name.size() + kOperandExtra; };
  auto most = [](const std::string& name) { return 2 * name.size() + kOperandExtra; };
  const std::size_t fixed = skeleton.size() - 2 * 10;  // two operands "? ESCAPE ?"
  std::size_t low = fixed + 2 * least(source);
  std::size_t high = fixed + 2 * most(source);
  bool mustFit = high < sizeof query;
  bool cannotFit = low >= sizeof query;
  auto addPiece = [&](const std::string& pieceSkeleton, const std::string* name) {
    const std::size_t pieceFixed = pieceSkeleton.size() - (name != nullptr ? 10 : 0);
    const std::size_t pieceLow = pieceFixed + (name != nullptr ? least(*name) : 0);
    const std::size_t pieceHigh = pieceFixed + (name != nullptr ? most(*name) : 0);
    mustFit = mustFit && pieceHigh < halvet::traversal::kClauseSize;
    cannotFit = cannotFit || pieceLow >= halvet::traversal::kClauseSize;
    low += pieceLow;
    high += pieceHigh;
    skeleton += pieceSkeleton;
    if (name != nullptr) names.push_back(*name);
  };
  if (filter != nullptr) {
    addPiece("AND (ClassName LIKE ? ESCAPE ? ", filter);
    const std::vector<std::string> alternatives = Alternatives(*filter);
    for (const std::string& name : alternatives) addPiece("OR ClassName LIKE ? ESCAPE ? ", &name);
    addPiece(") ", nullptr);
  }
  mustFit = mustFit && high < sizeof query;
  cannotFit = cannotFit || low >= sizeof query;
  // A query is refused only when it is too long, and then left empty.
  if (mustFit) FUZZ_CHECK(built);
  if (cannotFit) FUZZ_CHECK(!built);
  if (!built) {
    FUZZ_CHECK(query[0] == '\0');
    return;
  }
  FUZZ_CHECK(TheDatabase().IsOneSelectOnAssociation(query));
  const Cut cut = CutLiterals(query);
  FUZZ_CHECK(cut.ok);
  FUZZ_CHECK(cut.skeleton == skeleton);
  FUZZ_CHECK(cut.literals.size() == 2 * names.size());
  for (std::size_t i = 0; i < names.size(); ++i) CheckContainsPattern(cut, 2 * i, names[i]);
}

}  // namespace

// The object manager's answer to the registered-class query: a new string
// array of the classes the input names.
extern "C" CMPIArray* GetAllRegisteredClasses(const CMPIBroker* broker, const CMPIContext*,
                                              const char*, const char*) noexcept {
  CMPIArray* array = broker->eft->newArray(broker, static_cast<CMPICount>(g_registered.size()),
                                           CMPI_string, nullptr);
  FUZZ_CHECK(array != nullptr);
  for (std::size_t i = 0; i < g_registered.size(); ++i) {
    CMPIString* text = broker->eft->newString(broker, g_registered[i].c_str(), nullptr);
    CMPIValue value{};
    value.string = text;
    array->ft->setElementAt(array, static_cast<CMPICount>(i), &value, CMPI_string);
    text->ft->release(text);
  }
  return array;
}

// Input: the source class, then (after "\n") the association class filter,
// then one registered class per further line. Without a "\n" there is no
// filter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = Fields(AsText(data, size));
  if (fields.size() > 2) g_registered.assign(fields.begin() + 2, fields.end());
  CheckDefinitionQuery(fields[0]);
  CheckCandidateQuery(fields[0], fields.size() > 1 ? &fields[1] : nullptr);
  g_registered.clear();
  return 0;
}
