#include "job/OutputFile.h"

#include "job/Naming.h"
#include "platform/Permissions.h"
#include "platform/Text.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"
#include "work/Refusal.h"

namespace varnok {

using namespace platform;

namespace {

// The output's folder: the one opened when the job began (OpenOutputFolder), or the work file's
// own when the output goes beside it. Never looked up by its path again.
bool UseOutputFolder(EncDecWork& work) {
    if (!work.outputFolder.IsOpen() && OutputBesideWorkFile(work, work.kind)) {
        work.outputFolder = work.folder.Duplicate();
    }
    return work.outputFolder.IsOpen();
}

}  // namespace

FileHandle CreateTempOutput(EncDecWork& work) {
    if (!UseOutputFolder(work)) return FileHandle::InvalidValue();
    std::u16string name;
    FileHandle output = work.files->CreateUnique(
        work.outputFolder, TempOutputPrefix(FileNameOf(work.outputPath)), u"", name);
    if (output.IsOpen()) work.newOutput.tempName = name;
    return output;
}

int PlaceOutput(CEncDec& engine, EncDecWork& work) {
    FileSystem& files = *work.files;
    EncDecWork::NewOutput& output = work.newOutput;
    const char16_t* failed = work.kind == kScramble ? msg::kScrambleFailed : msg::kRestoreFailed;
    const FileHandle& written = work.outputHandles[0];
    uint64_t id = 0;
    if (!files.Sync(written) || !GetFileId(written, id)) {
        return Refuse(work, FormatMessageText(failed, 0));
    }
    // No more open than the file it was made from, before anyone can find it by its name.
    KeepPermissionsOf(work.inputHandles[0], written);
    const std::u16string name = FileNameOf(work.outputPath);
    if (!files.MoveNoReplace(work.outputFolder, output.tempName, name)) {
        engine.lastError = static_cast<uint32_t>(LastError());
        return Refuse(work, FormatMessageText(msg::kCannotCreate, engine.lastError));
    }
    output = {std::u16string(), name, id};
    // The file is synced again after its move: FAT writes its size and first cluster into the
    // new name's entry only then, and a power cut before would leave it empty.
    if (!files.Sync(written) || !files.SyncFolder(work.outputFolder)) {
        return Refuse(work, FormatMessageText(failed, 0));
    }
    return 1;
}

void DiscardOutput(EncDecWork& work) {
    EncDecWork::NewOutput& output = work.newOutput;
    if (!output.tempName.empty()) work.files->Remove(work.outputFolder, output.tempName);
    NameInfo placed;
    if (!output.placedName.empty() &&
        work.files->LookUp(work.outputFolder, output.placedName, false, placed) &&
        placed.type == NameInfo::Type::File && placed.id == output.placedId) {
        work.files->Remove(work.outputFolder, output.placedName);
    }
    output = EncDecWork::NewOutput();
}

}  // namespace varnok
