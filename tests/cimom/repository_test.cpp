// Instance operations through the broker over the repository: enumeration
// with inheritance, property lists, case-blind keys, the class provider's
// getallchildren, create/modify/delete, and the repository file.
#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Request;

// The parameterised fixtures below derive from this one and add WithParamInterface. TestWithParam
// would not do there, as it brings in a second ::testing::Test base.
class Repository : public CimomTest {
 protected:
  // Enumerates instances of a class with the given invocation flags.
  std::vector<testcimom::Instance> Enumerate(Request& request, const char* text, CMPIUint32 flags,
                                             const char** properties = nullptr,
                                             CMPIrc expected = CMPI_RC_OK) {
    // CBEnumInstances has no flags argument, so the flags have to be in the request's context
    // before the call.
    request.SetInvocationFlags(flags);
    CMPIStatus rc{};
    CMPIEnumeration* en = CBEnumInstances(broker_, request.Context(), Path(text), properties, &rc);
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value. The loop below therefore tests en itself, and a failed call that hands back null
    // yields an empty vector.
    EXPECT_EQ(rc.rc, expected);
    std::vector<testcimom::Instance> out;
    while (en && CMHasNext(en, nullptr))
      out.push_back(testcimom::ToModel(CMGetNext(en, nullptr).value.inst));
    return out;
  }
};

// Fan f2 is stored as OEM_Fan, and its path must say so although CIM_Fan was asked for. Comparing
// whole vectors also fixes the order, f1 before f2, on which tests below rely when they index the
// result.
TEST_F(Repository, EnumerationAnswersSubclassInstancesUnderTheirOwnClass) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIEnumeration* en =
      CBEnumInstanceNames(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  std::vector<std::string> paths;
  while (CMHasNext(en, nullptr)) {
    CMPIData d = CMGetNext(en, nullptr);
    ASSERT_EQ(d.type, CMPI_ref);
    paths.push_back(testcimom::PathToText(d.value.ref));
  }
  EXPECT_EQ(paths,
            (std::vector<std::string>{R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")",
                                      R"(root/cimv2:OEM_Fan.DeviceID="f2",SystemName="bmc")"}));
}

// The last two members say whether a property added at that level of the class tree is expected on
// the OEM_Fan instance when the enumerated class is asked for with these flags.
struct InheritanceCase {
  const char* name;
  CMPIUint32 flags;
  const char* enumerated;
  bool hasSpeed;   // added by CIM_Fan
  bool hasVendor;  // added by OEM_Fan
};

// Names the case in test output.
void PrintTo(const InheritanceCase& c, std::ostream* os) { *os << c.name; }

// Without the deep flag an instance shows only what the enumerated class knows. For f2, asking for
// CIM_Fan keeps DesiredSpeed and drops Vendor, and asking for CIM_LogicalDevice drops both. With
// the flag both are there from either class. The device rows also set CMPI_FLAG_LocalOnly, which
// must not remove inherited properties.
const InheritanceCase kInheritance[] = {
    {"fan_shallow", 0, "root/cimv2:CIM_Fan", true, false},
    {"fan_deep", CMPI_FLAG_DeepInheritance, "root/cimv2:CIM_Fan", true, true},
    {"device_shallow", CMPI_FLAG_LocalOnly, "root/cimv2:CIM_LogicalDevice", false, false},
    {"device_deep", CMPI_FLAG_DeepInheritance | CMPI_FLAG_LocalOnly, "root/cimv2:CIM_LogicalDevice",
     true, true},
};

class DeepInheritance : public Repository, public ::testing::WithParamInterface<InheritanceCase> {};

