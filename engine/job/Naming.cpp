#include "job/Naming.h"

#include <cerrno>
#include <cstdio>

#include "platform/FileService.h"
#include "platform/NameReservation.h"
#include "platform/OpenFileLimit.h"
#include "platform/Text.h"
#include "work/Messages.h"
#include "work/Refusal.h"

namespace varnok {

namespace {

// Whether the work file is piece 1 to `found` of its set under the name the set's pieces are
// opened by (x.000 or x.0002 beside x.001 are not).
bool IsMemberOfSet(const std::u16string& path, int found) {
    const std::u16string extension = SplitPath(path).extension;
    long long number = 0;
    for (size_t i = 1; i < extension.size(); ++i) {
        number = number * 10 + (extension[i] - u'0');
        if (number > found) return false;
    }
    return number >= 1 && PieceName(path, static_cast<int>(number)) == path;
}

// Whether the look-up that just failed found nothing at the name (rather than failing to look).
bool NothingThere() { return platform::LastError() == ENOENT || platform::LastError() == ENOTDIR; }

// The longest name any file system here takes: 255 UTF-16 code units on FAT, exFAT and NTFS,
// 255 bytes elsewhere (never fewer units). The FAT drivers (fusefat, the kernel's vfat) answer
// a look-up of a longer name with "nothing there" and refuse it only when it is created.
constexpr size_t kLongestName = 255;

}  // namespace

int FindPieces(EncDecWork& work) {
    work.splitSize = 0;
    uint64_t total = 0;
    bool otherSizeSeen = false;
    int number = 1;
    for (;; ++number) {
        const std::u16string name = PieceName(work.workPath, number);
        if (!FitsPathField(name)) return Refuse(work, msg::kPathTooLong);
        platform::NameInfo piece;
        const bool found = work.files->LookUp(work.folder, FileNameOf(name), true, piece);
        if (!found || piece.type != platform::NameInfo::Type::File) {
            // Something that is not a regular file under a piece's name (a FIFO, a socket, a
            // device, a folder) is never read: the set is refused as if that piece were missing.
            if (found || !NothingThere()) {
                return Refuse(work, FormatMessageText(msg::kPieceMissing, number));
            }
            const std::u16string next = PieceName(work.workPath, number + 1);
            platform::NameInfo after;
            if (FitsPathField(next) &&
                (work.files->LookUp(work.folder, FileNameOf(next), false, after) ||
                 !NothingThere())) {
                return Refuse(work, FormatMessageText(msg::kPieceMissing, number));
            }
            break;
        }
        const uint64_t size = piece.size;
        total += size;
        if (work.splitSize == 0) {
            work.splitSize = size;
        } else if (otherSizeSeen) {
            return Refuse(work, msg::kPieceSize);
        } else if (size != work.splitSize) {
            otherSizeSeen = true;
        }
    }
    const int found = number - 1;
    // A work file that is not itself one of the pieces found (movie.avi.005 beside a lone
    // movie.avi.001) is processed as the file it is, not as that other set.
    if (found == 0 || !IsMemberOfSet(work.workPath, found)) {
        work.isPieces = 0;
        work.pieceCount = 1;
        work.splitSize = 0;
        return 1;
    }
    work.pieceCount = found;
    if (found >= 2) {
        // Every piece stays open until the pass ends, beside the output and a few others.
        constexpr uint64_t kOtherDescriptors = 16;
        uint64_t most = 0;
        if (!platform::MakeRoomForDescriptors(found + kOtherDescriptors, most)) {
            const uint64_t pieces = most > kOtherDescriptors ? most - kOtherDescriptors : 0;
            return Refuse(work,
                          FormatMessageText(msg::kTooManyPieces, static_cast<long long>(pieces)));
        }
        // A set is never restored in place: the joined file goes beside the pieces.
        if (work.overwrite) {
            work.overwrite = 0;
            work.sameFolder = 1;
        }
        work.fileSize = total;
    }
    return 1;
}

bool OutputBesideWorkFile(const EncDecWork& work, int32_t kind) {
    return kind == kCheck || work.overwrite || work.sameFolder;
}

void OpenOutputFolder(EncDecWork& work) {
    work.outputFolder = platform::Folder();
    work.outputFolderError = 0;
    const EncDecOption& option = *work.option;
    if (option.kind == kCheck || option.overwrite || option.sameFolder) return;
    std::u16string path = option.outputFolder;
    // No folder chosen: there is no folder at an empty path.
    if (path.empty()) {
        work.outputFolderError = ENOENT;
        return;
    }
    if (path.back() != u'/') path += u'/';
    work.outputFolder = work.files->OpenFolder(path);
    if (!work.outputFolder.IsOpen()) work.outputFolderError = platform::LastError();
}

namespace {

// The folder part of an output path for the pass, or false with the refusal written.
bool OutputLocation(CEncDec& engine, EncDecWork& work, bool inWorkFolder, std::u16string& out) {
    const PathParts parts = SplitPath(work.workPath);
    if (inWorkFolder) {
        out = parts.folder + parts.baseName;
        return true;
    }
    if (!work.outputFolder.IsOpen()) {
        engine.lastError = static_cast<uint32_t>(work.outputFolderError);
        SetResultText(work, FormatMessageText(msg::kBadOutputFolder, engine.lastError));
        return false;
    }
    out = work.outputFolder.path() + parts.baseName;
    return true;
}

// The ending a pass of the given kind appends to the location.
std::u16string OutputEnding(const EncDecWork& work, int32_t kind) {
    const std::u16string extension = SplitPath(work.workPath).extension;
    if (kind == kCheck) return work.option->findPieces ? std::u16string() : extension;
    const MethodRow& row = RowOf(work.method);
    if (row.restoreRenames) {
        return kind == kScramble ? extension + kScrambledExtension : std::u16string();
    }
    if (row.layout == Layout::Strided && work.isPieces) return std::u16string();
    const bool besideWithNewName = !work.overwrite && work.sameFolder;
    return besideWithNewName ? u"_dec" + extension : extension;
}

bool BuildOutputPath(CEncDec& engine, EncDecWork& work, int32_t kind, std::u16string& out) {
    if (!OutputLocation(engine, work, OutputBesideWorkFile(work, kind), out)) return false;
    out += OutputEnding(work, kind);
    if (!FitsPathField(out)) {
        SetResultText(work, msg::kPathTooLong);
        return false;
    }
    return true;
}

}  // namespace

int MakeOutputPath(CEncDec& engine, EncDecWork& work) {
    if (!BuildOutputPath(engine, work, work.kind, work.outputPath)) return 0;

    std::u16string mustBeFree;
    int32_t mustBeFreeKind = work.kind;
    // A method whose jobs rename the file writes to another name even in place.
    if (RowOf(work.method).restoreRenames) {
        if (work.kind != kCheck) {
            mustBeFree = work.outputPath;
        } else if (work.firstOfTwoPasses) {
            // The check before a restore: stop now when the restore's target exists.
            mustBeFreeKind = kRestore;
            if (!BuildOutputPath(engine, work, kRestore, mustBeFree)) return 0;
        }
    } else if (!work.overwrite && work.kind != kCheck) {
        mustBeFree = work.outputPath;
    }
    if (mustBeFree.empty()) return 1;
    // The name is looked for in the folder the output will be created in, opened once.
    const platform::Folder& folder =
        OutputBesideWorkFile(work, mustBeFreeKind) ? work.folder : work.outputFolder;
    const std::u16string name = FileNameOf(mustBeFree);
    platform::NameInfo there;
    // A name the file system cannot take (longer than its longest name, say): the output
    // could not be created, for that reason.
    const auto cannotCreate = [&](int code) {
        engine.ioError = code;
        return RefuseWithCode(engine, work, msg::kCannotCreate, code);
    };
    if (name.size() > kLongestName) return cannotCreate(ENAMETOOLONG);
    if (!work.files->LookUp(folder, name, false, there)) {
        return NothingThere() ? 1 : cannotCreate(platform::LastError());
    }
    // A reservation left by a move that was cut off (NameReservation.h) is no file.
    if (RemoveStaleReservation(folder, name)) return 1;
    // One whose process cannot be looked up from here is named, so that the user can tell it
    // from a file and remove it once its job is known to be over.
    if (JudgeReservation(folder, name) == platform::Reservation::Unjudgeable) {
        work.notes.push_back({mustBeFree, msg::kReservedInOtherNamespace});
    }
    return Refuse(work, msg::kOutputExists);
}

}  // namespace varnok
