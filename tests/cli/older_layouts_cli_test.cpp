// varnok-cli on a set of numbered pieces written in an older layout: the real binary, real
// files, its lines and exit codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliProcess.h"
#include "OlderLayoutWriter.h"
#include "PieceSplitter.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

TEST(CliOlderLayouts, SetOfPiecesIsCheckedAndJoined) {
    TempDir dir;
    const std::string password = "오래된 암호";
    WriteFile(dir / "pw", Bytes(password.begin(), password.end()));
    const Bytes content = RandomBytes(500'000, 40);
    // Method 1 with 204,800-byte blocks: the first piece ends inside the first block.
    const Bytes scrambled = ScrambleOlder(Method::One, content, u"오래된 암호");
    const auto pieces = WritePieces(dir / "video.mkv", scrambled, 150'000);
    ASSERT_EQ(pieces.size(), 4u);

    CliRun run = RunCli({"check", "--password-file", dir / "pw", pieces[1]});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", "검사 완료 (변조방법 : 방법1)", pieces[1]));

    run = RunCli({"check", pieces[1]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              ResultLine("failed", "검사가 실패하였습니다.(손상된 파일이거나 틀린 비밀번호)(0)",
                         pieces[1]));

    // In place is the default, but a set is joined into a new file beside its pieces.
    run = RunCli({"restore", "--password-file", dir / "pw", pieces[3]});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", "복원 완료", pieces[3]));
    EXPECT_TRUE(Exists(dir / "video.mkv") && ReadFile(dir / "video.mkv") == content);
    Bytes joined;
    for (const std::string& piece : pieces) {
        const Bytes bytes = ReadFile(piece);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(joined == scrambled);
}

}  // namespace
}  // namespace varnok::test
