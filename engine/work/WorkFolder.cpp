#include "work/WorkFolder.h"

#include <cerrno>

#include "format/FileNames.h"
#include "platform/FileService.h"
#include "work/Messages.h"
#include "work/Refusal.h"

namespace varnok {

int OpenWorkFolder(CEncDec& engine, EncDecWork& work) {
    if (!FitsPathField(work.workPath)) return Refuse(work, msg::kPathTooLong);
    work.folder = work.files->OpenFolder(FolderOf(work.workPath));
    if (!work.folder.IsOpen()) {
        engine.ioError = platform::LastError();
        return RefuseWithCode(engine, work, msg::kWorkFileMissing, platform::LastError());
    }
    // A path that ends in '/' names a folder.
    if (FileNameOf(work.workPath).empty()) {
        return RefuseWithCode(engine, work, msg::kWorkFileMissing, EISDIR);
    }
    return 1;
}

}  // namespace varnok
