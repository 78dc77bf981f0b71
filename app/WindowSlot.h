// A file manager starts one "varnok /encrypt FILE" per selected file, each a process with its own
// progress window and, when its job fails, its own message box centred on that window. So that
// these windows do not lie exactly on one another, each process takes the lowest slot number
// that no other running one holds, and places its window that many steps away (CascadedTopLeft
// in ScreenPlacement.h).
// A slot is a lock (flock) on a small file in the user's runtime folder: it is held as long as
// the process lives and freed by the system when the process ends, however it ends.
#pragma once

#include <string>

namespace varnok {

class WindowSlot {
public:
    // Takes the lowest free slot among the lock files in `folder` (made 0700 when missing).
    // Without a folder that can be used, the slot is 0 and nothing is held.
    explicit WindowSlot(const std::string& folder);
    ~WindowSlot();
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;

    int Number() const { return m_number; }

private:
    int m_fd = -1;
    int m_number = 0;
};

}  // namespace varnok
