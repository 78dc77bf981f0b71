/*
 * Runs one job or one recovery at a time on a work context that the runner keeps between calls.
 * Run and Recover both go through RunStep, which clears the context, lets the given step work on
 * it through a short-lived engine, and turns what the step left into a JobOutcome; the caller then
 * adds the path.
 */
#include "job/RunJob.h"

#include "job/BatchOptions.h"
#include "job/Driver.h"
#include "recovery/Recovery.h"
#include "work/JobRecords.h"

namespace varnok {

namespace {

// Runs `step` on a work context cleared for `path` and gathers what it left. The engine object
// (and with it whatever handles a failed job left open) is gone before the record is made.
template <typename Step>
JobOutcome RunStep(EncDecWork& work, const EncDecOption& option, const std::u16string& path,
                   ProgressSink* progress, Step step) {
    work.Clear();
    work.option = &option;
    work.workPath = path;
    int result;
    int ioError;
    {
        CEncDec engine(&work, progress);
        result = step(engine, work);
        // ioError lives in the engine, so it is copied before this scope destroys it; the result
        // text and notes stay in the work context.
        ioError = engine.ioError;
    }
    JobOutcome outcome;
    if (result == 1) {
        outcome.code = JobOutcomeCode::Done;
    } else {
        outcome.code = work.notScrambled ? JobOutcomeCode::NotScrambled : JobOutcomeCode::Failed;
        outcome.systemError = ioError;
    }
    outcome.text = work.resultText;
    outcome.notes = work.notes;
    outcome.recoveryText = work.recoveryText;
    return outcome;
}

}  // namespace

JobRunner::JobRunner(platform::FileSystem* files) : work_(std::make_unique<EncDecWork>()) {
    if (files) work_->files = files;
}

// Defined here because the header only declares EncDecWork, and unique_ptr needs the complete type
// to delete it.
JobRunner::~JobRunner() = default;

JobOutcome JobRunner::Run(const EncDecOption& option, const std::u16string& path,
                          ProgressSink* progress) {
    JobOutcome outcome = RunStep(*work_, option, path, progress, ProcessFile);
    const int result = outcome.ok() ? 1 : 0;
    outcome.path = PathAfterJob(result, option.kind, option, *work_, path).value_or(path);
    // The option record belongs to the caller and the context outlives this call, so the pointer
    // is not kept.
    work_->option = nullptr;
    return outcome;
}

JobOutcome JobRunner::Recover(const EncDecOption& option, const std::u16string& path,
                              ProgressSink* progress) {
    JobOutcome outcome = RunStep(*work_, option, path, progress, RecoverFile);
    outcome.path = outcome.ok() ? work_->outputPath : path;
    work_->option = nullptr;
    return outcome;
}

void JobRunner::WipeSecrets() { work_->WipeSecrets(); }

}  // namespace varnok
