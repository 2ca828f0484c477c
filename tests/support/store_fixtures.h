/*
 * Isolates tests of stored data by pointing the process-wide file folders at a temporary one and
 * resetting the catalogue state, settings and clock before and after each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/global_data.h"
#include "platform/core/clock.h"
#include "platform/core/file_system.h"
#include "platform/core/settings_store.h"
#include "temp_folder.h"

// Every test gets fresh data and cache folders and a process state as if just started.
class FreshStoreTest : public ::testing::Test {
protected:
    TempFolder folder;

    void SetUp() override {
        std::filesystem::create_directories(folder.path / "data");
        std::filesystem::create_directories(folder.path / "cache");
        // Set before Reload, so that the settings are read from the empty folder and not the last
        // test's.
        FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
        GlobalData::ResetForTests();
        SettingsStore::Reload();
        Clock::UseSystemTime();
    }
    void TearDown() override {
        GlobalData::ResetForTests();
        SettingsStore::Reload();
        Clock::UseSystemTime();
    }

    static std::string Data(const std::string& name) { return FileSystem::DataPath(name); }
    static std::vector<std::string> DataFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FileSystem::DataFolder())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified; sorting lets tests compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
};
