// `assoc-host check`: the association database read for every problem the
// provider would otherwise meet silently at run time.
#ifndef HALVET_TOOLS_HOST_DEFINITION_CHECK_H
#define HALVET_TOOLS_HOST_DEFINITION_CHECK_H

#include <sqlite3.h>

#include <string>

#include "check_findings.h"

namespace testcimom {
class ObjectManager;
}

namespace host {

struct CheckInputs {
  // The file behind `db`, for the helper's trust rule; empty: not checked.
  std::string databasePath;
  // Classes the object manager knows; nullptr: class names are not checked.
  const testcimom::ObjectManager* repository = nullptr;
  // Open every plugin library (after the ownership rule) and find its symbol.
  bool plugins = false;
};

// Reads every definition row, plugin record and static source of `db` (which
// it never writes) and reports what the provider would stumble on: lists the
// helper cannot read, property lists that do not fit the request, unknown
// types, classes unknown to the repository, classes without a usable plugin,
// static sources that are missing or do not fit, a database file or plugin
// library whose path another user could change. Findings come in table
// order: the database, then each definition row with its static source,
// then each plugin record.
FindingList CheckDatabase(sqlite3* db, const CheckInputs& inputs);

}  // namespace host

#endif
