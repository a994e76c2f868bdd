// Test plugins: one source built under several names, each with one pairing
// rule chosen by HALVET_TEST_PLUGIN_RULE, so tests can steer and watch the
// provider's plugin calls.
//
// Rules (the exported condition is HalvetTestCondition in every library but
// the "no symbol" one):
//   1 accept: every pair is associated (returns 0).
//   2 refuse: no pair is associated (returns 1).
//   3 pair key: a pair is associated when both instances have the property
//     "HalvetPairKey", neither value is NULL, and the values are equal: two
//     strings with the same text, or two integers (any width and sign) or two
//     booleans with the same value. Anything else is not associated.
//   4 fill slot: every pair is associated, and when the request has more than
//     two property slots, slot 2 gets a value by its type: a string
//     "<leftClass>/<rightClass>", an integer 42, a boolean true (other types are
//     left alone). The value is made through the request's broker and left to
//     the request's memory. It also reads the class name of any path found in
//     the two reference slots, as a plugin that looks at them may: a path the
//     provider left there after releasing its instance is then reported by the
//     object manager.
//   0 no symbol: a valid library that exports HalvetTestNoCondition only.
//   5 data object: HalvetTestCondition is an int (42), not a function.
//   6 marker: no pair is associated (returns 1), and loading the library
//     appends a line "marker loaded" to the file named by the environment
//     variable HALVET_PLUGIN_MARKER, so a test sees that the library was
//     loaded at all, whether its condition ran or not.
//
// Every rule records each call when the environment variable HALVET_PLUGIN_LOG
// names a file: one line appended per call, fields separated by tabs:
//   <rule name> <request className> <leftClass> <rightClass> <left path> <right path>
// with path texts as the object manager writes them and "(null)" for a NULL
// argument. The plugins print nothing and release no broker object (what they
// make belongs to the request).
#include <fcntl.h>
#include <unistd.h>

#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "halvet/plugins.h"

#ifndef HALVET_TEST_PLUGIN_RULE
#error "HALVET_TEST_PLUGIN_RULE must name the rule"
#endif

