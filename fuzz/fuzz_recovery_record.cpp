// The recovery record reader, through whole recoveries: a work file and the record beside it,
// both made of fuzzed bytes, then the recover command. A record of any shape must be read
// without touching memory it does not own, and a recovery must end in one of its results:
//
//   - refused (wrong password, damaged or mismatching record): the file, its name and the
//     record are exactly as they were;
//   - done: the record is gone, and a second recovery finds nothing more to do.
//
// Input: a control byte, the work file's length (four bytes, at most 1 MiB), its bytes, then
// the record file's bytes. Control bits 0-1 choose the password ("", "e", "pw1", "x"); bit 2
// writes the work file's real identity into the record and, with it, the header's checksum, so
// that records taken from real jobs still match a file made anew; bit 3 renews the checksum of
// the unit checksums (and a version-2 record's SHA-256 of them). With bit 2 a version-2 record
// that reads back whole also gets the tag the chosen password makes, as a job with it would
// write. Without those bits the record is used as it stands.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "format/Sha256.h"
#include "format/UnitChecksums.h"
#include "platform/Text.h"
#include "recovery/RecordKey.h"
#include "recovery/Recovery.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/SideFiles.h"
#include "work/JobRecords.h"
#include "work/Messages.h"

using namespace varnok;

namespace {

constexpr size_t kMaxFile = 1 << 20;
constexpr char kWorkName[] = "v.dat";

bool WriteFile(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The bytes of a file, or nothing with `exists` false.
std::vector<uint8_t> ReadFile(const std::string& path, bool& exists) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    exists = file != nullptr;
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// The names in the folder with their contents: the state a refused recovery must leave alone.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Snapshot(const std::string& folder) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' &&
            (entry->d_name[1] == '\0' || std::strcmp(entry->d_name, "..") == 0)) {
            continue;
        }
        bool exists;
        entries.emplace_back(entry->d_name, ReadFile(folder + "/" + entry->d_name, exists));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}

void Put(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// Makes the record agree with a file made anew: its identity, and the checksums that cover it.
void Repair(std::vector<uint8_t>& record, uint64_t fileId, bool header, bool units,
            const std::u16string& password) {
    if (record.size() < kRecordEarlierFixedHeader) return;
    const uint64_t length = Get32(record, 12);
    if (length < kRecordEarlierFixedHeader || length > record.size()) return;
    const bool tagged = Get32(record, 8) == kRecordVersion && length >= kRecordFixedHeader;
    if (units) {
        Put(record, 64, UnitChecksum(record.data() + length, record.size() - length));
        if (tagged) {
            Sha256 hash;
            hash.Update(record.data() + length, record.size() - length);
            const Sha256Digest digest = hash.Final();
            std::copy(digest.begin(), digest.end(), record.begin() + 88);
        }
    }
    if (header) {
        Put(record, 48, fileId);
        Put(record, length - 8, UnitChecksum(record.data(), length - 8));
        RecoveryRecord decoded;
        size_t decodedLength = 0;
        if (tagged && DecodeRecordHeader(record.data(), record.size(), decoded, decodedLength)) {
            const std::vector<uint8_t> retagged = EncodeRecordHeader(decoded, RecordKey(password));
            std::copy(retagged.begin(), retagged.end(), record.begin());
        }
    }
}

std::u16string Password(unsigned choice) {
    static const char16_t* const passwords[] = {u"", u"e", u"pw1", u"x"};
    return passwords[choice & 3];
}

int Recover(const std::string& path, const std::u16string& password, EncDecWork& work) {
    EncDecOption option;
    option.password = password;
    option.scrambleMethod = Method::Three;
    option.kind = kRestore;
    option.overwrite = 1;
    work.Clear();
    work.option = &option;
    Utf8ToUtf16(path, work.workPath);
    CEncDec engine(&work, nullptr);
    return RecoverFile(engine, work);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EncDecWork* work = new EncDecWork();
    const std::string folder = fuzz::ScratchFolder();
    fuzz::EmptyFolder(folder);
    fuzz::FuzzInput input(data, size);
    const uint8_t control = input.Byte();
    const size_t fileSize = std::min<size_t>({input.Word(), input.restSize(), kMaxFile});
    const uint8_t* fileBytes = input.rest();
    std::vector<uint8_t> record(fileBytes + fileSize, fileBytes + input.restSize());

    const std::string path = folder + "/" + kWorkName;
    std::u16string path16;
    Utf8ToUtf16(path, path16);
    std::string recordPath;
    Utf16ToUtf8(RecordPath(path16), recordPath);
    if (!WriteFile(path, fileBytes, fileSize)) std::abort();
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) std::abort();
    const std::u16string password = Password(control);
    Repair(record, status.st_ino, control & 4, control & 8, password);
    if (!WriteFile(recordPath, record.data(), record.size())) std::abort();

    const auto before = Snapshot(folder);
    const int result = Recover(path, password, *work);
    fuzz::Require(result == 0 || result == 1);
    fuzz::Require(!work->resultText.empty() && work->resultText.size() < kTextField);
    const std::u16string text = work->resultText;
    const bool refused = text == msg::kRecoveryUnverifiable ||
                         text == msg::kRecoveryRecordMismatch ||
                         text == msg::kRecoveryRecordUnreadable;
    fuzz::Require(result == 0 || !refused);
    if (refused || text == msg::kRecoveryNone) {
        // Nothing was done, so nothing changed: not the file, its name, nor the record.
        fuzz::Require(Snapshot(folder) == before);
    } else if (result == 1) {
        bool exists;
        ReadFile(recordPath, exists);
        fuzz::Require(!exists);
        // Idempotent: once done, there is nothing more to do.
        std::string now;
        Utf16ToUtf8(work->outputPath, now);
        fuzz::Require(Recover(now, password, *work) == 1 && work->resultText == msg::kRecoveryNone);
    }
    return 0;
}
