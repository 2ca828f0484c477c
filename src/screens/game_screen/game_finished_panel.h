#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/task.h"
#include "platform/scene/scene.h"

class FunctionButton;
class UiGroup;

// The game screen's finished panel: the solved picture's message and its save, share, Instagram,
// next and replay, and now and then the rate-us dialog. It sits on the layout's "Finished" element
// and knows of the screen only what the screen lends it.
class GameFinishedPanel : public Component {
public:
    // Followed by the folder the picture went into.
    static constexpr const char* MESSAGE_SAVE_IMAGE_SUCCESS = "Picture saved in ";
    static constexpr const char* MESSAGE_INSTAGRAM_NOT_EXISTED = "Instagram is not installed";
    static constexpr const char* CURRENT_DELAY_FINISHED = "current_delay_game_finished";
    static constexpr const char* HASHTAG = "#Shardlume";
    static constexpr const char* HASHTAG_COPIED = "#Shardlume copied to the clipboard.";
    static constexpr const char* INSTAGRAM_PACKAGE = "com.instagram.android";
    static constexpr const char* SHARE_FILE = "shared img.png";
    static constexpr const char* GALLERY_FILE_PATTERN = "image_{0}.png";
    // Between the picture and the panel's message, and the picture and the screen's top (units).
    static constexpr float FRAME_GAP = 40;

    UiGroup* panel = nullptr;
    SceneObject* anchorObject = nullptr;
    SceneObject* pnlMessage = nullptr;
    FunctionButton* buttonSave = nullptr;
    FunctionButton* buttonShare = nullptr;
    FunctionButton* buttonInstagram = nullptr;
    FunctionButton* buttonNext = nullptr;
    std::string phoneStorageFolder = "Shardlume";
    std::string shareTitle = "Shardlume";
    std::string shareContent = "#Shardlume";
    std::string andStoreUrl;
    std::vector<int32_t> listGameFinishedDelay{2, 5};
    static inline int32_t totalFinishedGame = 0;
    // Set by a solve: the next showing counts towards the rate-us dialog.
    bool requestShowRateUs = false;

    // What the screen lends: the data folder's path of the picture's thumbnail, whether the picture
    // was solved in this play, and where next and the replay dialog lead.
    std::function<std::string()> thumbPath;
    std::function<bool()> solvedInThisPlay;
    std::function<void()> onNext;
    std::function<void()> onReplay;

    // Finds the panel's elements under the screen's `root` (the layout's names), reads its editor
    // values there and wires its buttons. None when an element is missing (the first miss of the
    // layout in `error`, unless it holds one already) or when "Finished" has no UiGroup.
    static GameFinishedPanel* Bind(SceneObject* root, const std::string& layout, std::string& error);

    // Places the buttons and the message from the anchor, once the layout has had its first frame.
    void Layout();
    void Show();
    // Takes the message and the save and share buttons away as the picture is played again.
    void HideForReplay();
    void RequestShowRateUs();
    // The save's toast: where the file went ("Picture saved in /home/ann/Pictures/Shardlume.").
    static std::string SavedMessage(const std::string& savedPath);

    void OnButtonNextClicked();
    void OnButtonSaveClicked();
    void OnButtonShareClicked();
    void OnInstagramClicked();
    void OnButtonCopyHashtagClicked();

private:
    // The picture framed in what the panel leaves free above it, and back.
    void FrameAbovePanel();
    void ReleaseFraming();
    Task AsyncDisplayButtons();
    Task AsyncNext();
    Task AsyncSave();
    Task AsyncShare(std::string targetPackage);
    bool WriteShareFile(std::string& path);
};
