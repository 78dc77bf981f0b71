// The help window: its text against the table of its 84 lines and 51 pieces, how the box shows
// it, and the ways the window closes.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

#include "CHelpDlg.h"
#include "DialogUnits.h"
#include "HelpText.h"
#include "ProjectInfo.h"

using namespace varnok;

namespace {

// Keeps a second copy of the help text, line by line, and holds three forms of it against that
// copy: the pieces from HelpPieces(), the string from AssembleHelpText() and the text blocks in
// the window's edit box. The line breaks differ between the forms: a piece ends in "\n", the
// assembled string joins with "\r\n", and the edit box gives back "\n". A changed sentence
// therefore has to be changed in Lines() too, and a changed split in kPieceLines. The tests that
// send keys or clicks build their own CHelpDlg and wait until it is exposed first.
QString Line14() {
    // The address comes from the shared constant, so a new address needs no change here; the words
    // around it are fixed text and must match the window's letter for letter.
    return QStringLiteral(" 프로그램의 버그가 발견되면 ") + QString::fromLatin1(kIssueAddress) +
           QStringLiteral("으로 메일주시면 참고하도록 하겠습니다.");
}

// The 84 lines as the user reads them.
// clang-format off
const QStringList& Lines() {
    static const QStringList lines{
        QStringLiteral("Varnok v" VARNOK_VERSION " 도움말"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("1. Varnok란"),
        QStringLiteral(""),
        QStringLiteral(" Varnok는 아주 작은 보안성과 매우 빠른 속도를 제공(원본 덮어쓰기의 경우)하는 변조/복원 프로그램입니다."),
        QStringLiteral(" 원본 파일의 아주 일부분을 변조하여 일반 프로그램에서는 파일의 형식을 진단할 수 없도록 해줍니다."),
        QStringLiteral(""),
        QStringLiteral("2. 라이센스"),
        QStringLiteral(""),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
        Line14(),
        QStringLiteral(""),
        QStringLiteral("3. 작업종류"),
        QStringLiteral(""),
        QStringLiteral(" 작업은 \"변조하기\", \"복원하기\", \"검사하기\"의 3종류가 있으며 작업 종류에 따라 일부 옵션이 무시됩니다."),
        QStringLiteral(" 즉, \"검사하기\"의 경우 \"원본 덮어쓰기\"나 \"같은 폴더에 출력하기\" 옵션은 무시됩니다."),
        QStringLiteral(""),
        QStringLiteral(" 3.1 변조하기"),
        QStringLiteral(""),
        QStringLiteral(" 파일을 변조하기 위한 작업이며 VarnokRO에서는 지원하지 않습니다."),
        QStringLiteral(" 변조하기는 내부적으로 변조작업 후에 검사하기를 수행하기 때문에 별도의 검사작업이 필요하지 않습니다."),
        QStringLiteral(" 변조하기에 선택가능한 옵션은 \"원본 덮어쓰기\", \"같은 폴더에 출력하기\"입니다."),
        QStringLiteral(" 변조 방법은 방법3만을 지원합니다."),
        QStringLiteral(""),
        QStringLiteral(" 3.2 복원하기"),
        QStringLiteral(""),
        QStringLiteral(" 변조된 파일을 복원하기 위한 작업입니다."),
        QStringLiteral(" 복원하기는 변조된 부분을 제외한 나머지 파일부분이 손상된 경우를 진단하지 않습니다."),
        QStringLiteral(" 복원하기는 내부적으로 검사하기를 수행한 후에 복원하기 때문에 별도의 검사작업이 필요하지 않습니다."),
        QStringLiteral(" 복원하기에 선택가능한 옵션은 \"원본 덮어쓰기\", \"같은 폴더에 출력하기\"입니다."),
        QStringLiteral(" 하위버전으로 변조된 파일 역시 복원이 가능합니다."),
        QStringLiteral(""),
        QStringLiteral(" 3.3 검사하기"),
        QStringLiteral(""),
        QStringLiteral(" 검사하기는 변조된 파일이 맞는지를 비밀번호를 기반으로 검사하는 기능입니다."),
        QStringLiteral(" 검사하기에서는 실제 파일이 변경되거나 추가되지 않습니다."),
        QStringLiteral(" 검사하기에서 \"원본 덮어쓰기\"나 \"같은 폴더에 출력하기\" 옵션은 무시됩니다."),
        QStringLiteral(""),
        QStringLiteral("4. 출력옵션"),
        QStringLiteral(""),
        QStringLiteral(" 출력옵션은 \"원본 덮어쓰기\", \"같은 폴더에 출력하기\"가 있으며 일부 옵션에 따라 다른 옵션 및 \"출력 경로\"가 비활성화됩니다."),
        QStringLiteral(""),
        QStringLiteral(" 4.1 원본 덮어쓰기"),
        QStringLiteral(""),
        QStringLiteral(" 변조 또는 복원시 복사본을 만들지 않고 원본에 변경된 내용을 적용하는 옵션입니다."),
        QStringLiteral(" 이 옵션을 선택시 작업속도가 가장 빠릅니다."),
        QStringLiteral(""),
        QStringLiteral(" 4.2 같은 폴더에 출력하기"),
        QStringLiteral(""),
        QStringLiteral(" 작업파일이 있는 폴더에 출력파일을 생성하게 됩니다."),
        QStringLiteral(" 이 경우 \"출력 경로\"에 지정된 값은 무시가 되며 생성되는 파일은 변조시 확장자 \".vnv\"가 추가되며 방법2로 변조된 파일을 복원시 \"작업파일명_dec.확장자\"로, 방법3으로 변조된 파일 복원시 확장자 \".vnv\"가 삭제됩니다."),
        QStringLiteral(""),
        QStringLiteral("5. 비밀번호"),
        QStringLiteral(""),
        QStringLiteral(" 변조시에 설정한 비밀번호와 동일한 비밀번호로만 복원이나 검사가 가능합니다."),
        QStringLiteral(" 1.0.0.2 이전과 1.0.0.3 이후의 버전에서 비밀번호를 설정한 경우 호환되지 않습니다."),
        QStringLiteral(" 비밀번호란을 비워두면 기본값으로 변조와 복원이 수행되게 됩니다."),
        QStringLiteral(""),
        QStringLiteral("6. 작업 파일"),
        QStringLiteral(""),
        QStringLiteral(" 변조, 복원 또는 검사하기 위한 작업파일들을 지정하는 곳으로 마우스 드랙&드롭으로 하나 이상 추가할 수 있습니다."),
        QStringLiteral(" 리스트에 추가된 파일 위에 마우스를 갖다 대면 파일 정보/상태를 알려주는 풍선도움말이 보여집니다."),
        QStringLiteral(""),
        QStringLiteral("7. 출력 경로"),
        QStringLiteral(""),
        QStringLiteral(" 변조 또는 복원된 파일을 저장하기 위한 출력 경로를 지정하는 곳으로 출력되기 원하는 폴더를 마우스 드랙&드롭으로 설정할 수 있습니다."),
        QStringLiteral(""),
        QStringLiteral("8. 탐색기 연동"),
        QStringLiteral(""),
        QStringLiteral(" 확장자가 \".vnv\"인 변조파일의 경우 마우스 우측버튼에서 \"Varnok로 복원\"을 선택하면 덮어쓰기 모드로 복원이 됩니다."),
        QStringLiteral(" 확장자가 \".vnv\"가 아닌 파일의 경우 마우스 우측버튼에서 \"Varnok로 변조\"를 선택하면 덮어쓰기 모드로 변조가 됩니다."),
        QStringLiteral(" 이전 버전에서 변조된 파일은 Varnok 실행화면에서 복원해주세요."),
        QStringLiteral(""),
        QStringLiteral("9. 키보드"),
        QStringLiteral(""),
        QStringLiteral(" Ctrl+O: 작업 파일을 추가합니다."),
        QStringLiteral(" Ctrl+Shift+O: 출력 경로를 선택합니다."),
        QStringLiteral(" Shift+F10 또는 메뉴 키: 작업 파일 리스트나 출력 경로의 메뉴를 엽니다."),
        QStringLiteral(" Shift+F1: 작업 파일 리스트에서 선택된 파일의 작업 결과를 보여줍니다."),
        QStringLiteral(" Enter와 Space: 선택된 버튼을 누릅니다. 비밀번호란, 작업 파일 리스트, 작업종류에서는 Enter로 작업을 시작합니다."),
        QStringLiteral(""),
    };
    return lines;
}
// clang-format on

// How many lines each of the 51 pieces holds: the title piece three, each heading piece the
// heading with its empty lines, lines 11-12 and 58-60 one piece each, every other body line
// a piece of its own.
const QList<int> kPieceLines{3, 2, 1, 1, 3, 2, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 3,
                             1, 1, 1, 1, 1, 3, 1, 1, 1, 3, 1, 3, 1, 1, 3, 1, 1,
                             3, 3, 3, 1, 1, 3, 1, 3, 1, 1, 1, 3, 1, 1, 1, 1, 1};

}  // namespace

// Qt Test runs the private slots as test functions, and one whose name ends in _data supplies the
// rows for the slot of the same name without that ending.
class HelpDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Walks the pieces with one running line number, so a piece that is missing, doubled or out of
    // order shows up as a wrong line, not just as a wrong total.
    void piecesHoldTheLinesInOrder() {
        const QStringList& pieces = HelpPieces();
        QCOMPARE(pieces.size(), 51);
        QCOMPARE(kPieceLines.size(), 51);
        int line = 0;
        for (int i = 0; i < pieces.size(); ++i) {
            const QString& piece = pieces[i];
            // The piece's index is the failure message, since the loop would otherwise not tell
            // which piece broke the rule.
            QVERIFY2(piece.endsWith(QLatin1Char('\n')), qPrintable(QString::number(i)));
            QVERIFY(!piece.contains(QLatin1Char('\r')));
            QCOMPARE(piece.count(QLatin1Char('\n')), kPieceLines[i]);
            // The final "\n" is cut off before splitting, or each piece would yield one empty text
            // too many. The title piece has three breaks; without the last one it splits into the
            // title and two empty lines.
            const QStringList pieceLines = piece.chopped(1).split(QLatin1Char('\n'));
            for (const QString& text : pieceLines) QCOMPARE(text, Lines()[line++]);
        }
        // The pieces cover 83 lines, one less than the table: the 84th is the empty text after the
        // last break, which no piece holds.
        QCOMPARE(line, 83);
        QCOMPARE(Lines().size(), 84);
        QCOMPARE(Lines().last(), QString());
    }

