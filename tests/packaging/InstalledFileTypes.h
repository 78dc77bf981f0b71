// The type GIO gives a file with the installed type database (share/mime/packages/varnok.xml)
// beside the system's, as a desktop where Varnok is installed gives it to its file managers.
#pragma once

#include <string>

#include "Process.h"
#include "TestFiles.h"

namespace varnok::test {

class InstalledFileTypes {
public:
    // Builds the database in a folder of its own (update-mime-database).
    InstalledFileTypes();

    bool Ready() const { return ready_; }
    // The file's content type ("application/x-varnok-scrambled", "inode/directory", …), empty
    // when GIO gives none.
    std::string TypeOf(const std::string& path) const;

private:
    TempDir share_;
    ProcessOptions gioEnv_;
    bool ready_ = false;
};

}  // namespace varnok::test
