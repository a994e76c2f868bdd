// The readers over broker answers, on hand-made CMPI objects with small
// function tables: what each reads from a sound object, that a missing
// object, handle, table or function reads as nothing without a call, and how
// values of every state and type read.
#include <cmpidt.h>
#include <cmpift.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/cmpi_read.h"

namespace cmpi_read_test {
namespace {

namespace cmpi = halvet::cmpi;

// Calls into the hand-made function tables since the fixture began.
int calls = 0;

// A status rc no call gives: a status that still holds it was left alone.
constexpr CMPIrc kUntouched = static_cast<CMPIrc>(99);

// A caller may come without a status block, so null is skipped. Otherwise the whole block is
// replaced, which also clears its message.
void SetRc(CMPIStatus* status, CMPIrc rc) {
  if (status != nullptr) *status = {rc, nullptr};
}

// The handle of a hand-made string is the character pointer itself, so a cast gives the text. The
// count matters more than the answer: a reader that goes through getCharPtr, instead of reading
// hdl, shows up as an extra call.
const char* StringChars(const CMPIString* text, CMPIStatus* status) {
  ++calls;
  SetRc(status, CMPI_RC_OK);
  return static_cast<const char*>(text->hdl);
}

// The table starts zeroed, so every function not set here is a null pointer.
CMPIStringFT StringTable() {
  CMPIStringFT table{};
  table.ftVersion = CMPICurrentVersion;
  table.getCharPtr = StringChars;
  return table;
}
// Strings keep only the address of this table, so it has to outlive them; at namespace scope it
// does.
const CMPIStringFT kStringTable = StringTable();

// The characters are not copied, so the text must outlive the string; the string literals passed
// here do. The cast is needed because the handle is not const, though nothing writes through it.
CMPIString String(const char* text) { return {const_cast<char*>(text), &kStringTable}; }

// Strings whose handle or table is missing.
CMPIString noHandleString{nullptr, &kStringTable};
// The handle does lead to characters, so a reader that checks only the handle would answer "lost"
// instead of nothing.
CMPIString noTableString{const_cast<char*>("lost"), nullptr};

// State 0, the default, marks a value that is present and good. Cases pass CMPI_nullValue,
// CMPI_notFound or CMPI_badValue to spoil an otherwise readable value, or CMPI_keyValue to mark it
// as a key.
CMPIData Data(CMPIType type, CMPIValue value, CMPIValueState state = 0) {
  CMPIData data{};
  data.type = type;
  data.state = state;
  data.value = value;
  return data;
}

// The same type and state are spelled out in ReaderCases as what a key or property read gives for
// a broken object, so the two have to change together.
CMPIData NotFound() { return Data(CMPI_null, CMPIValue{}, CMPI_notFound); }

// What a hand-made path or instance answers; its hdl points here.
struct Answers {
  // The pointers here are borrowed, not owned. Null is a valid answer: the table function then
  // returns a null object along with the status.
  CMPIString* className = nullptr;
  CMPIString* nameSpace = nullptr;
  // One list serves both kinds of lookup, because the world's path and instance share one Answers.
  std::vector<std::pair<std::string, CMPIData>> values;  // keys or properties
  CMPIObjectPath* path = nullptr;                        // getObjectPath
  CMPIrc rc = CMPI_RC_OK;                                // the status of every call
  // With false, whatever rc a test finds afterwards must have been put there by the reader, not by
  // these functions.
  bool setsStatus = true;  // false: the calls leave the status as it came
};

// The call is counted before the handle is looked at, so a call on an object without a handle is
// still noticed. Such a call returns null and leaves the status alone, which lets the test fail on
// its count instead of crashing.
const Answers* AnswersOf(const void* hdl, CMPIStatus* status) {
  ++calls;
  const auto* answers = static_cast<const Answers*>(hdl);
  if (answers != nullptr && answers->setsStatus) SetRc(status, answers->rc);
  return answers;
}

// The first entry with the name wins. The value is returned as stored, whatever its state, since
// judging the state is the reader's task.
CMPIData ValueOf(const Answers* answers, const char* name, CMPIStatus* status) {
  if (answers == nullptr) return NotFound();
  for (const auto& [key, value] : answers->values) {
    if (key == name) return value;
  }
  // AnswersOf has already stored its rc by now, so a missing name overrides it: with an emptied
  // list the status goes from CMPI_RC_OK to CMPI_RC_ERR_NO_SUCH_PROPERTY. This write does not look
  // at setsStatus.
  SetRc(status, CMPI_RC_ERR_NO_SUCH_PROPERTY);
  return NotFound();
}

CMPIString* PathClassName(const CMPIObjectPath* op, CMPIStatus* status) {
  const Answers* answers = AnswersOf(op->hdl, status);
  return answers != nullptr ? answers->className : nullptr;
}
CMPIString* PathNameSpace(const CMPIObjectPath* op, CMPIStatus* status) {
  const Answers* answers = AnswersOf(op->hdl, status);
  return answers != nullptr ? answers->nameSpace : nullptr;
}
// AnswersOf runs first, as an argument, so it counts the call and sets the general rc before
// ValueOf may replace that rc with "no such property".
CMPIData PathKey(const CMPIObjectPath* op, const char* name, CMPIStatus* status) {
  return ValueOf(AnswersOf(op->hdl, status), name, status);
}
CMPIData InstanceProperty(const CMPIInstance* inst, const char* name, CMPIStatus* status) {
  return ValueOf(AnswersOf(inst->hdl, status), name, status);
}
// The path returned is one the world owns; the caller gets a borrowed pointer that is valid as
// long as the world is.
CMPIObjectPath* InstancePath(const CMPIInstance* inst, CMPIStatus* status) {
  const Answers* answers = AnswersOf(inst->hdl, status);
  return answers != nullptr ? answers->path : nullptr;
}

// The version is set even when the functions are left out, so the empty table differs from the
// full one only in its null function pointers. A reader has to check the function itself, not just
// the table.
CMPIObjectPathFT PathTable(bool withFunctions) {
  CMPIObjectPathFT table{};
  table.ftVersion = CMPICurrentVersion;
  if (!withFunctions) return table;
  table.getClassName = PathClassName;
  table.getNameSpace = PathNameSpace;
  table.getKey = PathKey;
  return table;
}
CMPIInstanceFT InstanceTable(bool withFunctions) {
  CMPIInstanceFT table{};
  table.ftVersion = CMPICurrentVersion;
  if (!withFunctions) return table;
  table.getProperty = InstanceProperty;
  table.getObjectPath = InstancePath;
  return table;
}
// Worlds store the addresses of these tables, and every world shares them, so they are const and
// live for the whole run.
const CMPIObjectPathFT kPathTable = PathTable(true);
const CMPIObjectPathFT kEmptyPathTable = PathTable(false);
const CMPIInstanceFT kInstanceTable = InstanceTable(true);
const CMPIInstanceFT kEmptyInstanceTable = InstanceTable(false);

// How the path and the instance a reader is given are broken.
enum class Defect { kSound, kNoObject, kNoHandle, kNoTable, kNoFunctions };

// The result becomes the tail of a test name, so each one must be distinct and made of letters and
// digits only, as googletest requires. A new defect needs its own case here and in World::Break.
const char* NameOf(Defect defect) {
  switch (defect) {
    case Defect::kSound:
      return "Sound";
    case Defect::kNoObject:
      return "NoObject";
    case Defect::kNoHandle:
      return "NoHandle";
    case Defect::kNoTable:
      return "NoTable";
    case Defect::kNoFunctions:
      return "NoFunctions";
  }
  return "?";
}
void PrintTo(Defect defect, std::ostream* out) { *out << NameOf(defect); }

// A fan's path and instance (class CIM_Fan in root/cimv2, key Name "fan1",
// key Antecedent a reference to a far path of class CIM_Far), broken as told.
class World {
 public:
  // The count restarts here, so a test must build its world before the first read and must not
  // build a second one before it checks the count.
  explicit World(Defect defect = Defect::kSound) {
    calls = 0;
    far_ = {&farAnswers_, &kPathTable};
    // Path and instance point at the same Answers, so one change through answers() affects what
    // both give.
    path_ = {&answers_, &kPathTable};
    instance_ = {&answers_, &kInstanceTable};
    CMPIValue ref{};
    ref.ref = &far_;
    CMPIValue chars{};
    chars.chars = const_cast<char*>("fan1");
    CMPIValue string{};
    string.string = &name_;
    // "Name" and "Label" hold the same text in the two forms a text can take, plain characters and
    // a CMPIString. A key read and a property read therefore differ only in the type number they
    // report.
    answers_.values = {{"Name", Data(CMPI_chars, chars)},
                       {"Antecedent", Data(CMPI_ref, ref)},
                       {"Label", Data(CMPI_string, string)}};
    answers_.className = &className_;
    answers_.nameSpace = &nameSpace_;
    // The instance answers with the far path, not with path_, so Describe can tell a path that
    // came from the call from any other.
    answers_.path = &far_;
    farAnswers_.className = &farClassName_;
    farAnswers_.nameSpace = &nameSpace_;
    // The defect comes last, because the assignments above would otherwise repair it.
    Break(defect);
  }
  // Path, instance and answers point at members of this same object; a copy would still point into
  // the world it was copied from.
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const CMPIObjectPath* path() const { return pathGiven_; }
  const CMPIInstance* instance() const { return instanceGiven_; }
  // Changes made here after construction take effect at once, since the handles point at this
  // object.
  Answers& answers() { return answers_; }
  CMPIObjectPath& farPath() { return far_; }

