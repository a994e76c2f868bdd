// CIM_ElementConformsToProfile: a component profile is paired with every
// element of the class it describes.
#include <array>
#include <string_view>

#include "conditions.h"
#include "instance_values.h"

namespace {

struct ProfileClass {
  std::string_view registeredName;
  std::string_view elementClass;
};

// The profiles this plugin decides and the class of their elements. The
// class is the element's own: a subclass does not conform by inheritance here.
constexpr std::array<ProfileClass, 3> kProfileClasses{{
    {"Fan", "CIM_Fan"},
    {"Power Supply", "CIM_PowerSupply"},
    {"Sensors", "CIM_NumericSensor"},
}};

}  // namespace

extern "C" int ConformsToProfileCondition(AssociationEntry* /*table*/, AssocRequest* /*request*/,
                                          const char* /*leftClass*/, const char* /*rightClass*/,
                                          const CMPIInstance* leftInstance,
                                          const CMPIInstance* rightInstance) {
  const auto profile = demo::PropertyText(leftInstance, "RegisteredName");
  const auto elementClass = demo::ClassOf(rightInstance);
  if (!profile || !elementClass) return 1;
  for (const ProfileClass& entry : kProfileClasses) {
    if (*profile == entry.registeredName) {
      return demo::SameName(*elementClass, entry.elementClass) ? 0 : 1;
    }
  }
  return 1;
}
