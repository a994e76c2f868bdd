// The trace of a definition query.
#include "definitions/row_trace.h"

#include <string>

#include "support/trace.h"

namespace halvet::definitions {
namespace {

// Row 0 with 2 dynamic and 1 static entries reads "row 0: Class (Left, Right) in Namespace, 2
// dynamic and 1 static entries".
std::string DescribeRow(int index, const AssociationRow& row) {
  std::string text = "row " + std::to_string(index) + ": " + row.ClassName + " (" + row.LeftClass +
                     ", " + row.RightClass + ") in " + row.NameSpace;
  // Both figures are left-end counts; the right-end counts do not appear in the line.
  text += ", " + std::to_string(row.DynamicLeftCount) + " dynamic and " +
          std::to_string(row.StaticLeftCount) + " static entries";
  if (row.StaticInstanceSource[0] != '\0') {
    text += ", static source ";
    text += row.StaticInstanceSource;
  }
  return text;
}

}  // namespace

void TraceRows(const CMPIBroker* broker, const char* query, int rc, const AssociationRow* rows,
               int count) {
  // The row count must reach the summary even without verbose tracing, so it is added here before
  // the early return.
  if (!trace::On(trace::Level::kVerbose)) {
    if (rc == 0 && rows != nullptr && count > 0) trace::CountRows(count);
    return;
  }
  trace::Verbose(broker, [&] { return "definition query: " + std::string(query); });
  // After a failure neither `rows` nor `count` is looked at, and nothing is counted.
  if (rc != 0) {
    trace::Verbose(broker,
                   [&] { return "definition rows not read: helper rc " + std::to_string(rc); });
    return;
  }
  // NULL rows or a negative count become 0, which is still traced, and the loop is skipped.
  const int selected = rows != nullptr && count > 0 ? count : 0;
  trace::CountRows(selected);
  trace::Verbose(broker, [&] { return "definition rows selected: " + std::to_string(selected); });
  for (int i = 0; i < selected; ++i) {
    trace::Verbose(broker, [&] { return DescribeRow(i, rows[i]); });
  }
}

}  // namespace halvet::definitions
