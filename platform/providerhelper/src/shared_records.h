// The records the helper fills for the provider, laid out field for field as
// the provider reads them: the helper's own copy of that layout.
#ifndef PROVIDERHELPER_SHARED_RECORDS_H
#define PROVIDERHELPER_SHARED_RECORDS_H

#include <cstddef>

namespace providerhelper {

// Size of every name field of the records below, and of the name buffers
// that get_static_instances and GetColumnValues fill.
inline constexpr std::size_t kNameSize = 256;

}  // namespace providerhelper

// One row of table `association` as get_association_data and
// assoc_get_global_data deliver it, in an array. The tag is the one
// ProviderHelper.h declares; field order and sizes are fixed by the provider,
// which reads the rows in its own definition of the record. The Reserved
// fields are the helper's and stay zero.
struct AssociationRow {
  char NameSpace[providerhelper::kNameSize];
  void* Reserved1;
  char** PropertyNames;  // PropertyCount property names, NULL after the last
  char** PropertyTypes;  // PropertyCount CIM type names, NULL after the last
  void* Reserved2;
  int Reserved3;
  int PropertyCount;
  char ClassName[providerhelper::kNameSize];
  char LeftClass[providerhelper::kNameSize];
  char RightClass[providerhelper::kNameSize];
  char** StaticLeftClasses;
  char** StaticRightClasses;
  int StaticLeftCount;
  int StaticRightCount;
  char** DynamicLeftClassList;  // texts; each a ";"-separated class list
  char** DynamicRightClassList;
  int DynamicLeftCount;
  int DynamicRightCount;
  char StaticInstanceSource[providerhelper::kNameSize];
  void* Reserved4;
};

namespace providerhelper {

// One plugin record as load_plugins delivers it, in the layout of the
// provider's plugin table entry. The helper fills only the four texts; the
// library handle and the condition function are the provider's and stay NULL.
struct PluginRecord {
  void* handle;
  char className[kNameSize];
  char kind[kNameSize];
  char symbol[kNameSize];
  char library[kNameSize];
  void (*condition)();
};

}  // namespace providerhelper

#endif
