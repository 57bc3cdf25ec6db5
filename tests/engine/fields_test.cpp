// Serialised field reading: value forms, range checks, nested records, object and component
// references, and the one-line errors that leave the value untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"

using namespace engine;
using nlohmann::json;

namespace {

// The int32_t base matters more than the four enumerators: a number is accepted when it fits the
// base type, which is how 99 reads successfully below.
enum class Kind : int32_t { Disable = 0, Enable = 1, Trigger = 2, UnTrigger = 3 };
// A one-byte base gives the range check a low ceiling: 200 fits and 300 does not.
enum class Small : uint8_t { A = 0, B = 200 };

}  // namespace

// Data may name these enumerators.
template <>
struct engine::EnumNames<Kind> {
  // Only two of the four names are known here, and an unknown one yields nullopt, which the reader
  // turns into an error. Text such as "3" also gives nullopt, yet the Enums test reads it as
  // UnTrigger, so digits in a string are handled outside this function.
  static std::optional<Kind> Parse(std::string_view s) {
    if (s == "Trigger") return Kind::Trigger;
    if (s == "UnTrigger") return Kind::UnTrigger;
    return std::nullopt;
  }
};

namespace {

// The defaults differ from an empty string and zero, so an assertion on them shows that the member
// initialiser survived and not merely that the record was zeroed.
struct Step {
  std::string name = "none";
  int count = -1;
  // The results of Read are ignored on purpose of the contract: a bad field logs its own error and
  // keeps its default, and reading goes on with the next field.
  void ReadFields(Fields& f) {
    f.Read("name", name);
    f.Read("count", count);
  }
};

// Mixes text, an enumeration and a list of references in one record. The list can only be filled
// when the context carries a resolver, and that context has to reach each record inside an array.
struct TriggerRecord {
  std::string EventId;
  Kind TriggerType = Kind::Disable;
  std::string Parameter = "default";
  std::vector<Handle<GameObject>> TriggerGameObjects;
  void ReadFields(Fields& f) {
    f.Read("EventId", EventId);
    f.Read("TriggerType", TriggerType);
    f.Read("Parameter", Parameter);
    f.Read("TriggerGameObjects", TriggerGameObjects);
  }
};

// Two empty but distinct types, so a lookup on an object that holds both can only succeed by type.
class FieldsPing : public Component {};
class FieldsPong : public Component {};

// The fixed strings become the message prefix "Scenes/a.json: Canvas/Panel/Button Spinner" that
// the tests compare against. Both pointers are borrowed, so what they point to must outlive the
// Fields built from the context. Without refs, references cannot be resolved.
FieldContext Ctx(const RefResolver* refs = nullptr, std::set<std::string>* reported = nullptr) {
  return FieldContext{"Scenes/a.json", "Canvas/Panel/Button", "Spinner", nullptr, refs, reported};
}

// Reads {"v": value} into a T that starts at `start`; checks the outcome and the error count.
template <class T>
void Check(const json& value, T start, bool ok, T expected) {
  SCOPED_TRACE(value.dump());
  json data = {{"v", value}};
  Fields f(data, Ctx());
  log::Capture cap;
  T out = start;
  EXPECT_EQ(f.Read("v", out), ok);
  EXPECT_EQ(out, ok ? expected : start);
  EXPECT_EQ(cap.Lines().size(), ok ? 0u : 1u);
}

}  // namespace

TEST(Fields, MissingKeyKeepsDefaultAndLogsNothing) {
  json data = {{"other", 1}};
  Fields f(data, Ctx());
  log::Capture cap;
  float speed = 4.f;
  EXPECT_FALSE(f.Read("speed", speed));
  EXPECT_EQ(speed, 4.f);
  EXPECT_FALSE(f.Has("speed"));
  EXPECT_TRUE(f.Has("other"));
  // Raw gives a null pointer for an absent key, so its result needs a check before it is
  // dereferenced.
  EXPECT_EQ(f.Raw("speed"), nullptr);
  EXPECT_EQ(*f.Raw("other"), 1);
  EXPECT_TRUE(cap.Lines().empty());
}

