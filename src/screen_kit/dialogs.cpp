/*
 * Runs the dialog panel of a screen: the static Show and Close calls act on the current instance
 * and do nothing without one. Showing opens the shared panel and sets a dialog's Animator going;
 * closing starts its hide animation, fades the backdrop and hides the panel after a delay, unless
 * another open or close came meanwhile. Animation events then release a lasting dialog's touches
 * or destroy one made per use. Toasts take a separate path, a queue that one coroutine empties.
 * Awake has to run before the rest, as it sets the instance and finds the parts the others use.
 */
#include "screen_kit/dialogs.h"

#include <algorithm>

#include "game/player_notices.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/os/open_url.h"
#include "platform/runtime/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"

namespace {

// A hidden dialog keeps its place in the panel; without this its buttons would still catch taps
// meant for the dialog in front.
void TakeTouches(SceneObject* dialog, bool on) {
    if (!dialog) return;
    if (auto* g = dialog->GetComponent<UiGroup>()) g->blocksTouches = g->interactive = on;
}

}  // namespace

void DialogRateUsController::Awake() {
    RegisterAnimationEvent("OnDialogHide", [this] { OnDialogHide(); });
}

void DialogRateUsController::OnDialogHide() { Scene::Current().Destroy(gameObject); }

void QuitDialogController::Awake() {
    RegisterAnimationEvent("OnDialogHide", [this] { OnDialogHide(); });
}

void QuitDialogController::OnDialogHide() { Scene::Current().Destroy(gameObject); }

// The spinner turns from the start of the display animation to the end of the close animation, and
// touches are released only at that end.
void ProgressDialog::Awake() {
    RegisterAnimationEvent("OnBeginDisplay", [this] { OnBeginDisplay(); });
    RegisterAnimationEvent("OnEndClose", [this] { OnEndClose(); });
}

void ProgressDialog::OnBeginDisplay() {
    if (auto* a = imgProgress ? imgProgress->GetComponent<Animator>() : nullptr) a->SetBool("IsLoading", true);
}

void ProgressDialog::OnEndClose() {
    if (auto* a = imgProgress ? imgProgress->GetComponent<Animator>() : nullptr) a->SetBool("IsLoading", false);
    TakeTouches(gameObject, false);
}

DialogManager* DialogManager::Create(SceneObject* canvas, std::string& error, const std::string& file) {
    SceneObject* panel = UiLayout::Instantiate(file, canvas, error);
    return panel ? panel->AddComponent<DialogManager>() : nullptr;
}

void DialogManager::Awake() {
    instance = this;
    // The services below the screens toast through this panel.
    PlayerNotices::SetToastSink(&DialogManager::ShowToast);
    SceneObject* root = gameObject;
    group = root->GetComponent<UiGroup>();
    backdrop = UiLayout::Find(root, "Backdrop");
    if (const auto* v = root->GetComponent<EditorValues>()) {
        maxAlpha = v->values.value("maxAlpha", maxAlpha);
        fadeSpeed = v->values.value("fadeSpeed", fadeSpeed);
        fadeDuration = v->values.value("fadeDuration", fadeDuration);
        toastTemplate = v->values.value("toastTemplate", toastTemplate);
        rateUsTemplate = v->values.value("rateUsTemplate", rateUsTemplate);
        quitTemplate = v->values.value("quitTemplate", quitTemplate);
    }
    progressDialog = UiLayout::Find(root, "ProgressDialog");
    errorDialog = UiLayout::Find(root, "ErrorDialog");
    replayDialog = UiLayout::Find(root, "ReplayDialog");
    if (progressDialog) {
        auto* p = progressDialog->AddComponent<ProgressDialog>();
        p->imgProgress = UiLayout::Find(progressDialog, "Spinner");
    }
    if (errorDialog) {
        auto* e = errorDialog->AddComponent<ErrorDialogController>();
        e->lbMessage = UiLayout::Find<Text>(errorDialog, "Message");
        e->lbAction = UiLayout::Find<Text>(errorDialog, "Action/Label");
        // This dialog stays in the panel for the next use, so the end of its hide only releases
        // touches, where the per-use dialogs are destroyed.
        e->RegisterAnimationEvent("OnDialogHide", [d = errorDialog] { TakeTouches(d, false); });
        if (auto* b = UiLayout::Find<Button>(errorDialog, "Action")) b->AddListener([this] { OnButtonRetryClicked(); });
    }
    if (replayDialog) {
        auto* r = replayDialog->AddComponent<ReplayDialogController>();
        r->lbMessage = UiLayout::Find<Text>(replayDialog, "Message");
        r->lbAction = UiLayout::Find<Text>(replayDialog, "Action/Label");
        r->RegisterAnimationEvent("OnDialogHide", [d = replayDialog] { TakeTouches(d, false); });
        if (auto* b = UiLayout::Find<Button>(replayDialog, "Action"))
            b->AddListener([this] { OnButtonReplayClicked(); });
    }
    // All three start without touches; SetState or ShowProgressDialog hands them back on showing.
    for (SceneObject* d : {progressDialog, errorDialog, replayDialog}) TakeTouches(d, false);
}

