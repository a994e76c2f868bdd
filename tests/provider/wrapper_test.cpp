// Create, modify, delete and query: the OEM hook's answer is final unless it
// is rc 7, and only then does the provider's own function run; a create the
// provider made itself delivers the client's path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frame_doubles.h"
#include "frame_support.h"

namespace {

using frame_test::OpenSession;
using frame_test::Repository;
using frame_test::Scenario;
using halvet::scenario::CallResult;
using halvet::scenario::Output;
using halvet::scenario::ProviderSession;
using halvet::scenario::RunIsolated;

// Runs create, modify, delete and query calls through a provider session and compares what the
// client got with what the doubles recorded. The doubles module has to be loaded before the
// session opens; then the doubles are reset, one answer is configured where the case needs it, and
// Invoke makes the call. Each body runs inside RunIsolated and reports through Output, so the
// surrounding test asserts just that the run succeeded. The last test loads no doubles and takes
// the answers of the platform's own hooks.
constexpr const char kPath[] = R"(root/cimv2:Halvet_Thing.Name="t1")";

// The order of the enumerators matters: HookOf uses the value itself as the number of a double and
// OwnOf adds it to kOwnCreate. Reordering or inserting one shifts both mappings.
enum class Operation { kCreate, kModify, kDelete, kQuery };

const char* NameOf(Operation operation) {
  switch (operation) {
    case Operation::kCreate:
      return "Create";
    case Operation::kModify:
      return "Modify";
    case Operation::kDelete:
      return "Delete";
    case Operation::kQuery:
      return "Query";
  }
  return "?";
}

int HookOf(Operation operation) { return static_cast<int>(operation); }

// The provider's own function behind the wrapper; -1 for query, whose own
// function is the provider's real one.
int OwnOf(Operation operation) {
  // kDelete is 2 and gives kOwnCreate + 2, so the own functions must be numbered without gaps in
  // the order create, modify, delete. The -1 is no valid number for a double; callers have to rule
  // it out before using it.
  return operation == Operation::kQuery ? -1 : kOwnCreate + static_cast<int>(operation);
}

// The doubles module, loaded into the global scope before the provider.
struct Doubles {
  FrameDoublesConfigureFunction configure = nullptr;
  FrameDoublesCallFunction call = nullptr;
  FrameDoublesResetFunction reset = nullptr;

