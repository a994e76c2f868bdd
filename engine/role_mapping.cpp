// Role and result role of a request mapped onto the association's two
// reference properties: on which end the source object stands.
#include "engine/engine_support.h"
#include "halvet/engine.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace {

using halvet::EqualsNoCase;

using halvet::engine::kBothEnds;
using halvet::engine::kSourceLeft;
using halvet::engine::kSourceRight;
constexpr int kInconsistent = -1;

int MapRoles(const AssocRequest* request, const char* leftName, const char* rightName) {
  if (request == nullptr) return kInconsistent;
  const char* role = request->role;
  const char* resultRole = request->resultRole;
  if (role == nullptr && resultRole == nullptr) return kBothEnds;
  if (resultRole == nullptr) {
    if (EqualsNoCase(role, leftName)) return kSourceLeft;
    if (EqualsNoCase(role, rightName)) return kSourceRight;
    return kInconsistent;
  }
  if (role == nullptr) {
    // The result role names the far end's reference.
    if (EqualsNoCase(resultRole, rightName)) return kSourceLeft;
    if (EqualsNoCase(resultRole, leftName)) return kSourceRight;
    return kInconsistent;
  }
  if (EqualsNoCase(role, leftName) && EqualsNoCase(resultRole, rightName)) return kSourceLeft;
  if (EqualsNoCase(role, rightName) && EqualsNoCase(resultRole, leftName)) return kSourceRight;
  return kInconsistent;
}

}  // namespace

extern "C" {

// 0 the source stands on the left end, 1 on the right, 2 neither role nor
// result role given (both ends are tried), -1 the parameters name neither
// reference property consistently. Names compare in any letter case; a NULL
// property name matches nothing. Reads only role and resultRole.
int CheckRoleAndResultRole(AssocRequest* request, const char* leftName,
                           const char* rightName) noexcept {
  return halvet::AtCBoundary(-1, [&] { return MapRoles(request, leftName, rightName); });
}

}  // extern "C"
