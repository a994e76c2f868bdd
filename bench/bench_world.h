// The generated world every benchmark runs in: a repository of left, right
// and source classes with as many instances as the cases ask for, one
// definition row and one plugin row per association class, and the built
// provider loaded over the in-memory object manager inside a private
// namespace.
#ifndef HALVET_BENCH_BENCH_WORLD_H
#define HALVET_BENCH_BENCH_WORLD_H

#include <memory>
#include <string>
#include <vector>

#include "baseline.h"
#include "scenario/build_paths.h"
#include "scenario/provider_session.h"
#include "scenario/temp_dir.h"
#include "testcimom/object_manager.h"

namespace halvet::bench {

// Which test plugin decides an association class's pairs.
enum class Rule { kAccept, kRefuse };
const char* RuleName(Rule rule);

// One pairing case: an association class whose single rule pairs every
// instance of a left class of `left` instances with every instance of a right
// class of `right` instances.
struct PairCase {
  int left = 0;
  int right = 0;
  Rule rule = Rule::kAccept;
};

// One traversal case: a single source instance whose association class pairs
// it with every instance of a far-end class of `farEnds` instances.
struct TraversalCase {
  int farEnds = 0;
  Rule rule = Rule::kAccept;
};

// Names of the generated classes. Counts are written with four digits so
// that no class name is a substring of another (the association operations
// select candidate rows by substring).
std::string LeftClass(int count);
std::string RightClass(int count);
std::string AssociationClass(const PairCase& c);
std::string SourceClass(const TraversalCase& c);
std::string TraversalAssociation(const TraversalCase& c);
// The names of the two reference properties of every association class.
inline constexpr const char* kLeftRole = "Antecedent";
inline constexpr const char* kRightRole = "Dependent";
inline constexpr const char* kNameSpace = "root/cimv2";

// Object path texts: an end instance, the class path of an association, the
// path of the association instance pairing left instance 0 with right
// instance 0, and the source instance of a traversal case.
std::string EndPath(const std::string& className, int index);
std::string AssociationClassPath(const PairCase& c);
std::string AssociationInstancePath(const PairCase& c);
std::string SourcePath(const TraversalCase& c);

// The loaded world. Made once per process by Open.
class World {
 public:
  World() = default;  // empty; use Open
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Builds the database and repository for the cases, enters a private mount
  // namespace whose "/tmp/Association.db" is that database (SFCB as the
  // object manager), and opens the provider. Call before any thread starts.
  // Returns nullptr with *error set on failure.
  static std::unique_ptr<World> Open(const std::vector<PairCase>& pairCases,
                                     const std::vector<TraversalCase>& traversalCases,
                                     std::string* error);

  testcimom::ObjectManager& Manager() { return *om_; }
  scenario::ProviderSession& Session() { return *session_; }
  // The condition function of a test plugin, as the baseline calls it.
  PluginConditionFunction Condition(Rule rule) const;
  // The object manager client's path comparison, from the client library
  // the provider loaded, as the baseline calls it.
  ComparePathsFunction ComparePaths() const { return compare_; }

 private:
  scenario::TempDir dir_;
  std::unique_ptr<testcimom::ObjectManager> om_;
  std::unique_ptr<scenario::ProviderSession> session_;
  void* acceptPlugin_ = nullptr;
  void* refusePlugin_ = nullptr;
  void* client_ = nullptr;
  ComparePathsFunction compare_ = nullptr;
  PluginConditionFunction accept_ = nullptr;
  PluginConditionFunction refuse_ = nullptr;
};

}  // namespace halvet::bench

#endif
