// What reaches the system for a job's durability, seen in the system calls of the real program
// (strace follows varnok-cli and its threads): the crash tests count the calls the engine makes
// to its file service, so a service that skipped the system's sync would pass them. Here, for
// in-place jobs and new files, into the file's folder and into another:
//   - a file is synced (fsync or fdatasync) after its last change and before the move that
//     gives it its name;
//   - every move is followed by a sync of its folder before the program ends;
//   - an in-place job's record is moved into place and its folder synced before the first
//     change to the work file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "Process.h"
#include "TestFiles.h"
#include "recovery/SideFiles.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;

// One finished system call of the trace: its name, the paths strace gives for its descriptors
// (-y) and the strings among its arguments, and whether it succeeded.
struct Call {
    std::string name;
    std::vector<std::string> fdPaths;
    std::vector<std::string> strings;
    bool ok = false;
};

// The arguments' descriptor paths ("5</tmp/x>") and strings ("\"name\"", escapes kept), in
// order.
void ReadArguments(const std::string& text, Call& call) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '"') {
            std::string value;
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\' && at + 1 < text.size()) value += text[at++];
                value += text[at];
            }
            call.strings.push_back(value);
        } else if (text[at] == '<' && at > 0 &&
                   std::isdigit(static_cast<unsigned char>(text[at - 1]))) {
            const size_t end = text.find('>', at);
            if (end == std::string::npos) return;
            call.fdPaths.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
    }
}

// The calls of an strace -f log in the order they finished, a call split by another thread's
// ("<unfinished ...>", then "<... NAME resumed>") put together again.
std::vector<Call> ReadTrace(const std::string& path) {
    std::ifstream log(path);
    std::map<std::string, std::string> unfinished;  // by thread
    std::vector<Call> calls;
    for (std::string line; std::getline(log, line);) {
        const size_t space = line.find(' ');
        const size_t start = line.find_first_not_of(' ', space);
        if (start == std::string::npos) continue;
        const std::string thread = line.substr(0, space);
        std::string text = line.substr(start);
        const std::string cut = " <unfinished ...>";
        if (text.size() > cut.size() &&
            text.compare(text.size() - cut.size(), cut.size(), cut) == 0) {
            unfinished[thread] = text.substr(0, text.size() - cut.size());
            continue;
        }
        if (text.rfind("<... ", 0) == 0) {
            const size_t resumed = text.find("resumed>");
            if (resumed == std::string::npos) continue;
            text = unfinished[thread] + text.substr(resumed + 8);
        }
        const size_t open = text.find('(');
        const size_t result = text.rfind(") = ");
        if (open == std::string::npos || result == std::string::npos) continue;
        Call call;
        call.name = text.substr(0, open);
        ReadArguments(text.substr(open, result - open), call);
        call.ok = text.compare(result + 4, 2, "-1") != 0;
        calls.push_back(std::move(call));
    }
    return calls;
}

bool IsSync(const Call& call) { return call.name == "fsync" || call.name == "fdatasync"; }
bool Changes(const Call& call) {
    return call.name == "pwrite64" || call.name == "write" || call.name == "ftruncate" ||
           call.name == "fallocate";
}

struct Job {
    const char* what;
    std::vector<std::string> args;  // before the file
    const char* from;               // the file the job is given
    const char* into;               // the output's folder: "" the file's, "out" another
    bool inPlace;
};

