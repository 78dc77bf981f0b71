#include "work/WorkFolder.h"

#include <cerrno>

#include "format/FileNames.h"
#include "platform/FileService.h"
#include "platform/Text.h"
#include "work/Messages.h"

namespace varnok {

int OpenWorkFolder(CEncDec& engine, EncDecWork& work) {
    if (!FitsPathField(work.workPath)) {
        SetResultText(work, msg::kPathTooLong);
        return 0;
    }
    work.folder = work.files->OpenFolder(FolderOf(work.workPath));
    // A path that ends in '/' names a folder.
    const int code = !work.folder.IsOpen()               ? platform::LastError()
                     : FileNameOf(work.workPath).empty() ? EISDIR
                                                         : 0;
    if (code == 0) return 1;
    if (!work.folder.IsOpen()) engine.ioError = code;
    engine.lastError = static_cast<uint32_t>(code);
    SetResultText(work, FormatMessageText(msg::kWorkFileMissing, code));
    return 0;
}

}  // namespace varnok
