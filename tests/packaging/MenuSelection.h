// What the file-manager rule tests share: a case (a command's menu entry, a selection, whether
// the entry is offered for it) and the selection made as real files and folders.
#pragma once

#include <string>
#include <vector>

#include "TestFiles.h"

namespace varnok::test {

struct MenuCase {
    const char* command;             // the menu entry's id: "varnok-scramble", "varnok-restore"
    std::vector<const char*> names;  // the selection; a name ending in '/' is a folder
    bool offered;
};

// Makes each name in `folder` (a file holding "x", or a folder for a name ending in '/') and
// returns their paths, in order, folders without the '/'.
std::vector<std::string> MakeSelection(const TempDir& folder,
                                       const std::vector<const char*>& names);

}  // namespace varnok::test
