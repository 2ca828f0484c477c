#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where a picture was left: its cloud (each piece's depth, in the order the import yields them) and
// the cloud's turn. Opening the picture again shows it as it was, not a new random cloud.
struct ResumePoint {
    int32_t itemID = 0;
    int32_t version = 1;
    std::array<float, 4> rotation{1, 0, 0, 0};  // w, x, y, z
    std::vector<float> depths;
    // When it was taken, in milliseconds; of two points of one picture the later one wins.
    int64_t savedAt = 0;

    bool operator==(const ResumePoint&) const = default;
};

// The resume points of the data folder, a file "resume_ID.json" per picture, so that a save every few
// seconds writes only the picture in play. Every save is atomic and reads the picture's file again
// first under the store lock, so two games on one folder keep the later point.
class ResumePoints {
public:
    static std::string FileName(int32_t itemID) { return "resume_" + std::to_string(itemID) + ".json"; }
    // A player leaves only so many pictures half-done; the oldest go beyond this.
    static constexpr size_t MAX_POINTS = 50;

    // The point of that picture and version; none when there is none or the file does not read.
    static std::optional<ResumePoint> Find(int32_t itemID, int32_t version);
    // Replaces the picture's point (of any version) unless the stored one is later. False when the
    // file could not be written (the reason is logged).
    static bool Save(const ResumePoint& point);
    // A finished picture starts afresh.
    static bool Clear(int32_t itemID);
    // Every picture's point, the most recent first.
    static std::vector<ResumePoint> All();
    // Keeps, per picture, the later of the stored point and the given one.
    static bool Merge(const std::vector<ResumePoint>& points);

    // The file's text for a list of points, and back; Parse throws std::runtime_error on a bad one.
    static std::string Serialize(const std::vector<ResumePoint>& points);
    static std::vector<ResumePoint> Parse(const std::string& text);
    // Milliseconds since 1970 that never run backwards within a process.
    static int64_t Now();
};
