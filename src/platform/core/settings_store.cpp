/*
 * Keeps integer and string settings in memory and mirrors them to one JSON file. The first access
 * loads the file; after that, reads are answered from the maps, and a change marks the store dirty
 * and rewrites the whole file at once. A failed write leaves the store dirty, so the next setter
 * call or the handler at exit tries again.
 */
#include "platform/core/settings_store.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace {

struct Store {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Failures are logged, not thrown: setters stay usable on a full disk, and an exception leaving
// the exit handler would end the program through std::terminate.
void SaveIfDirty(const char* when) {
    if (!TheStore().dirty) return;
    try {
        SettingsStore::Save();
    } catch (const std::exception& e) {
        Log::Error(std::string("Settings could not be saved ") + when + ": " + e.what());
    }
}

void SaveAtExit() { SaveIfDirty("at exit"); }

Store& Loaded() {
    Store& store = TheStore();
    if (store.loaded) return store;
    // Set before reading, so a missing or damaged file is not tried again on each access, and Save
    // can call Loaded without reading the file.
    store.loaded = true;
    const std::string path = FileSystem::DataPath(SettingsStore::FILE_NAME);
    // Registered once the file system's folders exist, so that they outlive the save at exit.
    static const bool registered = [] { return std::atexit(SaveAtExit) == 0; }();
    (void)registered;
    if (!FileSystem::Exists(path)) return store;
    try {
        const nlohmann::json document = nlohmann::json::parse(FileSystem::ReadAllText(path));
        for (const auto& [key, value] : document.at("ints").items()) store.ints[key] = value.get<int>();
        for (const auto& [key, value] : document.at("strings").items()) store.strings[key] = value.get<std::string>();
    } catch (const std::exception& e) {
        // Start empty but keep the damaged file for whoever wants to look at it.
        store.ints.clear();
        store.strings.clear();
        Log::Error("Settings file " + path + " is unreadable (" + e.what() + "); starting with default settings");
        FileSystem::MoveAside(path, ".corrupt");
    }
    return store;
}

// A phone's system ends a backgrounded app by killing it, and then nothing runs at exit: a change
// goes to the file as it is made. A write that fails stays dirty and is tried again with the next.
void Changed(Store& store) {
    store.dirty = true;
    SaveIfDirty("after a change");
}

}  // namespace

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
    const Store& store = Loaded();
    const auto found = store.ints.find(key);
    return found == store.ints.end() ? defaultValue : found->second;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Store& store = Loaded();
    const auto found = store.ints.find(key);
    // An unchanged value costs no write, unless an earlier save failed: then even setting the same
    // value retries it.
    if (found != store.ints.end() && found->second == value && !store.dirty) return;
    // A key has one type at a time. After SetInt, GetString on that key returns its default.
    store.strings.erase(key);
    store.ints[key] = value;
    Changed(store);
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
    const Store& store = Loaded();
    const auto found = store.strings.find(key);
    return found == store.strings.end() ? defaultValue : found->second;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Store& store = Loaded();
    const auto found = store.strings.find(key);
    if (found != store.strings.end() && found->second == value && !store.dirty) return;
    store.ints.erase(key);
    store.strings[key] = value;
    Changed(store);
}

bool SettingsStore::HasKey(const std::string& key) {
    const Store& store = Loaded();
    return store.ints.count(key) > 0 || store.strings.count(key) > 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    Store& store = Loaded();
    // Deleting an unknown key writes nothing unless a failed save is still pending.
    if (store.ints.erase(key) + store.strings.erase(key) > 0 || store.dirty) Changed(store);
}

void SettingsStore::DeleteAll() {
    Store& store = Loaded();
    store.ints.clear();
    store.strings.clear();
    Changed(store);
}

void SettingsStore::Save() {
    Store& store = Loaded();
    const nlohmann::json document = {{"ints", store.ints}, {"strings", store.strings}};
    FileSystem::WriteAllText(FileSystem::DataPath(FILE_NAME), document.dump(2) + "\n");
    // Reached only when the write did not throw, so dirty keeps standing for changes the file
    // lacks.
    store.dirty = false;
}

std::map<std::string, int> SettingsStore::AllInts() { return Loaded().ints; }

std::map<std::string, std::string> SettingsStore::AllStrings() { return Loaded().strings; }

// Forgets the memory without saving, unsaved changes included; the next access reads the file
// again. The exit handler stays registered once.
void SettingsStore::Reload() {
    Store& store = TheStore();
    store = Store{};
}
