// The repository: classes with their hierarchy and keys (indexed by
// namespace and name), stored instances, and the views enumerations and
// property lists make of them.
#include <algorithm>
#include <stdexcept>

#include "internal.h"

namespace testcimom::detail {
namespace {

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names) {
    if (SameName(n, name)) return true;
  }
  return false;
}

std::string DefaultNamespace(const std::string& ns) { return ns.empty() ? "root/cimv2" : ns; }

// The named value among `named` (case-blind), or nullptr.
const Property* Named(const std::vector<Property>& named, std::string_view name) {
  for (const auto& p : named) {
    if (SameName(p.name, name)) return &p;
  }
  return nullptr;
}

}  // namespace

// All checks come before the first change to the tables, so a rejected class leaves no trace.
// Since the superclass has to exist already, base classes must be added first.
void Repository::AddClass(ClassDef def) {
  def.nameSpace = DefaultNamespace(def.nameSpace);
  if (def.name.empty()) throw std::invalid_argument("class without a name");
  if (FindClass(def.nameSpace, def.name))
    throw std::invalid_argument("class " + def.name + " exists already in " + def.nameSpace);
  if (!def.superClass.empty() && !FindClass(def.nameSpace, def.superClass))
    throw std::invalid_argument("class " + def.name + ": unknown superclass " + def.superClass +
                                " in " + def.nameSpace);
  // The other tables refer to a class by its position in classes_. Key strings are built before
  // `def` is moved away.
  const std::size_t index = classes_.size();
  std::string key = ClassKey(def.nameSpace, def.name);
  std::string folded = FoldName(def.nameSpace);
  std::string super = def.superClass.empty() ? "" : ClassKey(def.nameSpace, def.superClass);
  classes_.push_back(std::move(def));
  classAt_.emplace(std::move(key), index);
  namespaces_.insert(std::move(folded));
  // Lists direct subclasses only; Below() follows them further down.
  if (!super.empty()) subclasses_[super].push_back(index);
}

// Normalizes an instance before storing it: default namespace, path keys copied into the
// properties, and a path rebuilt by PathOf().
void Repository::AddInstance(Instance instance) {
  instance.path.nameSpace = DefaultNamespace(instance.path.nameSpace);
  const Path& given = instance.path;
  if (!FindClass(given.nameSpace, given.className))
    throw std::invalid_argument("instance of unknown class " + given.className + " in " +
                                given.nameSpace);
  // Keys given in the path are properties too.
  for (const auto& key : given.keys) {
    // A property already present wins over the path. For a class with key Id, a path with Id=1 and
    // a property Id=2 is stored under Id=2, because PathOf() looks at the properties first.
    if (!instance.Get(key.name)) instance.properties.push_back(key);
  }
  for (const auto& key : KeyNames(given.nameSpace, given.className)) {
    if (!instance.Get(key) && !given.Key(key))
      throw std::invalid_argument("instance of " + given.className + " lacks key property " + key);
  }
  Path path = PathOf(instance);
  if (FindInstance(path))
    throw std::invalid_argument("instance " + ToText(path) + " exists already");
  // `given` refers to this path, so the rebuilt one replaces it only after the last check that
  // uses the old one.
  instance.path = std::move(path);
  instances_.Add(std::move(instance));
}

// The pointer leads into classes_, so it must not be kept across a change to the classes.
const ClassDef* Repository::FindClass(std::string_view ns, std::string_view name) const {
  auto it = classAt_.find(ClassKey(ns, name));
  return it == classAt_.end() ? nullptr : &classes_[it->second];
}

// A namespace is known once a class has been added to it; there is no separate way to declare one.
bool Repository::HasNamespace(std::string_view ns) const {
  return namespaces_.count(FoldName(ns)) != 0;
}

std::vector<ClassDef> Repository::Classes(std::string_view ns) const {
  std::vector<ClassDef> out;
  for (const auto& c : classes_) {
    if (SameName(c.nameSpace, ns)) out.push_back(c);
  }
  return out;
}

bool Repository::IsA(std::string_view ns, std::string_view name, std::string_view ancestor) const {
  // The hierarchy is acyclic: a superclass must exist before its subclass.
  const ClassDef* c = FindClass(ns, name);
  // An unknown class has no known ancestors, so it counts only as itself.
  if (!c) return SameName(name, ancestor);
  while (c) {
    if (SameName(c->name, ancestor)) return true;
    c = c->superClass.empty() ? nullptr : FindClass(ns, c->superClass);
  }
  return false;
}

// Collects the positions of all descendants, without the class itself. No record of visited
// classes is needed, as each class has one superclass and is reached once.
std::vector<std::size_t> Repository::Below(std::size_t index) const {
  std::vector<std::size_t> out;
  std::vector<std::size_t> pending{index};
  while (!pending.empty()) {
    const ClassDef& c = classes_[pending.back()];
    pending.pop_back();
    auto it = subclasses_.find(ClassKey(c.nameSpace, c.name));
    if (it == subclasses_.end()) continue;
    out.insert(out.end(), it->second.begin(), it->second.end());
    pending.insert(pending.end(), it->second.begin(), it->second.end());
  }
  // Restores definition order, with superclasses ahead of their subclasses. For A=0, B=1 and C=3
  // under A, and D=2 under B, the walk yields 1, 3, 2 and sorting gives 1, 2, 3.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Repository::Descendants(std::string_view ns, std::string_view name) const {
  std::vector<std::string> out;
  auto it = classAt_.find(ClassKey(ns, name));
  if (it == classAt_.end()) return out;
  for (std::size_t index : Below(it->second)) out.push_back(classes_[index].name);
  return out;
}

