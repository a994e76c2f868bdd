// The checks of `assoc-host check` on each definition row, and the walk
// over the whole database; the static source and plugin checks have files
// of their own.
#include "definition_check.h"

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "check_support.h"
#include "path_trust_check.h"
#include "plugin_record_check.h"
#include "static_source_check.h"
#include "testcimom/object_manager.h"

namespace host {
namespace {

// Checks the rows of the association table and gathers the findings in one list. CheckDatabase
// reads the rows and the plugin records, then passes each row through the row checks, which report
// through a RowFindings that ties their messages to that row. A failed check does not stop the
// next one, so one run shows as many problems as possible. A list that did not parse is reported
// by CheckListsParse, and the property, pairing and static source checks are skipped where they
// need it. Findings about a missing or unreadable table carry row id 0.
struct NamedList {
  std::string_view column;
  // Refers into the row, so a NamedList must not outlive the DefinitionRow it was built from.
  const ListColumn& list;
};

// Lists the helper cannot read: the helper then refuses every query that
// meets the row, so a malformed row hides its neighbours too.
bool CheckListsParse(const DefinitionRow& row, RowFindings& out) {
  const NamedList lists[] = {
      {"PropertyNames", row.propertyNames},      {"PropertyTypes", row.propertyTypes},
      {"StaticLeftClasses", row.staticLeft},     {"StaticRightClasses", row.staticRight},
      {"DynamicLeftClassList", row.dynamicLeft}, {"DynamicRightClassList", row.dynamicRight}};
  // The loop goes on after a bad list so that each one is reported; the result decides whether
  // CheckDatabase runs the static source check.
  bool all = true;
  for (const NamedList& l : lists) {
    if (l.list.parsed) continue;
    all = false;
    out.Add(kError, std::string(l.column) + " " + Excerpt(l.list.stored) +
                        " is not a JSON array of strings: the helper library refuses every query "
                        "that meets this row; write it as '[\"A\", \"B\"]' (or NULL for none)");
  }
  return all;
}

// An empty ClassName is an error, as is no other finding here: an overlong text or an empty
// NameSpace only warns.
void CheckFixedFields(const DefinitionRow& row, RowFindings& out) {
  if (row.className.empty()) {
    out.Add(kError, "ClassName is empty: no request can name this association class");
  }
  const std::pair<std::string_view, const std::string&> fields[] = {
      {"ClassName", row.className},
      {"NameSpace", row.nameSpace},
      {"LeftClass", row.leftClass},
      {"RightClass", row.rightClass},
      {"StaticInstanceSource", row.staticSource}};
  for (const auto& [column, text] : fields) {
    // A text of exactly kNameFieldChars still fits. size() counts bytes, so a UTF-8 name with
    // non-ASCII letters reaches the limit with fewer visible characters.
    if (text.size() > kNameFieldChars) {
      out.Add(kWarning, std::string(column) + " has " + std::to_string(text.size()) +
                            " characters; the row record keeps " + std::to_string(kNameFieldChars) +
                            ": shorten it");
    }
  }
  if (row.nameSpace.empty()) {
    out.Add(kWarning,
            "NameSpace is empty: association instances built from this row name no namespace; "
            "write the namespace the class is registered in, e.g. 'root/cimv2'");
  }
}

void CheckProperties(const DefinitionRow& row, RowFindings& out) {
  const std::vector<std::string>& names = row.propertyNames.items;
  const std::vector<std::string>& types = row.propertyTypes.items;
  // The sizes of an unparsed list say nothing about the row, and CheckListsParse has reported it
  // already.
  if (!row.propertyNames.parsed || !row.propertyTypes.parsed) return;
  if (names.size() != types.size()) {
    out.Add(kError, "PropertyNames has " + std::to_string(names.size()) +
                        " entries but PropertyTypes " + std::to_string(types.size()) +
                        ": the helper library refuses every query that meets this row; give "
                        "one type per property");
    // The loop below indexes both lists with the same i: with 3 names and 2 types it would read
    // past the types at i = 2.
    return;
  }
  const int count = static_cast<int>(names.size());
  if (count > kPropertySlots) {
    out.Add(kError, std::to_string(count) + " properties, but a request holds " +
                        std::to_string(kPropertySlots) +
                        ": the provider refuses the row; leave out " +
                        std::to_string(count - kPropertySlots));
  } else if (count == kPropertySlots) {
    out.Add(kWarning, std::to_string(kPropertySlots) +
                          " properties: the exported engine refuses a definition of " +
                          std::to_string(kPropertySlots) +
                          " or more ('Maximum property count reached'); the instance and "
                          "association interfaces take it");
  }
  // Not part of the chain above, and without a return, so that a single property is still checked
  // for its type and name.
  if (count < 2) {
    out.Add(kError, "only " + std::to_string(count) +
                        " properties: the provider refuses the row; the first two must be the "
                        "left and the right reference (type 'REF')");
  }
  for (int i = 0; i < count; ++i) {
    const std::string label =
        "property " + std::to_string(i + 1) + " " + Quote(names[static_cast<std::size_t>(i)]);
    const std::string& type = types[static_cast<std::size_t>(i)];
    // Positions 0 and 1 are the left and right reference. A wrong type there gets this one error,
    // even when the type is also unknown.
    if (i < 2 && !IsReferenceTypeName(type)) {
      out.Add(kError, label + " has type " + Quote(type) + ", but property " +
                          std::to_string(i + 1) + " is the " + (i == 0 ? "left" : "right") +
                          " reference: give it type 'REF'");
    } else if (!IsKnownTypeName(type)) {
      out.Add(kError, label + " has the unknown type " + Quote(type) +
                          ": the property is never delivered; use one of " + KnownTypeNames());
    }
    const std::string& name = names[static_cast<std::size_t>(i)];
    // Either would be cut into another property's name, or set none: the
    // instance operations refuse the row ('Invalid association record').
    if (name.empty()) {
      // Independent of the type test, so one property can get a finding for its type and another
      // for its name.
      out.Add(kError, "property " + std::to_string(i + 1) +
                          " has an empty name: the provider refuses the row; name it");
    } else if (name.size() > kPropertyNameChars) {
      out.Add(kError, "property " + std::to_string(i + 1) + " " + Excerpt(name) + " has " +
                          std::to_string(name.size()) + " characters; a property slot holds " +
                          std::to_string(kPropertyNameChars) +
                          ", so the provider refuses the row: shorten it");
    }
  }
}

// One class name of a list entry, as the provider will look it up.
void CheckClassName(std::string_view column, std::size_t entry, const std::string& name,
                    RowFindings& out) {
  // Entries are numbered from 0 in the code and from 1 in messages: entry 0 reads "entry 1".
  const std::string where = std::string(column) + " entry " + std::to_string(entry + 1);
  // Has to come before the next test, because back() is undefined on an empty string.
  if (name.empty()) {
    out.Add(kWarning, where + " holds a class name of blanks only: it names no class; remove it");
  } else if (name.back() == ' ' || name.back() == '\t') {
    out.Add(kWarning, where + ": class " + Quote(name) +
                          " ends in a blank, which stays part of the name; remove it");
  }
}

// The pairing rules: entry k of the left list with entry k of the right list.
void CheckPairingRules(const DefinitionRow& row, RowFindings& out) {
  // An unparsed list would show up here as a false difference in length.
  if (!row.dynamicLeft.parsed || !row.dynamicRight.parsed) return;
  const std::size_t left = row.dynamicLeft.items.size();
  const std::size_t right = row.dynamicRight.items.size();
  // Does not return: with 3 left and 2 right entries the error is added, the entries of both lists
  // are still checked, and the namespace test covers the 2 complete pairs.
  if (left != right) {
    out.Add(kError, "DynamicLeftClassList has " + std::to_string(left) +
                        " entries but DynamicRightClassList " + std::to_string(right) +
                        ": entry k of one pairs with entry k of the other; " +
                        (left > right ? "a left entry without partner fails every enumeration "
                                        "('Invalid association record in DB')"
                                      : "the surplus right entries are never used") +
                        "; give both lists the same length");
  }
  // Depends on the left list alone. An empty left list beside a filled right one gets this finding
  // as well as the one about lengths.
  if (left == 0) {
    if (row.staticSource.empty()) {
      out.Add(kError,
              "no pairing rules (DynamicLeftClassList is empty) and no "
              "StaticInstanceSource: the class never has an instance");
    } else {
      // The engine's driver reaches the static pass only after a pairing
      // rule gave it a far end.
      out.Add(kWarning,
              "no pairing rules (DynamicLeftClassList is empty): the instance "
              "interface answers enumerations with rc 1 'Invalid association "
              "record', and GetAssociatedInstances finds no far end, so it never "
              "reaches the static rows; only a component that calls Associate "
              "itself is served them");
    }
  }
  const NamedList lists[] = {{"DynamicLeftClassList", row.dynamicLeft},
                             {"DynamicRightClassList", row.dynamicRight}};
  for (const NamedList& l : lists) {
    for (std::size_t k = 0; k < l.list.items.size(); ++k) {
      const std::string& entry = l.list.items[k];
      if (entry.size() > kClassListChars) {
        out.Add(kWarning, std::string(l.column) + " entry " + std::to_string(k + 1) + " has " +
                              std::to_string(entry.size()) +
                              " characters; the provider reads 2047: split the rule");
      }
      const std::vector<std::string> names = SplitClassList(entry);
      // The loop over the names below then has nothing to do, so an entry without names gets no
      // further finding from it.
      if (names.empty()) {
        out.Add(kError, std::string(l.column) + " entry " + std::to_string(k + 1) +
                            " names no class: the rule pairs nothing; write class names "
                            "separated by ';'");
      }
      for (const std::string& name : names) CheckClassName(l.column, k, name, out);
    }
  }
  // A pair is offered only when one of its ends lies in the namespace of the
  // request, which the object manager routes to the registered namespace.
  if (row.nameSpace.empty()) return;
  // min keeps items[k] inside both lists when their lengths differ. Rows with an empty NameSpace
  // have returned above, since no class would match it and each rule would be flagged.
  for (std::size_t k = 0; k < std::min(left, right); ++k) {
    bool reachable = false;
    for (const auto* list : {&row.dynamicLeft, &row.dynamicRight}) {
      for (const std::string& name : SplitClassList(list->items[k])) {
        // One class at either end is enough. For the rule 'A;B' with 'C', a single one of the
        // three living in the row's namespace makes the rule reachable; case is ignored.
        reachable = reachable || EqualsNoCase(NamespaceOfClass(name), row.nameSpace);
      }
    }
    if (!reachable) {
      out.Add(kWarning, "rule " + std::to_string(k + 1) + ": neither end lives in " +
                            Quote(row.nameSpace) +
                            " (the provider enumerates interop classes in root/interop, all "
                            "others in root/cimv2), so a request there is never offered a pair");
    }
  }
}

// Where the repository knows a class: "" when nowhere.
std::string NamespacesKnowing(const testcimom::ObjectManager& om, const std::string& name,
                              const std::string& rowNamespace) {
  std::string found;
  // Keeps a row namespace equal to one of the two fixed ones from being asked and listed twice.
  std::set<std::string> asked;
  for (const std::string& ns :
       {std::string("root/cimv2"), std::string("root/interop"), rowNamespace}) {
    if (ns.empty() || !asked.insert(ns).second) continue;
    // Joins the hits as "root/cimv2, root/interop"; the separator is added only from the second
    // hit on.
    if (om.FindClass(ns, name)) found += (found.empty() ? "" : ", ") + ns;
  }
  return found;
}

// Classes named in the row that the repository does not know where the
// provider asks for them.
void CheckClassesKnown(const DefinitionRow& row, const testcimom::ObjectManager& om,
                       RowFindings& out) {
  // Holds the names already looked at, found or not, across the lists and both end columns, so a
  // missing class is reported once, under the first column that names it. Nothing is lost by
  // skipping a name seen in a dynamic list, as that test is the stricter one.
  std::set<std::string> reported;
  // Dynamic classes are enumerated in the namespace the provider assigns.
  for (const auto* list : {&row.dynamicLeft, &row.dynamicRight}) {
    const std::string_view column =
        list == &row.dynamicLeft ? "DynamicLeftClassList" : "DynamicRightClassList";
    for (const std::string& entry : list->items) {
      for (const std::string& name : SplitClassList(entry)) {
        if (name.empty() || !reported.insert(name).second) continue;
        const std::string ns(NamespaceOfClass(name));
        // Only the namespace the provider enumerates counts. A class known elsewhere is still an
        // error, and the lookup below merely adds to the message where it was found.
        if (om.FindClass(ns, name)) continue;
        const std::string elsewhere = NamespacesKnowing(om, name, row.nameSpace);
        out.Add(kError,
                std::string(column) + ": class " + Quote(name) + " is not in the repository" +
                    (elsewhere.empty() ? "" : " in " + ns + " (only in " + elsewhere + ")") +
                    ": the provider enumerates it in " + ns +
                    " and finds nothing; correct the name or add the class");
      }
    }
  }
  // Looser than the test for dynamic classes: any one of the namespaces asked by NamespacesKnowing
  // is enough for static classes, the two ends and the association class.
  auto known = [&](const std::string& name) {
    return !NamespacesKnowing(om, name, row.nameSpace).empty();
  };
  for (const auto* list : {&row.staticLeft, &row.staticRight}) {
    const std::string_view column =
        list == &row.staticLeft ? "StaticLeftClasses" : "StaticRightClasses";
    for (const std::string& name : list->items) {
      if (name.empty() || !reported.insert(name).second || known(name)) continue;
      out.Add(kError, std::string(column) + ": class " + Quote(name) +
                          " is not in the repository; correct the name or add the class");
    }
  }
  const std::pair<std::string_view, const std::string&> ends[] = {{"LeftClass", row.leftClass},
                                                                  {"RightClass", row.rightClass}};
  for (const auto& [column, name] : ends) {
    // An empty LeftClass or RightClass is passed over without a finding.
    if (name.empty() || !reported.insert(name).second || known(name)) continue;
    out.Add(kError, std::string(column) + ": class " + Quote(name) +
                        " is not in the repository; correct the name or add the class");
  }
  // Does not consult reported, so the warning comes even when the same name was met in a list
  // above. An empty ClassName is left to CheckFixedFields.
  if (!row.className.empty() && !known(row.className)) {
    out.Add(kWarning,
            "the association class itself is not in the repository; an object manager "
            "serves only classes it knows");
  }
}

void CheckDuplicates(const std::vector<DefinitionRow>& rows, std::size_t i, RowFindings& out) {
  // Compares with earlier rows only and stops at the first match. If rows 1, 2 and 3 define one
  // class, row 1 gets no finding, and rows 2 and 3 each name row 1.
  for (std::size_t j = 0; j < i; ++j) {
    if (!rows[i].className.empty() && EqualsNoCase(rows[j].className, rows[i].className)) {
      out.Add(kWarning, "association row " + std::to_string(rows[j].rowid) +
                            " defines the same class: the instance operations use only the "
                            "first row of a class, the exported engine only the last; merge them");
      return;
    }
  }
}

}  // namespace

// Never gives up early: without a readable association table the row loop is empty, and the plugin
// records are still checked.
FindingList CheckDatabase(sqlite3* db, const CheckInputs& in) {
  FindingList out;
  CheckDatabasePathTrust(in.databasePath, out);
  std::string error;
  // Declared before the chain because the else-if below assigns to it, and the rows are needed
  // after it. It stays without a value when the table is missing or unreadable.
  std::optional<std::vector<DefinitionRow>> rows;
  if (!HasTable(db, "association")) {
    out.Add(kError, "database", 0, "",
            "no table association: the provider serves no association class; create it as "
            "docs/database.md shows");
  } else if (rows = ReadDefinitionRows(db, &error); !rows) {
    out.Add(kError, "database", 0, "", "table association cannot be read: " + error);
  } else if (!HasRowids(db, "association")) {
    // The rows have been read at this point and stay set, so the row checks run in addition to
    // this error.
    out.Add(kError, "database", 0, "",
            "association is a table WITHOUT ROWID: the exported engine reads the definitions "
            "in rowid order and gets none; make it an ordinary table");
  }
  // No value means a missing or unreadable table, which is different from a readable table with no
  // rows.
  std::optional<std::vector<PluginRecord>> records;
  if (!HasTable(db, "plugins")) {
    out.Add(kError, "database", 0, "",
            "no table plugins: the provider loads no plugin and delivers no pair; create it "
            "(ClassName, Kind, Library, Symbol)");
  } else if (records = ReadPluginRecords(db, &error); !records) {
    out.Add(kError, "database", 0, "",
            "table plugins cannot be read as the helper reads it (" + error +
                "): the provider loads no plugin; it needs the columns ClassName, Kind, Library, "
                "Symbol");
  }
  // A named object, because all refers to it until the function returns. The plugin record check
  // thus gets an empty list when no rows could be read.
  const std::vector<DefinitionRow> none;
  const std::vector<DefinitionRow>& all = rows ? *rows : none;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DefinitionRow& row = all[i];
    // Keeps references to out and row, so it is made anew for each row and used only within this
    // pass.
    RowFindings findings(out, row);
    const bool listsRead = CheckListsParse(row, findings);
    CheckFixedFields(row, findings);
    CheckDuplicates(all, i, findings);
    CheckProperties(row, findings);
    CheckPairingRules(row, findings);
    // The class lookups need a repository; without one they are left out and the other checks
    // still run.
    if (in.repository != nullptr) CheckClassesKnown(row, *in.repository, findings);
    // A null pointer tells the check that the records could not be read, so it can tell this from
    // an empty table.
    CheckPluginPresent(row, records ? &*records : nullptr, findings);
    if (listsRead) CheckStaticSource(db, row, findings);
  }
  // Runs once after the loop, as it takes all rows together. An unread table has been reported
  // above, so there is nothing to add for it here.
  if (records) CheckPluginRecords(*records, all, in.plugins, out);
  if (records) CheckPluginPathTrust(*records, out);
  return out;
}

}  // namespace host
