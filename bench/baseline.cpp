// The baselines: each operation written out as one plain loop over the
// broker's tables, in the order the provider's algorithm makes its up-calls.
// Every call that the algorithm prescribes is made, also where its answer is
// known (the request's namespace read per pair, array counts re-read), so that
// the baseline costs what the algorithm costs and no more.
#include "baseline.h"

#include <strings.h>

#include <cstring>

#include <cmpimacs.h>

#include "ProviderHelper.h"
#include "halvet/request.h"

namespace halvet::bench {
namespace {

constexpr const char* kInvocationFlags = "CMPIInvocationFlags";
constexpr CMPIUint32 kDeepInheritance = 2;

bool SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

const char* Text(const CMPIString* s) { return s != nullptr ? CMGetCharPtr(s) : nullptr; }

// One end enumeration: deep inheritance set around the helper's fetch, the
// class path made in the class's namespace and released again.
CMPIArray* EnumerateEnd(const LoopEnv& env, const char* className, CMPIUint32 savedFlags,
                        CMPIStatus* status) {
  CMPIUint32 deep = savedFlags | kDeepInheritance;
  CMAddContextEntry(env.context, kInvocationFlags, &deep, CMPI_uint32);
  CMPIObjectPath* classPath = CMNewObjectPath(env.broker, "root/cimv2", className, status);
  CMPIArray* array = nullptr;
  if (classPath != nullptr) {
    array = PH_GetInstArray(classPath, env.broker, env.context, nullptr);
    CMRelease(classPath);
  }
  CMAddContextEntry(env.context, kInvocationFlags, &savedFlags, CMPI_uint32);
  return array;
}

// Builds an instance of `assocClass` with its two references and returns it:
// the building block every delivery uses. NULL when the broker refuses.
CMPIInstance* BuildAssociation(const LoopEnv& env, const char* nameSpace, const char* assocClass,
                               const char* leftRole, const CMPIObjectPath* leftPath,
                               const char* rightRole, const CMPIObjectPath* rightPath,
                               CMPIStatus* status) {
  CMPIObjectPath* newPath = CMNewObjectPath(env.broker, nameSpace, assocClass, status);
  if (newPath == nullptr) return nullptr;
  CMPIInstance* instance = CMNewInstance(env.broker, newPath, status);
  CMRelease(newPath);
  if (instance == nullptr || CMGetObjectPath(instance, status) == nullptr) return nullptr;
  CMSetProperty(instance, leftRole, &leftPath, CMPI_ref);
  CMSetProperty(instance, rightRole, &rightPath, CMPI_ref);
  return instance;
}

// Whether two paths name one object: namespaces and class names compared
// here, the keys by the object manager client.
bool SamePath(const CMPIObjectPath* a, const CMPIObjectPath* b, ComparePathsFunction compare) {
  if (!SameName(Text(CMGetNameSpace(a, nullptr)), Text(CMGetNameSpace(b, nullptr)))) return false;
  if (!SameName(Text(CMGetClassName(a, nullptr)), Text(CMGetClassName(b, nullptr)))) return false;
  return compare(a, b) == 0;
}

}  // namespace

CMPIStatus BaselineEnumInstanceNames(const LoopEnv& env, const CMPIObjectPath* classPath,
                                     const char* assocClass, const char* leftClass,
                                     const char* rightClass, const char* leftRole,
                                     const char* rightRole) {
  CMPIStatus status{CMPI_RC_OK, nullptr};
  // Front end: the class of the request path selects the definition.
  CMGetClassName(classPath, &status);
  AssocRequest request =
      PluginRequest(env, classPath, &status, ASSOC_OP_ENUM_INSTANCE_NAMES, assocClass);

  const char* nameSpace = Text(CMGetNameSpace(classPath, &status));
  CMPIData flags = CMGetContextEntry(env.context, kInvocationFlags, nullptr);
  const CMPIUint32 savedFlags = flags.value.uint32;

  CMPIArray* left = EnumerateEnd(env, leftClass, savedFlags, &status);
  CMPIArray* right = EnumerateEnd(env, rightClass, savedFlags, &status);
  if (left != nullptr && right != nullptr && CMGetArrayType(right, nullptr) == CMPI_instance &&
      CMGetArrayType(left, nullptr) == CMPI_instance) {
    for (CMPICount i = 0; i < CMGetArrayCount(left, nullptr); ++i) {
      const CMPIInstance* leftInstance = CMGetArrayElementAt(left, i, &status).value.inst;
      const CMPIObjectPath* leftPath = CMGetObjectPath(leftInstance, &status);
      if (!SameName(Text(CMGetClassName(leftPath, nullptr)), leftClass)) continue;
      const char* leftNameSpace = Text(CMGetNameSpace(leftPath, nullptr));
      for (CMPICount j = 0; j < CMGetArrayCount(right, nullptr); ++j) {
        const CMPIInstance* rightInstance = CMGetArrayElementAt(right, j, &status).value.inst;
        const CMPIObjectPath* rightPath = CMGetObjectPath(rightInstance, &status);
        if (!SameName(Text(CMGetClassName(rightPath, nullptr)), rightClass)) break;
        const char* requestNameSpace = Text(CMGetNameSpace(classPath, nullptr));
        const char* rightNameSpace = Text(CMGetNameSpace(rightPath, nullptr));
        if (!SameName(leftNameSpace, requestNameSpace) &&
            !SameName(rightNameSpace, requestNameSpace)) {
          continue;
        }
        if (env.condition(nullptr, &request, leftClass, rightClass, leftInstance, rightInstance) !=
            0) {
          continue;
        }
        // Delivery of the accepted pair: the ends' paths and classes, the
        // association instance, its path returned.
        const CMPIObjectPath* leftRef = CMGetObjectPath(leftInstance, &status);
        const CMPIObjectPath* rightRef = CMGetObjectPath(rightInstance, &status);
        CMGetClassName(leftRef, nullptr);
        CMGetClassName(rightRef, nullptr);
        CMPIInstance* association = BuildAssociation(env, nameSpace, assocClass, leftRole, leftRef,
                                                     rightRole, rightRef, &status);
        if (association == nullptr) continue;
        CMReturnObjectPath(env.result, CMGetObjectPath(association, &status));
      }
    }
  }
  if (right != nullptr) CMRelease(right);
  if (left != nullptr) CMRelease(left);
  CMReturnDone(env.result);
  return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus BaselineAssociatorNames(const LoopEnv& env, const CMPIObjectPath* source,
                                   const char* sourceClass, const char* farClass) {
  CMPIStatus status{CMPI_RC_OK, nullptr};
  // Front end: the path must carry keys; its class selects the candidates.
  if (CMGetKeyCount(source, &status) == 0) return CMPIStatus{CMPI_RC_ERR_FAILED, nullptr};
  CMGetClassName(source, &status);

  // Matching: the source instance and the scratch path, made once.
  CMPIInstance* sourceInstance = CBGetInstance(env.broker, env.context, source, nullptr, &status);
  if (sourceInstance == nullptr) return CMPIStatus{CMPI_RC_ERR_FAILED, nullptr};
  const char* nameSpace = Text(CMGetNameSpace(source, &status));
  CMPIObjectPath* scratch = CMNewObjectPath(env.broker, nameSpace, sourceClass, &status);
  AssocRequest request = PluginRequest(env, source, &status, ASSOC_OP_ASSOCIATOR_NAMES, "");
  request.isAssociationCall = 1;
  request.namesOnly = 1;
  request.leftMatched = 1;
  // The row: its namespace read again; the source class is the row's left
  // class itself, so the hierarchy test asks nothing.
  CMGetNameSpace(source, &status);

  // Result production for the far class of the entry.
  CMSetClassName(scratch, farClass);
  CMSetNameSpace(scratch, "root/cimv2");
  CMPIArray* far = PH_GetInstArray(scratch, env.broker, env.context, nullptr);
  if (far != nullptr) {
    for (CMPICount i = 0; i < CMGetArrayCount(far, nullptr); ++i) {
      const CMPIInstance* farInstance = CMGetArrayElementAt(far, i, &status).value.inst;
      if (farInstance == nullptr) continue;
      if (env.condition(nullptr, &request, sourceClass, farClass, sourceInstance, farInstance) !=
          0) {
        continue;
      }
      CMReturnObjectPath(env.result, CMGetObjectPath(farInstance, &status));
    }
    CMRelease(far);
  }
  CMReturnDone(env.result);
  return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus BaselineReferences(const LoopEnv& env, const CMPIObjectPath* source,
                              const char* sourceClass, const char* farClass, const char* assocClass,
                              const char* leftRole, const char* rightRole,
                              AssocOperation operation) {
  CMPIStatus status{CMPI_RC_OK, nullptr};
  // Front end: the path must carry keys; its class selects the candidates.
  if (CMGetKeyCount(source, &status) == 0) return CMPIStatus{CMPI_RC_ERR_FAILED, nullptr};
  CMGetClassName(source, &status);

  // Matching: the source instance and the scratch path, made once.
  CMPIInstance* sourceInstance = CBGetInstance(env.broker, env.context, source, nullptr, &status);
  if (sourceInstance == nullptr) return CMPIStatus{CMPI_RC_ERR_FAILED, nullptr};
  const char* nameSpace = Text(CMGetNameSpace(source, &status));
  CMPIObjectPath* scratch = CMNewObjectPath(env.broker, nameSpace, sourceClass, &status);
  AssocRequest request = PluginRequest(env, source, &status, operation, assocClass);
  request.isAssociationCall = 1;
  request.matchPath = 1;
  request.namesOnly = operation == ASSOC_OP_REFERENCE_NAMES ? 1 : 0;
  request.leftMatched = 1;
  // The row: its namespace read again (the hierarchy test asks nothing, as
  // for AssociatorNames), its two reference properties put into the slots.
  CMGetNameSpace(source, &status);
  std::strncpy(request.properties[0].name, leftRole, sizeof request.properties[0].name - 1);
  std::strncpy(request.properties[1].name, rightRole, sizeof request.properties[1].name - 1);
  request.properties[0].data.type = CMPI_ref;
  request.properties[1].data.type = CMPI_ref;
  request.propertyCount = 2;

  CMSetClassName(scratch, farClass);
  CMSetNameSpace(scratch, "root/cimv2");
  CMPIArray* far = PH_GetInstArray(scratch, env.broker, env.context, nullptr);
  if (far != nullptr) {
    for (CMPICount i = 0; i < CMGetArrayCount(far, nullptr); ++i) {
      CMPIInstance* farInstance = CMGetArrayElementAt(far, i, &status).value.inst;
      if (farInstance == nullptr) continue;
      if (env.condition(nullptr, &request, sourceClass, farClass, sourceInstance, farInstance) !=
          0) {
        continue;
      }
      // Delivery: both ends' paths into the slots, the association instance
      // in the source's namespace, its path or itself returned.
      const CMPIObjectPath* leftPath = CMGetObjectPath(sourceInstance, &status);
      const CMPIObjectPath* rightPath = CMGetObjectPath(farInstance, &status);
      request.properties[0].data.value.ref = const_cast<CMPIObjectPath*>(leftPath);
      request.properties[1].data.value.ref = const_cast<CMPIObjectPath*>(rightPath);
      const char* deliveryNameSpace = Text(CMGetNameSpace(source, &status));
      CMPIInstance* association = BuildAssociation(env, deliveryNameSpace, assocClass, leftRole,
                                                   leftPath, rightRole, rightPath, &status);
      if (association == nullptr) continue;
      if (operation == ASSOC_OP_REFERENCE_NAMES) {
        CMReturnObjectPath(env.result, CMGetObjectPath(association, &status));
      } else {
        CMReturnInstance(env.result, association);
      }
    }
    CMRelease(far);
  }
  CMReturnDone(env.result);
  return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus BaselineGetInstance(const LoopEnv& env, const CMPIObjectPath* path,
                               const char* assocClass, const char* leftClass,
                               const char* rightClass, const char* leftRole, const char* rightRole,
                               ComparePathsFunction compare) {
  CMPIStatus status{CMPI_RC_OK, nullptr};
  CMGetClassName(path, &status);
  AssocRequest request = PluginRequest(env, path, &status, ASSOC_OP_GET_INSTANCE, assocClass);
  request.matchPath = 1;

  // The two keys and their classes, checked against the pairing rule.
  const CMPIObjectPath* leftKey = CMGetKey(path, leftRole, &status).value.ref;
  const CMPIObjectPath* rightKey = CMGetKey(path, rightRole, &status).value.ref;
  if (leftKey == nullptr || rightKey == nullptr) return status;
  const char* leftKeyClass = Text(CMGetClassName(leftKey, nullptr));
  const char* rightKeyClass = Text(CMGetClassName(rightKey, nullptr));
  if (leftKeyClass == nullptr || rightKeyClass == nullptr ||
      std::strstr(leftClass, leftKeyClass) == nullptr ||
      std::strstr(rightClass, rightKeyClass) == nullptr) {
    return status;
  }

  CMPIObjectPath* leftClone = CMClone(leftKey, nullptr);
  CMPIObjectPath* rightClone = CMClone(rightKey, nullptr);
  CMPIInstance* leftInstance = CBGetInstance(env.broker, env.context, leftClone, nullptr, &status);
  CMPIInstance* rightInstance =
      CBGetInstance(env.broker, env.context, rightClone, nullptr, &status);
  if (leftInstance != nullptr && rightInstance != nullptr &&
      env.condition(nullptr, &request, leftKeyClass, rightKeyClass, leftInstance, rightInstance) ==
          0) {
    const CMPIObjectPath* leftPath = CMGetObjectPath(leftInstance, &status);
    const CMPIObjectPath* rightPath = CMGetObjectPath(rightInstance, &status);
    CMGetClassName(leftPath, nullptr);
    CMGetClassName(rightPath, nullptr);
    const CMPIObjectPath* wantedLeft = CMGetKey(path, leftRole, &status).value.ref;
    const CMPIObjectPath* wantedRight = CMGetKey(path, rightRole, &status).value.ref;
    if (SamePath(wantedLeft, leftPath, compare) && SamePath(wantedRight, rightPath, compare)) {
      CMPIInstance* association = BuildAssociation(env, "root/cimv2", assocClass, leftRole,
                                                   leftPath, rightRole, rightPath, &status);
      if (association != nullptr) {
        CMGetObjectPath(association, &status);
        CMReturnInstance(env.result, association);
      }
    }
  } else {
    status.rc = CMPI_RC_ERR_FAILED;
    status.msg = CMNewString(env.broker, "Instance does not exist", nullptr);
  }
  if (leftInstance != nullptr) CMRelease(leftInstance);
  if (rightInstance != nullptr) CMRelease(rightInstance);
  CMRelease(leftClone);
  CMRelease(rightClone);
  // The front end closes the result only on rc 0.
  if (status.rc == CMPI_RC_OK) CMReturnDone(env.result);
  return status;
}

}  // namespace halvet::bench