TEST_P(DeepInheritance, DecidesWhichPropertiesOfTheSubclassInstanceAreThere) {
  Request request(*om_);
  auto found = Enumerate(request, GetParam().enumerated, GetParam().flags);
  // Fatal, since found[1] is read next. The second entry is the OEM_Fan instance; the first is a
  // plain CIM_Fan, which could not show any effect on Vendor.
  ASSERT_EQ(found.size(), 2u);
  const testcimom::Instance& oem = found[1];
  EXPECT_EQ(oem.path.className, "OEM_Fan");
  EXPECT_EQ(oem.Get("DesiredSpeed") != nullptr, GetParam().hasSpeed);
  EXPECT_EQ(oem.Get("Vendor") != nullptr, GetParam().hasVendor);
  // Inherited properties and keys stay whatever the flag.
  EXPECT_NE(oem.Get("Status"), nullptr);
  EXPECT_NE(oem.Get("DeviceID"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Flags, DeepInheritance, ::testing::ValuesIn(kInheritance),
                         [](const auto& row) { return std::string(row.param.name); });

// The two mistakes have their own status codes, which Enumerate checks through its last argument.
// The outer check makes sure that no instances come back along with the error.
TEST_F(Repository, EnumerationOfUnknownClassOrNamespaceFails) {
  Request request(*om_);
  EXPECT_TRUE(
      Enumerate(request, "root/cimv2:CIM_Nothing", 0, nullptr, CMPI_RC_ERR_INVALID_CLASS).empty());
  EXPECT_TRUE(
      Enumerate(request, "root/none:CIM_Fan", 0, nullptr, CMPI_RC_ERR_INVALID_NAMESPACE).empty());
}

TEST_F(Repository, EnumerationHonoursThePropertyList) {
  Request request(*om_);
  // A property list ends with a null pointer. The lower-case name must still select Status.
  const char* props[] = {"status", nullptr};
  // Deep inheritance is on so that Vendor can be missing only because of the list. Without the
  // flag it would be absent from a CIM_Fan enumeration anyway.
  auto found = Enumerate(request, "root/cimv2:CIM_Fan", CMPI_FLAG_DeepInheritance, props);
  ASSERT_EQ(found.size(), 2u);
  for (const auto& inst : found) {
    EXPECT_NE(inst.Get("Status"), nullptr);
    EXPECT_NE(inst.Get("DeviceID"), nullptr);
    EXPECT_EQ(inst.Get("DesiredSpeed"), nullptr);
    EXPECT_EQ(inst.Get("Vendor"), nullptr);
  }
}

// A missing list and an empty one mean different things: NULL asks for every property, an empty
// list for the keys alone. The nullList member therefore decides which is passed, and the vector's
// emptiness does not.
struct PropertyListCase {
  const char* name;
  std::vector<const char*> list;  // empty vector: NULL list
  bool nullList;
  std::vector<std::string> expected;
};

// Names the case in test output.
void PrintTo(const PropertyListCase& c, std::ostream* os) { *os << c.name; }

class GetInstanceList : public Repository,
                        public ::testing::WithParamInterface<PropertyListCase> {};

TEST_P(GetInstanceList, KeepsListedPropertiesAndAlwaysTheKeys) {
  Request request(*om_);
  std::vector<const char*> list = GetParam().list;
  // Adds the terminator to a copy, since the parameter is const and its rows leave it out. The row
  // "none" thus passes an array holding just a null pointer, which is an empty list and not a NULL
  // one.
  list.push_back(nullptr);
  CMPIStatus rc{};
  CMPIInstance* inst = CBGetInstance(broker_, request.Context(),
                                     Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")"),
                                     GetParam().nullList ? nullptr : list.data(), &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  std::vector<std::string> names;
  for (const auto& p : testcimom::ToModel(inst).properties) names.push_back(p.name);
  EXPECT_EQ(names, GetParam().expected);
}

// The expected names fix the order as well as the choice: both keys first, then the other
// properties. A name listed as "desiredspeed" comes back in the spelling DesiredSpeed, and an
// unknown name is skipped without an error.
const PropertyListCase kPropertyLists[] = {
    {"all", {}, true, {"DeviceID", "SystemName", "Status", "DesiredSpeed"}},
    {"one", {"desiredspeed"}, false, {"DeviceID", "SystemName", "DesiredSpeed"}},
    {"none", {}, false, {"DeviceID", "SystemName"}},
    {"unknown_names_ignored", {"Nothing", "Status"}, false, {"DeviceID", "SystemName", "Status"}},
};

INSTANTIATE_TEST_SUITE_P(Lists, GetInstanceList, ::testing::ValuesIn(kPropertyLists),
                         [](const auto& row) { return std::string(row.param.name); });

// The first lookup changes the letter case of namespace, class and key names and finds f1. The
// second changes only a value, to F1, and that names a different object, which does not exist.
TEST_F(Repository, KeyNamesAreCaseBlindKeyValuesAreNot) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst =
      CBGetInstance(broker_, request.Context(),
                    Path(R"(ROOT/cimv2:cim_fan.systemname="bmc",DEVICEID="f1")"), nullptr, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  CMPIObjectPath* op = CMGetObjectPath(inst, &rc);
  EXPECT_STREQ(CMGetCharPtr(CMGetKey(op, "deviceid", &rc).value.string), "f1");
  EXPECT_EQ(CMGetProperty(inst, "DESIREDSPEED", &rc).value.uint32, 1200u);
  CBGetInstance(broker_, request.Context(),
                Path(R"(root/cimv2:CIM_Fan.DeviceID="F1",SystemName="bmc")"), nullptr, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
}

// The class says which properties are keys; the spelling of a key name in a
// path handed back is the instance's own, as paths from a real object manager
// may differ in letter case from the class definition.
TEST_F(Repository, KeyNamesInHandedBackPathsKeepTheInstancesSpelling) {
  // LoadJson answers an error text, empty on success. This text defines no class, so it relies on
  // OEM_Fan being in the repository already and adds one instance to it. No namespace is given
  // either, and the instance is found under root/cimv2.
  ASSERT_EQ(om_->LoadJson(R"({"instances": [{"class": "OEM_Fan",
    "properties": {"deviceid": "f7", "SYSTEMNAME": "bmc"}}]})"),
            "");
  Request request(*om_);
  CMPIStatus rc{};
  const char* expected = R"(root/cimv2:OEM_Fan.deviceid="f7",SYSTEMNAME="bmc")";
  std::vector<std::string> names;
  CMPIEnumeration* en =
      CBEnumInstanceNames(broker_, request.Context(), Path("root/cimv2:OEM_Fan"), &rc);
  while (CMHasNext(en, nullptr))
    names.push_back(testcimom::PathToText(CMGetNext(en, nullptr).value.ref));
  // OEM_Fan has an instance from the start, so the newly loaded one is looked for at the end of
  // the list.
  EXPECT_EQ(names.back(), expected);
  // Asks with the class's spelling of the keys. The path inside the answer must nevertheless have
  // the instance's spelling, while CMGetKey still finds the key under either.
  CMPIInstance* inst =
      CBGetInstance(broker_, request.Context(),
                    Path(R"(root/cimv2:OEM_Fan.DeviceID="f7",SystemName="bmc")"), nullptr, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  CMPIObjectPath* op = CMGetObjectPath(inst, &rc);
  EXPECT_EQ(testcimom::PathToText(op), expected);
  EXPECT_STREQ(CMGetCharPtr(CMGetKey(op, "DeviceID", &rc).value.string), "f7");
}

// The argType member chooses how the class name is handed over, as plain characters or as a
// CMPIString. The children are compared only when rc is CMPI_RC_OK.
struct ChildrenCase {
  const char* name;
  const char* nameSpace;
  const char* className;
  CMPIType argType;
  CMPIrc rc;
  std::vector<std::string> children;
};

// Names the case in test output.
void PrintTo(const ChildrenCase& c, std::ostream* os) { *os << c.name; }

// Descendants of every depth are listed without the class itself, and their order counts. A class
// with no subclasses succeeds with an empty array. The same class name asked for in root/interop
// is an error, because classes belong to a namespace.
const ChildrenCase kChildren[] = {
    {"all_generations",
     "root/cimv2",
     "CIM_ManagedElement",
     CMPI_chars,
     CMPI_RC_OK,
     {"CIM_LogicalDevice", "CIM_Fan", "OEM_Fan", "CIM_ComputerSystem"}},
    {"string_argument", "root/cimv2", "cim_fan", CMPI_string, CMPI_RC_OK, {"OEM_Fan"}},
    {"leaf", "root/cimv2", "OEM_Fan", CMPI_chars, CMPI_RC_OK, {}},
    {"other_namespace",
     "root/interop",
     "CIM_ManagedElement",
     CMPI_chars,
     CMPI_RC_ERR_INVALID_CLASS,
     {}},
};

class GetAllChildren : public Repository, public ::testing::WithParamInterface<ChildrenCase> {};

TEST_P(GetAllChildren, AnswersEveryDescendantInThePathsNamespace) {
  const ChildrenCase& c = GetParam();
  Request request(*om_);
  CMPIStatus rc{};
  CMPIArgs* in = CMNewArgs(broker_, &rc);
  CMPIArgs* out = CMNewArgs(broker_, &rc);
  CMPIString* name = CMNewString(broker_, c.className, &rc);
  // The two types need different arguments: the character pointer itself for CMPI_chars, but the
  // address of the CMPIString pointer for CMPI_string.
  if (c.argType == CMPI_chars) {
    CMAddArg(in, "classignoreprov", c.className, CMPI_chars);
  } else {
    CMAddArg(in, "classignoreprov", &name, CMPI_string);
  }
  // The path's namespace says where the classes are looked up; its class name only selects the
  // class provider.
  CMPIObjectPath* op = CMNewObjectPath(broker_, c.nameSpace, "$ClassProvider$", &rc);
  CBInvokeMethod(broker_, request.Context(), op, "getallchildren", in, out, &rc);
  ASSERT_EQ(rc.rc, c.rc);
  // After an expected failure there is no answer to read, so the test ends here.
  if (c.rc != CMPI_RC_OK) return;
  CMPIData children = CMGetArg(out, "children", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  ASSERT_EQ(children.type, CMPI_stringA);
  EXPECT_EQ(Strings(children.value.array), c.children);
}

INSTANTIATE_TEST_SUITE_P(Classes, GetAllChildren, ::testing::ValuesIn(kChildren),
                         [](const auto& row) { return std::string(row.param.name); });

// Three refusals with different codes: a method the class provider does not know, getallchildren
// called on an ordinary class, and getallchildren without its "classignoreprov" argument. The last
// works because nothing is ever added to in.
TEST_F(Repository, OtherMethodsAreNotServed) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIArgs* in = CMNewArgs(broker_, &rc);
  CMPIArgs* out = CMNewArgs(broker_, &rc);
  CBInvokeMethod(broker_, request.Context(), Path("root/cimv2:$ClassProvider$"), "getclass", in,
                 out, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
  CBInvokeMethod(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), "getallchildren", in, out,
                 &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_SUPPORTED);
  CBInvokeMethod(broker_, request.Context(), Path("root/cimv2:$ClassProvider$"), "getallchildren",
                 in, out, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

TEST_F(Repository, CreateModifyDeleteChangeTheRepository) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* cls = Path("root/cimv2:CIM_Fan");
  CMPIInstance* inst = CMNewInstance(broker_, cls, &rc);
  CMSetProperty(inst, "DeviceID", "f3", CMPI_chars);
  CMSetProperty(inst, "SystemName", "bmc", CMPI_chars);
  CMSetProperty(inst, "Status", "Degraded", CMPI_chars);
  CMPIObjectPath* created = CBCreateInstance(broker_, request.Context(), cls, inst, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(testcimom::PathToText(created), R"(root/cimv2:CIM_Fan.DeviceID="f3",SystemName="bmc")");
  // The same instance with the same two keys names an object that is now stored, so the second
  // create must fail rather than overwrite it.
  CBCreateInstance(broker_, request.Context(), cls, inst, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_ALREADY_EXISTS);

  CMSetProperty(inst, "Status", "OK", CMPI_chars);
  // The null property list means that no selection is made among the properties. The path says
  // which stored object to change, and inst supplies the new values.
  EXPECT_EQ(CBModifyInstance(broker_, request.Context(), created, inst, nullptr).rc, CMPI_RC_OK);
  // Reads the object straight from the object manager, so the change is seen in the repository
  // itself and not just in the broker's answer.
  auto stored = om_->FindInstance(testcimom::ToModel(created));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Get("Status")->text, "OK");

  EXPECT_EQ(CBDeleteInstance(broker_, request.Context(), created).rc, CMPI_RC_OK);
  EXPECT_FALSE(om_->FindInstance(testcimom::ToModel(created)));
  // The path outlives the object it names, so it can be used again to show that deleting or
  // modifying something already gone reports CMPI_RC_ERR_NOT_FOUND.
  EXPECT_EQ(CBDeleteInstance(broker_, request.Context(), created).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_EQ(CBModifyInstance(broker_, request.Context(), created, inst, nullptr).rc,
            CMPI_RC_ERR_NOT_FOUND);
}

// The first instance sets DeviceID but not SystemName, so one of the two keys of CIM_Fan is
// missing and the create is refused as a bad parameter. An unknown class has its own code.
TEST_F(Repository, CreateNeedsAKnownClassAndEveryKey) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = CMNewInstance(broker_, Path("root/cimv2:CIM_Fan"), &rc);
  CMSetProperty(inst, "DeviceID", "f4", CMPI_chars);
  CBCreateInstance(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), inst, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
  CMPIInstance* other = CMNewInstance(broker_, Path("root/cimv2:CIM_Nothing"), &rc);
  CBCreateInstance(broker_, request.Context(), Path("root/cimv2:CIM_Nothing"), other, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_CLASS);
}

TEST_F(Repository, AssociationPathsAreKeyedByTheirReferencesWhenTheClassDeclaresNoKeys) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = CMNewInstance(broker_, Path("root/cimv2:OEM_Unregistered"), &rc);
  CMPIObjectPath* fan = Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
  // With no declared keys, the reference property becomes the key. The string property Note set
  // below must stay out of the path. The path is read from the instance directly, without storing
  // it first.
  CMSetProperty(inst, "Dependent", &fan, CMPI_ref);
  CMSetProperty(inst, "Note", "n", CMPI_chars);
  EXPECT_EQ(
      testcimom::PathToText(CMGetObjectPath(inst, &rc)),
      R"(root/cimv2:OEM_Unregistered.Dependent="root/cimv2:CIM_Fan.DeviceID=\"f1\",SystemName=\"bmc\"")");
}

// The reason is searched for inside the error text, so the wording around it may change without
// breaking the test.
struct BadRepository {
  const char* name;
  const char* json;
  const char* reason;  // part of the error text
};

// Each text holds just enough to reach its one mistake: for example, missing_key must declare
// class A with key K before an instance without K can be wrong. Unknown members are refused rather
// than ignored, "x" cannot be a uint8, and two instances of A with K equal to 1 have the same
// path.
const BadRepository kBadRepositories[] = {
    {"not_json", "{", "not valid JSON"},
    {"unknown_member", R"({"clases": []})", "unknown member"},
    {"unknown_superclass", R"({"classes": [{"name": "A", "superclass": "B"}]})",
     "unknown superclass B"},
    {"unknown_class", R"({"instances": [{"class": "A"}]})", "unknown class A"},
    {"missing_key", R"({"classes": [{"name": "A", "keys": ["K"]}], "instances": [{"class": "A"}]})",
     "key property K"},
    {"bad_type", R"({"classes": [{"name": "A", "keys": ["K"]}],
                     "instances": [{"class": "A", "properties": {"K": {"type": "uint8", "value": "x"}}}]})",
     "does not fit"},
    {"duplicate", R"({"classes": [{"name": "A", "keys": ["K"]}],
                      "instances": [{"class": "A", "properties": {"K": 1}}, {"class": "A", "properties": {"K": 1}}]})",
     "exists already"},
};

