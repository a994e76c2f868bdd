// Far-end class resolution: from the pairing rules of a definition entry, the
// source class and an optional result class, the classes that may stand at the
// far end of the association, and the end at which the source stands.
#include <cmpidt.h>
#include <cmpift.h>

#include "cimom/string_arrays.h"
#include "engine/engine_support.h"
#include "engine/name_list.h"
#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace {

using halvet::ClassListGuard;
using halvet::EqualsNoCase;
using halvet::Owned;
using halvet::engine::EntryAt;
using halvet::engine::IsClassName;
using halvet::engine::kFailure;
using halvet::engine::NameList;

constexpr const char kNoMemory[] = "Failed in memory allocation";

int OutOfMemory(AssocRequest* request) {
  return halvet::engine::Fail(request, CMPI_RC_ERROR, kNoMemory);
}

// Splits `text` into `list`; false when that yields no list: a missing text,
// or memory ran out, which is recorded (200) so that the caller can tell it
// from a source that is on no end.
bool Parse(AssocRequest* request, ClassListGuard& list, const char* text) {
  if (list.Split(text) != 0) {
    OutOfMemory(request);
    return false;
  }
  return list.list != nullptr;
}

// True when one of the names of `list` equals `className` (letter case
// ignored). Empty entries match nothing.
bool Holds(const ClassListGuard& list, const char* className) {
  return halvet::FindClassName(list.list, list.count, className) != nullptr;
}

// Appends copies of the names of `list`, in order, up to its first empty
// entry. False when memory runs out.
bool AppendUpToFirstEmpty(NameList& out, const ClassListGuard& list) {
  if (!out.Reserve(list.count)) return false;
  for (int i = 0; i < list.count && IsClassName(list.list[i]); ++i) {
    if (!out.Append(list.list[i])) return false;
  }
  return true;
}

// Both public functions start from an empty far end. A list the request still
// holds is whoever put it there's to release (the driver releases its own
// between passes): it is let go, never freed here.
void ResetFarEnd(AssocRequest* request) {
  request->resultClassList = nullptr;
  request->resultClassCount = 0;
  request->resultClass = nullptr;
  request->leftMatched = 0;
  request->rightMatched = 0;
}

// The far-end class of the entry for the end at which the source was found.
const char* FarEndClass(const AssocRequest* request, const AssociationEntry* entry) {
  if (entry == nullptr) return nullptr;
  if (request->rightMatched == 1) return entry->LeftClass;
  if (request->leftMatched == 1) return entry->RightClass;
  return nullptr;
}

// Appends `name`; when memory runs out, the names gathered so far are given
// up, the failure is recorded, and the caller goes on with an empty list.
bool AppendOrRestart(AssocRequest* request, NameList& kept, const char* name) {
  if (kept.Append(name)) return true;
  kept.Clear();
  OutOfMemory(request);
  return false;
}

// Keeps of the far-end `names` those the requested result class covers: the
// result class itself as the far-end text writes it (unless the registered
// classes are known and the result class is the entry's far-end class), and
// every registered class of its hierarchy that occurs among the names, once
// per occurrence. 0 when something is kept (stored in the request), -1 when
// nothing is (the request's list is then left as it was).
int FilterResultClassList(AssocRequest* request, const char* resultClass, char* const* names,
                          int count) {
  if (resultClass == nullptr || names == nullptr) return kFailure;
  Owned<CMPIArray> registered(GetAllRegisteredClasses(request->broker, request->context,
                                                      resultClass, CPL_GetNameSpace(resultClass)));
  const CMPICount registeredCount = halvet::cimom::ElementCount(registered.get());
  NameList kept;

  const char* farEnd = FarEndClass(request, EntryAt(request->recordIndex));
  if (!(registeredCount != 0 && EqualsNoCase(resultClass, farEnd))) {
    for (int i = 0; i < count; ++i) {
      if (!IsClassName(names[i]) || !EqualsNoCase(names[i], resultClass)) continue;
      AppendOrRestart(request, kept, names[i]);
      break;
    }
  }

  for (CMPICount k = 0; k < registeredCount; ++k) {
    const char* name = halvet::cimom::StringElementText(registered.get(), k);
    if (!IsClassName(name)) continue;
    for (int i = 0; i < count; ++i) {
      if (!IsClassName(names[i]) || !EqualsNoCase(names[i], name)) continue;
      // After a failed growth the walk goes on with the next registered class.
      if (!AppendOrRestart(request, kept, name)) break;
    }
  }
  registered.Reset();

  if (kept.count() == 0) return kFailure;
  kept.MoveInto(&request->resultClassList, &request->resultClassCount);
  return 0;
}

