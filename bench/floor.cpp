// The floor loops: each operation as the few up-calls its answer cannot do
// without, the pairs walked over plain vectors of what the broker handed out.
#include "floor.h"

#include <vector>

#include <cmpimacs.h>

namespace halvet::bench {
namespace {

constexpr CMPIStatus kOk{CMPI_RC_OK, nullptr};
constexpr CMPIStatus kFailed{CMPI_RC_ERR_FAILED, nullptr};

// Passes a null string on as null, which the callers test as a failure. The characters belong to
// the CMPIString and last no longer than it does.
const char* Text(const CMPIString* s) { return s != nullptr ? CMGetCharPtr(s) : nullptr; }

// The instances of one class as the broker enumerated them, each with its
// path; all borrowed from the enumeration, which lives as long as the request.
struct EndInstances {
  // The two vectors run in parallel: paths[i] is the path of instances[i], and both always have
  // the same length.
  std::vector<CMPIInstance*> instances;
  std::vector<const CMPIObjectPath*> paths;
};

// Enumerates `className` in `nameSpace` once: the class path, the
// enumeration, its array, and per instance its element and its path.
// False when the broker answers no array.
bool EnumerateOnce(const LoopEnv& env, const char* nameSpace, const char* className,
                   EndInstances* end) {
  CMPIObjectPath* classPath = CMNewObjectPath(env.broker, nameSpace, className, nullptr);
  if (classPath == nullptr) return false;
  CMPIEnumeration* enumeration =
      CBEnumInstances(env.broker, env.context, classPath, nullptr, nullptr);
  if (enumeration == nullptr) return false;
  // The array form gives a count and access by index, so the vectors can be sized once before they
  // are filled.
  CMPIArray* array = CMToArray(enumeration, nullptr);
  if (array == nullptr) return false;
  const CMPICount count = CMGetArrayCount(array, nullptr);
  end->instances.reserve(count);
  end->paths.reserve(count);
  for (CMPICount i = 0; i < count; ++i) {
    CMPIInstance* instance = CMGetArrayElementAt(array, i, nullptr).value.inst;
    // A null element is left out of both vectors, which keeps them in step; an index into them may
    // then differ from the index in the broker's array.
    if (instance == nullptr) continue;
    end->instances.push_back(instance);
    // Reading the path here costs one call per instance. Within the pair loops it would cost one
    // per pair: for 10 by 20 ends, 200 calls per side instead of 10 and 20.
    end->paths.push_back(CMGetObjectPath(instance, nullptr));
  }
  return true;
}

// Returns the path of the association `assocClass` between `left` and `right`.
void ReturnAssociationPath(const LoopEnv& env, const char* nameSpace, const char* assocClass,
                           const char* leftRole, const CMPIObjectPath* left, const char* rightRole,
                           const CMPIObjectPath* right) {
  CMPIObjectPath* path = CMNewObjectPath(env.broker, nameSpace, assocClass, nullptr);
  // Without a path this one association is left out and the caller's loop goes on.
  if (path == nullptr) return;
  // The keys go straight onto the path, so names are delivered without building an instance. For
  // CMPI_ref the value argument is the address of the pointer, hence &left.
  CMAddKey(path, leftRole, &left, CMPI_ref);
  CMAddKey(path, rightRole, &right, CMPI_ref);
  CMReturnObjectPath(env.result, path);
}

// Returns the association instance `assocClass` between `left` and `right`.
void ReturnAssociationInstance(const LoopEnv& env, const char* nameSpace, const char* assocClass,
                               const char* leftRole, const CMPIObjectPath* left,
                               const char* rightRole, const CMPIObjectPath* right) {
  CMPIObjectPath* path = CMNewObjectPath(env.broker, nameSpace, assocClass, nullptr);
  if (path == nullptr) return;
  // Unlike the names case, the reader wants the whole instance, so the references are set as its
  // properties and not as keys of the path.
  CMPIInstance* instance = CMNewInstance(env.broker, path, nullptr);
  if (instance == nullptr) return;
  CMSetProperty(instance, leftRole, &left, CMPI_ref);
  CMSetProperty(instance, rightRole, &right, CMPI_ref);
  CMReturnInstance(env.result, instance);
}

}  // namespace

// Both ends are enumerated in the request's own namespace, and the loops compare neither
// namespaces nor class names. With 10 left and 20 right instances that leaves two enumerations and
// 200 plugin calls, plus one delivered path for each accepted pair.
CMPIStatus FloorEnumInstanceNames(const LoopEnv& env, const CMPIObjectPath* classPath,
                                  const char* assocClass, const char* leftClass,
                                  const char* rightClass, const char* leftRole,
                                  const char* rightRole) {
  const char* nameSpace = Text(CMGetNameSpace(classPath, nullptr));
  if (nameSpace == nullptr) return kFailed;
  EndInstances left;
  EndInstances right;
  // The right class is not enumerated once the left has failed. A failure returns before
  // CMReturnDone, so the result is left open.
  if (!EnumerateOnce(env, nameSpace, leftClass, &left) ||
      !EnumerateOnce(env, nameSpace, rightClass, &right)) {
    return kFailed;
  }
  CMPIStatus status = kOk;
  // The request is filled once, before the loops, and reused for each pair, so its cost does not
  // grow with the number of pairs.
  AssocRequest request =
      PluginRequest(env, classPath, &status, ASSOC_OP_ENUM_INSTANCE_NAMES, assocClass);
  for (std::size_t i = 0; i < left.instances.size(); ++i) {
    for (std::size_t j = 0; j < right.instances.size(); ++j) {
      // The plugin accepts with 0; any other value skips the pair.
      if (env.condition(nullptr, &request, leftClass, rightClass, left.instances[i],
                        right.instances[j]) != 0) {
        continue;
      }
      ReturnAssociationPath(env, nameSpace, assocClass, leftRole, left.paths[i], rightRole,
                            right.paths[j]);
    }
  }
  // The result is closed also when no pair was accepted: an empty answer is a success.
  CMReturnDone(env.result);
  return kOk;
}

CMPIStatus FloorAssociatorNames(const LoopEnv& env, const CMPIObjectPath* source,
                                const char* sourceClass, const char* farClass) {
  // The source has to be fetched although its path is known, because the plugin is given the
  // instances of both ends.
  CMPIInstance* sourceInstance = CBGetInstance(env.broker, env.context, source, nullptr, nullptr);
  const char* nameSpace = Text(CMGetNameSpace(source, nullptr));
  EndInstances far;
  // The far class is enumerated only when the source and its namespace are there, since the tests
  // run from left to right.
  if (sourceInstance == nullptr || nameSpace == nullptr ||
      !EnumerateOnce(env, nameSpace, farClass, &far)) {
    return kFailed;
  }
  CMPIStatus status = kOk;
  AssocRequest request = PluginRequest(env, source, &status, ASSOC_OP_ASSOCIATOR_NAMES, "");
  // The same three flags as in BaselineAssociatorNames, so the plugin sees them alike in both
  // loops. The source stands at the left end, hence leftMatched.
  request.isAssociationCall = 1;
  request.namesOnly = 1;
  request.leftMatched = 1;
  for (std::size_t i = 0; i < far.instances.size(); ++i) {
    if (env.condition(nullptr, &request, sourceClass, farClass, sourceInstance, far.instances[i]) !=
        0) {
      continue;
    }
    // The answer is the far end itself, so the path already held in the vector is returned and no
    // association is built.
    CMReturnObjectPath(env.result, far.paths[i]);
  }
  CMReturnDone(env.result);
  return kOk;
}

CMPIStatus FloorReferences(const LoopEnv& env, const CMPIObjectPath* source,
                           const char* sourceClass, const char* farClass, const char* assocClass,
                           const char* leftRole, const char* rightRole, AssocOperation operation) {
  CMPIInstance* sourceInstance = CBGetInstance(env.broker, env.context, source, nullptr, nullptr);
  const char* nameSpace = Text(CMGetNameSpace(source, nullptr));
  EndInstances far;
  if (sourceInstance == nullptr || nameSpace == nullptr ||
      !EnumerateOnce(env, nameSpace, farClass, &far)) {
    return kFailed;
  }
  // Decides both the request flag and the form of delivery. Any operation other than
  // ASSOC_OP_REFERENCE_NAMES delivers instances.
  const bool namesOnly = operation == ASSOC_OP_REFERENCE_NAMES;
  CMPIStatus status = kOk;
  // The reference property slots of the request, which BaselineReferences fills with roles and
  // paths, are not filled here.
  AssocRequest request = PluginRequest(env, source, &status, operation, assocClass);
  request.isAssociationCall = 1;
  request.matchPath = 1;
  request.namesOnly = namesOnly ? 1 : 0;
  request.leftMatched = 1;
  // The source's own path names it in every association delivered.
  for (std::size_t i = 0; i < far.instances.size(); ++i) {
    if (env.condition(nullptr, &request, sourceClass, farClass, sourceInstance, far.instances[i]) !=
        0) {
      continue;
    }
    if (namesOnly) {
      ReturnAssociationPath(env, nameSpace, assocClass, leftRole, source, rightRole, far.paths[i]);
    } else {
      ReturnAssociationInstance(env, nameSpace, assocClass, leftRole, source, rightRole,
                                far.paths[i]);
    }
  }
  CMReturnDone(env.result);
  return kOk;
}

// The ends come from the two reference keys of `path`. The class names offered to the plugin are
// the caller's, whereas BaselineGetInstance reads them from the keys and checks them first.
CMPIStatus FloorGetInstance(const LoopEnv& env, const CMPIObjectPath* path, const char* assocClass,
                            const char* leftClass, const char* rightClass, const char* leftRole,
                            const char* rightRole) {
  const char* nameSpace = Text(CMGetNameSpace(path, nullptr));
  const CMPIObjectPath* leftKey = CMGetKey(path, leftRole, nullptr).value.ref;
  const CMPIObjectPath* rightKey = CMGetKey(path, rightRole, nullptr).value.ref;
  if (nameSpace == nullptr || leftKey == nullptr || rightKey == nullptr) return kFailed;
  // The keys are passed to the broker directly, with no clones to make and release.
  CMPIInstance* leftInstance = CBGetInstance(env.broker, env.context, leftKey, nullptr, nullptr);
  CMPIInstance* rightInstance = CBGetInstance(env.broker, env.context, rightKey, nullptr, nullptr);
  CMPIStatus status = kOk;
  AssocRequest request = PluginRequest(env, path, &status, ASSOC_OP_GET_INSTANCE, assocClass);
  request.matchPath = 1;
  // The null tests come first, so the plugin is asked only when both ends exist. A missing end and
  // a refused pair give the same answer, and the result is not closed for either.
  if (leftInstance == nullptr || rightInstance == nullptr ||
      env.condition(nullptr, &request, leftClass, rightClass, leftInstance, rightInstance) != 0) {
    return CMPIStatus{CMPI_RC_ERR_FAILED,
                      CMNewString(env.broker, "Instance does not exist", nullptr)};
  }
  // The requested keys themselves become the references, so the association matches `path` by
  // construction and the key comparison of the baseline is not needed.
  ReturnAssociationInstance(env, nameSpace, assocClass, leftRole, leftKey, rightRole, rightKey);
  CMReturnDone(env.result);
  return kOk;
}

}  // namespace halvet::bench
