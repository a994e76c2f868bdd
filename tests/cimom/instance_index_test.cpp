// The repository's index of instances answers exactly what a walk over every
// instance in the order added answers: enumerations (subclasses, namespaces
// and class names in any letter case), lookups by path (key names in any
// case, numbers in any width) and the broker's operations, before and after
// every kind of change.
#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::ClassDef;
using testcimom::Instance;
using testcimom::Path;
using testcimom::Property;
using testcimom::Request;
using testcimom::SameName;
using testcimom::Value;

// The repository as a plain list, answered by walking it: what the object
// manager answered before it indexed its instances.
struct Walk {
  std::vector<ClassDef> classes;
  std::vector<Instance> stored;  // in the order added

  // Namespace and class name are both compared with SameName, so the lookup does not depend on the
  // spelling a caller uses. The pointer points into `classes` and is good only until that vector
  // grows.
  const ClassDef* FindClass(std::string_view ns, std::string_view name) const {
    for (const ClassDef& c : classes) {
      if (SameName(c.nameSpace, ns) && SameName(c.name, name)) return &c;
    }
    return nullptr;
  }
  // Climbs from `name` through the superclasses, all looked up in the same namespace, until a name
  // matches `ancestor`. In the hierarchy case OemFan is a Device after two steps: OemFan, Fan,
  // Device. A class counts as its own ancestor. The climb ends with false at an empty or
  // undeclared superclass, so a chain of superclasses must not run in a circle.
  bool IsA(std::string_view ns, std::string_view name, std::string_view ancestor) const {
    const ClassDef* c = FindClass(ns, name);
    if (!c) return SameName(name, ancestor);
    for (; c; c = c->superClass.empty() ? nullptr : FindClass(ns, c->superClass)) {
      if (SameName(c->name, ancestor)) return true;
    }
    return false;
  }
  // Goes through `stored` once, so the answer mixes classes in the order their instances were
  // added. For Device the hierarchy case first gives f1, f2, n1, f3, d1; grouping by class would
  // put f3 before f2 and fail the comparison.
  std::vector<std::string> InstancesOf(std::string_view ns, std::string_view name) const {
    std::vector<std::string> out;
    for (const Instance& i : stored) {
      if (SameName(i.path.nameSpace, ns) && IsA(ns, i.path.className, name))
        out.push_back(testcimom::ToText(i));
    }
    return out;
  }
  // A namespace exists here only if some class is declared in it; instances do not count. The
  // namespace is judged before the class, so root/none gives the namespace error whatever the
  // class, and the class error needs a known namespace.
  CMPIrc EnumerationRc(std::string_view ns, std::string_view name) const {
    bool known = false;
    for (const ClassDef& c : classes) known = known || SameName(c.nameSpace, ns);
    if (!known) return CMPI_RC_ERR_INVALID_NAMESPACE;
    return FindClass(ns, name) ? CMPI_RC_OK : CMPI_RC_ERR_INVALID_CLASS;
  }
  std::vector<std::string> PathsOf(std::string_view ns, std::string_view name) const {
    std::vector<std::string> out;
    for (const Instance& i : stored) {
      if (SameName(i.path.nameSpace, ns) && IsA(ns, i.path.className, name))
        out.push_back(testcimom::ToText(i.path));
    }
    return out;
  }
  // Returns the first instance whose path equals the probe, which matters when several do. The
  // pointer lets Apply change the stored instance in place, and adding to or erasing from `stored`
  // may invalidate it.
  Instance* Find(const Path& path) {
    for (Instance& i : stored) {
      if (i.path == path) return &i;
    }
    return nullptr;
  }
  // Erases the first equal path only and does nothing when there is none. The others keep their
  // order, so an instance deleted and added again moves to the end: f1 in the hierarchy case goes
  // from first to last.
  void Remove(const Path& path) {
    for (auto it = stored.begin(); it != stored.end(); ++it) {
      if (it->path == path) {
        stored.erase(it);
        return;
      }
    }
  }
};

Property P(const char* name, Value value) { return Property{name, std::move(value)}; }
Value S(const char* text) { return Value::String(text); }

// An instance of `cls` keyed by `keys`, with further properties `props`.
Instance Make(const char* ns, const char* cls, std::vector<Property> keys,
              std::vector<Property> props = {}) {
  Instance i;
  i.path.nameSpace = ns;
  i.path.className = cls;
  i.path.keys = std::move(keys);
  i.properties = std::move(props);
  return i;
}

