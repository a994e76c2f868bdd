// The checks of a definition row's static source, as the exported engine
// and the helper library read it.
#include "static_source_check.h"

#include <optional>
#include <vector>

#include "testcimom/model.h"

namespace host {
namespace {

// Static rows read per source: enough to show every kind of problem without
// reading a huge table whole.
constexpr std::size_t kStaticRowsRead = 10000;

// Tests the first two values of one static row, the two references, and stops at the first
// problem, so a row yields at most one finding. It indexes columns[0] and columns[1] without a
// test of its own: CheckStaticSource calls it only after making sure that there are at least two
// columns.
void CheckStaticRow(const DefinitionRow& row, const StaticRow& stored,
                    const std::vector<std::string>& columns, RowFindings& out) {
  std::string ends[2];
  for (std::size_t k = 0; k < 2 && k < stored.values.size(); ++k) {
    const std::string& text = stored.values[k];
    const std::string column = Quote(columns[k]);
    const std::size_t eq = text.find('=');
    // The length is tested before the missing '=', so an overlong value is reported as cut,
    // whatever else is wrong with it. A value of exactly kNameFieldChars characters passes.
    if (text.size() > kNameFieldChars) {
      out.AddStatic(kError, stored.rowid,
                    "column " + column + " has " + std::to_string(text.size()) +
                        " characters; the provider reads " + std::to_string(kNameFieldChars) +
                        ", so the path is cut and the row skipped; shorten the path");
      return;
    }
    if (eq == std::string::npos) {
      out.AddStatic(kError, stored.rowid,
                    "column " + column + " " + Excerpt(text) +
                        " has no 'Name=' before the object path: the row is skipped; write "
                        "it as '" +
                        columns[k] + "=root/cimv2:Class.Key=\"value\"'");
      return;
    }
    std::string why;
    // Only the first '=' splits the value, because key bindings in the path hold more of them:
    // Left=root/cimv2:A.Key="x" is parsed from root/cimv2:A.Key="x" on.
    std::optional<testcimom::Path> path = testcimom::ParsePathText(text.substr(eq + 1), &why);
    if (!path || path->className.empty()) {
      out.AddStatic(kError, stored.rowid,
                    "column " + column + ": the text after the first '=', " +
                        Excerpt(text.substr(eq + 1)) + ", does not read as an object path (" + why +
                        "): the row is skipped; write the value as '" + columns[k] +
                        "=<object path>'");
      return;
    }
    ends[k] = path->className;
  }
  // An end stays empty when the row holds fewer than two values; there is then no class to look
  // up, and the row gets no finding.
  if (ends[0].empty() || ends[1].empty()) return;
  auto listed = [](const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& entry : list) {
      if (EqualsNoCase(entry, name)) return true;
    }
    return false;
  };
  const bool leftOk = listed(row.staticLeft.items, ends[0]);
  const bool rightOk = listed(row.staticRight.items, ends[1]);
  if (!leftOk || !rightOk) {
    // With both ends unlisted only the left one is named; the right one shows up on a later run,
    // once the left is corrected.
    out.AddStatic(
        kError, stored.rowid,
        "the row is skipped: " +
            (leftOk ? "right end class " + Quote(ends[1]) + " is not in StaticRightClasses"
                    : "left end class " + Quote(ends[0]) + " is not in StaticLeftClasses") +
            " of the definition; list it there or correct the path");
  }
}

}  // namespace