    void assembledTextBreaksLinesWithCrLf() {
        const QString text = AssembleHelpText();
        // Joining 84 lines takes 83 breaks, and because the last line is empty the result also
        // ends in a break.
        QCOMPARE(text, Lines().join(QStringLiteral("\r\n")));
        QCOMPARE(text.count(QStringLiteral("\r\n")), 83);
        // With 83 pairs counted above, 83 single "\n" and 83 single "\r" prove that neither
        // character occurs outside a pair.
        QCOMPARE(text.count(QLatin1Char('\n')), 83);
        QCOMPARE(text.count(QLatin1Char('\r')), 83);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    }

    void extensionAndAddress() {
        const QString text = AssembleHelpText();
        QVERIFY(!text.contains(QStringLiteral(".vev")));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // These are the help lines that name the file extension, counted from 1, hence the
        // subtraction for the list index.
        for (int number : {54, 73, 74})
            QVERIFY(lines[number - 1].contains(QStringLiteral("\".vnv\"")));
        QCOMPARE(lines[13], Line14());
        QVERIFY(lines[13].contains(QStringLiteral("https://")));
        // The build's version, which `varnok --version` and the package name as well.
        QCOMPARE(lines[0], QStringLiteral("Varnok v" VARNOK_VERSION " 도움말"));
    }