// The instance as the repository stores it: the keys are properties too,
// after the given ones (or before them, for an instance made through the
// broker, whose path keys are its first properties).
Instance Stored(const Instance& given, bool keysFirst = false) {
  Instance out = given;
  out.properties.clear();
  if (keysFirst) out.properties = given.path.keys;
  for (const Property& p : given.properties) out.Set(p.name, p.value);
  // Adds a key only where Get finds no property of that name, so one already entered through
  // `keysFirst` is not added again. Fan f1 with Status OK is stored as Status, Id; sensor n2, made
  // through the broker, as Id, Status.
  for (const Property& k : given.path.keys) {
    if (!out.Get(k.name)) out.properties.push_back(k);
  }
  return out;
}

std::string Flip(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The character functions take only values of unsigned char (or EOF); a negative char passed
    // straight in would be undefined behaviour.
    auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
  }
  return out;
}

// How a probe differs from the stored path.
enum class Variant {
  kSame,
  kFlippedAndWidened,  // names in the other letter case, integers as 64 bits
  kIntegersAsReals,
  kStringsFlipped,  // values differ: found only where the walk finds it too
};

Value VaryValue(const Value& v, Variant how);

Path Vary(const Path& path, Variant how) {
  Path out = path;
  if (how == Variant::kFlippedAndWidened) {
    out.nameSpace = Flip(out.nameSpace);
    out.className = Flip(out.className);
  }
  for (Property& key : out.keys) {
    if (how == Variant::kFlippedAndWidened) key.name = Flip(key.name);
    key.value = VaryValue(key.value, how);
  }
  return out;
}

// Except for kStringsFlipped, turns a key value into one that should still compare equal. Uint8(1)
// becomes Uint64(1) or the real 1.0, and a CMPI_sint8 of -3 becomes Sint64(-3) or -3.0. Null
// values and types that a variant does not touch come back as they are.
Value VaryValue(const Value& v, Variant how) {
  if (v.null) return v;
  // A reference is varied all the way down, so the names, integers or strings inside the path it
  // points to change as well.
  if (v.type == CMPI_ref) return Value::Ref(Vary(*v.ref, how));
  if (testcimom::IsUnsignedInteger(v.type) || testcimom::IsSignedInteger(v.type)) {
    bool negative = testcimom::IsSignedInteger(v.type);
    if (how == Variant::kFlippedAndWidened)
      return negative ? Value::Sint64(v.s) : Value::Uint64(v.u);
    // Doubles cannot hold every integer above 2^53: kTwo53 + 1 becomes 2^53 here. The variant
    // still equals its own path because integers compare with reals as doubles, but it may equal
    // other paths too.
    if (how == Variant::kIntegersAsReals)
      return Value::Real(CMPI_real64,
                         negative ? static_cast<double>(v.s) : static_cast<double>(v.u));
  }
  // Flipping a string can hit another stored instance. In the typed keys case the fan a, slot 1
  // becomes A, slot 1, which is stored as well, while a, slot 2 becomes A, slot 2, which is not.
  if (v.type == CMPI_string && how == Variant::kStringsFlipped) return S(Flip(v.text).c_str());
  return v;
}

struct Change {
  enum class Kind {
    kAdd,     // ObjectManager::AddInstance
    kCreate,  // the broker's createInstance
    kModify,  // the broker's modifyInstance: instance.path, set instance.properties
    kDelete,  // the broker's deleteInstance of instance.path
    kLoad,    // ObjectManager::LoadJson(json); `loaded` are the instances it holds
  };
  // Decides which other fields count: kLoad reads `json` and `loaded`, the other kinds read
  // `instance`, and kDelete only its path.
  Kind kind;
  Instance instance;
  std::string json;
  std::vector<Instance> loaded;
};

Change Add(Instance i) { return {Change::Kind::kAdd, std::move(i), "", {}}; }
Change Create(Instance i) { return {Change::Kind::kCreate, std::move(i), "", {}}; }
Change Modify(Instance i) { return {Change::Kind::kModify, std::move(i), "", {}}; }
Change Delete(Instance i) { return {Change::Kind::kDelete, std::move(i), "", {}}; }
Change Load(std::string json, std::vector<Instance> loaded) {
  return {Change::Kind::kLoad, {}, std::move(json), std::move(loaded)};
}

