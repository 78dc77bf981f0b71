// Runs one engine job the way a caller does (fresh option record, cleared work context) and
// returns what a caller reads afterwards.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "MethodText.h"
#include "platform/FileSystem.h"
#include "work/JobRecords.h"

namespace varnok::test {

struct JobSetup {
    int32_t kind = kScramble;
    std::u16string password;
    int32_t overwrite = 1;
    int32_t sameFolder = 0;
    std::string outputFolder;
    platform::FileSystem* files = nullptr;  // null: the system's
};

struct JobResult {
    int result = 0;
    std::u16string text;
    std::string outputPath;
    Method method = Method::Zero;
    std::vector<unsigned> positions;  // progress positions in the order they were sent
    std::vector<std::u16string> messages;
    int ioError = 0;
    std::u16string recoveryText;
    // The side files the job left alone, as "path: reason" lines.
    std::vector<std::string> notes;
};

// Fills the option record by the rule every front end uses (BuildBatchOption).
JobResult RunJob(const std::string& path, const JobSetup& setup);

// RunJob in a child process that is the user `uid` (OtherUser.h, which needs root): the
// result, its text and ioError come back; the rest is left empty.
JobResult RunJobAsUser(uid_t uid, const std::string& path, const JobSetup& setup);

// The recover command's engine entry on one path, with the setup's password and files.
JobResult RunRecover(const std::string& path, const JobSetup& setup);

// UTF-8 / UTF-16 for assertions.
std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& utf16);

// The shape of the message templates with their "(%d)" filled in.
std::u16string WithCode(const char16_t* tmpl, long long code);

}  // namespace varnok::test
