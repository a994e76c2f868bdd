// Function tables of CMPIString and CMPIDateTime.
#include "internal.h"

namespace testcimom::detail {
namespace {

// Serves CMPIString and CMPIDateTime handles from payloads that these functions only read, so no
// version is bumped and no views are kept. A date-time is held as text alone; its binary value and
// interval flag are parsed from that text at each call. Clones and the string format are new
// objects owned by the caller.
const StringPayload& Text(Node* n) { return *static_cast<const StringPayload*>(n->payload.get()); }
const DateTimePayload& Time(Node* n) {
  return *static_cast<const DateTimePayload*>(n->payload.get());
}

CMPIStatus StringRelease(CMPIString* st) {
  return ReleaseObject(st, Kind::String, "String.release");
}

CMPIString* StringClone(const CMPIString* st, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    Node* n = Enter(st, Kind::String, "String.clone", rc);
    if (!n) return nullptr;
    SetOk(rc);
    return As<CMPIString>(NewString(*n->om, Text(n).text));
  });
}

const char* StringGetCharPtr(const CMPIString* st, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> const char* {
    Node* n = Enter(st, Kind::String, "String.getCharPtr", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // This is the payload's own buffer, not a copy, so the pointer is good only until the string
    // is released or its arena ends.
    return Text(n).text;
  });
}

CMPIStatus DateTimeRelease(CMPIDateTime* dt) {
  return ReleaseObject(dt, Kind::DateTime, "DateTime.release");
}

CMPIDateTime* DateTimeClone(const CMPIDateTime* dt, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIDateTime* {
    Node* n = Enter(dt, Kind::DateTime, "DateTime.clone", rc);
    if (!n) return nullptr;
    SetOk(rc);
    return As<CMPIDateTime>(NewDateTime(*n->om, Time(n).text));
  });
}

CMPIUint64 DateTimeGetBinaryFormat(const CMPIDateTime* dt, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIUint64 {
    Node* n = Enter(dt, Kind::DateTime, "DateTime.getBinaryFormat", rc);
    if (!n) return 0;
    SetOk(rc);
    auto binary = ParseDateTime(Time(n).text);
    // Text that does not parse gives 0 while rc stays OK, as the status only tells that the handle
    // was usable.
    return binary ? binary->micros : 0;
  });
}

CMPIString* DateTimeGetStringFormat(const CMPIDateTime* dt, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIString* {
    Node* n = Enter(dt, Kind::DateTime, "DateTime.getStringFormat", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // Unlike the getters of a path, this makes a new string at each call, which outlives a release
    // of the date-time.
    return As<CMPIString>(NewString(*n->om, Time(n).text.c_str()));
  });
}

CMPIBoolean DateTimeIsInterval(const CMPIDateTime* dt, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIBoolean {
    Node* n = Enter(dt, Kind::DateTime, "DateTime.isInterval", rc);
    if (!n) return 0;
    SetOk(rc);
    auto binary = ParseDateTime(Time(n).text);
    // The optional is tested before it is read, so text that does not parse counts as no interval.
    return binary && binary->interval ? 1 : 0;
  });
}

}  // namespace

const CMPIStringFT kStringFT = {CMPICurrentVersion, StringRelease, StringClone, StringGetCharPtr};

const CMPIDateTimeFT kDateTimeFT = {CMPICurrentVersion,      DateTimeRelease,
                                    DateTimeClone,           DateTimeGetBinaryFormat,
                                    DateTimeGetStringFormat, DateTimeIsInterval};

}  // namespace testcimom::detail