struct IndexCase {
  const char* name;
  std::vector<ClassDef> classes;
  std::vector<Instance> instances;
  std::vector<Change> changes;  // applied one by one, answers compared after each
  std::vector<Path> probes;     // looked up besides the stored paths and their variants
};

// Names the case in test output.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

ClassDef Class(const char* ns, const char* name, const char* super,
               std::vector<std::string> keys = {}) {
  ClassDef c;
  c.nameSpace = ns;
  c.name = name;
  c.superClass = super;
  c.keys = std::move(keys);
  return c;
}

constexpr const char* kCim = "root/cimv2";
constexpr const char* kInterop = "root/interop";
constexpr std::uint64_t kTwo53 = std::uint64_t{1} << 53;

// `slot` is taken as a Value so that one slot can be written in several types. The typed keys case
// stores a link whose fans have slots Uint8(2) and Uint8(1), and deletes it with Uint16(2) and
// Sint32(1).
Path FanPath(const char* id, Value slot) {
  Path p;
  p.nameSpace = kCim;
  p.className = "Fan";
  p.keys = {P("DeviceID", S(id)), P("Slot", std::move(slot))};
  return p;
}

Path BagPath(std::vector<Property> keys) {
  Path p;
  p.nameSpace = kCim;
  p.className = "Bag";
  p.keys = std::move(keys);
  return p;
}

