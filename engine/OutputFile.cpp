/*
 * Creates a new output under a temporary name and moves it to outputPath only once its contents
 * are synced. Along the way newOutput tracks which of the two names the file has, so DiscardOutput
 * can undo either stage.
 */
#include "OutputFile.h"

#include "Messages.h"
#include "SideFiles.h"
#include "Text.h"

namespace varnok {

using namespace platform;

FileHandle CreateTempOutput(EncDecWork& work) {
    return work.files->CreateUnique(TempOutputPrefix(work.outputPath), work.newOutput.tempPath);
}

int PlaceOutput(CEncDec& engine, EncDecWork& work) {
    FileSystem& files = *work.files;
    EncDecWork::NewOutput& output = work.newOutput;
    const char16_t* failed = work.kind == kScramble ? msg::kScrambleFailed : msg::kRestoreFailed;
    const FileHandle& written = work.outputHandles[0];
    uint64_t id = 0;
    if (!files.Sync(written) || !GetFileId(written, id)) {
        SetResultText(work, FormatMessageText(failed, 0));
        return 0;
    }
    if (!files.MoveNoReplace(output.tempPath, work.outputPath)) {
        engine.lastError = static_cast<uint32_t>(LastError());
        SetResultText(work, FormatMessageText(msg::kCannotCreate, engine.lastError));
        return 0;
    }
    // Recorded before the folder sync: if that fails, DiscardOutput finds an empty tempPath and
    // removes the file by its placed path and identity instead.
    output = {std::u16string(), work.outputPath, id};
    if (!files.SyncFolder(FolderOf(work.outputPath))) {
        SetResultText(work, FormatMessageText(failed, 0));
        return 0;
    }
    return 1;
}

void DiscardOutput(EncDecWork& work) {
    EncDecWork::NewOutput& output = work.newOutput;
    if (!output.tempPath.empty()) work.files->Remove(output.tempPath);
    uint64_t id = 0;
    // A file with another identity now at that path is not this job's output and stays.
    if (!output.placedPath.empty() && FindFileId(output.placedPath, id) && id == output.placedId) {
        work.files->Remove(output.placedPath);
    }
    output = EncDecWork::NewOutput();
}

}  // namespace varnok