TEST(Fields, WrongTypeIsOneLineNamingFilePlaceTypeAndKey) {
  json data = {{"speed", "fast"}};
  Fields f(data, Ctx());
  log::Capture cap;
  float speed = 4.f;
  EXPECT_FALSE(f.Read("speed", speed));
  EXPECT_EQ(speed, 4.f);
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].level, log::Level::Error);
  // The whole line is compared, including the JSON quotes around the offending value, so a change
  // to the wording or to the order of file, object path, type and key breaks this test.
  EXPECT_EQ(cap.Lines()[0].text, "Scenes/a.json: Canvas/Panel/Button Spinner.speed: expected a number, got \"fast\"");
}

TEST(Fields, Scalars) {
  // A bool also accepts the numbers 0 and 1, but no other number and no text, not even "true".
  Check<bool>(true, false, true, true);
  Check<bool>(1, false, true, true);
  Check<bool>(0, true, true, false);
  Check<bool>(2, false, false, false);
  Check<bool>("true", false, false, false);

  Check<int>(42, 0, true, 42);
  Check<int>(-7, 0, true, -7);
  // A floating value is accepted for an integer if it is whole: 3.0 reads as 3, while 3.5 is
  // refused instead of being cut.
  Check<int>(3.0, 0, true, 3);
  Check<int>(3.5, 9, false, 0);
  // The shift is done in int64_t because shifting a 32-bit int by 40 is undefined. The result,
  // 1099511627776, is above the int maximum of 2147483647.
  Check<int>(int64_t{1} << 40, 9, false, 0);
  Check<int>("42", 9, false, 0);
  Check<int8_t>(-128, 0, true, -128);
  Check<int8_t>(128, 0, false, 0);
  Check<uint8_t>(255, 0, true, 255);
  Check<uint8_t>(-1, 5, false, 0);
  // A negative number must fail here and not wrap round to 4294967295.
  Check<uint32_t>(-1, 5, false, 0);
  Check<int64_t>(INT64_MIN, 0, true, INT64_MIN);
  // This value is above INT64_MAX, so a reader that passed unsigned numbers through int64_t would
  // fail on it.
  Check<uint64_t>(UINT64_MAX, 0, true, UINT64_MAX);
  Check<uint64_t>(-1, 3, false, 0);

  Check<float>(1.25, 0.f, true, 1.25f);
  Check<float>(3, 0.f, true, 3.f);
  // 1e300 is a valid double but far beyond the float maximum of about 3.4e38. It is refused and
  // does not turn into infinity, while the double row below accepts it.
  Check<float>(1e300, 2.f, false, 0.f);
  Check<float>(nullptr, 2.f, false, 0.f);
  Check<double>(1e300, 0.0, true, 1e300);

  Check<std::string>("hi", std::string("x"), true, std::string("hi"));
  Check<std::string>(5, std::string("x"), false, std::string());
}

TEST(Fields, Enums) {
  Check<Kind>(2, Kind::Disable, true, Kind::Trigger);
  Check<Kind>("3", Kind::Disable, true, Kind::UnTrigger);
  Check<Kind>("Trigger", Kind::Disable, true, Kind::Trigger);
  Check<Kind>(99, Kind::Disable, true, static_cast<Kind>(99));  // open enumerations
  Check<Kind>("Nope", Kind::Enable, false, Kind::Disable);
  Check<Kind>(1.5, Kind::Enable, false, Kind::Disable);
  Check<Small>(200, Small::A, true, Small::B);
  // 300 exceeds the uint8_t maximum of 255. Cast without a check it would become 44.
  Check<Small>(300, Small::A, false, Small::A);
}

