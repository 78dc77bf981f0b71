// Piece discovery, stamp detection across pieces and the readers of the older layouts, through
// whole check and restore jobs on a folder the input lays out: numbered pieces of fuzzed sizes
// and bytes, and things that are not files (FIFOs, sockets, folders, a link to a device) under
// piece names. A job must end with a result, never hang or touch memory it does not own.
//
// Input: the job (check, or restore into a new file beside the pieces), the piece number of the
// work file, the password's length, then up to 12 records of four bytes (piece number, kind,
// size), then the bytes the regular pieces are cut from, one after the other.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "job/Driver.h"
#include "platform/Text.h"
#include "work/JobRecords.h"
#include "work/Messages.h"

using namespace varnok;

namespace {

void MakeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    close(fd);
}

std::string PieceFile(const std::string& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/v.bin.%03d", number);
    return folder + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EncDecWork* work = new EncDecWork();
    const std::string folder = fuzz::ScratchFolder();
    fuzz::EmptyFolder(folder);
    fuzz::FuzzInput input(data, size);
    const bool restore = input.Byte() & 1;
    const int workNumber = 1 + input.Byte() % 12;
    const size_t passwordLength = input.Byte() % 4;
    const int records = input.Byte() % 13;

    struct Record {
        int number, kind;
        size_t size;
    } layout[12];
    for (int i = 0; i < records; ++i) {
        layout[i].number = 1 + input.Byte() % 12;
        layout[i].kind = input.Byte() % 8;  // mostly regular files
        layout[i].size = input.Half() % 4096;
    }
    const uint8_t* bytes = input.rest();
    size_t left = input.restSize();
    for (int i = 0; i < records; ++i) {
        const std::string path = PieceFile(folder, layout[i].number);
        if (access(path.c_str(), F_OK) == 0) continue;
        switch (layout[i].kind) {
            case 0: mkfifo(path.c_str(), 0600); break;
            case 1: MakeSocket(path); break;
            case 2: mkdir(path.c_str(), 0700); break;
            case 3: symlink("/dev/null", path.c_str()); break;
            default: {
                const size_t take = layout[i].size < left ? layout[i].size : left;
                if (FILE* file = std::fopen(path.c_str(), "wb")) {
                    std::fwrite(bytes, 1, take, file);
                    std::fclose(file);
                }
                bytes += take;
                left -= take;
            }
        }
    }

    EncDecOption option;
    option.password = std::u16string(passwordLength, u'p');
    option.scrambleMethod = Method::Three;
    option.kind = restore ? kRestore : kCheck;
    option.findPieces = 1;
    option.sameFolder = 1;
    work->Clear();
    work->option = &option;
    Utf8ToUtf16(PieceFile(folder, workNumber), work->workPath);
    int result;
    {
        CEncDec engine(work, nullptr);
        result = ProcessFile(engine, *work);
    }
    fuzz::Require(result == 0 || result == 1);
    fuzz::Require(!work->resultText.empty() && work->resultText.size() < kTextField);
    return 0;
}