// Each case applies its changes in turn, so a later change depends on the ones before it. Adding
// Fan f1 in the hierarchy case succeeds only because the delete before it took f1 away, and the
// load that holds f3 is refused because f3 is still there.
const IndexCase kCases[] = {
    {"hierarchy",
     {Class(kCim, "Element", "", {"Id"}), Class(kCim, "Device", "Element"),
      Class(kCim, "Fan", "Device"), Class(kCim, "OemFan", "Fan"), Class(kCim, "Sensor", "Device"),
      Class(kCim, "System", "", {"Name"})},
     {Make(kCim, "Fan", {P("Id", S("f1"))}, {P("Status", S("OK"))}),
      Make(kCim, "System", {P("Name", S("s1"))}),
      Make(kCim, "OemFan", {P("Id", S("f2"))}, {P("Status", S("OK"))}),
      Make(kCim, "Sensor", {P("Id", S("n1"))}), Make(kCim, "Element", {P("Id", S("e1"))}),
      Make(kCim, "Fan", {P("Id", S("f3"))}), Make(kCim, "Device", {P("Id", S("d1"))})},
     {Delete(Make(kCim, "Fan", {P("Id", S("f1"))})),
      Add(Make(kCim, "Fan", {P("Id", S("f1"))}, {P("Status", S("back"))})),
      Modify(Make(kCim, "OemFan", {P("Id", S("f2"))}, {P("Status", S("Degraded"))})),
      Create(Make(kCim, "Sensor", {P("Id", S("n2"))}, {P("Status", S("new"))})),
      Delete(Make("ROOT/CIMV2", "sensor", {P("ID", S("n1"))})),
      // Refused: the same path with the key name in another letter case.
      Add(Make(kCim, "Fan", {P("id", S("f3"))})),
      Load(R"({"instances": [{"class": "OemFan", "properties": {"Id": "f4"}},
                              {"class": "Sensor", "properties": {"Id": "n3"}}]})",
           {Make(kCim, "OemFan", {P("Id", S("f4"))}), Make(kCim, "Sensor", {P("Id", S("n3"))})}),
      // Refused whole: its second instance exists already.
      Load(R"({"instances": [{"class": "Fan", "properties": {"Id": "f5"}},
                              {"class": "Fan", "properties": {"Id": "f3"}}]})",
           {}),
      Delete(Make(kCim, "Element", {P("Id", S("nothing"))}))},
     {}},
    {"namespaces",
     {Class(kInterop, "Profile", "", {"InstanceID"}), Class(kCim, "Profile", "", {"InstanceID"}),
      Class("ROOT/Interop", "SubProfile", "Profile"), Class(kCim, "Other", "", {"InstanceID"})},
     {Make(kInterop, "Profile", {P("InstanceID", S("p1"))}),
      Make(kCim, "Profile", {P("InstanceID", S("p1"))}),
      Make("root/INTEROP", "SubProfile", {P("InstanceID", S("p2"))}),
      Make(kCim, "Other", {P("InstanceID", S("p2"))}),
      Make("Root/Interop", "profile", {P("InstanceID", S("p3"))})},
     {Delete(Make("ROOT/INTEROP", "PROFILE", {P("instanceid", S("p1"))})),
      Add(Make(kInterop, "Profile", {P("InstanceID", S("p1"))}, {P("Again", S("yes"))})),
      Modify(Make(kCim, "Profile", {P("InstanceID", S("p1"))}, {P("Note", S("changed"))})),
      Delete(Make(kInterop, "SubProfile", {P("InstanceID", S("p2"))}))},
     {}},
    {"typed_and_reference_keys",
     {Class(kCim, "Fan", "", {"DeviceID", "Slot"}), Class(kCim, "Link", ""),
      Class(kCim, "Reading", "", {"Value"}), Class(kCim, "Offset", "", {"Delta"})},
     {Make(kCim, "Fan", {P("deviceid", S("a")), P("SLOT", Value::Uint8(1))}),
      Make(kCim, "fan", {P("DeviceID", S("A")), P("Slot", Value::Uint8(1))}),
      Make(kCim, "Fan", {P("DeviceID", S("a")), P("Slot", Value::Uint16(2))}),
      Make(kCim, "Link",
           {P("Antecedent", Value::Ref(FanPath("a", Value::Uint64(1)))),
            P("Dependent", Value::Ref(FanPath("A", Value::Uint32(1))))}),
      Make(kCim, "Link",
           {P("Antecedent", Value::Ref(FanPath("a", Value::Uint8(2)))),
            P("Dependent", Value::Ref(FanPath("A", Value::Uint8(1))))}),
      Make(kCim, "Reading", {P("Value", Value::Real(CMPI_real64, -0.0))}),
      Make(kCim, "Reading", {P("Value", Value::Real(CMPI_real32, 2.5))}),
      Make(kCim, "Offset", {P("Delta", Value::Signed(CMPI_sint8, -3))})},
     {Delete(Make(kCim, "Link",
                  {P("antecedent", Value::Ref(FanPath("a", Value::Uint16(2)))),
                   P("dependent", Value::Ref(FanPath("A", Value::Sint32(1))))})),
      // Refused: the reading 0 exists as -0.
      Add(Make(kCim, "Reading", {P("Value", Value::Real(CMPI_real64, 0.0))})),
      Add(Make(kCim, "Reading", {P("Value", Value::Real(CMPI_real64, 7))})),
      Modify(Make(kCim, "Fan", {P("DeviceID", S("a")), P("Slot", Value::Uint64(2))},
                  {P("Speed", S("fast"))})),
      Delete(Make(kCim, "Offset", {P("Delta", Value::Real(CMPI_real64, -3))}))},
     {FanPath("a", Value::Real(CMPI_real64, 1)), FanPath("a", Value::Boolean(true)),
      FanPath("a", Value::Null(CMPI_uint8))}},
    // Paths whose key names repeat in another letter case compare key by key
    // with the first of each name: such a path may equal paths with other
    // key names.
    {"repeated_key_names",
     {Class(kCim, "Bag", "")},
     {Make(kCim, "Bag", {P("K", Value::Uint8(1)), P("k", Value::Uint8(1))}),
      Make(kCim, "Bag", {P("K", Value::Uint8(2)), P("Z", Value::Uint8(9))}),
      // Two bags that differ, yet both equal the path with K as the real
      // 2^53 (integers compare with reals as doubles): the first one added
      // answers it.
      Make(kCim, "Bag", {P("K", Value::Uint64(kTwo53 + 1)), P("k", Value::Uint64(kTwo53 + 1))}),
      Make(kCim, "Bag", {P("K", Value::Uint64(kTwo53)), P("Y", Value::Uint8(4))})},
     {// Refused: the first bag's path equals it.
      Add(Make(kCim, "Bag", {P("K", Value::Uint8(1)), P("Z", Value::Uint8(5))})),
      Add(Make(kCim, "Bag", {P("K", Value::Uint8(3)), P("Z", Value::Uint8(9))})),
      Delete(Make(kCim, "Bag", {P("K", Value::Uint8(1)), P("Q", Value::Uint8(7))})),
      Add(Make(kCim, "Bag", {P("Z", Value::Uint8(1)), P("z", Value::Uint8(1))}))},
     {BagPath({P("K", Value::Uint8(1)), P("Y", Value::Uint8(4))}),
      BagPath({P("K", Value::Uint8(2)), P("k", Value::Uint8(2))}),
      BagPath({P("Z", Value::Uint8(9)), P("K", Value::Uint8(3))}),
      BagPath({P("Z", Value::Uint8(1)), P("A", Value::Uint8(2))})}},
};