// Climbs from the class to its root, then reads the chain backwards so that inherited keys come
// first. A base with key Id and a subclass with id and Name give Id, Name: a repeated key counts
// once, in the ancestor's spelling. An unknown class has no keys.
std::vector<std::string> Repository::KeyNames(std::string_view ns, std::string_view name) const {
  std::vector<const ClassDef*> chain;
  for (const ClassDef* c = FindClass(ns, name); c;
       c = c->superClass.empty() ? nullptr : FindClass(ns, c->superClass))
    chain.push_back(c);
  std::vector<std::string> keys;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& k : (*it)->keys) {
      if (!Contains(keys, k)) keys.push_back(k);
    }
  }
  return keys;
}

// Names may appear twice when a subclass declares one again, which does no harm to the lookup in
// ViewAs().
std::vector<std::string> Repository::DeclaredUpTo(std::string_view ns,
                                                  std::string_view name) const {
  std::vector<std::string> out;
  for (const ClassDef* c = FindClass(ns, name); c;
       c = c->superClass.empty() ? nullptr : FindClass(ns, c->superClass)) {
    out.insert(out.end(), c->properties.begin(), c->properties.end());
    out.insert(out.end(), c->keys.begin(), c->keys.end());
  }
  return out;
}

// Leaves out a key that the instance does not give, so callers that need a complete path check for
// missing keys first.
Path Repository::PathOf(const Instance& instance) const {
  Path path;
  path.nameSpace = instance.path.nameSpace;
  path.className = instance.path.className;
  path.host = instance.path.host;
  auto keyNames = KeyNames(path.nameSpace, path.className);
  if (!keyNames.empty()) {
    // A key keeps the spelling the instance gives it, which may differ in
    // letter case from the class definition (as paths from a real object
    // manager do); only which keys there are comes from the class.
    for (const auto& key : keyNames) {
      if (const Property* p = Named(instance.properties, key)) {
        path.SetKey(p->name, p->value);
      } else if (const Property* k = Named(instance.path.keys, key)) {
        path.SetKey(k->name, k->value);
      }
    }
    return path;
  }
  // Without declared keys the instance is named by the keys its path carries plus its non-null
  // reference properties. A key already in the path is not overwritten.
  path.keys = instance.path.keys;
  for (const auto& p : instance.properties) {
    if (p.value.type == CMPI_ref && !p.value.null && !path.Key(p.name))
      path.SetKey(p.name, p.value);
  }
  return path;
}

const Instance* Repository::FindInstance(const Path& path) const { return instances_.Find(path); }

Instance* Repository::FindInstance(const Path& path) { return instances_.Find(path); }

bool Repository::RemoveInstance(const Path& path) { return instances_.Remove(path); }

// The pointers lead to the stored instances, so they may be used only while the repository stays
// unchanged.
std::vector<const Instance*> Repository::InstancesOf(std::string_view ns,
                                                     std::string_view name) const {
  // An instance's class is always known in its namespace, so the classes
  // that are `name` or derive from it are exactly the ones to look in.
  auto it = classAt_.find(ClassKey(ns, name));
  if (it == classAt_.end()) return {};
  std::vector<std::string> classes{classes_[it->second].name};
  for (std::size_t index : Below(it->second)) classes.push_back(classes_[index].name);
  return instances_.OfClasses(ns, classes);
}

// A deep view, or one as the instance's own class, is a full copy.
Instance Repository::ViewAs(const Instance& stored, std::string_view asClass, bool deep) const {
  const std::string& ns = stored.path.nameSpace;
  if (deep || SameName(stored.path.className, asClass)) return stored;
  // What the classes between asClass (exclusive) and the instance's own
  // class (inclusive) declare; whatever asClass's own line declares stays.
  std::vector<std::string> added;
  for (const ClassDef* c = FindClass(ns, stored.path.className); c && !SameName(c->name, asClass);
       c = c->superClass.empty() ? nullptr : FindClass(ns, c->superClass)) {
    added.insert(added.end(), c->properties.begin(), c->properties.end());
  }
  std::vector<std::string> known = DeclaredUpTo(ns, asClass);
  Instance view;
  view.path = stored.path;
  for (const auto& p : stored.properties) {
    // A property that a subclass declares again stays if the asClass line declares it too. With X
    // in A and X, Y in B, a B seen as A has X and Y in `added` but X in `known`, so X stays and Y
    // goes. Keys stay, and so does a property that no class declares.
    bool keep = !Contains(added, p.name) || Contains(known, p.name) || stored.path.Key(p.name);
    if (keep) view.properties.push_back(p);
  }
  return view;
}

// Keeps the listed properties and the keys, so an empty list leaves just the keys. Listed names
// that the instance lacks are ignored.
void Repository::ApplyPropertyList(Instance& instance, const std::vector<std::string>& list) const {
  std::vector<Property> kept;
  for (auto& p : instance.properties) {
    if (Contains(list, p.name) || instance.path.Key(p.name)) kept.push_back(std::move(p));
  }
  instance.properties = std::move(kept);
}

}  // namespace testcimom::detail