TEST(Fields, VectorsColoursAndRotations) {
  Check<Vec2>(json::array({1, 2}), Vec2{}, true, Vec2{1, 2});
  // The object form merges: x is absent and keeps its 7, and only y is replaced.
  Check<Vec2>(json{{"y", 5}}, Vec2{7, 8}, true, Vec2{7, 5});
  Check<Vec2>(json::array({1, 2, 3}), Vec2{}, false, Vec2{});
  Check<Vec3>(json::array({1, 2, 3}), Vec3{}, true, Vec3{1, 2, 3});
  // The array form does not merge: the missing third element becomes 0, although z started at 9.
  Check<Vec3>(json::array({1, 2}), Vec3{9, 9, 9}, true, Vec3{1, 2, 0});
  // One bad component fails the whole value, so the valid x of 1 must not be written either.
  Check<Vec3>(json{{"x", 1}, {"z", "a"}}, Vec3{}, false, Vec3{});
  Check<Vec3>(json::array({1, "2", 3}), Vec3{}, false, Vec3{});
  // Three elements mean an opaque colour: alpha becomes 1 and does not keep the starting 0.5.
  Check<Color>(json::array({1, 0, 0}), Color{0, 0, 0, 0.5f}, true, Color{1, 0, 0, 1});
  Check<Color>(json::array({0.5, 0.5, 0.5, 0.25}), Color{}, true, Color{0.5f, 0.5f, 0.5f, 0.25f});
  // The last two hex digits are alpha: 0x80 is 128, so it reads as 128/255, about 0.502.
  Check<Color>("#FF000080", Color{}, true, Color{1, 0, 0, 128 / 255.f});
  Check<Color>("#ff0000", Color{}, true, Color{1, 0, 0, 1});
  Check<Color>("#GG0000", Color{}, false, Color{});
  Check<Color>(json{{"a", 0}}, Color{}, true, Color{1, 1, 1, 0});

  // The number of elements picks the meaning: three are Euler angles in degrees, four are
  // quaternion components. The object form names the angles under "euler".
  json data = {{"euler", {0, 0, 90}}, {"quat", {0, 0, 0, 2}}, {"obj", {{"euler", {0, 90, 0}}}}, {"zero", {0, 0, 0, 0}}};
  Fields f(data, Ctx());
  Quat q;
  ASSERT_TRUE(f.Read("euler", q));
  // Turning the X axis by 90 degrees about Z gives the Y axis, which checks the unit and the
  // direction of rotation together.
  Vec3 turned = q * Vec3{1, 0, 0};
  EXPECT_NEAR(turned.x, 0, 1e-5);
  EXPECT_NEAR(turned.y, 1, 1e-5);
  ASSERT_TRUE(f.Read("quat", q));
  EXPECT_EQ(q, (Quat{0, 0, 0, 1}));  // normalised
  ASSERT_TRUE(f.Read("obj", q));
  EXPECT_NEAR(q.EulerAngles().y, 90, 1e-3);
  log::Capture cap;
  // A quaternion of length zero cannot be normalised, so the read fails and q keeps the 90 degrees
  // about Y from the read before.
  EXPECT_FALSE(f.Read("zero", q));
  EXPECT_NEAR(q.EulerAngles().y, 90, 1e-3);
  EXPECT_EQ(cap.Lines().size(), 1u);
}

TEST(Fields, ArraysAndMapsFailWholeOnOneBadElement) {
  json data = {{"ok", {1, 2, 3}}, {"bad", {1, "two", 3}}, {"map", {{"a", 1}, {"b", 2}}}, {"badmap", {{"a", true}}}};
  Fields f(data, Ctx());
  // The 9 has to vanish: a successful read replaces the contents and does not append to them.
  std::vector<int> v{9};
  EXPECT_TRUE(f.Read("ok", v));
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  log::Capture cap;
  EXPECT_FALSE(f.Read("bad", v));
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(cap.Lines().size(), 1u);
  // An array element is named by its zero-based index in brackets. A map entry, as in "badmap.a"
  // below, is named by its key after a dot.
  EXPECT_NE(cap.Lines()[0].text.find("Spinner.bad[1]: expected an integer"), std::string::npos);

  std::map<std::string, int> m;
  EXPECT_TRUE(f.Read("map", m));
  EXPECT_EQ(m, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
  // A JSON true is not an integer, although the number 1 is accepted for a bool. The two entries
  // read earlier stay in the map.
  EXPECT_FALSE(f.Read("badmap", m));
  EXPECT_EQ(m.size(), 2u);
  EXPECT_TRUE(cap.Contains("Spinner.badmap.a: expected an integer"));
}

TEST(Fields, NestedRecordsKeepDefaultsAndNameTheirPlace) {
  // json::array states the shape outright, because nlohmann turns a braced list into an object
  // when each element is a pair that starts with a string.
  json data = {{"Steps", json::array({{{"name", "a"}, {"count", 1}}, {{"count", "x"}}, {{"name", "c"}}})},
               {"One", {{"name", "solo"}}},
               {"NotRecord", 5}};
  Fields f(data, Ctx());
  log::Capture cap;
  std::vector<Step> steps;
  // The array succeeds although the second record has a bad count. A field error stays inside its
  // record, unlike a bad element in a vector of int, which fails the whole read.
  ASSERT_TRUE(f.Read("Steps", steps));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].name, "a");
  EXPECT_EQ(steps[0].count, 1);
  EXPECT_EQ(steps[1].name, "none");  // bad field: default kept, the record still reads
  EXPECT_EQ(steps[1].count, -1);
  EXPECT_EQ(steps[2].name, "c");
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].text,
            "Scenes/a.json: Canvas/Panel/Button Spinner.Steps[1].count: expected an integer in [-2147483648, "
            "2147483647], got \"x\"");

  Step one;
  EXPECT_TRUE(f.Read("One", one));
  EXPECT_EQ(one.name, "solo");
  EXPECT_EQ(one.count, -1);
  // A value that is not an object fails the record as a whole, since there are no fields to read
  // from it.
  EXPECT_FALSE(f.Read("NotRecord", one));
  EXPECT_TRUE(cap.Contains("Spinner.NotRecord: expected an object, got 5"));
}

