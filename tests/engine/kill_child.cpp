// A child process for the kill test: runs one in-place job through a file system that kills
// the process (SIGKILL) as soon as the job has made a given number of writes.
//
//   kill_child KIND WRITES PATH [PASSWORD]     KIND: 0 scramble, 1 restore; PASSWORD in UTF-8
//
// Exits 0 when the job ran to its end without that many writes, 2 for bad arguments.
#include <cstdlib>
#include <string>

#include "EngineRunner.h"
#include "FaultyFiles.h"

int main(int argc, char** argv) {
    using namespace varnok::test;
    if (argc != 4 && argc != 5) return 2;
    JobSetup setup;
    setup.kind = std::atoi(argv[1]);
    setup.password = argc == 5 ? U16(argv[4]) : std::u16string();
    FaultyFiles killing;
    killing.KillAfterWrite(std::strtoull(argv[2], nullptr, 10));
    setup.files = &killing;
    RunJob(argv[3], setup);
    return 0;
}
