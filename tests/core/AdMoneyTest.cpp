/*
 * Types text into a panel's input fields, calls its button methods and checks what reaches the
 * EconomyManager's total, the PoolingManager's two spawn intervals and the error log. The fixture
 * creates and links all objects in one batch and then runs a frame. Inside a test the cases share
 * one panel and build on each other's results, so their order matters.
 */
#include "core/AdMoney.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
// The pool's header only declares the types it refers to; creating one needs them whole.
#include "shoppers/Customer.h"
#include "shoppers/PoolingManager.h"
#include "ui/Text.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace {

class AdMoneyTest : public EngineTest {
protected:
    EconomyManager* economy = nullptr;
    AdMoney* panel = nullptr;
    InputField* input = nullptr;
    InputField* mall = nullptr;
    InputField* cafe = nullptr;
    PoolingManager* pool = nullptr;
    Text* poolLabel = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        // Emptied before the managers exist, so that no saved amount is picked up: the expected
        // totals count from 0.
        KeyValueStore::Instance().Close();
        KeyValueStore::Instance().DeleteAll();
        scene().BeginBatch();
        scene().CreateObject("GameManager")->AddComponent<GameManager>();
        economy = scene().CreateObject("Economy")->AddComponent<EconomyManager>();
        GameObject* go = scene().CreateObject("DevPanel");
        panel = go->AddComponent<AdMoney>();
        input = scene().CreateObject("MoneyInput", go->transform())->AddComponent<InputField>();
        panel->moneyInput = input;
        mall = scene().CreateObject("MallInput", go->transform())->AddComponent<InputField>();
        cafe = scene().CreateObject("CafeInput", go->transform())->AddComponent<InputField>();
        panel->mallInput = mall;
        panel->cafeInput = cafe;
        pool = scene().CreateObject("Pool")->AddComponent<PoolingManager>();
        pool->additionalCustomers = 0;
        poolLabel = scene().CreateObject("PoolLabel")->AddComponent<Text>();
        pool->spwanDalayForMallText = poolLabel;
        scene().EndBatch();
        Frame();
    }
    void TearDown() override {
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }
};

// The expected amount is a running total: 0 + 500 = 500, then 500 - 20 = 480, which four refused
// entries leave alone, then 480 + 7 = 487. Spaces around the number and a leading plus are
// accepted, while 99999999999 is refused because it does not fit a 32-bit integer.
TEST_F(AdMoneyTest, AWholeNumberIsAddedAndAnythingElseIsRefused) {
    struct Case {
        const char* typed;
        bool valid;
        float after;
    } cases[] = {
        {"500", true, 500}, {" -20 ", true, 480}, {"", false, 480}, {"12.5", false, 480},
        {"abc", false, 480}, {"99999999999", false, 480}, {"+7", true, 487},
    };
    for (const Case& c : cases) {
        input->SetTextWithoutNotify(c.typed);
        Log::Capture log;
        panel->OnBtnPress();
        EXPECT_EQ(economy->TotalMoney, c.after) << c.typed;
        EXPECT_EQ(log.Contains(LogLevel::Error, "Invalid input. Please enter a valid number."), !c.valid) << c.typed;
    }
}

// Looks the method up by its string name and calls it through the reflection entry, so renaming it
// without keeping that name fails here.
TEST_F(AdMoneyTest, TheButtonIsBoundByName) {
    const auto* op = panel->Type()->FindOperation("OnBtnPress");
    ASSERT_NE(op, nullptr);
    input->SetTextWithoutNotify("40");
    (*op)(panel);
    EXPECT_EQ(economy->TotalMoney, 40.0f);
}

// "inf" and "nan" are refused although number parsers commonly accept them, and "1e999" is too
// large even for a double. A decimal comma is refused as a whole instead of being read as 3.
TEST_F(AdMoneyTest, TheSpawnIntervalsTakeFiniteNumbersOnly) {
    struct Case {
        InputField* field;
        const char* typed;
        bool valid;
    } cases[] = {
        {mall, "2.5", true}, {mall, "inf", false}, {mall, "nan", false}, {mall, "3,5", false},
        {cafe, "0.25", true}, {cafe, "", false}, {cafe, "1e999", false},
    };
    for (const Case& c : cases) {
        // Both intervals are noted before every press, so a refused entry in one field is also
        // shown to leave the other field's interval alone.
        const float mallBefore = pool->spwanDalayForMall, cafeBefore = pool->spwanDalayDicsreingTime;
        c.field->SetTextWithoutNotify(c.typed);
        Log::Capture log;
        if (c.field == mall)
            panel->OnMallButtonPress();
        else
            panel->OnCafeButtonPress();
        EXPECT_EQ(log.Contains(LogLevel::Error, AdMoney::kInvalidInput), !c.valid) << c.typed;
        if (!c.valid) {
            EXPECT_EQ(pool->spwanDalayForMall, mallBefore) << c.typed;
            EXPECT_EQ(pool->spwanDalayDicsreingTime, cafeBefore) << c.typed;
        }
    }
    // The accepted values outlive the refused entries that followed them. 2.5 and 0.25 are exact
    // in binary, so plain equality works.
    EXPECT_EQ(pool->spwanDalayForMall, 2.5f);
    EXPECT_EQ(poolLabel->text, "SapwanDalayForMall: 2.5");
    EXPECT_EQ(pool->spwanDalayDicsreingTime, 0.25f);
}

}  // namespace