TEST(RepositoryFile, RejectsInconsistentTextsWithAReason) {
  for (const auto& row : kBadRepositories) {
    std::string error;
    EXPECT_EQ(testcimom::ObjectManager::FromJson(row.json, &error), nullptr) << row.name;
    EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
  }
}

// Class B comes before its superclass A in the text, so a superclass may be named before it is
// defined. This differs from unknown_superclass above, where the name is defined nowhere.
TEST(RepositoryFile, ReadsTypedValuesAndSubclassesListedFirst) {
  std::string error;
  auto om = testcimom::ObjectManager::FromJson(R"({
    "classes": [{"name": "B", "superclass": "A", "namespace": "root/interop"},
                {"name": "A", "namespace": "root/interop", "keys": ["K"], "registered": true}],
    "instances": [{"class": "B", "namespace": "root/interop", "properties": {
      "K": {"type": "sint16", "value": -4},
      "Tags": ["a", "b"],
      "Levels": {"type": "uint16[]", "value": [1, 2]},
      "When": {"type": "datetime", "value": "20240102030405.000006+060"},
      "Owner": {"type": "ref", "value": "root/cimv2:CIM_ComputerSystem.Name=\"bmc\""},
      "Missing": {"type": "string", "value": null}}}]})",
                                               &error);
  ASSERT_NE(om, nullptr) << error;
  // The lower-case "b" shows that class names are matched without regard to letter case here too.
  EXPECT_TRUE(om->IsA("root/interop", "b", "A"));
  EXPECT_TRUE(om->FindClass("root/interop", "A")->registered);
  // Asks for A and gets the instance of B, so the late-defined superclass also counts when
  // instances are collected.
  auto found = om->Instances("root/interop", "A");
  ASSERT_EQ(found.size(), 1u);
  const auto& inst = found[0];
  // The text is the path, a space, then the properties in the order of the JSON. Tags has no
  // declared type and is read as strings. Missing has a null value but is kept and printed as
  // NULL.
  EXPECT_EQ(
      testcimom::ToText(inst),
      R"(root/interop:B.K=-4 K=-4,Tags={"a","b"},Levels={1,2},When="20240102030405.000006+060",)"
      R"(Owner="root/cimv2:CIM_ComputerSystem.Name=\"bmc\"",Missing=NULL)");
  // The text form shows values without their types, so -4 could be any signed integer. The
  // declared types are therefore checked separately.
  EXPECT_EQ(inst.Get("K")->type, CMPI_sint16);
  EXPECT_EQ(inst.Get("Levels")->type, CMPI_uint16A);
  EXPECT_EQ(inst.Get("Owner")->type, CMPI_ref);
}

}  // namespace
}  // namespace cimomtest

