/*
 * Runs one in-place job and reduces its outcome to a success flag and a text, after printing the
 * outcome's side-file notes on standard error.
 */
#include "SingleJob.h"

#include "SideFileNotes.h"
#include "job/BatchOptions.h"
#include "job/RunJob.h"
#include "platform/Text.h"
#include "work/Messages.h"

namespace varnok {

SingleJobResult RunSingleJob(const std::string& path, int32_t kind, ProgressSink* progress) {
    SingleJobResult result;
    std::u16string workPath;
    // The runner takes a UTF-16 path, so a failed conversion returns here with ok still false.
    if (!Utf8ToUtf16(path, workPath)) {
        result.text = msg::kPathNotUnicode;
        return result;
    }
    BatchChoices choices;
    choices.kind = kind;
    choices.overwrite = true;
    const EncDecOption option = BuildBatchOption(choices);
    JobRunner runner;
    const JobOutcome outcome = runner.Run(option, workPath, progress);
    console::PrintSideFileNotes(stderr, "varnok", outcome.notes);
    result.ok = outcome.ok();
    result.text = outcome.text;
    return result;
}

}  // namespace varnok
