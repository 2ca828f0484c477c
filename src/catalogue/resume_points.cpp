/*
 * Stores each picture's resume point as a small JSON file and reads it back with checks. Writing
 * goes through Put, which reads the stored point first, keeps the later of the two and, after
 * adding a file, lets Bound trim the folder. Put and Bound take no lock themselves: Save and Merge
 * hold the StoreLock around them, and Clear holds it for its delete, while Find and All read
 * without it. Serialize and Parse define the text, and ReadStored decides what becomes of a file
 * that Parse refuses.
 */
#include "catalogue/resume_points.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace {

// Parse refuses any other number and ReadStored then sets the file aside, so raising this gives up
// the points already stored.
constexpr int FORMAT = 1;
// A picture has at most this many pieces worth keeping a place for.
constexpr size_t MAX_DEPTHS = 200000;
// Depths are kept in ten-thousandths: whole numbers write and read several times faster than
// floats, and a piece 1/10000 off its depth looks the same.
constexpr float DEPTH_STEPS = 10000.0f;

// The clamp keeps the product within int32_t: a depth of 0.25 becomes 2500, and 20000 is cut to
// 10000 and becomes 100000000.
std::vector<int32_t> Quantised(const std::vector<float>& depths) {
    std::vector<int32_t> steps;
    steps.reserve(depths.size());
    for (float d : depths) steps.push_back(static_cast<int32_t>(std::lround(std::clamp(d, -1e4f, 1e4f) * DEPTH_STEPS)));
    return steps;
}

constexpr const char* PREFIX = "resume_";
constexpr const char* SUFFIX = ".json";

std::string PathOf(int32_t itemID) { return FileSystem::DataPath(ResumePoints::FileName(itemID)); }

// The picture's stored point; a damaged file is set aside so that the next save starts clean.
std::optional<ResumePoint> ReadStored(const std::string& path) {
    if (!FileSystem::Exists(path)) return std::nullopt;
    try {
        std::vector<ResumePoint> points = ResumePoints::Parse(FileSystem::ReadAllText(path));
        // Parse accepts a list of any length, but a picture's file must hold exactly one point;
        // anything else is treated as damage.
        if (points.size() == 1) return points[0];
        throw std::runtime_error("not one point");
    } catch (const FileError& e) {
        // A failed read says nothing about the content, so the file stays where it is.
        Log::Error(std::string("resume points: ") + e.what());
    } catch (const std::exception& e) {
        const std::string kept = FileSystem::MoveAside(path, ".corrupt");
        Log::Error(std::string("resume points: ") + path + " is unreadable (" + e.what() + "), kept as " + kept);
    }
    return std::nullopt;
}

// Every picture's file, whatever its content.
std::vector<std::string> StoredFiles() {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error_code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(FileSystem::DataFolder(), error)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(PREFIX) && name.ends_with(SUFFIX)) paths.push_back(e.path().string());
    }
    return paths;
}

// Past the cap, the pictures left longest ago go.
void Bound() {
    std::vector<std::string> files = StoredFiles();
    if (files.size() <= ResumePoints::MAX_POINTS) return;
    std::vector<std::pair<int64_t, std::string>> byAge;
    for (const std::string& f : files) byAge.emplace_back(ReadStored(f) ? ReadStored(f)->savedAt : 0, f);
    std::sort(byAge.begin(), byAge.end());
    // The oldest come first after the sort. With 52 files and a cap of 50, indexes 0 and 1 are
    // deleted, and at 2 the sum reaches 52 and the loop ends.
    for (size_t i = 0; i + ResumePoints::MAX_POINTS < byAge.size(); ++i) FileSystem::Delete(byAge[i].second);
}

// Writes `point` unless the picture's stored point is later; false when the file was not written.
bool Put(const ResumePoint& point) {
    const std::string path = PathOf(point.itemID);
    // A later stored point counts as success, since nothing needed writing. On equal stamps the
    // new point replaces the stored one.
    if (const std::optional<ResumePoint> stored = ReadStored(path); stored && stored->savedAt > point.savedAt)
        return true;
    try {
        // Must be asked before the write, after which the file exists either way. Replacing a file
        // cannot raise the count, so Bound runs only for a new one.
        const bool added = !FileSystem::Exists(path);
        FileSystem::WriteAllText(path, ResumePoints::Serialize({point}));
        if (added) Bound();
        return true;
    } catch (const FileError& e) {
        Log::Error(std::string("resume points: not saved: ") + e.what());
        return false;
    }
}

}  // namespace

