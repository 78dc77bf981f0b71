/*
 * Turns a JobSetup into an option record and a work context, runs one engine entry on them and
 * copies what it left into a JobResult. RunJob and RunRecover share Run and differ only in the
 * entry they pass. RunJobAsUser forks, changes user in the child and sends three fields of the
 * result back through a pipe, so the test process keeps its own user.
 */
#include "EngineRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "OtherUser.h"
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
    // A null `files` keeps the file system that Clear() left, so this has to come after it.
    if (setup.files) work->files = setup.files;
    work->option = &option;
    work->workPath = U16(path);

    JobResult result;
    RecordingSink sink(result);
    {
        CEncDec engine(work.get(), &sink);
        result.result = entry(engine, *work);
        // ioError is a member of the engine, so it is copied before the scope ends; the fields
        // below are read from `work`.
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

JobResult RunJobAsUser(uid_t uid, const std::string& path, const JobSetup& setup) {
    JobResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        BecomeUser(uid);
        const JobResult job = RunJob(path, setup);
        // The result, the code and the text, one a line.
        const std::string lines =
            std::to_string(job.result) + "\n" + std::to_string(job.ioError) + "\n" + U8(job.text);
        const bool sent =
            write(fds[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
        // _exit skips the exit handlers and the stdio buffers the child inherited from the test
        // process.
        _exit(sent ? 0 : 1);
    }
    // Otherwise the parent would hold a write end open itself, and the read loop below would never
    // see the end of the pipe.
    close(fds[1]);
    std::string lines;
    char chunk[512];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) lines.append(chunk, n);
    close(fds[0]);
    int status = 0;
    // The wait comes after the pipe is drained: a child with more text than the pipe holds would
    // block in write and never exit. A failed fork also ends up here, with pid below 0 and nothing
    // read.
    const bool sent =
        pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const size_t first = lines.find('\n');
    const size_t second = first == std::string::npos ? first : lines.find('\n', first + 1);
    if (!sent || second == std::string::npos) {
        result.result = -1;
        result.text = u"(the job as user " + U16(std::to_string(uid)) + u" did not report)";
        return result;
    }
    result.result = std::stoi(lines.substr(0, first));
    result.ioError = std::stoi(lines.substr(first + 1, second - first - 1));
    result.text = U16(lines.substr(second + 1));
    return result;
}

JobResult RunRecover(const std::string& path, const JobSetup& setup) {
    return Run(path, setup, RecoverFile);
}

}  // namespace varnok::test