// Source on the left end: the first left text that holds the source class
// decides; its partner right text is the far end.
int FromLeftReference(AssocRequest* request, const char* resultClass) {
  if (request == nullptr) return kFailure;
  ResetFarEnd(request);
  AssociationEntry* entry = EntryAt(request->recordIndex);
  if (entry == nullptr || entry->DynamicLeftCount <= 0) return kFailure;

  int match = -1;
  for (int i = 0; i < entry->DynamicLeftCount && match < 0; ++i) {
    ClassListGuard left;
    if (!Parse(request, left,
               halvet::ListEntry(entry->DynamicLeftClassList, entry->DynamicLeftCount, i))) {
      return kFailure;
    }
    if (Holds(left, request->sourceClass)) match = i;
  }
  if (match < 0) return kFailure;

  request->leftMatched = 1;
  ClassListGuard far;
  if (!Parse(request, far,
             halvet::ListEntry(entry->DynamicRightClassList, entry->DynamicRightCount, match))) {
    return kFailure;
  }
  if (resultClass != nullptr) {
    request->resultClass = const_cast<char*>(resultClass);
    return FilterResultClassList(request, resultClass, far.list, far.count) == 0 ? 0 : kFailure;
  }

  request->resultClass = entry->RightClass;
  NameList names;
  if (!AppendUpToFirstEmpty(names, far)) return OutOfMemory(request);
  // A far-end text without names gives no far end.
  if (names.count() == 0) return kFailure;
  names.MoveInto(&request->resultClassList, &request->resultClassCount);
  return 0;
}

// Source on the right end: every right text that holds the source class adds
// the names of its partner left text, duplicates kept.
int FromRightReference(AssocRequest* request, const char* resultClass) {
  if (request == nullptr) return kFailure;
  ResetFarEnd(request);
  AssociationEntry* entry = EntryAt(request->recordIndex);
  if (entry == nullptr || entry->DynamicRightCount <= 0) return kFailure;

  NameList working;
  for (int i = 0; i < entry->DynamicRightCount; ++i) {
    ClassListGuard right;
    if (!Parse(request, right,
               halvet::ListEntry(entry->DynamicRightClassList, entry->DynamicRightCount, i))) {
      return kFailure;
    }
    if (!Holds(right, request->sourceClass)) continue;
    request->rightMatched = 1;
    ClassListGuard partner;
    if (!Parse(request, partner,
               halvet::ListEntry(entry->DynamicLeftClassList, entry->DynamicLeftCount, i))) {
      return kFailure;
    }
    if (!AppendUpToFirstEmpty(working, partner)) return OutOfMemory(request);
  }
  if (request->rightMatched != 1) return kFailure;

  if (resultClass != nullptr) {
    request->resultClass = const_cast<char*>(resultClass);
    return FilterResultClassList(request, resultClass, working.names(), working.count()) == 0
               ? 0
               : kFailure;
  }
  request->resultClass = entry->LeftClass;
  if (working.count() == 0) return kFailure;
  // The working names are already separate copies: they become the far end.
  working.MoveInto(&request->resultClassList, &request->resultClassCount);
  return 0;
}

}  // namespace

extern "C" {

// Far end for a source on the left end (see halvet/engine.h). Starts by
// emptying the request's far end (resultClass, the list, both match flags):
// a list the request held is set aside, not released, for it belongs to
// whoever put it there. On 0 the request owns a non-empty list; on -1 it
// holds none, and errorCode 200 "Failed in memory allocation" is recorded
// when memory ran out.
int GetResultClassListFromLeftReference(AssocRequest* request, const char* resultClass) noexcept {
  return halvet::EngineAtCBoundary(request,
                                   [&] { return FromLeftReference(request, resultClass); });
}

// Far end for a source on the right end; the same contract.
int GetResultClassListFromRightReference(AssocRequest* request, const char* resultClass) noexcept {
  return halvet::EngineAtCBoundary(request,
                                   [&] { return FromRightReference(request, resultClass); });
}

}  // extern "C"
