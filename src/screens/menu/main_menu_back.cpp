// The platform's back on the menu, as a phone's back button: out of the pack screen (its continue
// panel first), from any other tab to the library, and from the library the question whether to quit.
#include "game/game_state.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/pack_controller.h"

void MainMenuController::OnBackRequested() {
    // A picked picture is on its way to the game screen.
    if (panelBlock2 && panelBlock2->activeSelf) return;
    if (auto* panel = PanelContinueController::instance; panel && panel->selectedItem) {
        panel->OnCancel();
        return;
    }
    // A pack still loading has its progress dialog up, which keeps back from getting here.
    if (packController && packController->enableScroll) {
        packController->OnTopButtonBackClicked();
        return;
    }
    if (GlobalGameState::selectedMenuIndex != TAB_LIBRARY) {
        OnLibraryMenuClicked(TabAt(TAB_LIBRARY));
        return;
    }
    DialogManager::ShowQuitDialog();
}