// Follows the source from the definition to its listing, its table, its columns and at last its
// rows. Each step relies on the ones before it, so an error found here returns at once, while a
// warning lets the checks go on.
void CheckStaticSource(sqlite3* db, const DefinitionRow& row, RowFindings& out) {
  if (row.staticSource.empty()) return;
  // Every lookup and message below uses this cut name rather than the text stored in the row.
  const std::string source(Cut(row.staticSource));
  if (!HasTable(db, "static_sources")) {
    out.Add(kError, "StaticInstanceSource " + Quote(source) +
                        ", but the database has no table static_sources (Source, ClassName): "
                        "no static row is read; create it and list the source");
    return;
  }
  std::optional<std::string> listed = ListedClassOfSource(db, source);
  if (!listed) {
    out.Add(kError, "StaticInstanceSource " + Quote(source) +
                        " is not listed in static_sources: no static row is read; insert ('" +
                        source + "', '" + row.className + "')");
    return;
  }
  if (!EqualsNoCase(Cut(*listed), Cut(row.className))) {
    out.Add(kError, "static_sources lists " + Quote(source) + " for class " + Quote(*listed) +
                        ", not for this class: no static row is delivered; correct the listing");
    return;
  }
  const std::vector<std::string> columns = ColumnsOf(db, source);
  // An empty column list is taken to mean that no such table exists.
  if (columns.empty()) {
    out.Add(kError, "StaticInstanceSource " + Quote(source) +
                        " names no table of the database: no static row is read; create it");
    return;
  }
  for (const std::string& c : columns) {
    // A name as long as the limit is refused too. The message spells the limit out as a number, so
    // change it together with kColumnNameLimit.
    if (c.size() >= kColumnNameLimit) {
      out.Add(kError, "static source " + Quote(source) + " has a column name of " +
                          std::to_string(c.size()) +
                          " characters: the helper refuses the table; keep names below 128");
      return;
    }
  }
  if (!HasRowids(db, source)) {
    out.Add(kError, "static source " + Quote(source) +
                        " is a table WITHOUT ROWID: static rows are read in rowid order and "
                        "none is delivered; make it an ordinary table");
    return;
  }
  const std::size_t properties = row.propertyNames.items.size();
  // This also guards the row checks further down, which index the first two columns.
  if (columns.size() < 2) {
    out.Add(kError, "static source " + Quote(source) + " has " + std::to_string(columns.size()) +
                        " column: its first two columns are the two references; no row is "
                        "delivered");
    return;
  }
  if (columns.size() > static_cast<std::size_t>(kPropertySlots)) {
    out.Add(kWarning, "static source " + Quote(source) + " has " + std::to_string(columns.size()) +
                          " columns; the provider reads the first " +
                          std::to_string(kPropertySlots) + " and ignores the rest");
  }
  // The count means something only when PropertyNames could be parsed. With 5 columns for 3
  // properties, columns 4 and 5 are surplus; with 2 columns for 3, property 3 is delivered empty.
  if (row.propertyNames.parsed && columns.size() != properties) {
    out.Add(kWarning, "static source " + Quote(source) + " has " + std::to_string(columns.size()) +
                          " columns for " + std::to_string(properties) +
                          " properties: column k feeds property k, so " +
                          (columns.size() > properties ? "the surplus columns are never delivered"
                                                       : "the properties without a column are "
                                                         "delivered empty") +
                          "; give one column per property");
  }
  // Columns feed slots by position: a column named after another property
  // most likely stands in the wrong place.
  for (std::size_t k = 0; k < columns.size() && k < properties; ++k) {
    if (EqualsNoCase(columns[k], row.propertyNames.items[k])) continue;
    for (std::size_t j = 0; j < properties; ++j) {
      // For properties A, B, C and columns B, A, C, column 1 matches property 2 and column 2
      // matches property 1, so both are warned about, while C is in place. A column that matches
      // no property at all gets no warning here.
      if (j != k && EqualsNoCase(columns[k], row.propertyNames.items[j])) {
        out.Add(kWarning, "static source " + Quote(source) + ": column " + std::to_string(k + 1) +
                              " " + Quote(columns[k]) + " feeds property " + std::to_string(k + 1) +
                              " " + Quote(row.propertyNames.items[k]) +
                              " (columns feed properties by position); put the columns in the "
                              "order of PropertyNames");
        break;
      }
    }
  }
  // An empty list would make the class test fail for every row, so it is reported once here and
  // the rows are not read. If both lists are empty, only StaticLeftClasses is named.
  if (row.staticLeft.parsed && row.staticRight.parsed &&
      (row.staticLeft.items.empty() || row.staticRight.items.empty())) {
    out.Add(kError,
            std::string(row.staticLeft.items.empty() ? "StaticLeftClasses" : "StaticRightClasses") +
                " is empty: every static row fails the class test and none is "
                "delivered; list the classes of the static rows' ends");
    return;
  }
  // Rows are judged independently: a finding for one does not stop the next from being checked.
  for (const StaticRow& stored : StaticRowsOf(db, source, kStaticRowsRead)) {
    CheckStaticRow(row, stored, columns, out);
  }
}

}  // namespace host
