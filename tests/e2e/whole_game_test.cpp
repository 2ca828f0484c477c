#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/file_system.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// A launch flag that does not read stops the game before any window opens, with status 2 and the reason.
TEST(WholeGameE2e, ALaunchFlagThatDoesNotReadStopsTheGameWithTheReason) {
    TempFolder folder;
    const struct {
        const char* environment;
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"", "--today 20230229", "--today wants a real date"},
        {"", "--today", "--today wants a value"},
        {"", "--set TUT_COMPLETED_KEY", "--set wants KEY=VALUE"},
        {"", "--set k=99999999999", "does not fit"},
        {"", "--catalogue ftp://example.org/", "only http://, https:// and file://"},
        {"SHARDLUME_CATALOGUE=ftp://example.org/", "", "SHARDLUME_CATALOGUE: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunTool("env", "SHARDLUME_HOME=" + Quote((folder.path / "home").string()) + " " +
                                                 c.environment + " " + Quote(SHARDLUME_PATH) + " " + c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: shardlume"), std::string::npos) << run.output;
    }
}

// Keys given with --set are saved before the game starts, and what the game itself writes during the
// run (the reminder's id) is saved with them at exit.
TEST(WholeGameE2e, KeysGivenAtLaunchAndKeysWrittenDuringTheRunAreBothSaved) {
    TempFolder folder;
    const std::string home = (folder.path / "home").string();
    const RunResult run =
        RunTool("env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                           " SHARDLUME_HOME=" + Quote(home) + " xvfb-run -a -s '-screen 0 1024x1024x24' " +
                           Quote(SHARDLUME_PATH) + " --set TUT_COMPLETED_KEY=1 --set player=Ada --frames 3");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("could not be saved"), std::string::npos) << run.output;
    const auto saved = nlohmann::json::parse(FileSystem::ReadAllText(home + "/data/settings.json"));
    EXPECT_EQ(saved["ints"].value("TUT_COMPLETED_KEY", 0), 1) << saved.dump();
    EXPECT_EQ(saved["strings"].value("player", ""), "Ada") << saved.dump();
    EXPECT_FALSE(saved["strings"].value("notification_id", "").empty()) << saved.dump();
}

}  // namespace