TEST(DurableOrder, SyncsReachTheSystemBeforeAndAfterEveryMove) {
    const Job jobs[] = {
        {"scramble in place", {"scramble"}, "a.bin", "", true},
        {"restore into another folder", {"restore", "--output-dir"}, "a.bin.vnv", "out", false},
        {"restore in place", {"restore"}, "a.bin.vnv", "", true},
        {"scramble beside", {"scramble", "--same-folder"}, "a.bin", "", false},
    };
    TempDir dir;
    WriteFile(dir / "pw", Bytes{'p', 'w', '\n'});
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    const Bytes plain = RandomBytes(kSmallest, 71);
    WriteFile(dir / "a.bin", plain);
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.what);
        std::vector<std::string> argv = {"strace",
                                         "-f",
                                         "-qq",
                                         "-y",
                                         "-o",
                                         dir / "trace",
                                         "-e",
                                         "trace=fsync,fdatasync,renameat,renameat2,rename,"
                                         "pwrite64,write,ftruncate,fallocate",
                                         VARNOK_CLI_BINARY};
        argv.insert(argv.end(), job.args.begin(), job.args.end());
        if (*job.into) argv.push_back(dir / job.into);
        argv.insert(argv.end(), {"--password-file", dir / "pw", dir / job.from});
        // LeakSanitizer cannot work under ptrace: in a sanitizer build its leak check is off for
        // the traced program (the other tests run it untraced).
        ProcessOptions options;
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
        const ProcessRun run = RunProcess(argv, options);
        ASSERT_EQ(run.exitCode, 0) << CommandLine(argv) << "\n" << run.out << run.err;
        const std::vector<Call> calls = ReadTrace(dir / "trace");

        int moves = 0;
        std::optional<size_t> recordSynced;  // where the in-place record's folder was synced
        std::optional<size_t> firstWorkChange;
        const std::string work = dir / job.from;
        for (size_t i = 0; i < calls.size(); ++i) {
            const Call& call = calls[i];
            if (Changes(call) && !call.fdPaths.empty() && call.fdPaths[0] == work &&
                !firstWorkChange) {
                firstWorkChange = i;
            }
            if (call.name != "renameat2" && call.name != "renameat") continue;
            if (!call.ok || call.fdPaths.size() < 2 || call.strings.size() < 2) continue;
            ++moves;
            const std::string folder = call.fdPaths[1];
            const std::string from = call.fdPaths[0] + "/" + call.strings[0];
            const std::string to = folder + "/" + call.strings[1];
            // The moved file's last change before the move is followed by a sync of it.
            std::optional<size_t> lastChange, lastSync;
            for (size_t j = 0; j < i; ++j) {
                if (calls[j].fdPaths.empty() || calls[j].fdPaths[0] != from) continue;
                if (Changes(calls[j])) lastChange = j;
                if (IsSync(calls[j]) && calls[j].ok) lastSync = j;
            }
            EXPECT_TRUE(lastSync && (!lastChange || *lastSync > *lastChange))
                << "the move of " << from << " to " << to << " without a sync of its content";
            // A sync of the folder follows before the program ends.
            std::optional<size_t> folderSync;
            for (size_t j = i + 1; j < calls.size() && !folderSync; ++j) {
                if (IsSync(calls[j]) && calls[j].ok && calls[j].fdPaths == std::vector{folder}) {
                    folderSync = j;
                }
            }
            EXPECT_TRUE(folderSync) << "the move to " << to << " without a sync of " << folder;
            if (CarriesRecordSuffix(U16(to)) && !recordSynced) {
                recordSynced = folderSync;
            }
        }
        EXPECT_GE(moves, 1) << "no move seen: the trace is not read";
        if (job.inPlace) {
            ASSERT_TRUE(firstWorkChange) << "no change to " << work << " seen";
            EXPECT_TRUE(recordSynced && *recordSynced < *firstWorkChange)
                << "the work file changed before its record was in place for sure";
        }
        // The next job starts from the file an in-place job left; a new file goes.
        if (job.inPlace) continue;
        const std::string made =
            *job.into ? dir / (std::string(job.into) + "/a.bin") : dir / "a.bin.vnv";
        ASSERT_TRUE(Exists(made));
        ASSERT_EQ(std::remove(made.c_str()), 0);
    }
    EXPECT_EQ(ReadFile(dir / "a.bin"), plain);
}

}  // namespace
}  // namespace varnok::test
