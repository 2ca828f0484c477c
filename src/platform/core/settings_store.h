#pragma once

#include <map>
#include <string>

// The key-value settings store of integers and strings, kept in one file ("settings.json") of the
// data folder. Every change rewrites the whole file atomically at once, since an app killed in the
// background never reaches its exit. A write that fails is logged, kept in memory and tried again
// with the next change and at a normal exit; Save() writes now and throws its failure.
class SettingsStore {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    // Every key as stored, for a copy of the player's settings to take elsewhere.
    static std::map<std::string, int> AllInts();
    static std::map<std::string, std::string> AllStrings();

    // Forgets what is in memory so the next access reads the file again (a new data folder, or a
    // test that plays a fresh process).
    static void Reload();

    static constexpr const char* FILE_NAME = "settings.json";
};
