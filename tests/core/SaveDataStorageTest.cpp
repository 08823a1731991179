/*
 * Checks how SaveDataComponent turns chosen component fields into a stored text record and back.
 * Save writes JSON under "Save_" plus the object's name: a "value" list with one entry per saved
 * component, each holding pairs of field name and text. Load parses that record and sets the live
 * fields. Most tests save, alter the stored text or the live values, load, and then compare the
 * fields and the captured log. The store is one shared instance, kept in memory and wiped after
 * each test.
 */
#include "core/SaveDataStorage.h"

#include "scene/GameObject.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace {

// Has one field for each kind of value the tests encode, plus a string, which the save code does
// not support.
class Saver : public Component {
public:
    int count = 0;
    float money = 0;
    double precise = 0;
    bool flag = false;
    glm::vec2 v2{0};
    glm::vec3 v3{0};
    std::string label = "keep";
};
// Fields are found by the names registered here. None is marked kNonNegative, so a count of -7 is
// a valid value for this type.
REGISTER_COMPONENT(Saver, 0, [](auto& t) {
    t.Field("count", &Saver::count, kSaveable);
    t.Field("money", &Saver::money, kSaveable);
    t.Field("precise", &Saver::precise, kSaveable);
    t.Field("flag", &Saver::flag, kSaveable);
    t.Field("v2", &Saver::v2, kSaveable);
    t.Field("v3", &Saver::v3, kSaveable);
    t.Field("label", &Saver::label, kSaveable);
});

// The object's name decides the key: "Economy" is stored as "Save_Economy", which the two helpers
// below spell out, so they must change together.
class SaveDataStorageTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();
    GameObject* go = nullptr;
    Saver* saver = nullptr;
    SaveDataComponent* save = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();  // memory only
        go = scene().CreateObject("Economy");
        saver = go->AddComponent<Saver>();
        save = go->AddComponent<SaveDataComponent>();
        // An entry holds the component, whether Save writes it, and the names of its fields. The
        // name "missing" is deliberately not registered.
        save->componentEntries.push_back({saver, true, {"count", "money", "precise", "flag", "v2", "v3", "missing"}});
    }
    void TearDown() override {
        store.DeleteAll();
        EngineTest::TearDown();
    }
    // Looks in the record's first component only. The "<absent>" result keeps a field that was
    // never written apart from one written as empty text.
    std::string Field(const std::string& name) {
        Json j = Json::parse(store.GetString("Save_Economy"));
        for (auto& f : j["value"][0]["fields"])
            if (f["fieldName"] == name) return f["fieldValue"].get<std::string>();
        return "<absent>";
    }
    // Changes the stored text behind the encoder's back, to produce values Save would not write.
    // It needs a record saved earlier, and a name not found there changes nothing.
    void SetStoredField(const std::string& name, const std::string& text) {
        Json j = Json::parse(store.GetString("Save_Economy"));
        for (auto& f : j["value"][0]["fields"])
            if (f["fieldName"] == name) f["fieldValue"] = text;
        store.SetString("Save_Economy", j.dump());
    }
};

TEST_F(SaveDataStorageTest, RoundTripWithExactTextEncodings) {
    // The values test precision: 0.1f must be written as "0.1" and not with its binary tail, and a
    // third must keep enough digits to come back as the very same double.
    saver->count = -7;
    saver->money = 0.1f;
    saver->precise = 1.0 / 3.0;
    saver->flag = true;
    saver->v2 = {1.5f, -2};
    saver->v3 = {0.25f, 3, 1e-3f};
    save->Save();
    Json j = Json::parse(store.GetString("Save_Economy"));
    EXPECT_EQ(j["value"][0]["componentName"], "Saver");
    EXPECT_EQ(Field("count"), "-7");
    EXPECT_EQ(Field("money"), "0.1");
    EXPECT_EQ(Field("flag"), "True");
    EXPECT_EQ(Field("v2"), "1.5,-2");
    EXPECT_EQ(Field("v3"), "0.25,3,0.001");
    EXPECT_EQ(Field("missing"), "<absent>") << "a field the type lacks is skipped";

    // Cleared so that only the load can bring the saved values back.
    saver->count = 0;
    saver->money = 0;
    saver->precise = 0;
    saver->flag = false;
    saver->v3 = {};
    save->Load();
    EXPECT_EQ(saver->count, -7);
    EXPECT_EQ(saver->money, 0.1f);
    EXPECT_EQ(saver->precise, 1.0 / 3.0);
    EXPECT_TRUE(saver->flag);
    EXPECT_EQ(saver->v3, glm::vec3(0.25f, 3, 1e-3f));
}

