// Definition rows: the provider's query on table `association`, delivered as
// AssociationRow records with every list in its own heap blocks.
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ProviderHelper.h"
#include "c_boundary.h"
#include "database_file.h"
#include "fixed_text.h"
#include "settings.h"
#include "shared_records.h"
#include "text_list.h"

namespace providerhelper {

namespace {

// Column positions of the record's fields in one statement; -1 when the
// statement has no such column (the field stays empty).
struct RowColumns {
  int nameSpace = -1, className = -1, leftClass = -1, rightClass = -1;
  int staticInstanceSource = -1;
  int propertyNames = -1, propertyTypes = -1;
  int staticLeft = -1, staticRight = -1, dynamicLeft = -1, dynamicRight = -1;
};

RowColumns FindRowColumns(sqlite3_stmt* stmt) {
  struct Named {
    std::string_view name;
    int RowColumns::*field;
  };
  static constexpr Named kColumns[] = {
      {"NameSpace", &RowColumns::nameSpace},
      {"ClassName", &RowColumns::className},
      {"LeftClass", &RowColumns::leftClass},
      {"RightClass", &RowColumns::rightClass},
      {"StaticInstanceSource", &RowColumns::staticInstanceSource},
      {"PropertyNames", &RowColumns::propertyNames},
      {"PropertyTypes", &RowColumns::propertyTypes},
      {"StaticLeftClasses", &RowColumns::staticLeft},
      {"StaticRightClasses", &RowColumns::staticRight},
      {"DynamicLeftClassList", &RowColumns::dynamicLeft},
      {"DynamicRightClassList", &RowColumns::dynamicRight},
  };
  RowColumns found;
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    if (name == nullptr) continue;
    for (const Named& column : kColumns) {
      // The first column of a name wins, as in a select of "*" plus extras.
      if (EqualsNoCase(name, column.name) && found.*column.field < 0) {
        found.*column.field = i;
      }
    }
  }
  return found;
}

std::string_view TextAt(sqlite3_stmt* stmt, int column) {
  return column < 0 ? std::string_view{} : ColumnText(stmt, column);
}

bool ListAt(sqlite3_stmt* stmt, int column, CTextArray& list) {
  return ParseTextList(TextAt(stmt, column), list);
}

void FreeRowLists(AssociationRow& row) {
  FreeTextArray(row.PropertyNames, row.PropertyCount);
  FreeTextArray(row.PropertyTypes, row.PropertyCount);
  FreeTextArray(row.StaticLeftClasses, row.StaticLeftCount);
  FreeTextArray(row.StaticRightClasses, row.StaticRightCount);
  FreeTextArray(row.DynamicLeftClassList, row.DynamicLeftCount);
  FreeTextArray(row.DynamicRightClassList, row.DynamicRightCount);
}

// Rows read so far; frees their lists unless they are handed over.
class RowCollector {
 public:
  RowCollector() = default;
  RowCollector(const RowCollector&) = delete;
  RowCollector& operator=(const RowCollector&) = delete;
  ~RowCollector() {
    for (AssociationRow& row : rows_) FreeRowLists(row);
  }

  void Add(const AssociationRow& row) {
    rows_.push_back(AssociationRow{});  // may throw: the row's lists are not ours yet
    rows_.back() = row;
  }

  // The rows as one calloc'd array (NULL for none); false when it cannot be
  // allocated, and the rows stay ours.
  bool Release(AssociationRow** rows, int* rowCount) {
    if (rows_.empty()) return true;
    auto* array = static_cast<AssociationRow*>(calloc(rows_.size(), sizeof(AssociationRow)));
    if (array == nullptr) return false;
    std::memcpy(array, rows_.data(), rows_.size() * sizeof(AssociationRow));
    *rows = array;
    *rowCount = static_cast<int>(rows_.size());
    rows_.clear();
    return true;
  }

