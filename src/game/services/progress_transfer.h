#pragma once

#include <string>

// The player's progress in one file, to take to another install: the finished pictures, the bonus
// claims and pictures, the player's settings and the resume points.
//
// The file is a header line "SHARDLUME-PROGRESS <format> <bytes> <checksum>" (the checksum is the
// FNV-1a 64 of the body, in hex) and a JSON body of exactly that many bytes. Importing merges: the
// finished pictures, claims and bonus pictures are united; a setting this install has never set comes
// from the file, one it has keeps its value (the player chose it here); of two resume points of one
// picture the later stays. A file that is damaged, cut short or not ours is refused before anything
// changes.
class ProgressTransfer {
public:
    static constexpr const char* MAGIC = "SHARDLUME-PROGRESS";
    static constexpr int FORMAT = 1;
    // The file's usual name, in ExportFolder().
    static constexpr const char* FILE_NAME = "shardlume-progress.txt";

    struct Result {
        bool ok = false;
        // For the player: what was done, or why not.
        std::string message;
    };

    // The whole file's text for what the data folder holds now.
    static std::string Export();
    static Result ExportTo(const std::string& path);
    // Reads and checks `text` whole, then merges it in.
    static Result Import(const std::string& text);
    static Result ImportFrom(const std::string& path);

    // Where the settings panel puts and looks for the file: the user's documents folder
    // ($XDG_DOCUMENTS_DIR, else ~/Documents; under $SHARDLUME_HOME, its "documents").
    static std::string DefaultPath();
    // Where DefaultPath() points instead, when set (a test's own folder).
    static inline std::string defaultFolder;
};
