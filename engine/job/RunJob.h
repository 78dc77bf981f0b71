// One call per job for a front end: a scramble, restore or check of one file (or the recover
// command on it), with everything the front end shows of it given back in one record. A runner
// keeps one work context for a whole batch, as the engine wants it kept from file to file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "work/JobOption.h"

namespace varnok {

namespace platform {
class FileSystem;
}
struct EncDecWork;

// The kinds of outcome a front end tells apart.
enum class JobOutcomeCode {
    Done,          // the job (or the recovery) succeeded; the text is its success text
    NotScrambled,  // the file's last bytes name no method: not a scrambled file, or damaged there
    Failed,        // any other failure; the text says which
};

// What one job left for its front end.
struct JobOutcome {
    JobOutcomeCode code = JobOutcomeCode::Failed;
    // The success text or the message of the failure (Messages.h).
    std::u16string text;
    // The file's path after the job: after an in-place job of the current method its new name,
    // after a recovery where the recovery left it; otherwise the path the job was given.
    std::u16string path;
    // After a failure, the system's error number of the read, write, sync, move or size change
    // that made it fail (0: none, or a failure without one). The text keeps its own wording.
    int systemError = 0;
    // The side files the job found beside the file and did not trust.
    std::vector<SideFileNote> notes;
    // What finishing an interrupted job of the file did before the job ran (empty: there was
    // none). After the recover command the text says the same.
    std::u16string recoveryText;

    bool ok() const { return code == JobOutcomeCode::Done; }
};

class JobRunner {
public:
    // `files`: the file services every job goes through (tests put a layer in front of the
    // system's); null: the system's. Whatever it points to must outlive the runner.
    explicit JobRunner(platform::FileSystem* files = nullptr);
    // Wipes the work context's secrets (the key stream, the blocks) as it frees it.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Runs the job `option.kind` names on `path` (Driver.h: ProcessFile), on the calling thread,
    // with its progress going to `progress` (may be null). The option record is only read.
    JobOutcome Run(const EncDecOption& option, const std::u16string& path, ProgressSink* progress);

    // The recover command: finishes the interrupted job of `path` with the option's password
    // (Recovery.h: RecoverFile); the text says what it did, or that there was nothing to do.
    JobOutcome Recover(const EncDecOption& option, const std::u16string& path,
                       ProgressSink* progress);

    // Overwrites the work context's secrets now, as a batch does when it is over.
    void WipeSecrets();

private:
    std::unique_ptr<EncDecWork> work_;
};

}  // namespace varnok
