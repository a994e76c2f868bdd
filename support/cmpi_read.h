// Readers over broker answers, shared by every layer that reads them. Before a
// reader reads or calls an encapsulated object it checks the object, its
// handle and its function table (and the function it calls); anything missing
// reads as "nothing" (nullptr, false, or a notFound value) without a call.
// Every object they hand out is borrowed: it belongs to the broker (or to the
// object it was read from) and is never released by the caller.
#ifndef HALVET_SUPPORT_CMPI_READ_H
#define HALVET_SUPPORT_CMPI_READ_H

#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstdint>

namespace halvet::cmpi {

// True when `object` is there with a handle and a function table: the check
// every encapsulated object gets before it is read or called.
template <typename T>
bool Usable(const T* object) {
  return object != nullptr && object->hdl != nullptr && object->ft != nullptr;
}

// True when `data` holds a value: none of the states null, notFound, badValue.
inline bool HasValue(const CMPIData& data) {
  return (data.state & (CMPI_nullValue | CMPI_notFound | CMPI_badValue)) == 0;
}

// The characters of a broker string, read from its handle as CMGetCharPtr
// reads them (no up-call); nullptr when the string is not usable.
inline const char* CharsOf(const CMPIString* text) {
  if (!Usable(text)) return nullptr;
  return CMGetCharPtr(text);
}

// The class name of a path, the broker's rc landing in `status` when one is
// given; nullptr when the path, the name or their handles are missing. A path
// that is not usable leaves `status` as it was.
inline const char* ClassNameOf(const CMPIObjectPath* path, CMPIStatus* status = nullptr) {
  if (!Usable(path) || path->ft->getClassName == nullptr) return nullptr;
  return CharsOf(path->ft->getClassName(path, status));
}

// The namespace of a path, read as ClassNameOf reads the class name.
inline const char* NameSpaceOf(const CMPIObjectPath* path, CMPIStatus* status = nullptr) {
  if (!Usable(path) || path->ft->getNameSpace == nullptr) return nullptr;
  return CharsOf(path->ft->getNameSpace(path, status));
}

// The object path of an instance, the broker's rc landing in `status`;
// nullptr when the instance or the answer is not usable. An instance that is
// not usable leaves `status` as it was.
inline const CMPIObjectPath* PathOf(const CMPIInstance* instance, CMPIStatus* status) {
  if (!Usable(instance) || instance->ft->getObjectPath == nullptr) return nullptr;
  const CMPIObjectPath* path = instance->ft->getObjectPath(instance, status);
  if (!Usable(path)) return nullptr;
  return path;
}

// The reference held in `data`, or nullptr when it holds none (another type,
// no value, or a path that is not usable): a value of another type is never
// used as a path. The path is borrowed from whoever owns `data`.
const CMPIObjectPath* ReferenceOf(const CMPIData& data);

// The key `name` of `path` as a reference (ReferenceOf), the broker's rc
// landing in `status`; nullptr when the key is missing or holds no
// reference. A path that is not usable, or no name, leaves `status` as it was.
inline const CMPIObjectPath* ReferenceKey(const CMPIObjectPath* path, const char* name,
                                          CMPIStatus* status) {
  if (!Usable(path) || path->ft->getKey == nullptr || name == nullptr) return nullptr;
  return ReferenceOf(path->ft->getKey(path, name, status));
}

// The text held in `data` (a C text, or a broker string read as CharsOf
// reads it), or nullptr when it holds none.
const char* TextOf(const CMPIData& data);

// The integer held in `data` (any of the eight integer types) as a 16-bit
// unsigned value: its low 16 bits, as a 16-bit read of the value sees it.
// False, with `value` untouched, when `data` holds no integer.
bool Uint16Of(const CMPIData& data, std::uint16_t& value);

// getKey and getProperty with a status block (when one is given) that starts
// as rc 0. An object that is not usable, or lacks the function, reads as
// "no such key/property": rc 12 and a notFound value, without a call.
CMPIData KeyOf(const CMPIObjectPath* path, const char* name, CMPIStatus* status);
CMPIData PropertyOf(const CMPIInstance* instance, const char* name, CMPIStatus* status);

// True when the status exists and carries a non-zero rc.
inline bool Failed(const CMPIStatus* status) {
  return status != nullptr && status->rc != CMPI_RC_OK;
}

}  // namespace halvet::cmpi

#endif
