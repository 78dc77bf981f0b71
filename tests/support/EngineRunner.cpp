#include "EngineRunner.h"

#include <memory>

#include "job/BatchOptions.h"
#include "job/Driver.h"
#include "platform/Text.h"
#include "recovery/Recovery.h"

namespace varnok::test {

namespace {

class RecordingSink : public ProgressSink {
public:
    explicit RecordingSink(JobResult& result) : result_(result) {}
    void SetPos(unsigned percent) override { result_.positions.push_back(percent); }
    void ShowMessage(const std::u16string& text) override { result_.messages.push_back(text); }

private:
    JobResult& result_;
};

}  // namespace

std::u16string U16(const std::string& utf8) {
    std::u16string out;
    Utf8ToUtf16(utf8, out);
    return out;
}

std::string U8(const std::u16string& utf16) {
    std::string out;
    Utf16ToUtf8(utf16, out);
    return out;
}

std::u16string WithCode(const char16_t* tmpl, long long code) {
    return FormatMessageText(tmpl, code);
}

namespace {

template <typename Entry>
JobResult Run(const std::string& path, const JobSetup& setup, Entry entry) {
    EncDecOption option = BuildBatchOption({.kind = setup.kind,
                                            .password = setup.password,
                                            .overwrite = setup.overwrite != 0,
                                            .sameFolder = setup.sameFolder != 0,
                                            .outputFolder = U16(setup.outputFolder)});

    auto work = std::make_unique<EncDecWork>();
    work->Clear();
    if (setup.files) work->files = setup.files;
    work->option = &option;
    work->workPath = U16(path);

    JobResult result;
    RecordingSink sink(result);
    {
        CEncDec engine(work.get(), &sink);
        result.result = entry(engine, *work);
        result.ioError = engine.ioError;
    }
    result.text = work->resultText;
    result.outputPath = U8(work->outputPath);
    result.method = work->method;
    result.recoveryText = work->recoveryText;
    for (const SideFileNote& note : work->notes) {
        result.notes.push_back(U8(note.path) + ": " + U8(note.reason));
    }
    return result;
}

}  // namespace

JobResult RunJob(const std::string& path, const JobSetup& setup) {
    return Run(path, setup, ProcessFile);
}

JobResult RunRecover(const std::string& path, const JobSetup& setup) {
    return Run(path, setup, RecoverFile);
}

}  // namespace varnok::test