  // "far", "none" or "other" for a path a reader handed out.
  std::string Describe(const CMPIObjectPath* given) const {
    // Paths are compared by address, not by content, so only the very object the broker answered
    // with counts as "far".
    if (given == nullptr) return "none";
    return given == &far_ ? "far" : "other";
  }

 private:
  // Only the objects handed to the reader are spoiled; the answers and the far path stay sound. A
  // reader that skipped a check would thus either be counted as calling or crash, not quietly find
  // nothing.
  void Break(Defect defect) {
    switch (defect) {
      case Defect::kSound:
        return;
      case Defect::kNoObject:
        // path_ and instance_ stay intact here; only the pointers given to the reader become null.
        pathGiven_ = nullptr;
        instanceGiven_ = nullptr;
        return;
      case Defect::kNoHandle:
        path_.hdl = nullptr;
        instance_.hdl = nullptr;
        return;
      case Defect::kNoTable:
        path_.ft = nullptr;
        instance_.ft = nullptr;
        return;
      case Defect::kNoFunctions:
        path_.ft = &kEmptyPathTable;
        instance_.ft = &kEmptyInstanceTable;
        return;
    }
  }

  CMPIString className_ = String("CIM_Fan");
  CMPIString nameSpace_ = String("root/cimv2");
  CMPIString name_ = String("fan1");
  CMPIString farClassName_ = String("CIM_Far");
  Answers answers_;
  Answers farAnswers_;
  CMPIObjectPath far_{};
  CMPIObjectPath path_{};
  CMPIInstance instance_{};
  // These start at the sound objects, and only Defect::kNoObject changes them. Readers are given
  // these pointers, not the addresses of path_ and instance_.
  const CMPIObjectPath* pathGiven_ = &path_;
  const CMPIInstance* instanceGiven_ = &instance_;
};

// Building a std::string from a null pointer is undefined, so null gets a word of its own. No case
// may use "none" as a real text, or the two would look alike.
std::string Text(const char* text) { return text != nullptr ? text : "none"; }

// The text is added only when TextOf can read it, so the KeyOf and PropertyOf rows depend on
// TextOf too. A sound "Name" reads as its type number, state 0 and fan1; a missing value ends
// after the state.
std::string Describe(const CMPIData& data) {
  std::string text = "type " + std::to_string(data.type) + " state " + std::to_string(data.state);
  if (const char* chars = cmpi::TextOf(data)) text += " " + std::string(chars);
  return text;
}

// One reader over the world's path or instance; it answers what it read and
// the rc its status then holds (kUntouched when the status was left alone).
struct ReaderCase {
  const char* name;
  // The row picks path or instance from the world itself, so one test body serves both kinds of
  // reader. The status may be null and is passed on as it is.
  std::function<std::string(World&, CMPIStatus*)> read;
  std::string sound;   // what it reads from a sound object, with one call
  std::string broken;  // what it reads from any broken one, without a call
  // The rc a broken object leaves: "no such property" from the key and
  // property reads, the status as it came from the others.
  CMPIrc brokenRc = kUntouched;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

std::vector<ReaderCase> ReaderCases() {
  // The numbers are taken from the CMPI constants, so the expected texts hold whatever values the
  // header gives them.
  const std::string chars = "type " + std::to_string(CMPI_chars) + " state 0 fan1";
  const std::string string = "type " + std::to_string(CMPI_string) + " state 0 fan1";
  const std::string missing =
      "type " + std::to_string(CMPI_null) + " state " + std::to_string(CMPI_notFound);
  return {
      {"ClassNameOf", [](World& w, CMPIStatus* s) { return Text(cmpi::ClassNameOf(w.path(), s)); },
       "CIM_Fan", "none"},
      {"NameSpaceOf", [](World& w, CMPIStatus* s) { return Text(cmpi::NameSpaceOf(w.path(), s)); },
       "root/cimv2", "none"},
      {"PathOf", [](World& w, CMPIStatus* s) { return w.Describe(cmpi::PathOf(w.instance(), s)); },
       "far", "none"},
      {"ReferenceKey",
       [](World& w, CMPIStatus* s) {
         return w.Describe(cmpi::ReferenceKey(w.path(), "Antecedent", s));
       },
       "far", "none"},
      {"KeyOf", [](World& w, CMPIStatus* s) { return Describe(cmpi::KeyOf(w.path(), "Name", s)); },
       chars, missing, CMPI_RC_ERR_NO_SUCH_PROPERTY},
      {"PropertyOf",
       [](World& w, CMPIStatus* s) { return Describe(cmpi::PropertyOf(w.instance(), "Label", s)); },
       string, missing, CMPI_RC_ERR_NO_SUCH_PROPERTY},
  };
}

using ReaderParam = std::tuple<ReaderCase, Defect>;

class ObjectReaders : public testing::TestWithParam<ReaderParam> {};

// The test name parameter pairs one reader with one defect. Only the sound world may be called;
// for the others the reader has to find the defect before it touches the function table.
TEST_P(ObjectReaders, ReadASoundObjectOnceAndABrokenOneNever) {
  const auto& [c, defect] = GetParam();
  World world(defect);
  // Starting from kUntouched separates a status that was left alone from one that was set to
  // CMPI_RC_OK.
  CMPIStatus status{kUntouched, nullptr};
  const std::string read = c.read(world, &status);
  if (defect == Defect::kSound) {
    EXPECT_EQ(read, c.sound);
    EXPECT_EQ(status.rc, CMPI_RC_OK);
    // The text was already turned into a std::string by now, so fetching it through getCharPtr
    // would have made this 2.
    EXPECT_EQ(calls, 1) << "the characters of a string are read from its handle, without a call";
    return;
  }
  EXPECT_EQ(read, c.broken);
  EXPECT_EQ(status.rc, c.brokenRc);
  EXPECT_EQ(calls, 0) << "a broken object was called";
  // Without a status block the reader answers the same.
  EXPECT_EQ(c.read(world, nullptr), c.broken);
  EXPECT_EQ(calls, 0);
}

// Six readers times five defects give 30 tests.
INSTANTIATE_TEST_SUITE_P(Readers, ObjectReaders,
                         testing::Combine(testing::ValuesIn(ReaderCases()),
                                          testing::Values(Defect::kSound, Defect::kNoObject,
                                                          Defect::kNoHandle, Defect::kNoTable,
                                                          Defect::kNoFunctions)),
                         [](const testing::TestParamInfo<ReaderParam>& test) {
                           // The two parts are joined without a separator, for example
                           // KeyOfNoTable, because googletest takes only plain names, and each
                           // pair must give a different one.
                           return std::string(std::get<0>(test.param).name) +
                                  NameOf(std::get<1>(test.param));
                         });

// What the broker answers a sound path or instance with, and what the reader
// makes of it.
struct AnswerCase {
  const char* name;
  // Runs on a sound world that is already wired up, before the read.
  std::function<void(World&)> answer;  // changes what the world answers
  std::function<std::string(World&, CMPIStatus*)> read;
  std::string expected;
  // This is checked apart from the text, because a reader can answer "none" while the broker's
  // call itself succeeded.
  CMPIrc rc;  // in the status afterwards
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

std::string ClassName(World& w, CMPIStatus* s) { return Text(cmpi::ClassNameOf(w.path(), s)); }
std::string FarEnd(World& w, CMPIStatus* s) {
  return w.Describe(cmpi::ReferenceKey(w.path(), "Antecedent", s));
}
std::string FarPath(World& w, CMPIStatus* s) { return w.Describe(cmpi::PathOf(w.instance(), s)); }

// Only an entry that already exists is overwritten. An unknown name changes nothing and reports
// nothing, so a case has to use one of the keys the World constructor sets.
void SetKey(World& w, const char* name, CMPIData data) {
  for (auto& [key, value] : w.answers().values) {
    if (key == name) value = data;
  }
}

// A null path is allowed and gives a reference that claims to be good but leads nowhere.
CMPIData RefTo(CMPIObjectPath* path, CMPIValueState state = 0) {
  CMPIValue value{};
  value.ref = path;
  return Data(CMPI_ref, value, state);
}

// The rows fall into three groups: the broker refuses, the broker succeeds but hands out something
// unusable, or the broker leaves the status unset. In the second group "none" comes with
// CMPI_RC_OK, so callers must test the result and not rely on the rc alone.
std::vector<AnswerCase> AnswerCases() {
  return {
      {"ClassNameRefused",
       [](World& w) {
         // A null answer and a failing rc go together here; the reader must pass the broker's rc
         // on unchanged.
         w.answers().className = nullptr;
         w.answers().rc = CMPI_RC_ERR_FAILED;
       },
       ClassName, "none", CMPI_RC_ERR_FAILED},
      {"ClassNameWithoutHandle", [](World& w) { w.answers().className = &noHandleString; },
       ClassName, "none", CMPI_RC_OK},
      {"ClassNameWithoutTable", [](World& w) { w.answers().className = &noTableString; }, ClassName,
       "none", CMPI_RC_OK},
      {"PathRefused",
       [](World& w) {
         w.answers().path = nullptr;
         w.answers().rc = CMPI_RC_ERR_NOT_FOUND;
       },
       FarPath, "none", CMPI_RC_ERR_NOT_FOUND},
      {"PathWithoutHandle", [](World& w) { w.farPath().hdl = nullptr; }, FarPath, "none",
       CMPI_RC_OK},
      {"PathWithoutTable", [](World& w) { w.farPath().ft = nullptr; }, FarPath, "none", CMPI_RC_OK},
      {"ReferenceKeyMissing", [](World& w) { w.answers().values.clear(); }, FarEnd, "none",
       CMPI_RC_ERR_NO_SUCH_PROPERTY},
      {"ReferenceKeyOfAnotherType",
       [](World& w) {
         // A string whose pointer is the far path: never taken for a path.
         CMPIValue value{};
         // CMPIValue is a union, so the pointer stored as ref is also what a read as string would
         // see. Only the type tells the reader that this is no path, though the pointer itself is
         // a perfectly usable one.
         value.ref = &w.farPath();
         SetKey(w, "Antecedent", Data(CMPI_string, value));
       },
       FarEnd, "none", CMPI_RC_OK},
      {"ReferenceKeyNull",
       [](World& w) { SetKey(w, "Antecedent", RefTo(&w.farPath(), CMPI_nullValue)); }, FarEnd,
       "none", CMPI_RC_OK},
      {"ReferenceKeyToAPathWithoutHandle", [](World& w) { w.farPath().hdl = nullptr; }, FarEnd,
       "none", CMPI_RC_OK},
      {"KeyReadWithAStatusTheBrokerLeavesAlone", [](World& w) { w.answers().setsStatus = false; },
       [](World& w, CMPIStatus* s) { return Text(cmpi::TextOf(cmpi::KeyOf(w.path(), "Name", s))); },
       "fan1", CMPI_RC_OK},
      {"PropertyReadWithAStatusTheBrokerLeavesAlone",
       [](World& w) { w.answers().setsStatus = false; },
       [](World& w, CMPIStatus* s) {
         // The status went in as kUntouched and the broker wrote nothing, so the CMPI_RC_OK
         // expected here has to come from the reader.
         return Text(cmpi::TextOf(cmpi::PropertyOf(w.instance(), "Label", s)));
       },
       "fan1", CMPI_RC_OK},
  };
}

class BrokerAnswers : public testing::TestWithParam<AnswerCase> {};

// The world is sound when built, so the outcome depends only on the one change the case makes.
TEST_P(BrokerAnswers, AreCheckedBeforeUse) {
  const AnswerCase& c = GetParam();
  World world;
  c.answer(world);
  CMPIStatus status{kUntouched, nullptr};
  EXPECT_EQ(c.read(world, &status), c.expected);
  EXPECT_EQ(status.rc, c.rc);
}

INSTANTIATE_TEST_SUITE_P(Readers, BrokerAnswers, testing::ValuesIn(AnswerCases()),
                         [](const testing::TestParamInfo<AnswerCase>& test) {
                           return std::string(test.param.name);
                         });

// Values as getKey and getProperty hand them out.
CMPIString soundString = String("text");

CMPIValue Chars(const char* text) {
  CMPIValue value{};
  value.chars = const_cast<char*>(text);
  return value;
}
// Only the pointer is kept. The cases are built when the tests are registered and used later, so
// the strings they point at sit at namespace scope.
CMPIValue StringValue(CMPIString* text) {
  CMPIValue value{};
  value.string = text;
  return value;
}

struct TextCase {
  const char* name;
  CMPIData data;
  // No value means a null pointer is expected. That is different from an empty text: EmptyChars
  // has to give a pointer to "", not null.
  std::optional<std::string> text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

std::vector<TextCase> TextCases() {
  // The union holds the number 2 where a text would hold its pointer, so a reader that ignored the
  // type would follow a meaningless address.
  CMPIValue number{};
  number.uint16 = 2;
  return {
      {"Chars", Data(CMPI_chars, Chars("text")), "text"},
      {"EmptyChars", Data(CMPI_chars, Chars("")), ""},
      {"NoChars", Data(CMPI_chars, Chars(nullptr)), std::nullopt},
      {"String", Data(CMPI_string, StringValue(&soundString)), "text"},
      {"NoString", Data(CMPI_string, StringValue(nullptr)), std::nullopt},
      {"StringWithoutHandle", Data(CMPI_string, StringValue(&noHandleString)), std::nullopt},
      {"StringWithoutTable", Data(CMPI_string, StringValue(&noTableString)), std::nullopt},
      {"NullChars", Data(CMPI_chars, Chars("text"), CMPI_nullValue), std::nullopt},
      {"NotFoundChars", Data(CMPI_chars, Chars("text"), CMPI_notFound), std::nullopt},
      {"BadChars", Data(CMPI_chars, Chars("text"), CMPI_badValue), std::nullopt},
      {"NullString", Data(CMPI_string, StringValue(&soundString), CMPI_nullValue), std::nullopt},
      {"NotFoundString", Data(CMPI_string, StringValue(&soundString), CMPI_notFound), std::nullopt},
      {"BadString", Data(CMPI_string, StringValue(&soundString), CMPI_badValue), std::nullopt},
      {"KeyChars", Data(CMPI_chars, Chars("text"), CMPI_keyValue), "text"},
      {"Integer", Data(CMPI_uint16, number), std::nullopt},
      // Values that hold a pointer, read as if they were texts, would be wrong.
      {"StringArray", Data(CMPI_stringA, StringValue(&soundString)), std::nullopt},
      {"CharsArray", Data(CMPI_charsA, Chars("text")), std::nullopt},
      {"Reference", Data(CMPI_ref, StringValue(&soundString)), std::nullopt},
  };
}

class TextReader : public testing::TestWithParam<TextCase> {};

TEST_P(TextReader, ReadsCharsAndStringsOnly) {
  const TextCase& c = GetParam();
  // No world is built in this test, so the count has to be reset by hand.
  calls = 0;
  const char* text = cmpi::TextOf(c.data);
  if (!c.text) {
    // The message is streamed only when the check fails, and then the text is not null.
    EXPECT_EQ(text, nullptr) << text;
  } else {
    // A fatal check, because the next line would build a std::string from a null pointer.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), *c.text);
  }
  EXPECT_EQ(calls, 0) << "a string's characters are read from its handle";
}

INSTANTIATE_TEST_SUITE_P(Readers, TextReader, testing::ValuesIn(TextCases()),
                         [](const testing::TestParamInfo<TextCase>& test) {
                           return std::string(test.param.name);
                         });

struct Uint16Case {
  const char* name;
  CMPIData data;
  std::optional<std::uint16_t> value;
};

void PrintTo(const Uint16Case& c, std::ostream* out) { *out << c.name; }

// T is deduced from the member and from the number, and both must agree exactly. That is why the
// cases write CMPISint8{-2} and not a bare -2, which would be an int.
template <typename T>
CMPIValue Integer(T CMPIValue::*member, T number) {
  CMPIValue value{};
  value.*member = number;
  return value;
}

// Wider integers lose their upper bits: 0x12345678 gives 0x5678, and 0x7FFF0004 gives 0x0004.
// Narrow signed ones are sign-extended first, so -2 in 8 bits gives 0xFFFE, while the unsigned
// 0xFE stays 0x00FE. An out-of-range number is therefore cut, not refused.
std::vector<Uint16Case> Uint16Cases() {
  // The same stored 2 is read under a key state and refused under other states and types, so only
  // the state or type can explain the difference.
  const CMPIValue two = Integer(&CMPIValue::uint16, CMPIUint16{2});
  // A real 2.0 and a true boolean could both be converted to a number; the cases pin down that
  // they are refused instead.
  CMPIValue real{};
  real.real32 = 2.0f;
  CMPIValue boolean{};
  boolean.boolean = 1;
  return {
      {"Uint8", Data(CMPI_uint8, Integer(&CMPIValue::uint8, CMPIUint8{0xFE})), 0xFE},
      {"Uint16", Data(CMPI_uint16, Integer(&CMPIValue::uint16, CMPIUint16{0xFFFE})), 0xFFFE},
      {"Uint32", Data(CMPI_uint32, Integer(&CMPIValue::uint32, CMPIUint32{0x12345678})), 0x5678},
      {"Uint64", Data(CMPI_uint64, Integer(&CMPIValue::uint64, CMPIUint64{0x1234567800000004})),
       0x0004},
      {"Sint8", Data(CMPI_sint8, Integer(&CMPIValue::sint8, CMPISint8{-2})), 0xFFFE},
      {"Sint16", Data(CMPI_sint16, Integer(&CMPIValue::sint16, CMPISint16{-3})), 0xFFFD},
      {"Sint32", Data(CMPI_sint32, Integer(&CMPIValue::sint32, CMPISint32{0x7FFF0004})), 0x0004},
      {"Sint32Negative", Data(CMPI_sint32, Integer(&CMPIValue::sint32, CMPISint32{-4})), 0xFFFC},
      {"Sint64", Data(CMPI_sint64, Integer(&CMPIValue::sint64, CMPISint64{-5})), 0xFFFB},
      {"KeyUint16", Data(CMPI_uint16, two, CMPI_keyValue), 2},
      {"NullUint16", Data(CMPI_uint16, two, CMPI_nullValue), std::nullopt},
      {"NotFoundUint16", Data(CMPI_uint16, two, CMPI_notFound), std::nullopt},
      {"BadUint16", Data(CMPI_uint16, two, CMPI_badValue), std::nullopt},
      {"Uint16Array", Data(CMPI_uint16A, two), std::nullopt},
      {"Char16", Data(CMPI_char16, two), std::nullopt},
      {"Boolean", Data(CMPI_boolean, boolean), std::nullopt},
      {"Real32", Data(CMPI_real32, real), std::nullopt},
      {"Chars", Data(CMPI_chars, Chars("2")), std::nullopt},
      {"Null", Data(CMPI_null, two), std::nullopt},
  };
}

class Uint16Reader : public testing::TestWithParam<Uint16Case> {};

TEST_P(Uint16Reader, ReadsTheLow16BitsOfEveryIntegerType) {
  const Uint16Case& c = GetParam();
  // A value no case reads: a refused read must leave it as it was.
  constexpr std::uint16_t kBefore = 0xBEEF;
  std::uint16_t value = kBefore;
  // The answer says whether the value was written, so callers may use the value only after true.
  const bool read = cmpi::Uint16Of(c.data, value);
  if (!c.value) {
    EXPECT_FALSE(read);
    EXPECT_EQ(value, kBefore) << "a refused read changed the value";
    return;
  }
  EXPECT_TRUE(read);
  EXPECT_EQ(value, *c.value);
}

INSTANTIATE_TEST_SUITE_P(Readers, Uint16Reader, testing::ValuesIn(Uint16Cases()),
                         [](const testing::TestParamInfo<Uint16Case>& test) {
                           return std::string(test.param.name);
                         });

// References as values: only a usable path of type ref with a value is one.
struct ReferenceCase {
  const char* name;
  // A function and not a ready value, because the reference points into a world that exists only
  // while the test runs. It also lets a case break the far path first.
  std::function<CMPIData(World&)> data;
  bool isFar;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

std::vector<ReferenceCase> ReferenceCases() {
  return {
      {"Reference", [](World& w) { return RefTo(&w.farPath()); }, true},
      {"KeyReference", [](World& w) { return RefTo(&w.farPath(), CMPI_keyValue); }, true},
      {"NullReference", [](World& w) { return RefTo(&w.farPath(), CMPI_nullValue); }, false},
      {"NotFoundReference", [](World& w) { return RefTo(&w.farPath(), CMPI_notFound); }, false},
      {"BadReference", [](World& w) { return RefTo(&w.farPath(), CMPI_badValue); }, false},
      {"NoPath", [](World&) { return RefTo(nullptr); }, false},
      {"PathWithoutHandle",
       [](World& w) {
         w.farPath().hdl = nullptr;
         return RefTo(&w.farPath());
       },
       false},
      {"PathWithoutTable",
       [](World& w) {
         w.farPath().ft = nullptr;
         return RefTo(&w.farPath());
       },
       false},
      {"InstanceType",
       [](World& w) {
         // The value is built as a good reference and only its type is changed, so the pointer
         // stays usable and the type alone must lead to the refusal.
         CMPIData data = RefTo(&w.farPath());
         data.type = CMPI_instance;
         return data;
       },
       false},
      {"StringType",
       [](World& w) {
         CMPIData data = RefTo(&w.farPath());
         data.type = CMPI_string;
         return data;
       },
       false},
      {"ReferenceArray",
       [](World& w) {
         // An array of references is not a reference, even though the pointer stored here would
         // pass for a single path.
         CMPIData data = RefTo(&w.farPath());
         data.type = CMPI_refA;
         return data;
       },
       false},
  };
}

class ReferenceReader : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceReader, TakesOnlyAUsableReference) {
  const ReferenceCase& c = GetParam();
  World world;
  const CMPIObjectPath* path = cmpi::ReferenceOf(c.data(world));
  // A refused reference must give null. Any pointer other than the far path reads as "other" and
  // fails in both kinds of case.
  EXPECT_EQ(world.Describe(path), c.isFar ? "far" : "none");
}

INSTANTIATE_TEST_SUITE_P(Readers, ReferenceReader, testing::ValuesIn(ReferenceCases()),
                         [](const testing::TestParamInfo<ReferenceCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace cmpi_read_test
