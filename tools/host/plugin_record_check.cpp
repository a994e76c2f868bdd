// The checks of the plugin records.
#include "plugin_record_check.h"

#include <string>

#include "plugin_files.h"

namespace host {
namespace {

// Searches in the order of `records`, which decides what "first" means. The result points into
// that vector and is valid while the vector is unchanged.
const PluginRecord* FirstRecordFor(const std::vector<PluginRecord>& records,
                                   const std::string& className, bool dynamicOnly) {
  for (const PluginRecord& r : records) {
    if (!EqualsNoCase(Cut(r.className), Cut(className))) continue;
    if (dynamicOnly && !EqualsNoCase(Cut(r.kind), "Dynamic")) continue;
    return &r;
  }
  return nullptr;
}

}  // namespace

void CheckPluginPresent(const DefinitionRow& row, const std::vector<PluginRecord>* records,
                        RowFindings& out) {
  // A row without dynamicLeft items needs no plugin record, so nothing is reported for it.
  if (records == nullptr || row.className.empty() || row.dynamicLeft.items.empty()) return;
  // Looked up without regard to kind first, so a class with no record at all gets this one finding
  // and not a second about the kind. The record found also supplies the row number and kind quoted
  // in the message below.
  const PluginRecord* any = FirstRecordFor(*records, row.className, false);
  if (any == nullptr) {
    out.Add(kError,
            "no plugin record for this class: no pair is ever accepted; add a row to "
            "table plugins ('" +
                row.className + "', 'Dynamic', LIBRARY, SYMBOL)");
    return;
  }
  if (FirstRecordFor(*records, row.className, true) == nullptr) {
    out.Add(kError, "no plugin record of kind 'Dynamic' (plugins row " +
                        std::to_string(any->rowid) + " has kind " + Quote(any->kind) +
                        "): enumerations deliver nothing, while association operations use "
                        "that record; set its Kind to 'Dynamic'");
  }
}

void CheckPluginRecords(const std::vector<PluginRecord>& records,
                        const std::vector<DefinitionRow>& rows, bool openLibraries,
                        FindingList& out) {
  // Why each record leaves the provider without a condition ("" when it
  // has one, or when that is not checked).
  std::vector<std::string> whyNot(records.size());
  // This pass fills whyNot for all records before the second pass starts, because that one looks
  // ahead to later records.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PluginRecord& r = records[i];
    auto add = [&](FindingLevel level, std::string message) {
      out.Add(level, "plugins", r.rowid, r.className, std::move(message));
    };
    bool defined = false;
    for (const DefinitionRow& row : rows) {
      defined = defined || EqualsNoCase(Cut(row.className), Cut(r.className));
    }
    // Just a warning, with no `continue`: the record's names and library are still checked below.
    if (!defined) {
      add(kWarning, "no association row defines this class: the record is never used");
    }
    // A name of exactly kNameFieldChars characters still passes. A longer one marks the record
    // unusable and skips the rest, so the library is not opened and no second error is added.
    if (r.library.size() > kNameFieldChars || r.symbol.size() > kNameFieldChars) {
      const std::string limit = std::to_string(kNameFieldChars);
      whyNot[i] = "a name longer than " + limit + " characters is cut";
      add(kError, std::string(r.library.size() > kNameFieldChars ? "Library" : "Symbol") +
                      " is longer than " + limit + " characters: the provider keeps " + limit +
                      " and looks for another name; shorten it");
      continue;
    }
    if (r.library.empty()) {
      whyNot[i] = "no library named";
    } else if (r.symbol.empty()) {
      // With both names present and openLibraries false, whyNot stays empty, so the second pass
      // counts the record as usable.
      whyNot[i] = "no symbol named";
    } else if (openLibraries) {
      whyNot[i] = WhyNoCondition(r.library, r.symbol);
    }
    if (!whyNot[i].empty()) {
      add(kError, "the plugin has no condition function (" + whyNot[i] +
                      "): no pair is accepted through it; correct Library and Symbol");
    }
  }
  // Association operations and GetInstance take the first record of a class
  // whatever its kind: an unusable first record hides a usable later one.
  for (std::size_t i = 0; i < records.size(); ++i) {
    bool first = true;
    // Stops at the first earlier record of the same class. For classes A, B, a, the third record
    // is not a first one, since case is ignored.
    for (std::size_t j = 0; j < i && first; ++j) {
      first = !EqualsNoCase(Cut(records[j].className), Cut(records[i].className));
    }
    if (!first || whyNot[i].empty()) continue;
    // If records 0 and 1 of a class are unusable and record 2 is usable, record 0 gets one finding
    // that names record 2's row. If none is usable nothing is added, as each already has its own
    // error.
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      if (!EqualsNoCase(Cut(records[j].className), Cut(records[i].className)) ||
          !whyNot[j].empty()) {
        continue;
      }
      out.Add(kError, "plugins", records[i].rowid, records[i].className,
              "association operations and GetInstance use only the first record of a class, "
              "and this one is unusable, so they never reach plugins row " +
                  std::to_string(records[j].rowid) + "; remove or fix this record");
      break;
    }
  }
}

}  // namespace host
