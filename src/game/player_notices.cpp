/*
 * Passes player notices to one registered function, dropping them while none is set.
 */
#include "game/player_notices.h"

void PlayerNotices::SetToastSink(ToastSink sink) { toastSink = sink; }

void PlayerNotices::Toast(const std::string& message, float seconds) {
    if (toastSink) toastSink(message, seconds);
}
