#pragma once
// Who drives the frame loop. A desktop program runs its own loop and waits for the next frame
// itself; a browser calls the page once per display frame and must get control back in between
// (a phone's system drives its loop in the same way).

#include <functional>

namespace engine::platform {

// Where the system drives the loop: calls `frame` once per display frame until it returns false,
// and never returns (the rest of the caller's stack stays as it is, its objects alive). Elsewhere
// returns false at once, and the caller runs its own loop.
bool HandLoopToSystem(std::function<bool()> frame);
// Whether HandLoopToSystem hands the loop over here.
bool SystemDrivesLoop();

// Whether the system keeps the data folder's files only when told (a browser's persistent
// storage holds a copy of a folder in memory).
bool DataFolderNeedsPersisting();
// Hands the data folder's current files to the system's persistent storage; nothing to do where
// files are on a disk.
void PersistDataFolder();

}  // namespace engine::platform
