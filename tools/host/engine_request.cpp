// Preparing and running one request of the provider's exported engine as an
// outside component does.
#include "engine_request.h"

#include <cmpift.h>
#include <cmpimacs.h>

#include <array>
#include <atomic>

#include "support/text.h"
#include "testcimom/cmpi_bridge.h"

namespace host {
namespace {

// Looks up the provider library's exported functions and globals, fills an AssocRequest and runs
// the engine on it. RunEngineCall is the whole path: it finds the symbols, opens a
// testcimom::Request, prepares an EngineRequest, runs it if it is runnable and copies what was
// left behind into an EngineOutcome. The AssocRequest holds raw pointers into members of its
// EngineRequest, so that object must outlive the engine call and the reading of the results.
// ShapeOf turns an operation into the flags and the choice of arguments that Prepare applies.
struct OperationWord {
  std::string_view word;
  EngineOperation operation;
};

constexpr std::array<OperationWord, 7> kOperationWords{{
    {"ain", EngineOperation::AssociatorNames},
    {"ai", EngineOperation::Associators},
    {"rin", EngineOperation::ReferenceNames},
    {"ri", EngineOperation::References},
    {"ein", EngineOperation::EnumInstanceNames},
    {"ei", EngineOperation::EnumInstances},
    {"gi", EngineOperation::GetInstance},
}};

// The request fields of each operation, as the provider's own MI functions
// set them.
struct Shape {
  unsigned char code;
  // An int flag, 1 for ain, ai, rin and ri and 0 for the three instance operations.
  // IsInstanceOperation and the copying of the result class both depend on it.
  int isAssociationCall;
  int matchPath;
  int namesOnly;
  // The three takes... fields are not copied into the request. They decide which caller arguments
  // Prepare passes on; an argument the operation does not take is dropped without an error, so its
  // request field stays null.
  bool takesRole;
  bool takesResultRole;
  bool takesPropertyList;
};

Shape ShapeOf(EngineOperation operation) {
  switch (operation) {
    case EngineOperation::AssociatorNames:
      return {ASSOC_OP_ASSOCIATOR_NAMES, 1, 0, 1, true, true, false};
    case EngineOperation::Associators:
      return {ASSOC_OP_ASSOCIATORS, 1, 0, 0, true, true, true};
    case EngineOperation::ReferenceNames:
      return {ASSOC_OP_REFERENCE_NAMES, 1, 1, 1, true, false, false};
    case EngineOperation::References:
      return {ASSOC_OP_REFERENCES, 1, 1, 0, true, false, true};
    case EngineOperation::EnumInstanceNames:
      return {ASSOC_OP_ENUM_INSTANCE_NAMES, 0, 0, 1, false, false, false};
    case EngineOperation::EnumInstances:
      return {ASSOC_OP_ENUM_INSTANCES, 0, 0, 0, false, false, true};
    case EngineOperation::GetInstance:
      return {ASSOC_OP_GET_INSTANCE, 0, 1, 0, false, false, true};
  }
  // Reached only for a value outside the enumerators; it then gets the same shape as
  // AssociatorNames.
  return {ASSOC_OP_ASSOCIATOR_NAMES, 1, 0, 1, true, true, false};
}

template <typename T>
bool Look(const halvet::scenario::ProviderSession& session, const char* name, T& out,
          std::string* error) {
  // The one untyped symbol lookup serves both data and function pointers. The type comes from the
  // EngineSymbols field passed as `out`, so a field declared with the wrong signature would still
  // compile here.
  out = reinterpret_cast<T>(session.Symbol<void>(name));
  if (out != nullptr) return true;
  if (error != nullptr) *error = std::string("the provider library has no ") + name;
  return false;
}

const char* OrNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

}  // namespace

const char* EngineOperationWord(EngineOperation operation) {
  for (const OperationWord& entry : kOperationWords) {
    // The words are string literals, so data() is null-terminated and can be returned as a C
    // string that stays valid for the whole run.
    if (entry.operation == operation) return entry.word.data();
  }
  return "?";
}

bool IsInstanceOperation(EngineOperation operation) {
  return ShapeOf(operation).isAssociationCall == 0;
}

std::optional<EngineSymbols> EngineSymbols::Find(const halvet::scenario::ProviderSession& session,
                                                 std::string* error) {
  EngineSymbols s;
  // The chain stops at the first failed lookup, which is why the error names just one symbol.
  if (!Look(session, "g_Association", s.table, error) ||
      !Look(session, "g_Association_Count", s.tableCount, error) ||
      !Look(session, "validClass", s.validClass, error) ||
      !Look(session, "GetGlobalStructure", s.getGlobalStructure, error) ||
      !Look(session, "Map_Class", s.mapClass, error) ||
      !Look(session, "GetCurrentPropertyList", s.getCurrentPropertyList, error) ||
      !Look(session, "get_association_data", s.getAssociationData, error) ||
      !Look(session, "FreeDBData", s.freeDBData, error) ||
      !Look(session, "GetAssociatedInstances", s.getAssociatedInstances, error)) {
    return std::nullopt;
  }
  return s;
}

EngineRequest::EngineRequest(const EngineSymbols& symbols, testcimom::Request& request)
    : symbols_(symbols), call_(request) {}

// Also runs after a failed Prepare. The rows stay null with count 0 until the selection, so a
// request that stopped earlier frees nothing. The symbols are held by reference and must still
// exist here.
EngineRequest::~EngineRequest() {
  // The placed rows are copies of the selected ones and own nothing.
  if (rows_ != nullptr || rowCount_ != 0) symbols_.freeDBData(&rows_, rowCount_);
}

bool EngineRequest::Prepare(std::string_view path, const EngineArguments& arguments,
                            std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  testcimom::ObjectManager& om = call_.Manager();
  std::string why;
  CMPIObjectPath* objectPath = om.ParsePath(path, &why);
  if (objectPath == nullptr)
    return fail("cannot read object path '" + std::string(path) + "': " + why);

  // 1. The global definition table, built once.
  if (arguments.buildTable && symbols_.getGlobalStructure(symbols_.table) != 0) {
    return fail("GetGlobalStructure found no definitions");
  }
  // 2. The association class and its index.
  std::string assocClass = arguments.assocClass;
  // Only instance operations fall back to the class of the path. For an association operation the
  // path names an endpoint object, so an empty association class stays empty.
  if (assocClass.empty() && IsInstanceOperation(arguments.operation)) {
    assocClass = testcimom::ToModel(objectPath).className;
  }
  // A given record index bypasses Map_Class entirely and is not checked against the table here;
  // the range test before the property slots are copied takes care of that use.
  const int index =
      arguments.recordIndex ? *arguments.recordIndex : symbols_.mapClass(assocClass.c_str());

  // 3. The record, filled as the provider's MI functions fill theirs.
  const Shape shape = ShapeOf(arguments.operation);
  request_ = AssocRequest{};
  status_ = {CMPI_RC_OK, nullptr};
  request_.broker = om.Broker();
  request_.context = call_.Context();
  request_.result = call_.Result();
  request_.objectPath = objectPath;
  // Points at this object's own member, as the role and property list pointers below do. A copied
  // EngineRequest would still point into the first one, so copying is deleted.
  request_.status = &status_;
  request_.recordIndex = index;
  request_.isAssociationCall = shape.isAssociationCall;
  request_.matchPath = shape.matchPath;
  request_.namesOnly = shape.namesOnly;
  request_.operation = shape.code;
  // The texts are copied into members first, because the request keeps only their c_str() pointers
  // and the caller's arguments need not live as long.
  if (shape.takesRole) role_ = arguments.role;
  if (shape.takesResultRole) resultRole_ = arguments.resultRole;
  request_.role = OrNull(role_);
  request_.resultRole = OrNull(resultRole_);
  if (shape.takesPropertyList && arguments.propertyList) {
    propertyNames_ = *arguments.propertyList;
    // Pointers are taken only once the whole name vector is in place; growing it later could move
    // the strings and leave them dangling. The closing null marks the end, so an empty list
    // becomes an array holding just null, which differs from no list at all.
    for (const std::string& name : propertyNames_) propertyList_.push_back(name.c_str());
    propertyList_.push_back(nullptr);
    request_.propertyList = propertyList_.data();
  }
  // Instance operations leave this unset, so Run passes a null result class for them.
  if (shape.isAssociationCall != 0) resultClass_ = arguments.resultClass;
  halvet::CopyFixed(request_.className, assocClass.c_str());

  // 4. The definition rows of the class. The pairing layer takes the plugin
  // from the first row and the delivery layer reads the row at the index, so
  // the class's row is placed at both (and every place between). Class names
  // compare in any letter case, as in the provider's own queries.
  const std::string query =
      "SELECT * FROM association WHERE ClassName = " + halvet::QuoteSqlLiteral(assocClass) +
      " COLLATE NOCASE";
  if (symbols_.getAssociationData(&rows_, query.c_str(), &rowCount_) != 0) {
    return fail("get_association_data failed for class '" + assocClass + "'");
  }
  // With 2 rows and index 4, five copies of the second row are placed, so records[0] and
  // records[4] hold the same definition. With no rows or a negative index there is nothing to
  // place, and the selected rows are used as they are.
  if (rowCount_ > 0 && index >= 0) {
    placed_.assign(static_cast<std::size_t>(index) + 1, rows_[rowCount_ - 1]);
    request_.records = placed_.data();
  } else {
    request_.records = rows_;
  }

  // 5. The property slots of the entry.
  runnable_ = true;
  // An index of -1, one at or past the count, or a table not yet built skips the slot copy and
  // leaves the request runnable. With a count of 7, indexes 0 to 6 pass.
  const bool indexInTable =
      index >= 0 && index < *symbols_.tableCount && *symbols_.table != nullptr;
  if (indexInTable && symbols_.getCurrentPropertyList(&request_, index) != 0) runnable_ = false;
  // True even when the slots were refused: the request then holds an error pair worth reading, and
  // Runnable() tells the two cases apart.
  return true;
}

int EngineRequest::Run() { return symbols_.getAssociatedInstances(&request_, resultClass()); }

EngineOutcome RunEngineCall(halvet::scenario::ProviderSession& session, std::string_view path,
                            const EngineArguments& arguments, const EngineCallOptions& options) {
  EngineOutcome outcome;
  std::optional<EngineSymbols> symbols = EngineSymbols::Find(session, &outcome.setupError);
  if (!symbols) return outcome;
  testcimom::Request call(session.Manager());
  call.SetInvocationFlags(options.invocationFlags);
  // Declared after the symbols and the call, so it is destroyed before them; its destructor still
  // calls through the symbols.
  EngineRequest engine(*symbols, call);
  if (!engine.Prepare(path, arguments, &outcome.setupError)) return outcome;
  AssocRequest& request = engine.request();
  outcome.index = request.recordIndex;
  if (engine.Runnable()) {
    if (options.beforeRun) options.beforeRun(call, engine);
    outcome.called = true;
    outcome.rc = options.run ? options.run(engine) : engine.Run();
    if (options.afterRun) options.afterRun(call, engine);
  }
  // Done even when the engine was not called, and before the recorded result is read, so that the
  // record includes the closing.
  if (options.closeResult) CMReturnDone(request.result);
  outcome.errorCode = request.errorCode;
  // Copied into the outcome as a string, since the request ends with this function.
  if (request.errorMessage != nullptr) outcome.errorMessage = request.errorMessage;
  outcome.statusRc = engine.status().rc;
  outcome.result = call.Recorded();
  outcome.farEndEmpty = request.resultClassList == nullptr && request.resultClassCount == 0;
  outcome.invocationFlags = call.ContextEntry("CMPIInvocationFlags");
  // Requests on other threads may raise the flag meanwhile (atomically).
  outcome.validClass =
      std::atomic_ref<unsigned char>(*symbols->validClass).load(std::memory_order_relaxed);
  return outcome;
}

}  // namespace host
