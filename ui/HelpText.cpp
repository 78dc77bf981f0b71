/*
 * Builds the help text in two stages: a list of pieces, made at the first request and kept, and
 * one string joined from it anew at each AssembleHelpText call. Breaks stay single line feeds in
 * the list and become pairs only in the joined copy. The version and the report address are filled
 * in while the list is built, so later calls show the same values.
 */
#include "HelpText.h"

#include "ProjectInfo.h"

namespace varnok {
namespace {

// The licence section's last line: where to report faults.
QString IssueLine() {
    // fromLatin1 turns each byte into one character, so the address constant must stay within
    // Latin-1; the Korean around it comes from UTF-16 literals and has no such limit.
    return QStringLiteral(" 프로그램의 버그가 발견되면 ") + QString::fromLatin1(kIssueAddress) +
           QStringLiteral("으로 메일주시면 참고하도록 하겠습니다.\n");
}

// clang-format off
QStringList BuildPieces() {
    // The pieces are joined with nothing between them, so one without its own closing line feed
    // would run into the next. The headings after the first bring their empty lines along: "\n2.
    // 라이센스\n\n" gives an empty line, the heading and another empty line. Adding or removing a
    // piece or a line feed also changes the counts stated in HelpText.h.
    return {
        // The one version the program, varnok-cli and the package name.
        QStringLiteral("Varnok v") + ProgramVersion() + QStringLiteral(" 도움말\n\n\n"),
        QStringLiteral("1. Varnok란\n\n"),
        QStringLiteral(" Varnok는 아주 작은 보안성과 매우 빠른 속도를 제공(원본 덮어쓰기의 경우)하는 변조/복원 프로그램입니다.\n"),
        QStringLiteral(" 원본 파일의 아주 일부분을 변조하여 일반 프로그램에서는 파일의 형식을 진단할 수 없도록 해줍니다.\n"),
        QStringLiteral("\n2. 라이센스\n\n"),
        QStringLiteral(" \n \n"),
        QStringLiteral(" \n"),
        IssueLine(),
        QStringLiteral("\n3. 작업종류\n\n"),
        QStringLiteral(" 작업은 \"변조하기\", \"복원하기\", \"검사하기\"의 3종류가 있으며 작업 종류에 따라 일부 옵션이 무시됩니다.\n"),
        QStringLiteral(" 즉, \"검사하기\"의 경우 \"원본 덮어쓰기\"나 \"같은 폴더에 출력하기\" 옵션은 무시됩니다.\n"),
        QStringLiteral("\n 3.1 변조하기\n\n"),
        QStringLiteral(" 파일을 변조하기 위한 작업이며 VarnokRO에서는 지원하지 않습니다.\n"),
        QStringLiteral(" 변조하기는 내부적으로 변조작업 후에 검사하기를 수행하기 때문에 별도의 검사작업이 필요하지 않습니다.\n"),
        QStringLiteral(" 변조하기에 선택가능한 옵션은 \"원본 덮어쓰기\", \"같은 폴더에 출력하기\"입니다.\n"),
        QStringLiteral(" 변조 방법은 방법3만을 지원합니다.\n"),
        QStringLiteral("\n 3.2 복원하기\n\n"),
        QStringLiteral(" 변조된 파일을 복원하기 위한 작업입니다.\n"),
        QStringLiteral(" 복원하기는 변조된 부분을 제외한 나머지 파일부분이 손상된 경우를 진단하지 않습니다.\n"),
        QStringLiteral(" 복원하기는 내부적으로 검사하기를 수행한 후에 복원하기 때문에 별도의 검사작업이 필요하지 않습니다.\n"),
        QStringLiteral(" 복원하기에 선택가능한 옵션은 \"원본 덮어쓰기\", \"같은 폴더에 출력하기\"입니다.\n"),
        QStringLiteral(" 하위버전으로 변조된 파일 역시 복원이 가능합니다.\n"),
        QStringLiteral("\n 3.3 검사하기\n\n"),
        QStringLiteral(" 검사하기는 변조된 파일이 맞는지를 비밀번호를 기반으로 검사하는 기능입니다.\n"),
        QStringLiteral(" 검사하기에서는 실제 파일이 변경되거나 추가되지 않습니다.\n"),
        QStringLiteral(" 검사하기에서 \"원본 덮어쓰기\"나 \"같은 폴더에 출력하기\" 옵션은 무시됩니다.\n"),
        QStringLiteral("\n4. 출력옵션\n\n"),
        QStringLiteral(" 출력옵션은 \"원본 덮어쓰기\", \"같은 폴더에 출력하기\"가 있으며 일부 옵션에 따라 다른 옵션 및 \"출력 경로\"가 비활성화됩니다.\n"),
        QStringLiteral("\n 4.1 원본 덮어쓰기\n\n"),
        QStringLiteral(" 변조 또는 복원시 복사본을 만들지 않고 원본에 변경된 내용을 적용하는 옵션입니다.\n"),
        QStringLiteral(" 이 옵션을 선택시 작업속도가 가장 빠릅니다.\n"),
        QStringLiteral("\n 4.2 같은 폴더에 출력하기\n\n"),
        QStringLiteral(" 작업파일이 있는 폴더에 출력파일을 생성하게 됩니다.\n"),
        QStringLiteral(" 이 경우 \"출력 경로\"에 지정된 값은 무시가 되며 생성되는 파일은 변조시 확장자 \".vnv\"가 추가되며 방법2로 변조된 파일을 복원시 \"작업파일명_dec.확장자\"로, 방법3으로 변조된 파일 복원시 확장자 \".vnv\"가 삭제됩니다.\n"),
        QStringLiteral("\n5. 비밀번호\n\n"),
        QStringLiteral(" 변조시에 설정한 비밀번호와 동일한 비밀번호로만 복원이나 검사가 가능합니다.\n 1.0.0.2 이전과 1.0.0.3 이후의 버전에서 비밀번호를 설정한 경우 호환되지 않습니다.\n 비밀번호란을 비워두면 기본값으로 변조와 복원이 수행되게 됩니다.\n"),
        QStringLiteral("\n6. 작업 파일\n\n"),
        QStringLiteral(" 변조, 복원 또는 검사하기 위한 작업파일들을 지정하는 곳으로 마우스 드랙&드롭으로 하나 이상 추가할 수 있습니다.\n"),
        QStringLiteral(" 리스트에 추가된 파일 위에 마우스를 갖다 대면 파일 정보/상태를 알려주는 풍선도움말이 보여집니다.\n"),
        QStringLiteral("\n7. 출력 경로\n\n"),
        QStringLiteral(" 변조 또는 복원된 파일을 저장하기 위한 출력 경로를 지정하는 곳으로 출력되기 원하는 폴더를 마우스 드랙&드롭으로 설정할 수 있습니다.\n"),
        QStringLiteral("\n8. 탐색기 연동\n\n"),
        QStringLiteral(" 확장자가 \".vnv\"인 변조파일의 경우 마우스 우측버튼에서 \"Varnok로 복원\"을 선택하면 덮어쓰기 모드로 복원이 됩니다.\n"),
        QStringLiteral(" 확장자가 \".vnv\"가 아닌 파일의 경우 마우스 우측버튼에서 \"Varnok로 변조\"를 선택하면 덮어쓰기 모드로 변조가 됩니다.\n"),
        QStringLiteral(" 이전 버전에서 변조된 파일은 Varnok 실행화면에서 복원해주세요.\n"),
        // Without a mouse: the window's keys.
        QStringLiteral("\n9. 키보드\n\n"),
        QStringLiteral(" Ctrl+O: 작업 파일을 추가합니다.\n"),
        QStringLiteral(" Ctrl+Shift+O: 출력 경로를 선택합니다.\n"),
        QStringLiteral(" Shift+F10 또는 메뉴 키: 작업 파일 리스트나 출력 경로의 메뉴를 엽니다.\n"),
        QStringLiteral(" Shift+F1: 작업 파일 리스트에서 선택된 파일의 작업 결과를 보여줍니다.\n"),
        QStringLiteral(" Enter와 Space: 선택된 버튼을 누릅니다. 비밀번호란, 작업 파일 리스트, 작업종류에서는 Enter로 작업을 시작합니다.\n"),
    };
}
// clang-format on

}  // namespace

const QStringList& HelpPieces() {
    // Built at the first call, once even if several threads arrive together, and kept until the
    // program ends, so callers may hold on to the reference.
    static const QStringList pieces = BuildPieces();
    return pieces;
}

QString AssembleHelpText() {
    // The join makes a new string, so the replacement below leaves the kept list alone. The
    // title's 3 line feeds, 2 in the first heading, 3 in each of the 13 later ones and 39 in the
    // body pieces make 83 breaks, hence 84 lines with an empty last one.
    QString text = HelpPieces().join(QString());
    // A multi-line box breaks lines at carriage return and line feed pairs; the pieces hold
    // no carriage return, so each line feed becomes exactly one pair.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

}  // namespace varnok
