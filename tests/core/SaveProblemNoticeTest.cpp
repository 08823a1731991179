/*
 * Blocks the save file's place, checks that the HUD's notice tells the player why saving fails,
 * then clears the place and checks that the notice goes away. The test only sets up a UiManager
 * with a canvas; the single notice appears by itself within two frames. The notice follows the
 * store's state, so a frame must run after the store is reopened.
 */
#include "core/SaveProblemNotice.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/UiManager.h"
#include "scene/GameObject.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "util/Guid.h"

namespace {

class SaveProblemNoticeTest : public EngineTest {};

// A save that cannot be written is said on screen, in plain words, and the line goes once
// saving works again.
TEST_F(SaveProblemNoticeTest, TheHudSaysWhenProgressCannotBeSaved) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("notice-" + NewGuid());
    std::filesystem::create_directories(dir);
    // A named pipe takes the path without being a regular file.
    ASSERT_EQ(mkfifo((dir / "save.db").c_str(), 0644), 0);
    KeyValueStore& store = KeyValueStore::Instance();
    Log::Capture log;
    store.Open(dir / "save.db");
    GameObject* ui = scene().CreateObject("Canvas");
    ui->AddComponent<RectTransform>();
    auto* canvas = ui->AddComponent<Canvas>();
    auto* manager = scene().CreateObject("UiManager")->AddComponent<UiManager>();
    manager->canvas = canvas;
    Frame();
    Frame();
    auto notices = scene().FindAll<SaveProblemNotice>(true);
    ASSERT_EQ(notices.size(), 1u);
    SaveProblemNotice* notice = notices[0];
    EXPECT_EQ(notice->label->text,
              std::string(SaveProblemNotice::kPrefix) + "something that is not a save file is in the save's place.");
    // Scale 1 shows the notice and scale 0 hides it.
    EXPECT_EQ(notice->transform()->localScale(), glm::vec3(1.0f));

    std::filesystem::remove(dir / "save.db");
    ASSERT_TRUE(store.Open(dir / "save.db"));
    Frame();
    EXPECT_EQ(notice->label->text, "");
    EXPECT_EQ(notice->transform()->localScale(), glm::vec3(0.0f));
    store.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