    void theWindowShowsEveryLine() {
        CHelpDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Varnok 도움말"));
        QCOMPARE(dialog.HelpText(), AssembleHelpText());
        QPlainTextEdit* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("helpText"));
        QVERIFY(edit != nullptr);
        // The box accepts typing on purpose; editsAreNotKept covers what becomes of the typed
        // text.
        QVERIFY(!edit->isReadOnly());
        QVERIFY(!edit->accessibleName().isEmpty());
        // A plain text edit makes one block per line, and the empty text after the final break is
        // a block too, so the count is 84 and not 83.
        QCOMPARE(edit->document()->blockCount(), 84);
        for (int i = 0; i < 84; ++i) {
            QCOMPARE(edit->document()->findBlockByNumber(i).text(), Lines()[i]);
        }
        // Focus on "확인", the default button.
        QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
        QVERIFY(ok != nullptr);
        QCOMPARE(ok->text(), QStringLiteral("확인"));
        QVERIFY(ok->isDefault());
        // Focus can arrive some time after the window is exposed, so this retries. The cast gives
        // both sides the same pointer type, which the comparison needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
        // The text starts at its first line.
        QCOMPARE(edit->cursorForPosition(QPoint(4, 4)).blockNumber(), 0);
    }

    void laidOutFromTheTemplate() {
        CHelpDlg dialog;
        // Base units come from the dialog's own font, so the expected pixels follow whatever size
        // the font has here. With base units of 6 x 13, for example, 319 x 174 would become 479 x
        // 283 pixels (478.5 and 282.75 rounded).
        const DialogUnits units(dialog.font());
        QCOMPARE(dialog.size(), units.ToPixels(QSize(319, 174)));
        QCOMPARE(dialog.OkButton()->geometry(), units.ToPixels(134, 153, 50, 14));
        QCOMPARE(dialog.HelpEdit()->geometry(), units.ToPixels(7, 7, 305, 140));
        QCOMPARE(dialog.font().pointSize(), kSmallDialogPointSize);
    }

    void closes_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // The explicit int matches the column's type; Qt Test does not convert an enum value to
        // the type a column was declared with.
        QTest::newRow("확인") << "ok" << int(QDialog::Accepted);
        QTest::newRow("Enter in the text, through the default button")
            << "enter in text" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
        QTest::newRow("the close box") << "close" << int(QDialog::Rejected);
    }
    void closes() {
        QFETCH(QString, how);
        QFETCH(int, result);
        CHelpDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == "ok") {
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        } else if (how == "enter in text") {
            dialog.HelpEdit()->setFocus();
            // Return goes to the edit box itself, where it would normally insert a line. The
            // dialog has to take it for the default button instead, and the text comparison at the
            // end shows that no line was added.
            QTest::keyClick(dialog.HelpEdit(), Qt::Key_Return);
        } else if (how == "escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.close();
        }
        QTRY_VERIFY(!dialog.isVisible());
        // Rejected is 0, which is also the result of a dialog that has just been shown, so for
        // Escape and the close box it is the visibility check before this that proves the dialog
        // closed.
        QCOMPARE(dialog.result(), result);
        // The text was not changed by the key that closed it.
        QCOMPARE(dialog.HelpEdit()->toPlainText(),
                 QString(AssembleHelpText()).replace("\r\n", "\n"));
    }

    // Uses one dialog object for both openings, because accept() only hides it. The edit pointer
    // therefore stays valid, and the restored text has to come from showing the dialog again.
    void editsAreNotKept() {
        CHelpDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QPlainTextEdit* edit = dialog.HelpEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("edited here"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);  // a new line, not closing
        QVERIFY(dialog.isVisible());
        // The typed words stay within an existing line; the extra block, 85 instead of 84, comes
        // from Ctrl+Return alone.
        QCOMPARE(edit->document()->blockCount(), 85);
        QVERIFY(edit->toPlainText().contains(QStringLiteral("edited here")));
        dialog.accept();
        // Opened again: the full text once more.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(edit->document()->blockCount(), 84);
        QVERIFY(!edit->toPlainText().contains(QStringLiteral("edited here")));
        QCOMPARE(dialog.HelpText(), AssembleHelpText());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below the class;
// without it the meta-object code is missing at link time.
QTEST_MAIN(HelpDlgTest)
#include "help_dlg_test.moc"
