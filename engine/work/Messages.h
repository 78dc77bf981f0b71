// Every text the engine leaves in resultText. Users and scripts compare some of them exactly
// (a check batch tells "not scrambled" apart by its text), so they never change.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnok::msg {

// Whether `text` shows `number` in decimal digits as a number of its own (not within a longer
// one): a text that names a limit is checked against the limit's constant at compile time.
constexpr bool NamesNumber(std::u16string_view text, size_t number) {
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        size_t value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            value = value * 10 + static_cast<size_t>(text[i] - u'0');
        }
        if (value == number) return true;
    }
    return false;
}

// Success texts; the scramble and check texts are followed by the method's display name.
inline constexpr char16_t kScrambleDone[] = u"변조 완료 (변조방법 : ";
inline constexpr char16_t kCheckDone[] = u"검사 완료 (변조방법 : ";
inline constexpr char16_t kRestoreDone[] = u"복원 완료";

// Validation and detection.
inline constexpr char16_t kWorkFileMissing[] = u"작업파일이 없거나 파일이 아닙니다.(%d)";
inline constexpr char16_t kWorkFileInfo[] = u"작업파일 정보를 확인할 수 없습니다.(%d)";
inline constexpr char16_t kWorkFileTooSmall[] = u"작업파일이 너무 작습니다.";
inline constexpr char16_t kNotScrambled[] = u"변조된 파일이 아니거나 손상된 파일입니다.";
inline constexpr char16_t kNewerVersion[] =
    u"지원하지 않는 버전으로 변조된 파일입니다. 상위버전으로 복원해보세요.";
inline constexpr char16_t kDamaged[] = u"손상된 파일입니다.";

// Pieces and output naming.
inline constexpr char16_t kPieceMissing[] = u"누락된 파일이 존재합니다.(%03d)";
inline constexpr char16_t kPieceSize[] = u"분할된 파일의 크기가 틀립니다.";
inline constexpr char16_t kBadOutputFolder[] = u"출력 경로가 잘못되었습니다.(%d)";
inline constexpr char16_t kOutputExists[] = u"출력 경로에 같은 이름의 파일이 이미 존재합니다.";
// A set with more pieces than the process may hold open at once (its hard open-file limit);
// "%d" is the most pieces the limit leaves room for.
inline constexpr char16_t kTooManyPieces[] = u"분할된 파일이 너무 많습니다.(최대 %d개)";

// Opening and the method passes.
inline constexpr char16_t kCannotOpen[] = u"작업 파일을 열 수 없습니다.(%d)";
inline constexpr char16_t kCannotCreate[] = u"출력 파일을 생성할 수 없습니다.(%d)";
inline constexpr char16_t kScrambleFailed[] = u"변조가 실패하였습니다.(%d)";
inline constexpr char16_t kRestoreFailed[] =
    u"복원이 실패하였습니다.(손상된 파일이거나 틀린 비밀번호)(%d)";
inline constexpr char16_t kCheckFailed[] =
    u"검사가 실패하였습니다.(손상된 파일이거나 틀린 비밀번호)(%d)";

// Shown to the user (not a job result) when the earliest format meets a short read.
inline constexpr char16_t kEarliestReadFailed[] = u"작업 파일을 읽어오는 데 실패하였습니다.";

// Finishing an interrupted in-place job (the recovery record beside the file). The first three
// are what a recovery did; the others refuse one and leave the file and the record as they are.
inline constexpr char16_t kRecoveryNone[] = u"중단된 작업이 없습니다.";
inline constexpr char16_t kRecoveryRolledBack[] = u"중단된 작업을 되돌렸습니다.";
inline constexpr char16_t kRecoveryFinished[] = u"중단된 작업을 마쳤습니다.";
inline constexpr char16_t kRecoveryUnverifiable[] =
    u"중단된 작업을 복구할 수 없습니다.(틀린 비밀번호이거나 손상된 파일)";
inline constexpr char16_t kRecoveryRecordMismatch[] =
    u"복구 기록이 작업 파일과 맞지 않아 아무것도 바꾸지 않았습니다.";
inline constexpr char16_t kRecoveryRecordUnreadable[] =
    u"복구 기록을 읽을 수 없어 아무것도 바꾸지 않았습니다.";
inline constexpr char16_t kRecoveryFailed[] = u"중단된 작업을 복구하지 못했습니다.(%d)";

// A job that found its file changed by another program before its point of no return: replaced
// by another file under its name, grown, cut, or rewritten in its blocks or at its end, in place
// or while a restore into a new file read it. The job rolls back (a new output is removed) and
// leaves what the other program wrote.
inline constexpr char16_t kFileChangedMeanwhile[] =
    u"작업하는 동안 다른 프로그램이 파일을 바꾸어 작업을 되돌렸습니다.";

// Why a side file beside a work file (a recovery record) was left alone, for the note that names
// it: only a record this user could have written is acted on.
inline constexpr char16_t kSideFileIsLink[] = u"심볼릭 링크라서 복구 기록으로 쓰지 않았습니다.";
inline constexpr char16_t kSideFileNotRegular[] =
    u"일반 파일이 아니라서 복구 기록으로 쓰지 않았습니다.";
inline constexpr char16_t kSideFileOtherOwner[] =
    u"다른 사용자의 파일이라서 복구 기록으로 쓰지 않았습니다.";
inline constexpr char16_t kSideFileWritableByOthers[] =
    u"다른 사용자도 쓸 수 있는 파일이라서 복구 기록으로 쓰지 않았습니다.";
inline constexpr char16_t kSideFileManyNames[] =
    u"이름이 여럿인 파일이라서 복구 기록으로 쓰지 않았습니다.";
inline constexpr char16_t kSideFileUnreadable[] =
    u"읽을 수 없어서 복구 기록으로 쓰지 않았습니다.(%d)";
inline constexpr char16_t kSideFileNotARecord[] =
    u"이 프로그램이 쓴 복구 기록이 아니거나 손상되어 쓰지 않았습니다.";

// Why an output name that holds a reservation (a name another job is moving a file to) was not
// used, for the note that names it: the reservation was made in this boot by a process in another
// PID namespace (a container or a sandbox sharing the folder), which this one cannot look up.
inline constexpr char16_t kReservedInOtherNamespace[] =
    u"다른 PID 네임스페이스의 작업이 예약한 이름이라서 그 작업이 끝났는지 알 수 없어 쓰지 "
    u"않았습니다.";

// Paths the system cannot take: longer than the path field (a job never runs on a cut path; the
// text names kLongestPath, JobRecords.cpp), or not valid Unicode text.
inline constexpr char16_t kPathTooLong[] = u"경로가 너무 깁니다.(최대 259자)";
inline constexpr char16_t kPathNotUnicode[] = u"경로를 읽을 수 없습니다.(UTF-8이 아닌 이름)";

}  // namespace varnok::msg
