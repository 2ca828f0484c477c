#pragma once

#include "catalogue/global_data.h"

// How trouble with the local store reaches the player, as a toast: progress that cannot be saved is
// told once in a run (play goes on from memory), damaged files whenever some were set aside.
class StoreNotices {
public:
    // After the store was read or the player's progress changed; `fault` is what the change's write
    // said.
    static void Tell(StoreFault fault = StoreFault::None);
    // The text for progress that could not be saved for `fault`.
    static const char* UnsavedMessage(StoreFault fault);

    static void ResetForTests() { toldUnsaved = false; }

private:
    static inline bool toldUnsaved = false;
};
