// The two client library stand-ins, opened by file and looked up by symbol
// as the provider does, answering from the object manager.
#include <dlfcn.h>

#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Fault;
using testcimom::Request;

using ClassQuery = CMPIArray* (*)(const CMPIBroker*, const CMPIContext*, const char*, const char*);
using Compare = int (*)(const CMPIObjectPath*, const CMPIObjectPath*);
using NewString = CMPIString* (*)(const char*, CMPIStatus*);
using StringToPath = CMPIObjectPath* (*)(const CMPIString*, CMPIStatus*);
using GetObjectPath = CMPIObjectPath* (*)(const char*, char**);

// A dlopen handle, closed when done.
class Library {
 public:
  // RTLD_NOW binds every undefined function at open, so a library with a missing dependency fails
  // here and shows in Loaded(), not in the middle of a later call.
  explicit Library(const char* file) : handle_(dlopen(file, RTLD_NOW)) {}
  ~Library() {
    // A failed open leaves a null handle, which dlclose must not be given.
    if (handle_) dlclose(handle_);
  }
  // A copy would hold the same handle and close it a second time, so copying is off.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool Loaded() const { return handle_ != nullptr; }
  template <class F>
  F Symbol(const char* name) const {
    // The cast is unchecked: F has to match the signature the library exports under this name. A
    // name that is not exported gives null, so the result is worth testing before it is called.
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// The libraries are members, so they are opened while the fixture object is constructed, before
// SetUp runs. They are closed before the base class lets go of om_, because derived members are
// destroyed first.
class Clients : public CimomTest {
 protected:
  void SetUp() override {
    // This override hides the base SetUp, which has to run for om_ and broker_ to be set before a
    // test body uses them.
    CimomTest::SetUp();
    ASSERT_TRUE(zor_.Loaded()) << dlerror();
    ASSERT_TRUE(sfcb_.Loaded()) << dlerror();
  }
  Library zor_{TESTCIMOM_ZORCLIENT};
  Library sfcb_{TESTCIMOM_SFCBCLIENT};
};

struct QueryCase {
  const char* symbol;
  const char* className;
  // False means the query answers with a null array. True with no classes below means a real array
  // of length zero, which is a different answer.
  bool known;
  // Compared as a whole vector, so the order of the names counts as well as their presence.
  std::vector<std::string> classes;
};

// The child query leaves out the class asked for and goes down through all generations:
// CIM_LogicalDevice gives CIM_Fan and then OEM_Fan, the subclass of CIM_Fan. The lower-case row
// shows that class names match in any case. The registered query includes the class asked for:
// CIM_Fan is marked registered and gives itself, while OEM_Fan is not and gives an empty array.
const QueryCase kQueries[] = {
    {"zor_get_child_classes", "CIM_LogicalDevice", true, {"CIM_Fan", "OEM_Fan"}},
    {"zor_get_child_classes",
     "cim_managedelement",
     true,
     {"CIM_LogicalDevice", "CIM_Fan", "OEM_Fan", "CIM_ComputerSystem"}},
    {"zor_get_child_classes", "OEM_Fan", true, {}},
    {"zor_get_child_classes", "CIM_Nothing", false, {}},
    {"zor_get_all_registered_classes_in_hierarchy",
     "CIM_ManagedElement",
     true,
     {"CIM_Fan", "CIM_ComputerSystem"}},
    {"zor_get_all_registered_classes_in_hierarchy", "CIM_Fan", true, {"CIM_Fan"}},
    {"zor_get_all_registered_classes_in_hierarchy", "OEM_Fan", true, {}},
    {"zor_get_all_registered_classes_in_hierarchy", "CIM_Nothing", false, {}},
};

TEST_F(Clients, ZorClassQueriesAnswerTheHierarchy) {
  for (const auto& q : kQueries) {
    // Each row has a request of its own, so what a query makes does not pile up over the table.
    Request request(*om_);
    auto query = zor_.Symbol<ClassQuery>(q.symbol);
    ASSERT_NE(query, nullptr) << q.symbol;
    CMPIArray* array = query(broker_, request.Context(), q.className, "root/cimv2");
    // An unknown class must end here, since Strings() below cannot read a null array.
    if (!q.known) {
      EXPECT_EQ(array, nullptr) << q.symbol << " " << q.className;
      continue;
    }
    ASSERT_NE(array, nullptr) << q.symbol << " " << q.className;
    EXPECT_EQ(CMGetArrayType(array, nullptr), CMPI_string);
    EXPECT_EQ(Strings(array), q.classes) << q.symbol << " " << q.className;
  }
}

// Paths a and b hold the same two keys with other letter case and in the other order, and compare
// as 0. Path c differs in one key value, f2 for f1, which must give nonzero. The sign of the
// result is left open.
TEST_F(Clients, BothComparisonsIgnoreKeyNameCaseAndOrder) {
  Request request(*om_);
  CMPIObjectPath* a = Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
  CMPIObjectPath* b = Path(R"(root/cimv2:CIM_Fan.systemname="bmc",DEVICEID="f1")");
  CMPIObjectPath* c = Path(R"(root/cimv2:CIM_Fan.DeviceID="f2",SystemName="bmc")");
  for (auto compare :
       {zor_.Symbol<Compare>("zor_compare_objpath"), sfcb_.Symbol<Compare>("objectpathCompare")}) {
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare(a, b), 0);
    EXPECT_NE(compare(a, c), 0);
    // A null second path counts as different; it must not be read.
    EXPECT_NE(compare(a, nullptr), 0);
  }
}

TEST_F(Clients, ZorParsesThroughItsStringHandle) {
  Request request(*om_);
  auto newString = zor_.Symbol<NewString>("zor_newstring");
  auto toPath = zor_.Symbol<StringToPath>("zor_string_to_objpath");
  ASSERT_TRUE(newString && toPath);
  // Starting from a failure code proves that the call wrote the status: an untouched rc would fail
  // the next assertion.
  CMPIStatus rc{CMPI_RC_ERR_FAILED, nullptr};
  CMPIString* handle = newString(R"(root/cimv2:CIM_Fan.DeviceID="f1")", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  CMPIObjectPath* op = toPath(handle, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(testcimom::PathToText(op), R"(root/cimv2:CIM_Fan.DeviceID="f1")");
  // The key has a name but no value. Making the handle still succeeds because it only wraps the
  // text; the failure comes from the parsing step that follows.
  CMPIString* bad = newString("root/cimv2:CIM_Fan.DeviceID", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(toPath(bad, &rc), nullptr);
  EXPECT_NE(rc.rc, CMPI_RC_OK);
}

TEST_F(Clients, SfcbParsesOrSetsAConstantMessage) {
  Request request(*om_);
  auto parse = sfcb_.Symbol<GetObjectPath>("getObjectPath");
  ASSERT_NE(parse, nullptr);
  char* msg = nullptr;
  CMPIObjectPath* op = parse(R"(root/interop:CIM_RegisteredProfile.InstanceID="p1")", &msg);
  ASSERT_NE(op, nullptr);
  // Success leaves the message pointer as the caller set it, so null afterwards means no error.
  EXPECT_EQ(msg, nullptr);
  EXPECT_EQ(testcimom::PathToText(op), R"(root/interop:CIM_RegisteredProfile.InstanceID="p1")");
  EXPECT_EQ(parse("not a path", &msg), nullptr);
  ASSERT_NE(msg, nullptr);
  EXPECT_STREQ(msg, "Invalid object path text");
}

// Fault number 0 with a symbol name picks calls by name instead of by position, and the last field
// limits each fault to one hit. All five are pending together, and each is used up by the single
// call to its function below.
TEST_F(Clients, EachSymbolCanBeMadeToFail) {
  Request request(*om_);
  CMPIObjectPath* a = Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
  for (const char* symbol : {"zor_get_child_classes", "zor_compare_objpath", "zor_newstring",
                             "objectpathCompare", "getObjectPath"})
    om_->InjectFault(Fault{0, symbol, CMPI_RC_ERR_FAILED, "client down", 1});
  EXPECT_EQ(zor_.Symbol<ClassQuery>("zor_get_child_classes")(broker_, request.Context(), "CIM_Fan",
                                                             "root/cimv2"),
            nullptr);
  // A path compared with itself would give 0, so the 1 can only come from the fault. The function
  // has no status argument, and the unequal answer is its way to report failure.
  EXPECT_EQ(zor_.Symbol<Compare>("zor_compare_objpath")(a, a), 1);
  CMPIStatus rc{};
  EXPECT_EQ(zor_.Symbol<NewString>("zor_newstring")("x", &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(sfcb_.Symbol<Compare>("objectpathCompare")(a, a), 1);
  char* msg = nullptr;
  EXPECT_EQ(
      sfcb_.Symbol<GetObjectPath>("getObjectPath")(R"(root/cimv2:CIM_Fan.DeviceID="f1")", &msg),
      nullptr);
  EXPECT_NE(msg, nullptr);
  EXPECT_EQ(om_->FaultsHit(), 5u);
  // Each fault was for one call only.
  EXPECT_EQ(sfcb_.Symbol<Compare>("objectpathCompare")(a, a), 0);
}

// The query makes one array and the parser one path, hence two more objects. The array holds the
// name OEM_Fan, yet that element adds nothing to the count.
TEST_F(Clients, ObjectsTheyMakeAreRequestMemory) {
  Request request(*om_);
  std::size_t before = request.ObjectsMade();
  zor_.Symbol<ClassQuery>("zor_get_child_classes")(broker_, request.Context(), "CIM_Fan",
                                                   "root/cimv2");
  char* msg = nullptr;
  sfcb_.Symbol<GetObjectPath>("getObjectPath")(R"(root/cimv2:CIM_Fan.DeviceID="f1")", &msg);
  EXPECT_EQ(request.ObjectsMade(), before + 2);
}

}  // namespace
}  // namespace cimomtest