std::string ResumePoints::Serialize(const std::vector<ResumePoint>& points) {
    nlohmann::json list = nlohmann::json::array();
    for (const ResumePoint& p : points)
        list.push_back({{"itemID", p.itemID},
                        {"version", p.version},
                        {"rotation", p.rotation},
                        {"depths", Quantised(p.depths)},
                        {"savedAt", p.savedAt}});
    return nlohmann::json({{"format", FORMAT}, {"points", list}}).dump() + "\n";
}

std::vector<ResumePoint> ResumePoints::Parse(const std::string& text) {
    const nlohmann::json document = nlohmann::json::parse(text);
    if (document.at("format").get<int>() != FORMAT) throw std::runtime_error("unknown format");
    std::vector<ResumePoint> points;
    // at() throws on a missing key, so one incomplete entry refuses the whole text.
    for (const nlohmann::json& entry : document.at("points")) {
        ResumePoint p;
        p.itemID = entry.at("itemID").get<int32_t>();
        p.version = entry.at("version").get<int32_t>();
        p.rotation = entry.at("rotation").get<std::array<float, 4>>();
        for (const nlohmann::json& d : entry.at("depths")) p.depths.push_back(d.get<int32_t>() / DEPTH_STEPS);
        p.savedAt = entry.at("savedAt").get<int64_t>();
        const float length =
            std::hypot(std::hypot(p.rotation[0], p.rotation[1]), std::hypot(p.rotation[2], p.rotation[3]));
        // Written as a negated "less than" so that a length that is not a number fails too. The
        // turn 1, 0, 0, 0 has length 1 and passes; a length of 1.02 does not.
        if (!(std::fabs(length - 1) < 0.01f)) throw std::runtime_error("a turn that is no rotation");
        if (p.depths.size() > MAX_DEPTHS) throw std::runtime_error("too many pieces");
        // One point per picture, the later one.
        const auto same =
            std::find_if(points.begin(), points.end(), [&](const ResumePoint& q) { return q.itemID == p.itemID; });
        // On equal stamps the entry further down the text wins, matching Put.
        if (same == points.end())
            points.push_back(p);
        else if (same->savedAt <= p.savedAt)
            *same = p;
    }
    return points;
}

std::optional<ResumePoint> ResumePoints::Find(int32_t itemID, int32_t version) {
    std::optional<ResumePoint> p = ReadStored(PathOf(itemID));
    // A point of another version is not returned, but its file stays until it is replaced, cleared
    // or trimmed.
    if (p && p->itemID == itemID && p->version == version) return p;
    return std::nullopt;
}

bool ResumePoints::Save(const ResumePoint& point) {
    // Held across both the read and the write in Put, so no other holder of the lock can store a
    // later point in between.
    const StoreLock lock;
    return Put(point);
}

bool ResumePoints::Clear(int32_t itemID) {
    const StoreLock lock;
    const std::string path = PathOf(itemID);
    // Having no file is already the wanted result, so it counts as success.
    return !FileSystem::Exists(path) || FileSystem::Delete(path);
}

std::vector<ResumePoint> ResumePoints::All() {
    std::vector<ResumePoint> points;
    for (const std::string& f : StoredFiles())
        if (std::optional<ResumePoint> p = ReadStored(f)) points.push_back(std::move(*p));
    std::sort(points.begin(), points.end(),
              [](const ResumePoint& a, const ResumePoint& b) { return a.savedAt > b.savedAt; });
    return points;
}

bool ResumePoints::Merge(const std::vector<ResumePoint>& incoming) {
    const StoreLock lock;
    bool written = true;
    // Put stands on the left so that it runs for every point; the other way round, one failure
    // would skip the rest.
    for (const ResumePoint& p : incoming) written = Put(p) && written;
    return written;
}

int64_t ResumePoints::Now() {
    static int64_t last = 0;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Each result is at least one above the last, even within one millisecond or after the clock
    // is set back: with last 1000 and a clock of 990 it gives 1001. Put can therefore tell which
    // of two points is later.
    last = std::max(last + 1, now);
    return last;
}
