/*
 * Packs the player's progress into one text, a header line followed by a JSON body, and merges
 * such a text into the progress already here. The header carries a mark, the format, the body's
 * size and its checksum. An import is checked and parsed completely before the first store is
 * touched. After that the stores are joined, not replaced, and one that fails does not stop the
 * others. The file functions wrap the text ones and report problems as a message.
 */
#include "game/services/progress_transfer.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "catalogue/global_data.h"
#include "catalogue/resume_points.h"
#include "catalogue/settings_keys.h"
#include "game/services/bonus_link_handler.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/settings_store.h"

namespace {

// A progress file is small; anything far larger is not one.
constexpr size_t MAX_FILE_BYTES = 64u << 20;

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    // Bytes are read as unsigned, because a signed char above 127 would change the upper bits of
    // the hash and make the checksum differ between platforms. The multiplication is meant to
    // wrap.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The player's own choices travel; what belongs to this install (its notification id, the window)
// stays.
bool Travels(const std::string& key) { return key.starts_with("setting_") || key == SettingsKeys::TUT_COMPLETED_KEY; }

// Holds a whole parsed file in memory, so that a fault in its last field is found while nothing
// has been changed yet.
struct Content {
    std::vector<int32_t> finished, claims;
    GameDataList bonus;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::vector<ResumePoint> resume;
};

// The body checked whole: any fault throws with the reason.
Content ReadBody(const std::string& body) {
    const nlohmann::json document = nlohmann::json::parse(body);
    Content c;
    // at() throws for a missing field and get() for a wrong type; Import turns either into its
    // message.
    c.finished = document.at("finished").get<std::vector<int32_t>>();
    c.claims = document.at("claims").get<std::vector<int32_t>>();
    c.bonus = FromJson<GameDataList>(document.at("bonus").dump());
    // The key filter is applied on reading as well as on export, so a file that lists other
    // settings cannot set them here.
    for (const auto& [key, value] : document.at("settings").at("ints").items())
        if (Travels(key)) c.ints[key] = value.get<int>();
    for (const auto& [key, value] : document.at("settings").at("strings").items())
        if (Travels(key)) c.strings[key] = value.get<std::string>();
    c.resume = ResumePoints::Parse(document.at("resume").dump());
    return c;
}

// The body of a file after its header, or the reason it is none of ours.
std::string CheckedBody(const std::string& text) {
    const size_t end = text.find('\n');
    // The limit keeps a long text without an early line break from being taken for a header.
    if (end == std::string::npos || end > 200) throw std::runtime_error("it is not a Shardlume progress file");
    std::istringstream header(text.substr(0, end));
    std::string magic, checksum;
    int format = 0;
    size_t bytes = 0;
    // The mark is tested before the other header fields, so a foreign file is called foreign and
    // not damaged.
    if (!(header >> magic) || magic != ProgressTransfer::MAGIC)
        throw std::runtime_error("it is not a Shardlume progress file");
    if (!(header >> format >> bytes >> checksum)) throw std::runtime_error("its header is damaged");
    if (format != ProgressTransfer::FORMAT) throw std::runtime_error("it was written by a newer version of the game");
    const std::string body = text.substr(end + 1);
    // Size is compared before the checksum to give the more exact reason: a header that promises
    // 500 bytes with 480 following is reported as cut short, though its checksum would fail too.
    if (body.size() < bytes) throw std::runtime_error("it is cut short");
    if (body.size() > bytes) throw std::runtime_error("it has bytes past its end");
    // Sixteen digits and the terminator. The comparison is between texts, so leading zeros and
    // lower case matter.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, Fnv1a(body));
    if (checksum != hex) throw std::runtime_error("it is damaged (its checksum does not match)");
    return body;
}

}  // namespace

std::string ProgressTransfer::Export() {
    // Must come first: the finished and bonus lists are dereferenced below.
    GlobalData::InitGlobalData();
    nlohmann::json ints = nlohmann::json::object(), strings = nlohmann::json::object();
    for (const auto& [key, value] : SettingsStore::AllInts())
        if (Travels(key)) ints[key] = value;
    for (const auto& [key, value] : SettingsStore::AllStrings())
        if (Travels(key)) strings[key] = value;
    const nlohmann::json document = {
        {"finished", GlobalData::gameFinishedDataList->dataList},
        {"claims", BonusLinkHandler::ReadClaims().value_or(std::vector<int32_t>{})},
        {"bonus", nlohmann::json::parse(ToJson(*GlobalData::localBonusDataList))},
        {"settings", {{"ints", ints}, {"strings", strings}}},
        {"resume", nlohmann::json::parse(ResumePoints::Serialize(ResumePoints::All()))},
    };
    // The final line break belongs to the body and is counted in its size and checksum, so a file
    // that loses it is refused as cut short.
    const std::string body = document.dump() + "\n";
    char header[128];
    std::snprintf(header, sizeof header, "%s %d %zu %016" PRIx64 "\n", MAGIC, FORMAT, body.size(), Fnv1a(body));
    return header + body;
}