namespace cimomtest {
namespace {

TEST_F(CimomTest, TypeQueriesOfTheEncapsulatedServices) {
  testcimom::Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* op = Path(R"(root/cimv2:OEM_Fan.DeviceID="f2",SystemName="bmc")");
  // OEM_Fan descends from CIM_LogicalDevice through CIM_Fan, so this holds across two generations
  // and in any letter case. CIM_ComputerSystem is on another branch.
  EXPECT_TRUE(CMClassPathIsA(broker_, op, "cim_logicaldevice", &rc));
  EXPECT_FALSE(CMClassPathIsA(broker_, op, "CIM_ComputerSystem", &rc));
  // These queries are about the kind of CMPI object behind the pointer, not its CIM class: a path
  // is a CMPIObjectPath whatever class it names.
  EXPECT_TRUE(CDIsOfType(broker_, op, "CMPIObjectPath", &rc));
  EXPECT_FALSE(CDIsOfType(broker_, op, "CMPIInstance", &rc));
  EXPECT_STREQ(CMGetCharPtr(CDGetType(broker_, op, &rc)), "CMPIObjectPath");
  EXPECT_STREQ(CMGetCharPtr(CDToString(broker_, op, &rc)),
               R"(root/cimv2:OEM_Fan.DeviceID="f2",SystemName="bmc")");
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
}

}  // namespace
}  // namespace cimomtest
