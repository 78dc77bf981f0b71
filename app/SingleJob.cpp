#include "SingleJob.h"

#include <memory>

#include "SideFileNotes.h"
#include "job/BatchOptions.h"
#include "job/Driver.h"
#include "platform/Text.h"
#include "work/Messages.h"

namespace varnok {

SingleJobResult RunSingleJob(const std::string& path, int32_t kind, ProgressSink* progress) {
    SingleJobResult result;
    std::u16string workPath;
    if (!Utf8ToUtf16(path, workPath)) {
        result.text = msg::kPathNotUnicode;
        return result;
    }
    BatchChoices choices;
    choices.kind = kind;
    choices.overwrite = true;
    EncDecOption option = BuildBatchOption(choices);
    auto work = std::make_unique<EncDecWork>();
    work->Clear();
    work->option = &option;
    work->workPath = std::move(workPath);
    {
        CEncDec engine(work.get(), progress);
        result.ok = ProcessFile(engine, *work) == 1;
    }
    cli::PrintSideFileNotes(stderr, "varnok", work->notes);
    result.text = work->resultText;
    return result;
}

}  // namespace varnok