  // Returns false when the module cannot be opened or one of the three functions is missing, and
  // the pointers must not be used then. The handle is not closed, so the pointers stay valid for
  // the rest of the process.
  bool Load() {
    // RTLD_GLOBAL lets libraries loaded later resolve their symbols against this module, which is
    // how the doubles get in front of the real functions. RTLD_NOW makes an unresolved symbol fail
    // here instead of at the first call.
    void* module = dlopen(HALVET_FRAME_DOUBLES_MODULE, RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr) return false;
    configure =
        reinterpret_cast<FrameDoublesConfigureFunction>(dlsym(module, "FrameDoublesConfigure"));
    call = reinterpret_cast<FrameDoublesCallFunction>(dlsym(module, "FrameDoublesCall"));
    reset = reinterpret_cast<FrameDoublesResetFunction>(dlsym(module, "FrameDoublesReset"));
    return configure != nullptr && call != nullptr && reset != nullptr;
  }
};

CallResult Invoke(ProviderSession& session, Operation operation,
                  const halvet::scenario::CallOptions& options = {}) {
  // Describes the same object as kPath: namespace root/cimv2, class Halvet_Thing, key Name "t1".
  // Change both together. Delete and query do not use the instance.
  testcimom::Instance instance;
  instance.path.nameSpace = "root/cimv2";
  instance.path.className = "Halvet_Thing";
  instance.Set("Name", testcimom::Value::String("t1"));
  switch (operation) {
    case Operation::kCreate:
      return session.CreateInstance(kPath, instance, options);
    case Operation::kModify:
      return session.ModifyInstance(kPath, instance, std::vector<std::string>{"Name"}, options);
    case Operation::kDelete:
      return session.DeleteInstance(kPath, options);
    case Operation::kQuery:
      return session.ExecQuery(kPath, "SELECT * FROM Halvet_Thing", "WQL", options);
  }
  return {};
}

struct HookCase {
  Operation operation;
  int hookRc;
  std::optional<std::string> hookMessage;
};

// Becomes part of the test name, so it must be unique in the suite and made of letters and digits:
// create, 11 and "exists" give "CreateRc11WithMessage". The message text itself may hold blanks
// and stays out.
std::string Label(const HookCase& c) {
  return std::string(NameOf(c.operation)) + "Rc" + std::to_string(c.hookRc) +
         (c.hookMessage ? "WithMessage" : "");
}
// gtest would otherwise print the raw bytes, padding included.
void PrintTo(const HookCase& c, std::ostream* out) { *out << Label(c); }

class HandlingHook : public testing::TestWithParam<HookCase> {};

TEST_P(HandlingHook, AnswerIsReturnedUnchangedAndNothingElseRuns) {
  const HookCase c = GetParam();
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  // A failed setup step returns 1 at once. The later comparisons are recorded through `out` and do
  // not stop the body, so one run shows all mismatches.
  auto result = RunIsolated(scenario.Files(), [&](Output& out) {
    Doubles doubles;
    if (!out.Check(doubles.Load(), "doubles module loaded")) return 1;
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    // Comes after the session is open, so that calls made while opening it do not count, and
    // before configure, so that the configured answer is not reset.
    doubles.reset();
    doubles.configure(HookOf(c.operation), c.hookRc,
                      c.hookMessage ? c.hookMessage->c_str() : nullptr);
    CallResult answer = Invoke(*session, c.operation);
    out.CheckEqual("hook calls", doubles.call(HookOf(c.operation))->calls, 1);
    out.CheckEqual("rc", answer.rc, c.hookRc);
    out.CheckEqual("message", answer.message.value_or("<none>"), c.hookMessage.value_or("<none>"));
    // Query has no double for its own function. There the rc is the evidence: the provider's own
    // answer would be CMPI_RC_ERR_NOT_SUPPORTED (7), while the cases expect 0 or 14.
    if (OwnOf(c.operation) >= 0) {
      out.CheckEqual("own function calls", doubles.call(OwnOf(c.operation))->calls, 0);
    }
    out.CheckEqual("delivered", static_cast<long long>(answer.result.items.size()), 0);
    // Holds for a create with rc 0 too: a hook that handled the call is responsible for the
    // result, and the wrapper adds neither path nor close.
    out.Check(!answer.result.done, "result not closed");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// No case uses rc 7, because that value means the hook declines; DecliningHook covers it.
INSTANTIATE_TEST_SUITE_P(Answers, HandlingHook,
                         testing::Values(HookCase{Operation::kCreate, 0, std::nullopt},
                                         HookCase{Operation::kCreate, 1, "hook failed"},
                                         HookCase{Operation::kCreate, 11, "exists"},
                                         HookCase{Operation::kModify, 0, std::nullopt},
                                         HookCase{Operation::kModify, 4, "bad value"},
                                         HookCase{Operation::kDelete, 0, std::nullopt},
                                         HookCase{Operation::kDelete, 6, "not found"},
                                         HookCase{Operation::kQuery, 0, std::nullopt},
                                         HookCase{Operation::kQuery, 14, "no such language"}),
                         [](const testing::TestParamInfo<HookCase>& param) {
                           return Label(param.param);
                         });

struct OwnCase {
  Operation operation;
  // A value other than 0 also makes the double answer with the message "own answer", which must
  // reach the client.
  int ownRc;
  bool delivers;  // the wrapper delivers the path and closes the result
};
void PrintTo(const OwnCase& c, std::ostream* out) {
  *out << NameOf(c.operation) << "Rc" << c.ownRc;
}

class DecliningHook : public testing::TestWithParam<OwnCase> {};

TEST_P(DecliningHook, HandsTheSameCallToTheOwnFunction) {
  const OwnCase c = GetParam();
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [&](Output& out) {
    Doubles doubles;
    if (!out.Check(doubles.Load(), "doubles module loaded")) return 1;
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    doubles.reset();
    const int own = OwnOf(c.operation);
    // The hook is left as reset put it, and the test relies on that state being a decline. The
    // suite has no query case, so `own` is a valid number here.
    doubles.configure(own, c.ownRc, c.ownRc != 0 ? "own answer" : nullptr);

    halvet::scenario::CallOptions options;
    // The comparisons with the request's context and result are made in this callback because the
    // request is at hand here; after Invoke there is just the CallResult.
    options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
      const FrameDoubleCall* hook = doubles.call(HookOf(c.operation));
      const FrameDoubleCall* mine = doubles.call(own);
      out.CheckEqual("hook calls", hook->calls, 1);
      out.CheckEqual("own function calls", mine->calls, 1);
      out.Check(mine->mi == session->InstanceMI(), "same MI");
      out.Check(mine->context == request.Context(), "same context");
      out.Check(mine->result == request.Result(), "same result");
      // Compares pointers, so handing on an equal copy would fail. The text check that follows
      // catches the case where both functions got the same wrong path.
      out.Check(mine->path == hook->path, "same path");
      out.CheckEqual("path", testcimom::PathToText(mine->path), kPath);
      // Delete supplies no instance, and create and delete supply no property list; hook and own
      // function must still agree on what they received.
      out.Check(mine->instance == hook->instance, "same instance");
      out.Check(mine->properties == hook->properties, "same property list");
      out.Check(hook->broker == om->Broker(), "hook gets the factory's broker");
      out.Check(mine->broker == om->Broker(), "own function gets the factory's broker");
    };
    CallResult answer = Invoke(*session, c.operation, options);
    out.CheckEqual("rc", answer.rc, c.ownRc);
    out.CheckEqual("message", answer.message.value_or("<none>"),
                   c.ownRc != 0 ? "own answer" : "<none>");
    if (c.delivers) {
      // The count check guards items[0], which must not be read when nothing was delivered.
      if (out.CheckEqual("delivered", static_cast<long long>(answer.result.items.size()), 1)) {
        out.CheckEqual("delivered path", answer.result.items[0].text, kPath);
      }
      out.Check(answer.result.done, "result closed");
      out.CheckEqual("closed once", answer.result.doneCount, 1);
    } else {
      out.CheckEqual("delivered", static_cast<long long>(answer.result.items.size()), 0);
      out.Check(!answer.result.done, "result not closed");
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// Create with rc 7 shows that 7 has its special meaning only when it comes from the hook: from the
// own function it is an ordinary failure passed to the client. Modify and delete deliver nothing
// even on rc 0.
INSTANTIATE_TEST_SUITE_P(
    OwnAnswers, DecliningHook,
    testing::Values(OwnCase{Operation::kCreate, 0, true}, OwnCase{Operation::kCreate, 1, false},
                    OwnCase{Operation::kCreate, 7, false}, OwnCase{Operation::kModify, 0, false},
                    OwnCase{Operation::kModify, 4, false}, OwnCase{Operation::kDelete, 0, false},
                    OwnCase{Operation::kDelete, 1, false}),
    [](const testing::TestParamInfo<OwnCase>& param) {
      return std::string(NameOf(param.param.operation)) + "Rc" + std::to_string(param.param.ownRc);
    });

TEST(DecliningHook, LeavesTheQueryUnsupported) {
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [](Output& out) {
    Doubles doubles;
    if (!out.Check(doubles.Load(), "doubles module loaded")) return 1;
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    doubles.reset();
    // Nothing is configured, so the hook declines and the provider's real query function gives the
    // answer checked below.
    CallResult answer = Invoke(*session, Operation::kQuery);
    out.CheckEqual("hook calls", doubles.call(kHookQuery)->calls, 1);
    out.CheckEqual("query passed on", doubles.call(kHookQuery)->query != nullptr, true);
    out.CheckEqual("rc", answer.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    out.CheckEqual("message", answer.message.value_or("<none>"), "CIM_ERR_NOT_SUPPORTED");
    out.CheckEqual("delivered", static_cast<long long>(answer.result.items.size()), 0);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// The OEM library of the platform declines everything: a query is not
// supported, and a create of a class other than CIM_IndicationSubscription is
// refused by the provider's own code and delivers nothing.
TEST(PlatformHooks, DeclineSoTheProvidersOwnAnswersReachTheClient) {
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [](Output& out) {
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    CallResult query = Invoke(*session, Operation::kQuery);
    out.CheckEqual("query rc", query.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    out.CheckEqual("query message", query.message.value_or("<none>"), "CIM_ERR_NOT_SUPPORTED");
    CallResult create = Invoke(*session, Operation::kCreate);
    out.CheckEqual("create rc", create.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    out.CheckEqual("create delivered", static_cast<long long>(create.result.items.size()), 0);
    out.Check(!create.result.done, "create result not closed");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

}  // namespace