void DialogManager::OnDestroy() {
    // Another screen's manager may have registered by now and must not be cleared.
    if (instance == this) instance = nullptr;
}

// The fade goes by frames, not by time. With the default values a backdrop at 0 reaches 0.56 after
// seven frames, and the eighth gives 0.64, which is cut to 0.6 and ends the request. Closing from
// 0.6 leaves 0.04 after seven frames and 0 after eight; that request stays set until the next
// OpenPanel, and the clamp keeps the value at 0.
void DialogManager::Update() {
    if (!backdrop) return;
    float& alpha = backdrop->opacity;
    if (requestOpenDialog) {
        alpha += fadeSpeed;
        if (alpha > maxAlpha) {
            alpha = maxAlpha;
            requestOpenDialog = false;
        }
    }
    if (requestCloseDialog) alpha = std::max(0.0f, alpha - fadeSpeed);
}

// False from the moment ClosePanel runs, although the group is hidden only CLOSE_DELAY later.
bool DialogManager::DialogOpen() {
    return instance && instance->group && instance->group->blocksTouches && !instance->requestCloseDialog;
}

void DialogManager::OpenPanel() {
    if (group) group->Show();
    requestOpenDialog = true;
    requestCloseDialog = false;
    // A close just before this open must not hide what is being opened.
    ++closes;
}

void DialogManager::ClosePanel() {
    requestOpenDialog = false;
    requestCloseDialog = true;
    // The new count marks this close as the latest. If it becomes 1 and an open follows within the
    // delay, the count is 2 when the wait for 1 ends, so that hide does nothing; two closes in a
    // row leave the hide to the second.
    StartCoroutine(AsyncHidePanel(++closes));
}

Task DialogManager::AsyncHidePanel(unsigned closeNumber) {
    co_await Wait::Seconds(CLOSE_DELAY);
    if (closeNumber == closes && group) group->Hide();
}

// State 1 shows a dialog and 2 hides it. Touches come on here with 1, but 2 leaves them on: the
// caller or the hide animation's event has to release them.
void DialogManager::SetState(SceneObject* dialog, int state) {
    if (auto* a = dialog ? dialog->GetComponent<Animator>() : nullptr) a->SetInteger("DialogState", state);
    if (state == 1) TakeTouches(dialog, true);
}

// The toast on screen has already left the queue, so its text can wait once more behind it: of
// three equal messages asked for in a row with none up, the first shows, the second waits and the
// third is dropped.
void DialogManager::ShowToast(const std::string& message, float length) {
    if (!instance) return;
    // A message already waiting would only say the same thing twice in a row.
    for (const PendingToast& t : instance->toasts)
        if (t.message == message) return;
    // Queued before the coroutine starts, since that runs at once and would end on an empty queue.
    instance->toasts.push_back({message, length});
    if (!instance->toastShowing) instance->StartCoroutine(instance->AsyncToasts());
}

