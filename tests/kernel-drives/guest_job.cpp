// The test's helper inside the virtual machine: lays out an in-place scenario's file on the
// drive, runs its job there (stopping for a power cut at a chosen change), and tells what the
// folder holds afterwards. Each command prints one "@varnok ..." line for the test to wait for.
//
//   guest_job prepare SCENARIO FOLDER     the file before the job, synced; "@varnok prepared"
//   guest_job run SCENARIO FOLDER CUT     the job; at the entry of change CUT (from 1) it prints
//                                         "@varnok cut N WHAT" and stops for good; a job that
//                                         ends prints "@varnok changes WHAT..." and
//                                         "@varnok job-end RESULT"
//   guest_job state SCENARIO FOLDER       "@varnok state before|after", or "@varnok state
//                                         neither FOUND" (what the folder holds instead)
//
// Exits 0 when the command did its part, 1 otherwise, 2 for bad arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "EngineRunner.h"
#include "InPlaceScenarios.h"
#include "PausingFiles.h"
#include "TestFiles.h"

namespace {

using namespace varnok::test;

void Say(const std::string& line) { std::printf("@varnok %s\n", line.c_str()); }

int Prepare(const InPlaceScenario& scenario, const std::string& folder) {
    ReplaceFolder(folder, {{scenario.workName, &scenario.before}});
    // Every byte of the file before the job is on the disk before the job starts. sync()
    // writes it out, but only a file's fsync makes FAT's driver flush the disk's cache.
    sync();
    for (const std::string& path : {folder + "/" + scenario.workName, folder}) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) return 1;
        close(fd);
    }
    Say("prepared");
    return 0;
}

int Run(const InPlaceScenario& scenario, const std::string& folder, uint64_t cut) {
    PausingFiles files(cut);
    std::fflush(stdout);
    const JobResult job =
        RunJob(folder + "/" + scenario.workName,
               {.kind = scenario.kind, .password = scenario.password, .files = &files});
    std::string changes;
    for (const std::string& change : files.Changes()) changes += " " + change;
    Say("changes" + changes);
    Say("job-end " + std::to_string(job.result) + " " + U8(job.text));
    return job.result == 1 ? 0 : 1;
}

int State(const InPlaceScenario& scenario, const std::string& folder) {
    std::string found;
    if (FolderHolds(folder, {{scenario.finalName, &scenario.after}}, found)) {
        Say("state after");
        return 0;
    }
    if (FolderHolds(folder, {{scenario.workName, &scenario.before}}, found)) {
        Say("state before");
        return 0;
    }
    Say("state neither " + found);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string command = argv[1];
    const InPlaceScenario scenario = MakeInPlaceScenario(argv[2]);
    const std::string folder = argv[3];
    if (command == "prepare" && argc == 4) return Prepare(scenario, folder);
    if (command == "run" && argc == 5) return Run(scenario, folder, std::strtoull(argv[4], 0, 10));
    if (command == "state" && argc == 4) return State(scenario, folder);
    return 2;
}