namespace {

constexpr std::string_view kPairKeyProperty = "HalvetPairKey";

constexpr const char* RuleName() {
  switch (HALVET_TEST_PLUGIN_RULE) {
    case 1:
      return "accept";
    case 2:
      return "refuse";
    case 3:
      return "pairkey";
    case 4:
      return "fillslot";
    case 5:
      return "dataobject";
    case 6:
      return "marker";
    case 7:
      return "releasepath";
    default:
      return "nosymbol";
  }
}

[[maybe_unused]] std::string PathText(const CMPIInstance* instance) {
  if (instance == nullptr) return "(null)";
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  const CMPIObjectPath* path = CMGetObjectPath(instance, &rc);
  if (path == nullptr || rc.rc != CMPI_RC_OK) return "(no path)";
  CMPIString* text = CMObjectPathToString(path, &rc);
  if (text == nullptr || rc.rc != CMPI_RC_OK) return "(no path text)";
  const char* chars = CMGetCharsPtr(text, nullptr);
  return chars != nullptr ? chars : "(no path text)";
}

[[maybe_unused]] void Field(std::string& line, const char* text) {
  line += '\t';
  line += text != nullptr ? text : "(null)";
}

// Appends one line for this call to the file named by HALVET_PLUGIN_LOG, in a
// single write so that concurrent calls do not mix their lines.
[[maybe_unused]] void RecordCall(const AssocRequest* request, const char* leftClass,
                                 const char* rightClass, const CMPIInstance* left,
                                 const CMPIInstance* right) {
  const char* logFile = std::getenv("HALVET_PLUGIN_LOG");
  if (logFile == nullptr || logFile[0] == '\0') return;
  std::string line = RuleName();
  Field(line, request != nullptr ? request->className : nullptr);
  Field(line, leftClass);
  Field(line, rightClass);
  Field(line, PathText(left).c_str());
  Field(line, PathText(right).c_str());
  line += '\n';
  int fd = ::open(logFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;  // a test that finds the line missing reports it
  ::close(fd);
}

[[maybe_unused]] bool IsInteger(CMPIType type) {
  return (type & CMPI_INTEGER) != 0 && (type & CMPI_ARRAY) == 0;
}

// An integer value widened to a signed 128-bit number, so any two widths and
// signs compare by value.
[[maybe_unused]] __int128 IntegerValue(const CMPIData& data) {
  switch (data.type) {
    case CMPI_uint8:
      return data.value.uint8;
    case CMPI_uint16:
      return data.value.uint16;
    case CMPI_uint32:
      return data.value.uint32;
    case CMPI_uint64:
      return data.value.uint64;
    case CMPI_sint8:
      return data.value.sint8;
    case CMPI_sint16:
      return data.value.sint16;
    case CMPI_sint32:
      return data.value.sint32;
    case CMPI_sint64:
      return data.value.sint64;
    default:
      return 0;
  }
}

[[maybe_unused]] bool PairKey(const CMPIInstance* instance, CMPIData* data) {
  if (instance == nullptr) return false;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  const std::string name(kPairKeyProperty);
  *data = CMGetProperty(instance, name.c_str(), &rc);
  return rc.rc == CMPI_RC_OK && (data->state & CMPI_nullValue) == 0 &&
         (data->state & CMPI_notFound) == 0;
}

[[maybe_unused]] bool SameKey(const CMPIData& a, const CMPIData& b) {
  if (a.type == CMPI_string && b.type == CMPI_string) {
    if (a.value.string == nullptr || b.value.string == nullptr) return false;
    const char* left = CMGetCharsPtr(a.value.string, nullptr);
    const char* right = CMGetCharsPtr(b.value.string, nullptr);
    return left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
  }
  if (a.type == CMPI_boolean && b.type == CMPI_boolean) {
    return (a.value.boolean != 0) == (b.value.boolean != 0);
  }
  if (IsInteger(a.type) && IsInteger(b.type)) return IntegerValue(a) == IntegerValue(b);
  return false;
}

[[maybe_unused]] void ReadReferenceSlots(const AssocRequest* request) {
  if (request == nullptr) return;
  for (int i = 0; i < 2 && i < request->propertyCount; ++i) {
    const CMPIData& slot = request->properties[i].data;
    if (slot.type == CMPI_ref && slot.value.ref != nullptr) {
      (void)CMGetClassName(slot.value.ref, nullptr);
    }
  }
}

[[maybe_unused]] void FillSlot(AssocRequest* request, const char* leftClass,
                               const char* rightClass) {
  ReadReferenceSlots(request);
  if (request == nullptr || request->propertyCount <= 2) return;
  CMPIData& slot = request->properties[2].data;
  if (slot.type == CMPI_string) {
    if (request->broker == nullptr) return;
    const std::string text = std::string(leftClass != nullptr ? leftClass : "(null)") + "/" +
                             (rightClass != nullptr ? rightClass : "(null)");
    slot.value.string = CMNewString(request->broker, text.c_str(), nullptr);
  } else if (slot.type == CMPI_boolean) {
    slot.value.boolean = 1;
  } else if (IsInteger(slot.type)) {
    slot.value.uint64 = 0;  // clear the bytes a narrower type leaves
    switch (slot.type) {
      case CMPI_uint8:
        slot.value.uint8 = 42;
        break;
      case CMPI_uint16:
        slot.value.uint16 = 42;
        break;
      case CMPI_uint32:
        slot.value.uint32 = 42;
        break;
      case CMPI_uint64:
        slot.value.uint64 = 42;
        break;
      case CMPI_sint8:
        slot.value.sint8 = 42;
        break;
      case CMPI_sint16:
        slot.value.sint16 = 42;
        break;
      case CMPI_sint32:
        slot.value.sint32 = 42;
        break;
      case CMPI_sint64:
        slot.value.sint64 = 42;
        break;
      default:
        break;
    }
  }
}

}  // namespace

#if HALVET_TEST_PLUGIN_RULE == 6

namespace {

// Runs when the loader maps the library, before any condition call.
__attribute__((constructor)) void RecordLoad() {
  const char* markerFile = std::getenv("HALVET_PLUGIN_MARKER");
  if (markerFile == nullptr || markerFile[0] == '\0') return;
  int fd = ::open(markerFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  constexpr std::string_view kLine = "marker loaded\n";
  ssize_t written = ::write(fd, kLine.data(), kLine.size());
  (void)written;  // a test that finds the line missing reports it
  ::close(fd);
}

}  // namespace

#endif

#if HALVET_TEST_PLUGIN_RULE == 0

extern "C" __attribute__((visibility("default"))) int HalvetTestNoCondition(void) { return 0; }

#elif HALVET_TEST_PLUGIN_RULE == 5

extern "C" {
__attribute__((visibility("default"))) int HalvetTestCondition = 42;
}

#else

extern "C" __attribute__((visibility("default"))) int HalvetTestCondition(
    AssociationEntry* table, AssocRequest* request, const char* leftClass, const char* rightClass,
    const CMPIInstance* leftInstance, const CMPIInstance* rightInstance) {
  (void)table;
  RecordCall(request, leftClass, rightClass, leftInstance, rightInstance);
#if HALVET_TEST_PLUGIN_RULE == 1
  return 0;
#elif HALVET_TEST_PLUGIN_RULE == 2
  return 1;
#elif HALVET_TEST_PLUGIN_RULE == 3
  CMPIData left{};
  CMPIData right{};
  if (!PairKey(leftInstance, &left) || !PairKey(rightInstance, &right)) return 1;
  return SameKey(left, right) ? 0 : 1;
#elif HALVET_TEST_PLUGIN_RULE == 4
  FillSlot(request, leftClass, rightClass);
  return 0;
#elif HALVET_TEST_PLUGIN_RULE == 6
  return 1;
#elif HALVET_TEST_PLUGIN_RULE == 7
  // As a plugin written for SFCB does: each getObjectPath hands out a path of
  // the caller's, released once read.
  for (const CMPIInstance* end : {leftInstance, rightInstance}) {
    if (end == nullptr) return 1;
    CMPIObjectPath* path = CMGetObjectPath(end, nullptr);
    if (path == nullptr || CMGetClassName(path, nullptr) == nullptr) return 1;
    CMRelease(path);
  }
  return 0;
#else
#error "unknown HALVET_TEST_PLUGIN_RULE"
#endif
}

#endif