SceneObject* DialogManager::MakeToast(const std::string& message) {
    std::string error;
    SceneObject* toast = UiLayout::Instantiate(toastTemplate, gameObject->parent(), error);
    if (!toast) {
        Log::Error(error);
        return nullptr;
    }
    auto* c = toast->AddComponent<ToastDialogController>();
    c->RegisterAnimationEvent("OnDialogHide", [] {});
    c->lbTitle = UiLayout::Find<Text>(toast, "Title");
    if (c->lbTitle) c->lbTitle->text = message;
    SetState(toast, 1);
    return toast;
}

// Runs at once up to the first wait, so a toast asked for with none up shows in the same frame.
Task DialogManager::AsyncToasts() {
    toastShowing = true;
    while (!toasts.empty()) {
        const PendingToast next = toasts.front();
        toasts.pop_front();
        SceneObject* toast = MakeToast(next.message);
        if (!toast) continue;
        // A toast asked for 2 seconds holds the place for 2.5: its length, then TOAST_HIDE_TIME
        // for the hide animation.
        co_await Wait::Seconds(next.length);
        SetState(toast, 2);
        co_await Wait::Seconds(TOAST_HIDE_TIME);
        Scene::Current().Destroy(toast);
    }
    toastShowing = false;
}

void DialogManager::ShowProgressDialog() {
    if (!instance) return;
    instance->OpenPanel();
    if (auto* a = instance->progressDialog ? instance->progressDialog->GetComponent<Animator>() : nullptr)
        a->SetBool("IsDisplay", true);
    // This dialog is driven by IsDisplay and not by SetState, so its touches are turned on here.
    TakeTouches(instance->progressDialog, true);
}

void DialogManager::CloseProgressDialog() {
    if (!instance) return;
    if (auto* a = instance->progressDialog ? instance->progressDialog->GetComponent<Animator>() : nullptr)
        a->SetBool("IsDisplay", false);
    instance->ClosePanel();
}

void DialogManager::ShowErrorDialog(const std::string& message, const std::string& buttonTitle,
                                    std::function<void()> callback) {
    if (!instance) return;
    instance->OpenPanel();
    if (auto* c = instance->errorDialog ? instance->errorDialog->GetComponent<ErrorDialogController>() : nullptr) {
        if (c->lbMessage) c->lbMessage->text = message;
        if (c->lbAction) c->lbAction->text = buttonTitle;
    }
    SetState(instance->errorDialog, 1);
    instance->errorCallback = std::move(callback);
}

// Leaves errorCallback in place, for OnButtonRetryClicked to run or OnBackRequested to drop.
void DialogManager::CloseErrorDialog() {
    if (!instance) return;
    SetState(instance->errorDialog, 2);
    instance->ClosePanel();
}

void DialogManager::OnButtonRetryClicked() {
    // Closed before the callback runs, so that a callback showing the dialog again has the last
    // word: its OpenPanel cancels the hide this close has started.
    CloseErrorDialog();
    // Cleared before it runs: the callback may well show the dialog again with a new one.
    std::function<void()> callback = std::move(errorCallback);
    errorCallback = nullptr;
    if (callback) callback();
}

void DialogManager::ShowReplayDialog(std::function<void()> callback) {
    if (!instance) return;
    instance->OpenPanel();
    SetState(instance->replayDialog, 1);
    instance->replayCallback = std::move(callback);
}

void DialogManager::CloseReplayDialog() {
    if (!instance) return;
    SetState(instance->replayDialog, 2);
    instance->ClosePanel();
}

void DialogManager::OnButtonReplayClicked() {
    CloseReplayDialog();
    std::function<void()> callback = std::move(replayCallback);
    replayCallback = nullptr;
    if (callback) callback();
}

void DialogManager::ShowRateUsDialog(const std::string& applicationUrl) {
    if (!instance) return;
    instance->OpenPanel();
    std::string error;
    SceneObject* dialog = UiLayout::Instantiate(instance->rateUsTemplate, instance->gameObject, error);
    if (!dialog) {
        Log::Error(error);
        return;
    }
    auto* c = dialog->AddComponent<DialogRateUsController>();
    c->uri = applicationUrl;
    c->btnOpenUrl = UiLayout::Find<Button>(dialog, "OpenUrl");
    c->btnClose = UiLayout::Find<Button>(dialog, "Close");
    // Clicks go to the manager that built the dialog, even if instance changes later.
    DialogManager* manager = instance;
    if (c->btnOpenUrl) c->btnOpenUrl->AddListener([manager, c] { manager->OnDialogRateUsButtonOpenUrlClicked(*c); });
    if (c->btnClose) c->btnClose->AddListener([manager, c] { manager->OnDialogRateUsButtonCloseClicked(*c); });
    SetState(dialog, 1);
}