TEST(Fields, RepeatedErrorsOfOneDocumentAreWrittenOnce) {
  json data = {{"speed", "fast"}};
  std::set<std::string> reported;
  log::Capture cap;
  // Each pass builds a new Fields, so only the shared set can remember that the message was
  // already written. The read itself still returns false on the second and third pass.
  for (int i = 0; i < 3; ++i) {
    Fields f(data, Ctx(nullptr, &reported));
    float speed = 0;
    EXPECT_FALSE(f.Read("speed", speed));
  }
  EXPECT_EQ(cap.Lines().size(), 1u);
}

class FieldsRefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::Instance().Register<FieldsPing>("FieldsPing");
    ComponentRegistry::Instance().Register<FieldsPong>("FieldsPong");
    a = GameObject::Create("A");
    b = GameObject::Create("B");
    // FieldsPong goes on first, so a search for FieldsPing has to skip a component of another
    // type.
    pongB = b->AddComponent<FieldsPong>();
    pingB = b->AddComponent<FieldsPing>();
    // The lambda captures this and looks at a and b when it is called. An id it does not know
    // gives null, which the reader reports as a missing object.
    resolve = [this](std::string_view id) -> GameObject* {
      if (id == "a") return a;
      if (id == "b") return b;
      return nullptr;
    };
  }
  // The clock must be declared before the application that takes its address: members are built in
  // this order and destroyed in reverse.
  ManualClock clock;
  Application app{&clock};
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  FieldsPong* pongB = nullptr;
  FieldsPing* pingB = nullptr;
  RefResolver resolve;
};

