#include "catalogue/resume_points.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace {

constexpr int FORMAT = 1;
// A picture has at most this many pieces worth keeping a place for.
constexpr size_t MAX_DEPTHS = 200000;

std::string Path() { return FileSystem::DataPath(ResumePoints::FILE_NAME); }

// What is on disk; a damaged file is set aside so that the next save starts clean.
std::vector<ResumePoint> ReadStored() {
    const std::string path = Path();
    if (!FileSystem::Exists(path)) return {};
    try {
        return ResumePoints::Parse(FileSystem::ReadAllText(path));
    } catch (const FileError& e) {
        Log::Error(std::string("resume points: ") + e.what());
    } catch (const std::exception& e) {
        const std::string kept = FileSystem::MoveAside(path, ".corrupt");
        Log::Error(std::string("resume points: ") + path + " is unreadable (" + e.what() + "), kept as " + kept);
    }
    return {};
}

bool Write(std::vector<ResumePoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const ResumePoint& a, const ResumePoint& b) { return a.savedAt > b.savedAt; });
    if (points.size() > ResumePoints::MAX_POINTS) points.resize(ResumePoints::MAX_POINTS);
    try {
        if (points.empty()) {
            FileSystem::Delete(Path());
        } else {
            FileSystem::WriteAllText(Path(), ResumePoints::Serialize(points));
        }
        return true;
    } catch (const FileError& e) {
        Log::Error(std::string("resume points: not saved: ") + e.what());
        return false;
    }
}

// Puts `point` in place of the picture's stored one unless that is later; true when it went in.
bool Put(std::vector<ResumePoint>& points, const ResumePoint& point) {
    const auto found =
        std::find_if(points.begin(), points.end(), [&](const ResumePoint& p) { return p.itemID == point.itemID; });
    if (found == points.end()) {
        points.push_back(point);
        return true;
    }
    if (found->savedAt > point.savedAt) return false;
    *found = point;
    return true;
}

}  // namespace

std::string ResumePoints::Serialize(const std::vector<ResumePoint>& points) {
    nlohmann::json list = nlohmann::json::array();
    for (const ResumePoint& p : points)
        list.push_back({{"itemID", p.itemID},
                        {"version", p.version},
                        {"rotation", p.rotation},
                        {"depths", p.depths},
                        {"savedAt", p.savedAt}});
    return nlohmann::json({{"format", FORMAT}, {"points", list}}).dump() + "\n";
}

std::vector<ResumePoint> ResumePoints::Parse(const std::string& text) {
    const nlohmann::json document = nlohmann::json::parse(text);
    if (document.at("format").get<int>() != FORMAT) throw std::runtime_error("unknown format");
    std::vector<ResumePoint> points;
    for (const nlohmann::json& entry : document.at("points")) {
        ResumePoint p;
        p.itemID = entry.at("itemID").get<int32_t>();
        p.version = entry.at("version").get<int32_t>();
        p.rotation = entry.at("rotation").get<std::array<float, 4>>();
        p.depths = entry.at("depths").get<std::vector<float>>();
        p.savedAt = entry.at("savedAt").get<int64_t>();
        const float length =
            std::hypot(std::hypot(p.rotation[0], p.rotation[1]), std::hypot(p.rotation[2], p.rotation[3]));
        if (!(std::fabs(length - 1) < 0.01f)) throw std::runtime_error("a turn that is no rotation");
        if (p.depths.size() > MAX_DEPTHS) throw std::runtime_error("too many pieces");
        if (std::any_of(p.depths.begin(), p.depths.end(), [](float d) { return !std::isfinite(d); }))
            throw std::runtime_error("a depth that is no number");
        Put(points, p);
    }
    return points;
}

std::optional<ResumePoint> ResumePoints::Find(int32_t itemID, int32_t version) {
    for (const ResumePoint& p : ReadStored())
        if (p.itemID == itemID && p.version == version) return p;
    return std::nullopt;
}

bool ResumePoints::Save(const ResumePoint& point) {
    const StoreLock lock;
    std::vector<ResumePoint> points = ReadStored();
    if (!Put(points, point)) return true;
    return Write(std::move(points));
}

bool ResumePoints::Clear(int32_t itemID) {
    const StoreLock lock;
    std::vector<ResumePoint> points = ReadStored();
    const size_t before = points.size();
    std::erase_if(points, [itemID](const ResumePoint& p) { return p.itemID == itemID; });
    return points.size() == before || Write(std::move(points));
}

std::vector<ResumePoint> ResumePoints::All() { return ReadStored(); }

bool ResumePoints::Merge(const std::vector<ResumePoint>& incoming) {
    const StoreLock lock;
    std::vector<ResumePoint> points = ReadStored();
    bool changed = false;
    for (const ResumePoint& p : incoming) changed = Put(points, p) || changed;
    return !changed || Write(std::move(points));
}

int64_t ResumePoints::Now() {
    static int64_t last = 0;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    last = std::max(last + 1, now);
    return last;
}