ProgressTransfer::Result ProgressTransfer::ExportTo(const std::string& path) {
    try {
        const std::filesystem::path target(path);
        // A bare file name has no parent folder, and there is then nothing to create.
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        FileSystem::WriteAllText(path, Export());
    } catch (const std::exception& e) {
        return {false, std::string("Your progress could not be saved: ") + e.what()};
    }
    return {true, "Your progress was saved to " + path};
}

ProgressTransfer::Result ProgressTransfer::Import(const std::string& text) {
    Content c;
    try {
        if (text.size() > MAX_FILE_BYTES) throw std::runtime_error("it is far too large");
        c = ReadBody(CheckedBody(text));
    } catch (const std::exception& e) {
        return {false, std::string("This file was not imported: ") + e.what() + ". Nothing was changed."};
    }
    GlobalData::InitGlobalData();
    bool written = GlobalData::AddFinished(c.finished) == StoreFault::None;
    // The call stands to the left of && so that it runs even when an earlier store failed; the
    // other way round, the first failure would skip the rest of the import.
    written = BonusLinkHandler::MergeClaims(c.claims) && written;
    // The bonus file is written only when the import brought pictures that were not there.
    if (GlobalData::AddLocalBonus(c.bonus.dataList) > 0) written = GlobalData::SaveLocalBonus() && written;
    // Settings already present on this device win: a key stored here as 0 stays 0 when the file
    // says 1.
    for (const auto& [key, value] : c.ints)
        if (!SettingsStore::HasKey(key)) SettingsStore::SetInt(key, value);
    for (const auto& [key, value] : c.strings)
        if (!SettingsStore::HasKey(key)) SettingsStore::SetString(key, value);
    written = ResumePoints::Merge(c.resume) && written;
    // The lists the menu has loaded show the pictures finished elsewhere when they are shown again.
    const auto mark = [](std::vector<GameData>& list) {
        // The mark only ever goes from unfinished to finished, so pictures completed here keep it
        // even if the file does not list them.
        for (GameData& g : list) g.isFinished = g.isFinished || GlobalData::IsGameFinished(g.itemID);
    };
    mark(GlobalData::ListGameData);
    // The daily list may not be loaded yet.
    if (GlobalData::dailyDataList) mark(GlobalData::dailyDataList->dataList);
    if (!written) return {false, "Your progress was imported only in part: the data folder refused some of it."};
    // These are the counts in the file, not of what was new: importing the same file twice gives
    // the same numbers.
    return {true, "Progress imported: " + std::to_string(c.finished.size()) + " finished pictures and " +
                      std::to_string(c.bonus.dataList.size()) + " bonus pictures joined yours."};
}

ProgressTransfer::Result ProgressTransfer::ImportFrom(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {false, "This file was not imported: " + path + " cannot be read. Nothing was changed."};
    // An oversized file is not read at all. A text one byte over the limit is passed instead, so
    // that Import refuses it with its usual message.
    if (size > MAX_FILE_BYTES) return Import(std::string(MAX_FILE_BYTES + 1, '\0'));
    try {
        // Reading can still fail after the size was found, for instance when the file is removed
        // in between.
        return Import(FileSystem::ReadAllText(path));
    } catch (const FileError& e) {
        return {false, std::string("This file was not imported: ") + e.what() + ". Nothing was changed."};
    }
}

std::string ProgressTransfer::DefaultPath() {
    std::filesystem::path folder;
    // The first folder that is set wins: `defaultFolder`, then SHARDLUME_HOME, XDG_DOCUMENTS_DIR
    // and HOME, and last the current directory. A variable that is set but empty counts as unset.
    // The folder is only named here; ExportTo creates it when needed.
    if (!defaultFolder.empty()) {
        folder = defaultFolder;
    } else if (const char* home = std::getenv("SHARDLUME_HOME"); home && *home) {
        folder = std::filesystem::path(home) / "documents";
    } else if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents) {
        folder = documents;
    } else {
        const char* user = std::getenv("HOME");
        folder = std::filesystem::path(user && *user ? user : ".") / "Documents";
    }
    return (folder / FILE_NAME).string();
}