TEST_F(SaveDataStorageTest, DecodingAcceptsAnyBoolCaseAndRejectsBadText) {
    save->Save();
    struct Case {
        const char* field;
        const char* text;
        bool error;
    };
    // "1,2" has one part too few for a vec3, "12.5" is not a whole number, and 99999999999 is
    // beyond the int limit of 2147483647.
    const Case cases[] = {{"flag", "true", false}, {"flag", "TRUE", false}, {"v3", "1,2", true},
                          {"count", "12.5", true}, {"count", "99999999999", true}, {"money", "abc", true}};
    for (const Case& c : cases) {
        saver->flag = false;
        saver->v3 = {7, 7, 7};
        saver->count = 5;
        saver->money = 2;
        // Saving anew in each round replaces the text spoiled in the round before, so one bad
        // field is tested at a time.
        save->Save();
        SetStoredField(c.field, c.text);
        saver->flag = false;
        Log::Capture cap;
        save->Load();
        EXPECT_EQ(cap.ContainsSubstring("Deserialization failed for type "), c.error) << c.field << "=" << c.text;
        if (std::string(c.field) == "flag") {
            EXPECT_TRUE(saver->flag);
        }
        if (c.error) {
            EXPECT_EQ(saver->v3, glm::vec3(7, 7, 7));
            EXPECT_EQ(saver->count, 5);
            EXPECT_EQ(saver->money, 2);
        }
    }
}

TEST_F(SaveDataStorageTest, UnsupportedTypeSavesEmptyWithWarning) {
    // The field is registered as saveable but its type has no encoding, so it is written as empty
    // text. Loading that must leave the live value alone and not blank it.
    save->componentEntries[0].saveableFields = {"label"};
    Log::Capture cap;
    save->Save();
    EXPECT_EQ(Field("label"), "");
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Unsupported type: string"));
    saver->label = "changed";
    save->Load();
    EXPECT_EQ(saver->label, "changed");
}

TEST_F(SaveDataStorageTest, MissingOrBrokenRecordsKeepValuesAndOtherKeys) {
    Log::Capture cap;
    saver->count = 3;
    // Nothing has been saved yet, and a missing record is only a warning, unlike the broken ones
    // below.
    save->Load();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "No save data found."));
    EXPECT_EQ(saver->count, 3);

    store.SetString("Save_Other", "precious");
    // Each record fails one level deeper: not JSON at all, a list instead of an object, a "value"
    // that is no list, and "fields" that is no list.
    for (const char* bad : {"{not json", "[1,2,3]", R"({"value": 5})", R"({"value": [{"componentName": "Saver", "fields": 3}]})"}) {
        store.SetString("Save_Economy", bad);
        // Cleared in each round so that the error count belongs to this record alone.
        cap.Clear();
        save->Load();
        EXPECT_EQ(cap.Count(LogLevel::Error), 1u) << bad;
        EXPECT_TRUE(cap.ContainsSubstring("\"Save_Economy\"")) << bad;
        EXPECT_EQ(saver->count, 3);
        EXPECT_EQ(store.GetString("Save_Economy"), bad) << "a broken record is left for inspection";
    }
    EXPECT_EQ(store.GetString("Save_Other"), "precious");
}

TEST_F(SaveDataStorageTest, SkippedEntryStillLoadsAndTransformSavesWorldPlacement) {
    // The field list is empty, yet position and rotation are still saved for a Transform.
    save->componentEntries.push_back({go->transform(), true, {}});
    go->transform()->SetPosition({1, 2, 3});
    go->transform()->SetEulerAngles({0, 90, 0});
    saver->count = 11;
    save->Save();
    // The switch affects Save only. Load still applies the entry already in the record, and the
    // next Save drops it, leaving one entry of two.
    save->componentEntries[0].saveComponent = false;
    go->transform()->SetPosition({0, 0, 0});
    go->transform()->SetEulerAngles({0, 0, 0});
    saver->count = 0;
    save->Load();
    EXPECT_EQ(saver->count, 11) << "an entry not saved any more is still applied from the record";
    EXPECT_NEAR(go->transform()->position().z, 3.0f, 1e-5f);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 90.0f, 1e-3f);
    save->Save();
    EXPECT_EQ(Json::parse(store.GetString("Save_Economy"))["value"].size(), 1u);
}

}  // namespace

