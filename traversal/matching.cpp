// Matching the candidate definition rows to the source object: which rows
// apply, at which end of each pairing entry the source stands, whether the
// role and result role fit, and handing every accepted entry on to result
// production.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstring>
#include <string>

#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/traversal.h"
#include "support/trace.h"
#include "support/cmpi_read.h"
#include "instances/definition_lookup.h"
#include "instances/reference_slots.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/cmpi_ref.h"
#include "support/text.h"
#include "traversal/entry_rules.h"
#include "traversal/result_production.h"

namespace {

using halvet::Contains;
using halvet::ListEntry;
using halvet::Owned;
using halvet::cmpi::Failed;
using halvet::traversal::FirstRightOccurrence;
using halvet::traversal::OperationReadings;
using halvet::traversal::PassesSourceLeftTest;
using halvet::traversal::PassesSourceRightTest;
using halvet::traversal::RightOccurrence;

constexpr int kStop = -1;
constexpr const char kInstanceMissing[] = "Given instance does not exist";
constexpr const char kInvalidRole[] = "Invalid Role/ResultRole for the instance";
constexpr const char kRegisteredProfile[] = "RegisteredProfile";
constexpr const char kCimv2[] = "root/cimv2";
constexpr const char kInterop[] = "root/interop";

// The state of one matching call: the request, the filter, the source
// instance and the scratch path (both released when the call ends), what the
// call reads once for every row and pair, and the loose-match flag, which
// once set stays set for the rest of the call.
struct Matching {
  AssocRequest* request;
  const char* resultClassFilter;
  CMPIInstance* source;
  CMPIObjectPath* scratch;
  OperationReadings& readings;
  bool looseMatch = false;
};

bool InHierarchy(const AssocRequest* request, const char* nameSpace, const char* rowClass,
                 const char* otherClass) {
  return CheckForClassInHierarchy(request->broker, request->context, nameSpace, rowClass,
                                  otherClass) == 0;
}

// The result-class filter fits the far end `farClass` of the row when no
// filter is given, or when it lies in that class's hierarchy in "root/cimv2"
// or else in "root/interop".
bool FilterFitsFarEnd(const AssocRequest* request, const char* filter, const char* farClass) {
  if (filter == nullptr) return true;
  return InHierarchy(request, kCimv2, farClass, filter) ||
         InHierarchy(request, kInterop, farClass, filter);
}

// The class test of one row, in its fixed order: the "RegisteredProfile"
// shortcut (no class query), then the source at the left end, then at the
// right end. The right end is tried whenever the left one failed, also when
// the source fitted the left end but the filter fitted neither namespace.
bool RowApplies(const AssocRequest* request, const AssociationRow& row, const char* filter,
                const char* nameSpace) {
  const char* source = request->sourceClass;
  if (filter != nullptr && Contains(source, kRegisteredProfile) &&
      Contains(filter, kRegisteredProfile)) {
    return true;
  }
  if (InHierarchy(request, nameSpace, row.LeftClass, source) &&
      FilterFitsFarEnd(request, filter, row.RightClass)) {
    return true;
  }
  return InHierarchy(request, nameSpace, row.RightClass, source) &&
         FilterFitsFarEnd(request, filter, row.LeftClass);
}

// Serves one entry in one direction: the source takes the left end (far ends
// from the right text) or the right end (far ends from the left text). What
// result production answers does not change the matching.
void Serve(Matching& m, bool sourceOnLeft, const char* farClassListText) {
  AssocRequest* request = m.request;
  halvet::trace::Verbose(request->broker, [&] {
    return std::string("entry served with the source at the ") + (sourceOnLeft ? "left" : "right") +
           " end, far classes " + halvet::trace::Quoted(farClassListText);
  });
  request->leftMatched = sourceOnLeft ? 1 : 0;
  request->rightMatched = sourceOnLeft ? 0 : 1;
  request->roleMatched = 1;
  halvet::traversal::ServeFarEnds(request, m.readings, m.scratch, farClassListText,
                                  m.resultClassFilter, m.source);
}

void TraceEntry(const AssocRequest& request, const char* what) {
  halvet::trace::Verbose(request.broker, [&] { return std::string("entry: ") + what; });
}

// Why the role test failed with the source at the left (or right) end: the
// role must name the source's reference, the result role the far end's.
void TraceRoles(const AssocRequest& request, const AssociationRow& row, bool sourceOnLeft) {
  halvet::trace::Verbose(request.broker, [&] {
    const int own = sourceOnLeft ? 0 : 1;
    return std::string("entry: role test failed with the source at the ") +
           (sourceOnLeft ? "left" : "right") + " end: role " + halvet::trace::Quoted(request.role) +
           " against the source's reference " +
           halvet::trace::Quoted(halvet::traversal::ReferencePropertyName(row, own)) +
           ", result role " + halvet::trace::Quoted(request.resultRole) +
           " against the far end's " +
           halvet::trace::Quoted(halvet::traversal::ReferencePropertyName(row, 1 - own));
  });
}

// The both-ends test for an entry whose left text may also name the source:
// only the first occurrence in the right text is judged. Once an occurrence
// counts, loose matching is on for every later entry of the call.
void TryRightEnd(Matching& m, const AssociationRow& row, const char* leftText,
                 const char* rightText) {
  const RightOccurrence occurrence =
      FirstRightOccurrence(rightText, m.request->sourceClass, m.looseMatch);
  if (occurrence != RightOccurrence::kCounts) {
    if (occurrence == RightOccurrence::kDoesNotCount) {
      TraceEntry(*m.request, "the right end names the source only inside a longer name");
    }
    return;
  }
  if (PassesSourceRightTest(*m.request, row)) {
    Serve(m, false, leftText);
  } else {
    TraceRoles(*m.request, row, false);
  }
  m.looseMatch = true;
}

// The entries of one applying row. Returns false when the operation is to
// stop: the source stands at the left end, the role test fails there, a
// result-class filter is given and the right text does not name the source.
bool MatchEntries(Matching& m, const AssociationRow& row) {
  AssocRequest* request = m.request;
  const char* source = request->sourceClass;
  for (int j = 0; j < row.DynamicLeftCount; ++j) {
    const char* leftText = ListEntry(row.DynamicLeftClassList, row.DynamicLeftCount, j);
    const char* rightText = ListEntry(row.DynamicRightClassList, row.DynamicRightCount, j);
    halvet::trace::Verbose(request->broker, [&] {
      return "entry " + std::to_string(j) + ": " + halvet::trace::Quoted(leftText) + " / " +
             halvet::trace::Quoted(rightText);
    });
    if (Contains(leftText, source)) {
      if (PassesSourceLeftTest(*request, row)) {
        Serve(m, true, rightText);
      } else if (m.resultClassFilter != nullptr && !Contains(rightText, source)) {
        TraceRoles(*request, row, true);
        TraceEntry(*request,
                   "the result class is given and the right end does not name the "
                   "source: the operation stops");
        request->errorCode = CMPI_RC_ERR_FAILED;
        request->errorMessage = kInvalidRole;
        return false;
      } else {
        TraceRoles(*request, row, true);
      }
      // The source may stand at both ends of the same entry.
      TryRightEnd(m, row, leftText, rightText);
      continue;
    }
    if (!Contains(rightText, source)) {
      TraceEntry(*request, "neither end names the source");
    } else if (PassesSourceRightTest(*request, row)) {
      Serve(m, false, leftText);
    } else {
      TraceRoles(*request, row, false);
    }
  }
  return true;
}

// Row set-up: the association class in hand, empty slots, its index.
void StartRow(AssocRequest* request, const AssociationRow& row, int index) {
  halvet::CopyFixed(request->className, row.ClassName);
  std::memset(request->properties, 0, sizeof request->properties);
  request->propertyCount = 0;
  request->recordIndex = index;
}

bool NeedsPropertySlots(const AssocRequest* request) {
  return request->operation == ASSOC_OP_REFERENCE_NAMES ||
         request->operation == ASSOC_OP_REFERENCES;
}

// Examines every row. False when the operation is to stop.
bool MatchRows(Matching& m, int rowCount) {
  AssocRequest* request = m.request;
  for (int i = 0; i < rowCount; ++i) {
    const AssociationRow& row = request->records[i];
    StartRow(request, row, i);
    const char* nameSpace = m.readings.RequestNameSpace();
    if (nameSpace == nullptr) continue;
    if (!RowApplies(request, row, m.resultClassFilter, nameSpace)) {
      halvet::trace::Verbose(request->broker, [&] {
        return "row " + std::to_string(i) + " " + row.ClassName +
               ": class test failed: " + request->sourceClass + " is at neither end (" +
               row.LeftClass + ", " + row.RightClass + ") in " + nameSpace +
               (m.resultClassFilter != nullptr
                    ? std::string(" with the far end in result class ") + m.resultClassFilter
                    : std::string());
      });
      continue;
    }
    request->classMatched = 1;
    // A row whose properties do not fit the request's slots (too many, the
    // two references missing or unnamed, a name too long) cannot be
    // delivered faithfully as a reference; it is passed over.
    if (NeedsPropertySlots(request) &&
        halvet::instances::CopyPropertySlots(row, request) != nullptr) {
      halvet::trace::Verbose(request->broker, [&] {
        return "row " + std::to_string(i) + " " + row.ClassName +
               ": passed over, its properties do not fit the reference slots";
      });
      continue;
    }
    halvet::trace::Verbose(request->broker, [&] {
      return "row " + std::to_string(i) + " " + row.ClassName + ": class test passed";
    });
    if (!MatchEntries(m, row)) return false;
  }
  return true;
}

int MatchSource(AssocRequest* request, const char* resultClassFilter, int rowCount) {
  if (request == nullptr || request->broker == nullptr || request->objectPath == nullptr) {
    return kStop;
  }
  Owned<CMPIInstance> source(CBGetInstance(request->broker, request->context, request->objectPath,
                                           request->propertyList, request->status));
  if (!source.Usable()) {
    request->errorCode = CMPI_RC_ERR_FAILED;
    request->errorMessage = kInstanceMissing;
    return kStop;
  }
  OperationReadings readings(request, source.get());
  const char* nameSpace = readings.RequestNameSpace();
  if (nameSpace == nullptr) return kStop;
  Owned<CMPIObjectPath> scratch(
      CMNewObjectPath(request->broker, nameSpace, request->sourceClass, request->status));
  if (!scratch.Usable() || Failed(request->status)) return kStop;
  if (rowCount <= 0 || request->records == nullptr) return 0;

  Matching m{request, resultClassFilter, source.get(), scratch.get(), readings};
  const bool completed = MatchRows(m, rowCount);
  halvet::instances::ClearReferenceSlots(request);
  return completed ? 0 : kStop;
}

}  // namespace

extern "C" {

// Matches the first `rowCount` rows of request->records to the source object
// (see traversal.h). The source instance is fetched once with the request's
// property list, the scratch path made once in the source's namespace; both
// are released before returning, and the reference slots, which may point
// into them, are cleared then. Returns -1 with errorCode 1 "Given instance
// does not exist" when the source cannot be fetched, -1 without an error when
// its namespace or the scratch path cannot be had, -1 with "Invalid
// Role/ResultRole for the instance" when the entry rules stop the operation,
// 0 otherwise.
int GetAssociatedInstancesDB(AssocRequest* request, const char* resultClassFilter,
                             int rowCount) noexcept {
  return halvet::AtCBoundary(-1, [&] { return MatchSource(request, resultClassFilter, rowCount); });
}

}  // extern "C"
