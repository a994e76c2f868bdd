// The answers of the client library stand-ins: class hierarchy queries,
// path comparison and path parsing, from the object manager that owns the
// objects passed in, or the current one.
#include "client_support.h"

#include "internal.h"

namespace testcimom::clients {
namespace {

using detail::Kind;
using detail::Node;

// Each entry point first settles on an object manager, then has Failing count the call under the
// given function name, and then checks its arguments, runs the query or parse and wraps the result
// as a CMPI object. Because counting comes before the null checks, a call with unusable arguments
// still counts and can still meet an injected fault. Without an object manager nothing is counted
// and the call fails at once. Results are created in the object manager that was chosen, so that
// choice also decides who owns them.
ObjectManager::Impl* Current() {
  ObjectManager* om = ObjectManager::Current();
  return om ? &om->impl() : nullptr;
}

// The broker's own object manager wins over the current one, so a query made through a broker is
// counted and answered where that broker belongs.
ObjectManager::Impl* ForBroker(const CMPIBroker* broker) {
  ObjectManager::Impl* om = detail::FromBroker(broker);
  return om ? om : Current();
}

// Counts the call; true when an injected fault makes it fail.
bool Failing(ObjectManager::Impl* om, const char* function, CMPIStatus* rc = nullptr) {
  // The failure found here carries the code and message to report. Callers without a status to
  // fill leave rc null, and it is passed on to SetStatus like that.
  auto failure = om->Count(function);
  if (!failure) return false;
  detail::SetStatus(rc, om, failure->rc, failure->message);
  return true;
}

// No names still give a string array with zero elements, so a caller can tell "no classes" from a
// failed query, which gives null.
CMPIArray* NameArray(ObjectManager::Impl* om, const std::vector<std::string>& names) {
  std::vector<Value> elements;
  for (const auto& n : names) elements.push_back(Value::String(n));
  return detail::As<CMPIArray>(
      detail::NewArray(*om, Value::Array(CMPI_string, std::move(elements))));
}

// Query is a pointer to a member function of the object manager's Impl, the one thing in which the
// two class queries differ. With no status parameter, a failure shows as a null array whatever its
// cause.
template <class Query>
CMPIArray* ClassQuery(const char* function, const CMPIBroker* broker, const CMPIContext* context,
                      const char* className, const char* nameSpace, Query query) {
  return detail::Guarded(nullptr, [&]() -> CMPIArray* {
    ObjectManager::Impl* om = ForBroker(broker);
    if (!om || Failing(om, function)) return nullptr;
    bool bad = false;
    // The query does not use the context. The node is dropped and just the bad flag is kept, so
    // that a bad handle is refused.
    detail::Arg(context, Kind::Context, function, &bad);
    if (bad || !className || !nameSpace) return nullptr;
    std::vector<std::string> names;
    // The query takes the namespace before the class name, the reverse of this function's own
    // parameters. Both are strings, so the compiler would not notice a swap.
    if ((om->*query)(nameSpace, className, names) != CMPI_RC_OK) return nullptr;
    return NameArray(om, names);
  });
}

}  // namespace

CMPIArray* ChildClasses(const char* function, const CMPIBroker* broker, const CMPIContext* context,
                        const char* className, const char* nameSpace) {
  return ClassQuery(function, broker, context, className, nameSpace,
                    &ObjectManager::Impl::Children);
}

CMPIArray* RegisteredClasses(const char* function, const CMPIBroker* broker,
                             const CMPIContext* context, const char* className,
                             const char* nameSpace) {
  return ClassQuery(function, broker, context, className, nameSpace,
                    &ObjectManager::Impl::Registered);
}

int ComparePaths(const char* function, const CMPIObjectPath* a, const CMPIObjectPath* b) {
  // On an exception the paths count as different: "same" must be confirmed.
  try {
    // Both paths are resolved before the call is counted, because the counting object manager
    // comes from them: from a if it has a node, else from b, else the current one.
    Node* na = detail::Arg(a, Kind::ObjectPath, function);
    Node* nb = detail::Arg(b, Kind::ObjectPath, function);
    ObjectManager::Impl* om = na ? na->om : nb ? nb->om : Current();
    if (!om || Failing(om, function)) return 1;
    // Two null paths also compare as different. This test follows Failing, so such a call has been
    // counted by now.
    if (!na || !nb) return 1;
    const Path& pa = static_cast<detail::PathPayload*>(na->payload.get())->path;
    const Path& pb = static_cast<detail::PathPayload*>(nb->payload.get())->path;
    // Zero means equal, as with strcmp, so the result must not be read as a boolean "same".
    return pa == pb ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

// The text is wrapped as a string object without being parsed. Text that is no valid path is
// therefore accepted here and refused later by HandleToPath.
CMPIString* NewHandle(const char* function, const char* text, CMPIStatus* rc) {
  return detail::Guarded(rc, [&]() -> CMPIString* {
    ObjectManager::Impl* om = Current();
    if (!om) {
      detail::SetStatus(rc, nullptr, CMPI_RC_ERR_FAILED, "");
      return nullptr;
    }
    if (Failing(om, function, rc)) return nullptr;
    if (!text) {
      detail::SetStatus(rc, om, CMPI_RC_ERR_INVALID_PARAMETER, "no text");
      return nullptr;
    }
    detail::SetOk(rc);
    return detail::As<CMPIString>(detail::NewString(*om, text));
  });
}

CMPIObjectPath* HandleToPath(const char* function, const CMPIString* handle, CMPIStatus* rc) {
  return detail::Guarded(rc, [&]() -> CMPIObjectPath* {
    bool bad = false;
    // The handle is resolved before counting, since its node names the object manager to count in.
    // Its bad flag is kept for the choice of error code further down.
    Node* n = detail::Arg(handle, Kind::String, function, &bad);
    ObjectManager::Impl* om = n ? n->om : Current();
    if (!om) {
      detail::SetStatus(rc, nullptr, CMPI_RC_ERR_FAILED, "");
      return nullptr;
    }
    if (Failing(om, function, rc)) return nullptr;
    // The text is null either when there is no node or when the string object itself holds no
    // text; both end in the error below.
    const char* text = n ? static_cast<detail::StringPayload*>(n->payload.get())->text : nullptr;
    if (!text) {
      detail::SetStatus(rc, om, bad ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER,
                        "no string");
      return nullptr;
    }
    std::string why;
    auto path = ParsePathText(text, &why);
    if (!path) {
      detail::SetStatus(rc, om, CMPI_RC_ERR_INVALID_PARAMETER, why);
      return nullptr;
    }
    detail::SetOk(rc);
    return detail::As<CMPIObjectPath>(detail::NewPath(*om, std::move(*path)));
  });
}

CMPIObjectPath* ParseText(const char* function, const char* text, char** msg) {
  // Messages are constant texts, as the object manager's core library gives them.
  auto fail = [msg](const char* why) -> CMPIObjectPath* {
    // The caller gets a pointer to a string literal, so it must neither free nor write to it. On
    // success msg is left untouched, so the returned path is what tells the outcome.
    if (msg) *msg = const_cast<char*>(why);
    return nullptr;
  };
  return detail::Guarded(nullptr, [&]() -> CMPIObjectPath* {
    ObjectManager::Impl* om = Current();
    if (!om) return fail("No object manager");
    if (Failing(om, function)) return fail("Injected fault");
    if (!text) return fail("No object path text");
    auto path = ParsePathText(text);
    if (!path) return fail("Invalid object path text");
    return detail::As<CMPIObjectPath>(detail::NewPath(*om, std::move(*path)));
  });
}

}  // namespace testcimom::clients