 private:
  std::vector<AssociationRow> rows_;
};

// Reads the current row of `stmt` into `row`. False when a list column is
// not a list, the property names and types differ in number, or memory runs
// out; the row then owns nothing.
bool ReadRow(sqlite3_stmt* stmt, const RowColumns& at, AssociationRow& row) {
  row = AssociationRow{};
  CopyFixed(row.NameSpace, TextAt(stmt, at.nameSpace));
  CopyFixed(row.ClassName, TextAt(stmt, at.className));
  CopyFixed(row.LeftClass, TextAt(stmt, at.leftClass));
  CopyFixed(row.RightClass, TextAt(stmt, at.rightClass));
  CopyFixed(row.StaticInstanceSource, TextAt(stmt, at.staticInstanceSource));

  CTextArray names, types, staticLeft, staticRight, dynamicLeft, dynamicRight;
  if (!ListAt(stmt, at.propertyNames, names) || !ListAt(stmt, at.propertyTypes, types) ||
      !ListAt(stmt, at.staticLeft, staticLeft) || !ListAt(stmt, at.staticRight, staticRight) ||
      !ListAt(stmt, at.dynamicLeft, dynamicLeft) || !ListAt(stmt, at.dynamicRight, dynamicRight)) {
    return false;
  }
  // One count serves both arrays: a type missing for a name would be read
  // past the end of its array.
  if (names.count() != types.count()) return false;

  row.PropertyCount = names.count();
  row.StaticLeftCount = staticLeft.count();
  row.StaticRightCount = staticRight.count();
  row.DynamicLeftCount = dynamicLeft.count();
  row.DynamicRightCount = dynamicRight.count();
  row.PropertyNames = names.Release();
  row.PropertyTypes = types.Release();
  row.StaticLeftClasses = staticLeft.Release();
  row.StaticRightClasses = staticRight.Release();
  row.DynamicLeftClassList = dynamicLeft.Release();
  row.DynamicRightClassList = dynamicRight.Release();
  return true;
}

// Lets the statement read and call functions, nothing else: no attaching of
// other files, no pragmas, no writes.
int AllowReadingOnly(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// Prepares `query` when it is exactly one reading statement: whatever
// follows it may only be blanks or comments. Empty otherwise.
Statement PrepareSingleSelect(sqlite3* db, const char* query) {
  sqlite3_set_authorizer(db, AllowReadingOnly, nullptr);
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &raw, &tail) != SQLITE_OK || raw == nullptr) {
    sqlite3_finalize(raw);
    return Statement{};
  }
  Statement stmt{raw};
  if (tail != nullptr && *tail != '\0') {
    sqlite3_stmt* next = nullptr;
    int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    const bool another = next != nullptr;
    sqlite3_finalize(next);
    if (rc != SQLITE_OK || another) return Statement{};
  }
  return stmt;
}

// Runs `query` on the association database and delivers its rows. 0 on
// success (also for no rows: NULL and 0), 1 on any failure (NULL and 0).
int DeliverRows(const char* query, AssociationRow** rows, int* rowCount) {
  if (rows == nullptr || rowCount == nullptr) return 1;
  *rows = nullptr;
  *rowCount = 0;
  if (query == nullptr) return 1;
  Database db = OpenTrustedReadOnly(AssociationDatabasePath());
  if (!db) return 1;
  Statement stmt = PrepareSingleSelect(db.get(), query);
  if (!stmt) return 1;
  const RowColumns at = FindRowColumns(stmt.get());
  RowCollector collected;
  for (;;) {
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return 1;
    AssociationRow row;
    if (!ReadRow(stmt.get(), at, row)) return 1;
    try {
      collected.Add(row);
    } catch (...) {
      FreeRowLists(row);
      throw;
    }
  }
  return collected.Release(rows, rowCount) ? 0 : 1;
}

}  // namespace

}  // namespace providerhelper

using namespace providerhelper;

extern "C" int get_association_data(AssociationRow** rows, const char* query, int* rowCount) {
  return AtCBoundary(1, [&] { return DeliverRows(query, rows, rowCount); });
}

extern "C" int assoc_get_global_data(AssociationRow** rows, int* rowCount) {
  return AtCBoundary(
      1, [&] { return DeliverRows("SELECT * FROM association ORDER BY rowid", rows, rowCount); });
}

extern "C" void FreeDBData(AssociationRow** rows, int rowCount) {
  if (rows == nullptr) return;
  if (*rows != nullptr) {
    for (int i = 0; i < rowCount; ++i) FreeRowLists((*rows)[i]);
    free(*rows);
  }
  *rows = nullptr;
}