// Sends each change to the object manager and to `walk_`, then asks both the same questions. The
// walk sets the expectation, so the two must get the same classes, and the same changes in the
// same order.
class IndexedRepository : public ::testing::TestWithParam<IndexCase> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    om_ = std::make_unique<testcimom::ObjectManager>();
    broker_ = om_->Broker();
    for (const ClassDef& c : GetParam().classes) {
      om_->AddClass(c);
      walk_.classes.push_back(c);
    }
    for (const Instance& i : GetParam().instances) Apply(Add(i));
  }

  void Apply(const Change& change) {
    Request request(*om_);
    CMPIStatus rc{};
    const Instance& given = change.instance;
    // Looked up before the change, since the expected outcome depends on what is stored at that
    // time. Once `stored` grows or shrinks the pointer must not be used.
    Instance* present = walk_.Find(given.path);
    switch (change.kind) {
      case Change::Kind::kAdd: {
        bool refused = false;
        try {
          om_->AddInstance(given);
        } catch (const std::invalid_argument&) {
          refused = true;
        }
        EXPECT_EQ(refused, present != nullptr);
        if (!present) walk_.stored.push_back(Stored(given));
        return;
      }
      case Change::Kind::kCreate: {
        CMPIInstance* inst = CMNewInstance(broker_, om_->NewPath(given.path), &rc);
        // Passes only the text of each value, as CMPI_chars, so the properties of a Create or
        // Modify case must be strings.
        for (const Property& p : given.properties)
          CMSetProperty(inst, p.name.c_str(), p.value.text.c_str(), CMPI_chars);
        // The target path names only the namespace and class, so the keys of the new instance can
        // come only from `inst`.
        Path cls = given.path;
        cls.keys.clear();
        CBCreateInstance(broker_, request.Context(), om_->NewPath(cls), inst, &rc);
        EXPECT_EQ(rc.rc, present ? CMPI_RC_ERR_ALREADY_EXISTS : CMPI_RC_OK);
        if (!present) walk_.stored.push_back(Stored(given, true));
        return;
      }
      case Change::Kind::kModify: {
        CMPIInstance* inst = CMNewInstance(broker_, om_->NewPath(given.path), &rc);
        for (const Property& p : given.properties)
          CMSetProperty(inst, p.name.c_str(), p.value.text.c_str(), CMPI_chars);
        rc = CBModifyInstance(broker_, request.Context(), om_->NewPath(given.path), inst, nullptr);
        EXPECT_EQ(rc.rc, present ? CMPI_RC_OK : CMPI_RC_ERR_NOT_FOUND);
        // Only the given properties are set; the others, the path and the place in the order stay
        // as they were.
        if (present) {
          for (const Property& p : given.properties) present->Set(p.name, p.value);
        }
        return;
      }
      case Change::Kind::kDelete:
        rc = CBDeleteInstance(broker_, request.Context(), om_->NewPath(given.path));
        EXPECT_EQ(rc.rc, present ? CMPI_RC_OK : CMPI_RC_ERR_NOT_FOUND);
        walk_.Remove(given.path);
        return;
      case Change::Kind::kLoad:
        // LoadJson returns something empty on success, so emptiness must go with a non-empty
        // `loaded`. A refused load adds nothing: f5 stands before the duplicate f3 in its JSON and
        // must still be absent afterwards.
        EXPECT_EQ(om_->LoadJson(change.json).empty(), !change.loaded.empty());
        for (const Instance& i : change.loaded) walk_.stored.push_back(Stored(i));
        return;
    }
  }

  // Every enumeration and lookup answers as the walk does.
  void ExpectWalkAnswers(const std::string& when) {
    SCOPED_TRACE(when);
    std::vector<std::string> spaces = {"root/none"};
    std::vector<std::string> classes = {"Nothing"};
    // Compares spellings exactly, so different letter cases of one name all stay. The namespaces
    // case ends with seven spaces: root/none, root/interop and root/cimv2 with their flipped
    // forms, then ROOT/Interop and root/iNTEROP.
    auto once = [](std::vector<std::string>& names, std::string name) {
      if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
    };
    for (const ClassDef& c : walk_.classes) {
      once(spaces, c.nameSpace);
      once(spaces, Flip(c.nameSpace));
      once(classes, c.name);
      once(classes, Flip(c.name));
    }
    Request request(*om_);
    for (const std::string& ns : spaces) {
      for (const std::string& cls : classes) {
        SCOPED_TRACE(ns + ":" + cls);
        std::vector<std::string> texts;
        for (const Instance& i : om_->Instances(ns, cls)) texts.push_back(testcimom::ToText(i));
        EXPECT_EQ(texts, walk_.InstancesOf(ns, cls));
        CMPIStatus rc{};
        Path op;
        op.nameSpace = ns;
        op.className = cls;
        CMPIEnumeration* en =
            CBEnumInstanceNames(broker_, request.Context(), om_->NewPath(op), &rc);
        ASSERT_EQ(rc.rc, walk_.EnumerationRc(ns, cls));
        std::vector<std::string> paths;
        // `en` may be null where the enumeration failed; `paths` then stays empty, as the walk's
        // answer must be.
        while (en && CMHasNext(en, nullptr))
          paths.push_back(testcimom::PathToText(CMGetNext(en, nullptr).value.ref));
        EXPECT_EQ(paths, walk_.PathsOf(ns, cls));
      }
    }
    std::vector<std::pair<Path, bool>> probes;  // the path, whether it must be found
    for (const Instance& i : walk_.stored) {
      // True says only that something is found, not that it is instance `i`. As reals, the bag
      // with K 2^53 and Y 4 is answered by the bag added before it, whose K is 2^53 + 1.
      for (Variant how : {Variant::kSame, Variant::kFlippedAndWidened, Variant::kIntegersAsReals})
        probes.emplace_back(Vary(i.path, how), true);
      probes.emplace_back(Vary(i.path, Variant::kStringsFlipped), false);
    }
    for (const Path& p : GetParam().probes) probes.emplace_back(p, false);
    // The paths of all changes are probed at every step, so a path is asked for before its change
    // as well as after it. A load is skipped because its `instance` is empty.
    for (const Change& c : GetParam().changes) {
      if (c.kind != Change::Kind::kLoad) probes.emplace_back(c.instance.path, false);
    }
    for (const auto& [probe, mustBeFound] : probes) {
      SCOPED_TRACE(testcimom::ToText(probe));
      const Instance* expected = walk_.Find(probe);
      // Without this, a variant that no longer equalled its path would pass unnoticed, with both
      // sides agreeing on not found.
      if (mustBeFound) {
        EXPECT_NE(expected, nullptr);
      }
      std::optional<Instance> found = om_->FindInstance(probe);
      ASSERT_EQ(found.has_value(), expected != nullptr);
      CMPIStatus rc{};
      CMPIInstance* got =
          CBGetInstance(broker_, request.Context(), om_->NewPath(probe), nullptr, &rc);
      if (!expected) {
        // A missing instance gives the namespace or class error first, and CMPI_RC_ERR_NOT_FOUND
        // only when both are known.
        CMPIrc unknown = walk_.EnumerationRc(probe.nameSpace, probe.className);
        EXPECT_EQ(rc.rc, unknown == CMPI_RC_OK ? CMPI_RC_ERR_NOT_FOUND : unknown);
        continue;
      }
      EXPECT_EQ(testcimom::ToText(*found), testcimom::ToText(*expected));
      ASSERT_EQ(rc.rc, CMPI_RC_OK);
      EXPECT_EQ(testcimom::InstanceToText(got), testcimom::ToText(*expected));
    }
  }

  std::unique_ptr<testcimom::ObjectManager> om_;
  const CMPIBroker* broker_ = nullptr;
  Walk walk_;
};

TEST_P(IndexedRepository, AnswersAsAWalkOverEveryInstanceInTheOrderAdded) {
  ExpectWalkAnswers("as loaded");
  const auto& changes = GetParam().changes;
  // Comparing after each change, not just at the end, shows which change first made the answers
  // differ; the trace counts from 1.
  for (std::size_t n = 0; n < changes.size(); ++n) {
    Apply(changes[n]);
    ExpectWalkAnswers("after change " + std::to_string(n + 1));
  }
}

// Uses the case name as the test name, so each `name` must be unique and hold only letters, digits
// and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Repositories, IndexedRepository, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cimomtest
