// Instance arrays: every instance of a class, through the broker's instance
// enumeration, in a CMPI array of the caller's own.
#include <vector>

#include <cmpimacs.h>

#include "ProviderHelper.h"
#include "c_boundary.h"

namespace providerhelper {

namespace {

// Releases a broker object when the scope ends.
template <typename Object>
class Released {
 public:
  explicit Released(Object* object) : object_(object) {}
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() {
    if (object_ != nullptr) CMRelease(object_);
  }
  Object* get() const { return object_; }
  Object* Release() {
    Object* object = object_;
    object_ = nullptr;
    return object;
  }

 private:
  Object* object_;
};

CMPIArray* EnumerateIntoArray(const CMPIObjectPath* classPath, const CMPIBroker* broker,
                              const CMPIContext* context, const char** propertyList) {
  if (classPath == nullptr || broker == nullptr || context == nullptr) return nullptr;
  CMPIStatus status = {CMPI_RC_OK, nullptr};
  Released<CMPIEnumeration> enumeration{
      CBEnumInstances(broker, context, classPath, propertyList, &status)};
  if (status.rc != CMPI_RC_OK || enumeration.get() == nullptr) return nullptr;

  // The enumeration keeps the instances; they are read first because the
  // array is made with its final size.
  std::vector<CMPIInstance*> instances;
  while (CMHasNext(enumeration.get(), &status)) {
    if (status.rc != CMPI_RC_OK) return nullptr;
    CMPIData data = CMGetNext(enumeration.get(), &status);
    if (status.rc != CMPI_RC_OK || data.type != CMPI_instance || data.value.inst == nullptr) {
      return nullptr;
    }
    instances.push_back(data.value.inst);
  }
  if (status.rc != CMPI_RC_OK) return nullptr;

  Released<CMPIArray> array{
      CMNewArray(broker, static_cast<CMPICount>(instances.size()), CMPI_instance, &status)};
  if (status.rc != CMPI_RC_OK || array.get() == nullptr) return nullptr;
  for (CMPICount i = 0; i < instances.size(); ++i) {
    // Setting an element copies the instance, so the array outlives the
    // enumeration released below.
    CMPIValue value;
    value.inst = instances[i];
    status = CMSetArrayElementAt(array.get(), i, &value, CMPI_instance);
    if (status.rc != CMPI_RC_OK) return nullptr;
  }
  return array.Release();
}

}  // namespace

}  // namespace providerhelper

extern "C" CMPIArray* PH_GetInstArray(const CMPIObjectPath* classPath, const CMPIBroker* broker,
                                      const CMPIContext* context, const char** propertyList) {
  return providerhelper::AtCBoundary(static_cast<CMPIArray*>(nullptr), [&] {
    return providerhelper::EnumerateIntoArray(classPath, broker, context, propertyList);
  });
}
