// Definition rows a careless or hostile writer leaves behind: NULL and empty
// columns, rows whose properties cannot be an association's references,
// 100 kB texts, list columns that hold no list. Every operation that reads
// the rows must answer cleanly, and the sound definition beside them must
// keep working.
#include <gtest/gtest.h>

#include <ostream>

#include "world.h"

namespace hostile_test {
namespace {

struct RowCase {
  std::string name;
  Row row;
  Answers expected;
  Soundness sound = Soundness::kEverythingWorks;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

std::string NameOf(const testing::TestParamInfo<RowCase>& info) { return info.param.name; }

class HostileRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(HostileRowTest, EveryOperationAnswersCleanly) {
  const RowCase& c = GetParam();
  auto r = RunWithSql(BaseSql() + RowSql(c.row),
                      [&](Scene& scene) { return SweepAndCheck(scene, c.expected, c.sound); });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// A row that has failed the helper library's reading (a list that is no
// list, property names and types that differ in number) fails every query
// that meets it: each operation says the definitions cannot be read, as for
// a database that cannot be read at all; the engine, which reads every row,
// then has no table.
Answers UnreadableRowAnswers() { return NoDatabaseAnswers(); }

// The answers for a row whose ClassName names no class.
Answers NamelessRowAnswers() {
  return Override(SoundAnswers(),
                  {{"ein", "rc 0 []"},
                   {"ei", "rc 0 []"},
                   {"gi", "rc 0 []"},
                   // The row still is a candidate; without a class it has no
                   // plugin, so nothing is delivered.
                   {"ain", "rc 0 []"},
                   {"ai", "rc 0 []"},
                   {"rin", "rc 0 []"},
                   {"ri", "rc 0 []"},
                   {"engine-ain", "rc -1 code 5 'Association Class Not Found' []"},
                   {"engine-rin", "rc -1 code 5 'Association Class Not Found' []"}});
}

// The answers for a row whose properties cannot be the two references of an
// association: the instance interface refuses it, reference operations pass
// it over, associators (which need no property) still answer.
Answers NoReferencesAnswers() {
  return Override(SoundAnswers(), {{"ein", "rc 1 'Invalid association record' []"},
                                   {"ei", "rc 1 'Invalid association record' []"},
                                   {"gi", "rc 1 'Invalid association record' open []"},
                                   {"rin", "rc 0 []"},
                                   {"ri", "rc 0 []"},
                                   {"engine-rin", "rc -1 code 0 []"}});
}

// The answers for a row with `column` NULL (and the same for an empty text).
Answers NullColumnAnswers(std::string_view column) {
  if (column == "ClassName") return NamelessRowAnswers();
  // One list read as empty and the other not: names and types differ in
  // number.
  if (column == "PropertyNames" || column == "PropertyTypes") return UnreadableRowAnswers();
  if (column == "LeftClass") {
    // Only the association operations ask which end the source fits.
    return Override(SoundAnswers(),
                    {{"ain", "rc 0 []"}, {"ai", "rc 0 []"}, {"rin", "rc 0 []"}, {"ri", "rc 0 []"}});
  }
  if (column == "DynamicLeftClassList") {
    return Override(SoundAnswers(), {{"ein", "rc 1 'Invalid association record' []"},
                                     {"ei", "rc 1 'Invalid association record' []"},
                                     {"gi", "rc 0 []"},
                                     // No candidate row: the result stays open.
                                     {"ain", "rc 0 open []"},
                                     {"ai", "rc 0 open []"},
                                     {"rin", "rc 0 open []"},
                                     {"ri", "rc 0 open []"},
                                     {"engine-ain", "rc -1 code 0 []"},
                                     {"engine-rin", "rc -1 code 0 []"}});
  }
  if (column == "DynamicRightClassList") {
    return Override(SoundAnswers(), {{"ein", "rc 1 'Invalid association record in DB' []"},
                                     {"ei", "rc 1 'Invalid association record in DB' []"},
                                     {"gi", "rc 0 []"},
                                     {"ain", "rc 0 []"},
                                     {"ai", "rc 0 []"},
                                     {"rin", "rc 0 []"},
                                     {"ri", "rc 0 []"},
                                     {"engine-ain", "rc -1 code 0 []"},
                                     {"engine-rin", "rc -1 code 0 []"}});
  }
  // NameSpace, RightClass, the static lists and the static source are not
  // needed by the dynamic paths the sweep takes.
  return SoundAnswers();
}

std::vector<RowCase> NullAndEmptyCases() {
  std::vector<RowCase> cases;
  for (const Column& column : kColumns) {
    const Soundness sound = NullColumnAnswers(column.name) == UnreadableRowAnswers()
                                ? Soundness::kEngineDisabled
                                : Soundness::kEverythingWorks;
    RowCase null{std::string("Null") + column.name, Row{}, NullColumnAnswers(column.name), sound};
    null.row.*column.field = std::nullopt;
    cases.push_back(null);
    RowCase empty{std::string("Empty") + column.name, Row{}, NullColumnAnswers(column.name), sound};
    empty.row.*column.field = "";
    cases.push_back(empty);
  }
  return cases;
}

// The sound row itself: what every other case differs from.
INSTANTIATE_TEST_SUITE_P(Baseline, HostileRowTest,
                         testing::Values(RowCase{"SoundRow", Row{}, SoundAnswers()}), NameOf);

INSTANTIATE_TEST_SUITE_P(NullOrEmptyColumn, HostileRowTest, testing::ValuesIn(NullAndEmptyCases()),
                         NameOf);

Row WithProperties(std::string names, std::string types) {
  Row row;
  row.propertyNames = std::move(names);
  row.propertyTypes = std::move(types);
  return row;
}

// A definition with `count` properties: the two references, then uint16s.
Row WithPropertyCount(int count) {
  std::vector<std::string> names = {"Antecedent", "Dependent"};
  std::vector<std::string> types = {"REF", "REF"};
  for (int i = 2; i < count; ++i) {
    names.push_back("P" + std::to_string(i));
    types.push_back("uint16");
  }
  return WithProperties(JsonList(names), JsonList(types));
}

const std::string kLongName = LongText("Antecedent", 100000);
// The engine's refusal, before any pass runs.
const std::string kEngineTooMany = "rc -1 code 1 'Maximum property count reached' []";

INSTANTIATE_TEST_SUITE_P(
    Properties, HostileRowTest,
    testing::Values(
        RowCase{"NoProperties", WithProperties("[]", "[]"), NoReferencesAnswers()},
        RowCase{"OneProperty", WithProperties(R"(["Antecedent"])", R"(["REF"])"),
                NoReferencesAnswers()},
        RowCase{"UnnamedReferences", WithProperties(R"(["", ""])", R"(["REF", "REF"])"),
                NoReferencesAnswers()},
        // Cut to fit a slot, the name would name another property.
        RowCase{"NameTooLongForItsSlot",
                WithProperties(JsonList({kLongName, "Dependent"}), R"(["REF", "REF"])"),
                NoReferencesAnswers()},
        RowCase{"UnnamedThirdProperty",
                WithProperties(R"(["Antecedent", "Dependent", ""])", R"(["REF", "REF", "uint16"])"),
                NoReferencesAnswers()},
        RowCase{"NamesAndTypesDifferInNumber",
                WithProperties(R"(["Antecedent", "Dependent"])", R"(["REF"])"),
                UnreadableRowAnswers(), Soundness::kEngineDisabled},
        // The types of the two references do not matter: the ends are
        // delivered as references whatever the row declares.
        RowCase{"UnknownTypes",
                WithProperties(R"(["Antecedent", "Dependent"])",
                               JsonList({LongText("REF", 100000), "no such type"})),
                SoundAnswers()},
        // Fifteen fill every slot of a request; the engine keeps one slot
        // free and refuses them.
        RowCase{"FifteenProperties", WithPropertyCount(15),
                Override(SoundAnswers(),
                         {{"engine-ain", kEngineTooMany}, {"engine-rin", kEngineTooMany}})},
        RowCase{"SixteenProperties", WithPropertyCount(16),
                Override(SoundAnswers(), {{"ein", "rc 1 'Maximum property count reached' []"},
                                          {"ei", "rc 1 'Maximum property count reached' []"},
                                          {"gi", "rc 1 'Maximum property count reached' open []"},
                                          {"rin", "rc 0 []"},
                                          {"ri", "rc 0 []"},
                                          {"engine-ain", kEngineTooMany},
                                          {"engine-rin", kEngineTooMany}})}),
    NameOf);

// 100 kB in every text column in turn. Fixed fields are cut at 255
// characters; list entries are kept whole, and a class list is read up to
// 2047 characters, so a rule still names its first classes.
constexpr std::size_t kHuge = 100000;

std::vector<RowCase> HugeTextCases() {
  const std::string huge = LongText("Halvet_Huge", kHuge);
  auto with = [](std::string name, std::optional<std::string> Row::*field, std::string text,
                 Answers expected) {
    RowCase c{std::move(name), Row{}, std::move(expected)};
    c.row.*field = std::move(text);
    return c;
  };
  return {
      // Cut, the name is no class anyone asks for.
      with("HugeClassName", &Row::className, huge, NamelessRowAnswers()),
      with("HugeNameSpace", &Row::nameSpace, huge, SoundAnswers()),
      with("HugeLeftClass", &Row::leftClass, huge, NullColumnAnswers("LeftClass")),
      with("HugeRightClass", &Row::rightClass, huge, SoundAnswers()),
      with("HugePropertyNames", &Row::propertyNames, JsonList({huge, huge}), NoReferencesAnswers()),
      with("HugePropertyTypes", &Row::propertyTypes, JsonList({huge, huge}), SoundAnswers()),
      with("HugeStaticLeftClasses", &Row::staticLeft, JsonList({huge}), SoundAnswers()),
      with("HugeStaticRightClasses", &Row::staticRight, JsonList({huge}), SoundAnswers()),
      with("HugeDynamicLeftClassList", &Row::dynamicLeft, JsonList({"CIM_Fan;" + huge}),
           SoundAnswers()),
      with("HugeDynamicRightClassList", &Row::dynamicRight, JsonList({"CIM_Sensor;" + huge}),
           SoundAnswers()),
      with("HugeStaticInstanceSource", &Row::staticSource, huge, SoundAnswers()),
  };
}

INSTANTIATE_TEST_SUITE_P(HugeText, HostileRowTest, testing::ValuesIn(HugeTextCases()), NameOf);

// Class names are case-blind: a row that spells its class in another letter
// case than the requests defines that class for the instance interface's
// lookup by name as much as for the association interface's candidate
// search. Every operation delivers the pairs of the sound row, named by the
// row's spelling. The exported engine delivers them too (the host looks the
// rows up in any letter case, as the provider does), named as its caller
// asked.
RowCase SpelledAs(std::string name, std::string className) {
  RowCase c{std::move(name), Row{}, {}};
  c.row.className = className;
  const std::string sound = "Halvet_FanSensor(";
  for (auto [op, answer] : SoundAnswers()) {
    if (op.starts_with("engine-")) {
      c.expected[op] = answer;
      continue;
    }
    for (std::size_t at = answer.find(sound); at != std::string::npos;
         at = answer.find(sound, at + 1)) {
      answer.replace(at, sound.size() - 1, className);
    }
    c.expected[op] = answer;
  }
  return c;
}

INSTANTIATE_TEST_SUITE_P(LetterCase, HostileRowTest,
                         testing::Values(SpelledAs("ClassNameInLowerCase", "halvet_fansensor"),
                                         SpelledAs("ClassNameInUpperCase", "HALVET_FANSENSOR"),
                                         SpelledAs("ClassNameInMixedCase", "hALVET_fANsENSOR")),
                         NameOf);

// A list column that holds no list of texts, one form in each list column:
// the row is unreadable.
std::vector<RowCase> NotAListCases() {
  struct Form {
    const char* name;
    std::optional<std::string> Row::*field;
    std::string text;
  };
  const std::vector<Form> forms = {
      {"Unterminated", &Row::propertyNames, R"(["Antecedent", "Dependent")"},
      {"Number", &Row::propertyTypes, "5"},
      {"NestedLists", &Row::staticLeft, R"([["CIM_Fan"]])"},
      {"EscapedNul", &Row::staticRight, R"(["CIM_\u0000Fan"])"},
      {"BareName", &Row::dynamicLeft, "CIM_Fan"},
      // 50,000 levels of nesting must not exhaust the reader's stack.
      {"DeeplyNested", &Row::dynamicRight, LongText("[", 50000) + LongText("]", 50000)},
  };
  std::vector<RowCase> cases;
  for (const Form& form : forms) {
    RowCase c{std::string(form.name), Row{}, UnreadableRowAnswers(), Soundness::kEngineDisabled};
    c.row.*form.field = form.text;
    cases.push_back(c);
  }
  // 100 kB of control characters, quotes and brackets after a sound entry.
  RowCase garbage{"HugeGarbage", Row{}, UnreadableRowAnswers(), Soundness::kEngineDisabled};
  garbage.row.dynamicLeft = "[\"CIM_Fan\", " + LongText("\x01\"{[", kHuge);
  cases.push_back(garbage);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NotAList, HostileRowTest, testing::ValuesIn(NotAListCases()), NameOf);

}  // namespace
}  // namespace hostile_test
