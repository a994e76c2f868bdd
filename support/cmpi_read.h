// Readers over broker answers, shared by every layer that reads them. Each returns
// nullptr when the answer, its handle or its characters are missing. Every
// object they hand out is borrowed: it belongs to the broker (or to the object
// it was read from) and is never released by the caller.
#ifndef HALVET_SUPPORT_CMPI_READ_H
#define HALVET_SUPPORT_CMPI_READ_H

#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

namespace halvet::cmpi {

// The characters of a broker string, or nullptr.
inline const char* CharsOf(const CMPIString* text) {
  if (text == nullptr) return nullptr;
  return CMGetCharPtr(text);
}

// The class name of a path, the broker's rc landing in `status` when one is
// given; nullptr when the path, its handle or the name is missing.
inline const char* ClassNameOf(const CMPIObjectPath* path, CMPIStatus* status = nullptr) {
  if (path == nullptr || path->hdl == nullptr) return nullptr;
  return CharsOf(CMGetClassName(path, status));
}

// The namespace of a path, read as ClassNameOf reads the class name.
inline const char* NameSpaceOf(const CMPIObjectPath* path, CMPIStatus* status = nullptr) {
  if (path == nullptr || path->hdl == nullptr) return nullptr;
  return CharsOf(CMGetNameSpace(path, status));
}

// The object path of an instance, the broker's rc landing in `status`;
// nullptr when the instance or the answer is missing or has no handle.
inline const CMPIObjectPath* PathOf(const CMPIInstance* instance, CMPIStatus* status) {
  if (instance == nullptr || instance->hdl == nullptr) return nullptr;
  const CMPIObjectPath* path = CMGetObjectPath(instance, status);
  if (path == nullptr || path->hdl == nullptr) return nullptr;
  return path;
}

// The key `name` of `path` as a reference, the broker's rc landing in
// `status`; nullptr when the key is missing or is not a reference (a value of
// another type must never be used as a path).
inline const CMPIObjectPath* ReferenceKey(const CMPIObjectPath* path, const char* name,
                                          CMPIStatus* status) {
  if (path == nullptr || path->hdl == nullptr || name == nullptr) return nullptr;
  CMPIData key = CMGetKey(path, name, status);
  if (key.type != CMPI_ref) return nullptr;
  if ((key.state & (CMPI_nullValue | CMPI_notFound | CMPI_badValue)) != 0) return nullptr;
  return key.value.ref;
}

// True when the status exists and carries a non-zero rc.
inline bool Failed(const CMPIStatus* status) {
  return status != nullptr && status->rc != CMPI_RC_OK;
}

}  // namespace halvet::cmpi

#endif
