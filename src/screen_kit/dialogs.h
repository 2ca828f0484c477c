#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/runtime/task.h"
#include "platform/scene/scene.h"

class Animator;
class Button;
class Image;
class Text;
class UiGroup;

// The dialogs' own components, each on its dialog's root element.
class ToastDialogController : public Component {
public:
    Text* lbTitle = nullptr;
};

class ErrorDialogController : public Component {
public:
    Text* lbMessage = nullptr;
    Text* lbAction = nullptr;
};

class ReplayDialogController : public Component {
public:
    Text* lbMessage = nullptr;
    Text* lbAction = nullptr;
    // The button goes to DialogManager::OnButtonReplayClicked; this stays for layouts that call it.
    void OnReplayClicked() {}
};

class DialogRateUsController : public Component {
public:
    Button* btnOpenUrl = nullptr;
    Button* btnClose = nullptr;
    std::string uri;

    void Awake() override;
    // The end of the hide animation: the dialog is made per use, so it goes.
    void OnDialogHide();
};

// Asks whether to end the game; made per use, as the rate-us dialog.
class QuitDialogController : public Component {
public:
    Button* btnQuit = nullptr;
    Button* btnCancel = nullptr;

    void Awake() override;
    void OnDialogHide();
};

class ProgressDialog : public Component {
public:
    SceneObject* imgProgress = nullptr;

    void Awake() override;
    void OnBeginDisplay();
    void OnEndClose();
};

// Toasts and the progress, error, replay and rate-us dialogs of one screen. Sits on a full-screen
// panel with a UI group and a backdrop image (assets/ui/dialogs.json); the editor values are in
// that file. Toasts live beside the panel, so its group does not touch them; they all stand in one
// place, so they come one at a time, in the order asked.
class DialogManager : public Component {
public:
    static inline DialogManager* instance = nullptr;

    float maxAlpha = 0.6f;
    float fadeSpeed = 0.08f;
    float fadeDuration = 0.3f;
    SceneObject* progressDialog = nullptr;
    SceneObject* errorDialog = nullptr;
    SceneObject* replayDialog = nullptr;
    std::string toastTemplate = "toast.json";
    std::string rateUsTemplate = "rate_us.json";
    std::string quitTemplate = "quit_dialog.json";
    bool requestOpenDialog = false;
    bool requestCloseDialog = false;
    std::function<void()> errorCallback;
    std::function<void()> replayCallback;

    // How long after a close the panel's group is hidden.
    static constexpr double CLOSE_DELAY = 0.3;
    // How long a toast takes to go once it starts hiding.
    static constexpr double TOAST_HIDE_TIME = 0.5;

    // Shows `message` for `length` seconds, at once or, while another toast is up, once it has gone.
    static void ShowToast(const std::string& message, float length);
    static void ShowProgressDialog();
    static void CloseProgressDialog();
    static void ShowErrorDialog(const std::string& message, const std::string& buttonTitle,
                                std::function<void()> errorCallback);
    static void CloseErrorDialog();
    static void ShowReplayDialog(std::function<void()> replayCallback);
    static void CloseReplayDialog();
    static void ShowRateUsDialog(const std::string& applicationUrl);
    // Quit ends the game as closing its window does; Cancel leaves it as it was.
    static void ShowQuitDialog();
    // A dialog stands over the screen (opened and not closing).
    static bool DialogOpen();

    void OnButtonRetryClicked();
    void OnButtonReplayClicked();
    void OnDialogRateUsButtonCloseClicked(DialogRateUsController& dialog);
    void OnDialogRateUsButtonOpenUrlClicked(DialogRateUsController& dialog);
    void OnQuitDialogButtonQuitClicked(QuitDialogController& dialog);
    void OnQuitDialogButtonCancelClicked(QuitDialogController& dialog);
    // The platform's back: closes the top dialog as a phone's back does, without its callback. The
    // progress dialog stays (what it waits for is not the player's to stop) but keeps the back
    // from the screen. False when no dialog is up.
    bool OnBackRequested();

    // Builds the panel from `file` under the screen's canvas and registers it; none (and why) when
    // the file does not read.
    static DialogManager* Create(SceneObject* canvas, std::string& error, const std::string& file = "dialogs.json");

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OpenPanel();
    void ClosePanel();
    Task AsyncHidePanel(unsigned closeNumber);
    Task AsyncToasts();
    SceneObject* MakeToast(const std::string& message);
    static void SetState(SceneObject* dialog, int state);

    UiGroup* group = nullptr;
    SceneObject* backdrop = nullptr;
    // Counts closes: a pending hide hides the panel only if no open came after its close.
    unsigned closes = 0;
    bool openSinceClose = false;
    struct PendingToast {
        std::string message;
        float length;
    };
    std::deque<PendingToast> toasts;
    bool toastShowing = false;
};
