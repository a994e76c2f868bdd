// Class lists taken from the object manager: the classes derived from a class
// (zor client, or SFCB's class provider through the broker) and the classes
// registered in a class's hierarchy (zor only).
#include "cimom/client_library.h"
#include "cimom/string_arrays.h"
#include "halvet/cimom.h"
#include "support/c_boundary.h"
#include "support/cmpi_ref.h"

namespace halvet::cimom {
namespace {

constexpr const char kClassProvider[] = "$ClassProvider$";
constexpr const char kChildrenMethod[] = "getallchildren";
constexpr const char kClassArgument[] = "classignoreprov";
constexpr const char kChildrenArgument[] = "children";

// Asks a zor client function; a null answer becomes the empty string array,
// a missing symbol gives nullptr.
CMPIArray* AskZor(const char* symbol, const CMPIBroker* broker, const CMPIContext* context,
                  const char* className, const char* nameSpace) {
  auto query = LookUp<ZorClassListFunction>(BoundLibrary(), symbol);
  if (query == nullptr) return nullptr;
  CMPIArray* answer = query(broker, context, className, nameSpace);
  return answer != nullptr ? answer : EmptyStringArray(broker);
}

// The "children" array of SFCB's class provider, copied so that it survives
// the release of the output container (whose contents the broker may free);
// nullptr when any step fails.
CMPIArray* AskSfcbClassProvider(const CMPIBroker* broker, const CMPIContext* context,
                                const char* className, const char* nameSpace) {
  if (broker == nullptr || broker->eft == nullptr || broker->bft == nullptr) return nullptr;
  if (className == nullptr) return nullptr;
  CMPIStatus status = {CMPI_RC_OK, nullptr};
  Owned<CMPIArgs> input = Own(broker->eft->newArgs(broker, &status));
  status = {CMPI_RC_OK, nullptr};
  Owned<CMPIArgs> output = Own(broker->eft->newArgs(broker, &status));
  if (!input || !output) return nullptr;

  // A CMPI_chars value is passed as the text itself, not as a CMPIValue
  // holding a pointer to it (the convention of CMAddArg with CMPI_chars).
  input->ft->addArg(input.get(), kClassArgument, reinterpret_cast<const CMPIValue*>(className),
                    CMPI_chars);

  status = {CMPI_RC_OK, nullptr};
  Owned<CMPIObjectPath> path =
      Own(broker->eft->newObjectPath(broker, nameSpace, kClassProvider, &status));
  if (status.rc != CMPI_RC_OK || !path) return nullptr;

  status = {CMPI_RC_OK, nullptr};
  broker->bft->invokeMethod(broker, context, path.get(), kChildrenMethod, input.get(), output.get(),
                            &status);
  if (status.rc != CMPI_RC_OK) return nullptr;

  status = {CMPI_RC_OK, nullptr};
  CMPIData children = output->ft->getArg(output.get(), kChildrenArgument, &status);
  if (status.rc != CMPI_RC_OK) return nullptr;
  if ((children.type & CMPI_ARRAY) == 0 || (children.state & CMPI_nullValue) != 0 ||
      children.value.array == nullptr) {
    return nullptr;
  }
  return CopyStringArray(broker, children.value.array);
}

CMPIArray* ChildClasses(const CMPIBroker* broker, const CMPIContext* context, const char* className,
                        const char* nameSpace) {
  switch (BoundKind()) {
    case CIMOM_ZOR:
      return AskZor(kZorChildClasses, broker, context, className, nameSpace);
    case CIMOM_SFCB: {
      CMPIArray* children = AskSfcbClassProvider(broker, context, className, nameSpace);
      return children != nullptr ? children : EmptyStringArray(broker);
    }
    default:
      return EmptyStringArray(broker);
  }
}

CMPIArray* RegisteredClasses(const CMPIBroker* broker, const CMPIContext* context,
                             const char* className, const char* nameSpace) {
  // Only the zor object manager can name registered classes; SFCB callers see
  // none.
  if (BoundKind() == CIMOM_ZOR) {
    return AskZor(kZorRegisteredClasses, broker, context, className, nameSpace);
  }
  return EmptyStringArray(broker);
}

}  // namespace
}  // namespace halvet::cimom

extern "C" HALVET_EXPORT CMPIArray* GetAllChildClasses(const CMPIBroker* broker,
                                                       const CMPIContext* context,
                                                       const char* className,
                                                       const char* nameSpace) noexcept {
  return halvet::AtCBoundary(
      nullptr, [&] { return halvet::cimom::ChildClasses(broker, context, className, nameSpace); });
}

extern "C" HALVET_EXPORT CMPIArray* GetAllRegisteredClasses(const CMPIBroker* broker,
                                                            const CMPIContext* context,
                                                            const char* className,
                                                            const char* nameSpace) noexcept {
  return halvet::AtCBoundary(nullptr, [&] {
    return halvet::cimom::RegisteredClasses(broker, context, className, nameSpace);
  });
}