TEST_F(FieldsRefTest, ObjectAndComponentReferences) {
  json data = {{"obj", {{"ref", "b"}}},
               {"none", nullptr},
               {"ping", {{"ref", "b"}}},
               {"named", {{"ref", "b"}, {"component", "FieldsPong"}}},
               {"list", json::array({{{"ref", "a"}}, {{"ref", "b"}}})}};
  Fields f(data, Ctx(&resolve));
  log::Capture cap;
  // The handle starts on A, so the next two reads show a replacement by B and then a clearing.
  Handle<GameObject> obj(a);
  ASSERT_TRUE(f.Read("obj", obj));
  EXPECT_EQ(obj.Get(), b);
  // An explicit null counts as a successful read that empties the handle, whereas an absent key
  // would leave it alone.
  ASSERT_TRUE(f.Read("none", obj));
  EXPECT_FALSE(obj);
  Handle<FieldsPing> ping;
  ASSERT_TRUE(f.Read("ping", ping));  // the first FieldsPing on B, after a FieldsPong
  EXPECT_EQ(ping.Get(), pingB);
  // The target type is only the base class, so the "component" entry selects the wanted one by its
  // registered name.
  Handle<Component> named;
  ASSERT_TRUE(f.Read("named", named));
  EXPECT_EQ(named.Get(), pongB);
  std::vector<Handle<GameObject>> list;
  ASSERT_TRUE(f.Read("list", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Get(), a);
  EXPECT_EQ(list[1].Get(), b);
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(FieldsRefTest, BadReferencesAreOneLineEachAndLeaveTheValue) {
  struct Case {
    const char* key;
    json value;
    const char* expect;
  };
  // Each text is a fragment to be found in the logged line. In "wrongcomp" the named FieldsPong
  // does exist on B, but it cannot fill a handle to FieldsPing, so the read still fails.
  const Case cases[] = {
      {"unknown", {{"ref", "zzz"}}, "Spinner.unknown: no object with id \"zzz\" in this document"},
      {"notref", "b", "Spinner.notref: expected an object reference {\"ref\": id} or null, got \"b\""},
      {"nocomp", {{"ref", "a"}}, "Spinner.nocomp: object \"A\" has no FieldsPing"},
      {"badtype",
       {{"ref", "b"}, {"component", "NoSuchType"}},
       "Spinner.badtype: unknown component type \"NoSuchType\""},
      {"wrongcomp", {{"ref", "b"}, {"component", "FieldsPong"}}, "Spinner.wrongcomp: object \"B\" has no FieldsPing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    json data = {{c.key, c.value}};
    Fields f(data, Ctx(&resolve));
    log::Capture cap;
    // Starting from a valid handle shows that a failed read neither clears nor changes it.
    Handle<FieldsPing> ping(pingB);
    EXPECT_FALSE(f.Read(c.key, ping));
    EXPECT_EQ(ping.Get(), pingB);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_NE(cap.Lines()[0].text.find(c.expect), std::string::npos) << cap.Lines()[0].text;
  }
}

TEST_F(FieldsRefTest, ReferencesWithoutDocumentIdsFail) {
  json data = {{"obj", {{"ref", "a"}}}};
  // The id "a" is one the fixture could resolve, but no resolver is passed, so the failure comes
  // from the context and not from the id.
  Fields f(data, Ctx());
  log::Capture cap;
  Handle<GameObject> obj;
  EXPECT_FALSE(f.Read("obj", obj));
  EXPECT_TRUE(cap.Contains("cannot be resolved here"));
}

TEST_F(FieldsRefTest, TriggerRecordsWithTargets) {
  json data = {{"Triggers", json::array({{{"EventId", "Open"},
                                          {"TriggerType", "Trigger"},
                                          {"TriggerGameObjects", json::array({{{"ref", "a"}}})}},
                                         {{"EventId", "Close"}, {"TriggerType", 3}, {"Parameter", "x"}}})}};
  Fields f(data, Ctx(&resolve));
  std::vector<TriggerRecord> triggers;
  ASSERT_TRUE(f.Read("Triggers", triggers));
  ASSERT_EQ(triggers.size(), 2u);
  // The first record gives the enumerator by name and the second by the number 3, and both forms
  // work inside nested records.
  EXPECT_EQ(triggers[0].TriggerType, Kind::Trigger);
  EXPECT_EQ(triggers[0].Parameter, "default");
  ASSERT_EQ(triggers[0].TriggerGameObjects.size(), 1u);
  EXPECT_EQ(triggers[0].TriggerGameObjects[0].Get(), a);
  EXPECT_EQ(triggers[1].TriggerType, Kind::UnTrigger);
  // The second record has no target list at all, so the vector keeps its empty default.
  EXPECT_TRUE(triggers[1].TriggerGameObjects.empty());
}

TEST(Fields, ErrorUsesTheContext) {
  json data = json::object();
  Fields f(data, FieldContext{"T.json", "Root", "Mover", nullptr, nullptr, nullptr});
  log::Capture cap;
  // The key need not exist in the data, which is an empty object here. Callers can thus report a
  // broken rule of their own in the same form as a read error.
  f.Error("speed", "must be positive");
  EXPECT_EQ(f.Context().typeName, "Mover");
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].text, "T.json: Root Mover.speed: must be positive");
}