namespace {

// Cash and pads are marked kNonNegative, so a stored "-5" is refused although it is a readable
// number.
class Ledger : public Component {
public:
    float cash = 10;
    int pads = 1;
    bool bought = false;
};
REGISTER_COMPONENT(Ledger, 0, [](auto& t) {
    t.Field("cash", &Ledger::cash, kSaveable | kNonNegative);
    t.Field("pads", &Ledger::pads, kSaveable | kNonNegative);
    t.Field("bought", &Ledger::bought, kSaveable);
});

// A saved value that is no usable number (or no truth value) never reaches the game: the
// field keeps its value, the message names record, field and fault, and the record as
// stored is kept aside before the next save writes over it.
TEST_F(SaveDataStorageTest, UnreadableFieldsAreNamedAndTheRecordIsKeptAside) {
    GameObject* pad = scene().CreateObject("Pad7");
    auto* ledger = pad->AddComponent<Ledger>();
    auto* padSave = pad->AddComponent<SaveDataComponent>();
    padSave->componentEntries.push_back({ledger, true, {"cash", "pads", "bought"}});
    struct Case {
        const char* field;
        const char* text;
        const char* expected;
    };
    // 1e308 fits a double but not a float, whose limit is about 3.4e38, while 1e400 fits neither.
    // Both must give the same message.
    const Case cases[] = {
        {"cash", "nan", "field Ledger.cash: Deserialization failed for type float: \"nan\" is not a finite number"},
        {"cash", "inf", "\"inf\" is not a finite number"},
        {"cash", "-inf", "\"-inf\" is not a finite number"},
        {"cash", "1e308", "\"1e308\" is out of range"},
        {"cash", "1e400", "\"1e400\" is out of range"},
        {"cash", "-5", "field Ledger.cash: Deserialization failed for type float: \"-5\" is below zero"},
        {"cash", "abc", "\"abc\" is not a number"},
        {"pads", "-2", "field Ledger.pads: Deserialization failed for type int: \"-2\" is below zero"},
        {"bought", "maybe", "field Ledger.bought: Deserialization failed for type bool: \"maybe\" is not True or False"},
    };
    for (const Case& c : cases) {
        // Removes the copy kept in the round before, so the last check of this round can only pass
        // on a copy made by this load.
        store.DeleteKey("Save_Pad7.corrupt");
        ledger->cash = 10;
        ledger->pads = 1;
        // Saved as true and set to false before loading: it turns true when another field is the
        // faulty one, and stays false when its own text is.
        ledger->bought = true;
        padSave->Save();
        Json j = Json::parse(store.GetString("Save_Pad7"));
        for (auto& f : j["value"][0]["fields"])
            if (f["fieldName"] == c.field) f["fieldValue"] = c.text;
        const std::string stored = j.dump();
        store.SetString("Save_Pad7", stored);
        ledger->cash = 10;
        ledger->pads = 1;
        ledger->bought = false;
        Log::Capture cap;
        padSave->Load();
        EXPECT_EQ(cap.Count(LogLevel::Error), 1u) << c.text;
        EXPECT_TRUE(cap.ContainsSubstring("Saved record \"Save_Pad7\"")) << c.text;
        EXPECT_TRUE(cap.ContainsSubstring(c.expected)) << c.text;
        EXPECT_FLOAT_EQ(ledger->cash, 10) << c.text;
        EXPECT_EQ(ledger->pads, 1) << c.text;
        EXPECT_EQ(ledger->bought, std::string(c.field) != "bought") << "the other fields load: " << c.text;
        EXPECT_EQ(store.GetString("Save_Pad7.corrupt"), stored) << c.text;
    }
    // A tiny number reads as zero, not as a fault.
    store.SetString("Save_Pad7", R"({"value": [{"componentName": "Ledger", "fields": [{"fieldName": "cash", "fieldValue": "1e-400"}]}]})");
    Log::Capture cap;
    padSave->Load();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    // Cash was still 10 after the loop, so zero shows that the value was applied and not skipped.
    EXPECT_EQ(ledger->cash, 0.0f);
}

}  // namespace