void DialogManager::OnDialogRateUsButtonCloseClicked(DialogRateUsController& dialog) {
    SetState(dialog.gameObject, 2);
    TakeTouches(dialog.gameObject, false);
    ClosePanel();
}

void DialogManager::OnDialogRateUsButtonOpenUrlClicked(DialogRateUsController& dialog) {
    // Copied before the dialog starts to hide, since the hide's end destroys it.
    const std::string uri = dialog.uri;
    SetState(dialog.gameObject, 2);
    TakeTouches(dialog.gameObject, false);
    ClosePanel();
    Application::OpenURL(uri);
}

void DialogManager::ShowQuitDialog() {
    if (!instance) return;
    // Asked once, however often back is pressed.
    for (SceneObject* o : instance->gameObject->children()) {
        auto* a = o->GetComponent<QuitDialogController>() ? o->GetComponent<Animator>() : nullptr;
        // A dialog already hiding is in state 2 and does not count, so a new one can be made
        // beside it.
        if (a && a->GetInteger("DialogState") == 1) return;
    }
    std::string error;
    SceneObject* dialog = UiLayout::Instantiate(instance->quitTemplate, instance->gameObject, error);
    if (!dialog) {
        Log::Error(error);
        return;
    }
    // Opened only once the dialog exists, so a template that fails leaves the panel as it was.
    instance->OpenPanel();
    auto* c = dialog->AddComponent<QuitDialogController>();
    c->btnQuit = UiLayout::Find<Button>(dialog, "Quit");
    c->btnCancel = UiLayout::Find<Button>(dialog, "Cancel");
    DialogManager* manager = instance;
    if (c->btnQuit) c->btnQuit->AddListener([manager, c] { manager->OnQuitDialogButtonQuitClicked(*c); });
    if (c->btnCancel) c->btnCancel->AddListener([manager, c] { manager->OnQuitDialogButtonCancelClicked(*c); });
    SetState(dialog, 1);
}

void DialogManager::OnQuitDialogButtonQuitClicked(QuitDialogController& dialog) {
    OnQuitDialogButtonCancelClicked(dialog);
    Engine::Instance().Quit();
}

void DialogManager::OnQuitDialogButtonCancelClicked(QuitDialogController& dialog) {
    SetState(dialog.gameObject, 2);
    // Released at once, not at the hide's end, so its buttons take no second click while it hides.
    TakeTouches(dialog.gameObject, false);
    ClosePanel();
}

bool DialogManager::OnBackRequested() {
    if (!group || group->alpha() <= 0) return false;
    // The last child is drawn on top.
    const auto& dialogs = gameObject->children();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        SceneObject* d = *it;
        auto* a = d->activeSelf ? d->GetComponent<Animator>() : nullptr;
        if (!a) continue;
        if (d == progressDialog) {
            // Takes the back without closing anything; once closing, it no longer counts and the
            // search goes on below it.
            if (a->GetBool("IsDisplay")) return true;
            continue;
        }
        // A dialog on its way out is in state 2 and is passed over, so a second back reaches what
        // lies under it.
        if (a->GetInteger("DialogState") != 1) continue;
        if (d == errorDialog) {
            CloseErrorDialog();
            errorCallback = nullptr;
        } else if (d == replayDialog) {
            CloseReplayDialog();
            replayCallback = nullptr;
        } else if (auto* rateUs = d->GetComponent<DialogRateUsController>()) {
            OnDialogRateUsButtonCloseClicked(*rateUs);
        } else if (auto* quit = d->GetComponent<QuitDialogController>()) {
            OnQuitDialogButtonCancelClicked(*quit);
        } else {
            continue;
        }
        return true;
    }
    return false;
}
