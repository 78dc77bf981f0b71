// A scramble started with a typed password asks for it a second time: the small dialog that asks
// (ready for typing, masked, Enter confirms, Escape cancels), and the main window's Start, which
// starts nothing when the second typing differs or is cancelled.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "AppTestSupport.h"
#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "ConfirmPasswordDlg.h"
#include "PasswordConfirmation.h"
#include "TestFiles.h"
#include "WorkFileModel.h"

using namespace varnok;
using namespace varnok::test;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString kMismatch = QStringLiteral("비밀번호가 일치하지 않습니다.");

}  // namespace

class PasswordConfirmationTest : public QObject {
    Q_OBJECT
private slots:
    // The dialog opens ready for typing: the focus in its masked field, which takes as many
    // characters as it is told and no drops, spoken by its name.
    void theDialogIsReadyForTyping() {
        ConfirmPasswordDlg dialog(63);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* field = dialog.Field();
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->maxLength(), 63);
        QVERIFY(!field->acceptDrops());
        QCOMPARE(SpokenName(field), QStringLiteral("비밀번호 확인"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Varnok 비밀번호 확인"));
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.findChild<QLabel*>()->text(),
                 QStringLiteral("비밀번호를 한 번 더 입력해 주세요."));
    }

    // Enter confirms what was typed; Escape and "취소" cancel.
    void keysAnswerTheDialog_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");  // "enter", "escape" or "cancel button"
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << "secret"
                               << "enter" << int(QDialog::Accepted);
        QTest::newRow("Enter, nothing typed") << ""
                                              << "enter" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "secret"
                                << "escape" << int(QDialog::Rejected);
        QTest::newRow("취소") << "secret"
                              << "cancel button" << int(QDialog::Rejected);
    }
    void keysAnswerTheDialog() {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(int, result);
        ConfirmPasswordDlg dialog(63);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(dialog.Field(), typed);
        if (answer == "enter") {
            QTest::keyClick(dialog.Field(), Qt::Key_Return);
        } else if (answer == "escape") {
            QTest::keyClick(dialog.Field(), Qt::Key_Escape);
        } else {
            auto* box = dialog.findChild<QDialogButtonBox*>();
            QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QCOMPARE(dialog.Password(), typed);
    }

    // The standard confirmation runs the dialog modally and hands back what was typed, or
    // nothing when it was cancelled.
    void theStandardConfirmationRunsTheDialog_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void theStandardConfirmationRunsTheDialog() {
        QFETCH(bool, confirm);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ConfirmPasswordDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            QTest::keyClicks(dialog->Field(), QStringLiteral("again"));
            QTest::keyClick(dialog->Field(), confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        const std::optional<QString> answer = StandardPasswordConfirmation().Ask(nullptr, 63);
        QVERIFY(seen);
        QCOMPARE(answer, confirm ? std::optional<QString>(QStringLiteral("again")) : std::nullopt);
    }

    // Start asks a scramble's typed password once more; a second typing that differs starts
    // nothing and says so, a cancel starts nothing silently. Restore, check and the empty
    // password (the default key) are not asked.
    void startAsksAScramblesPasswordAgain_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("byEnter");  // Enter in the password field instead of 시작
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("boxes");
        const std::optional<QString> same = QStringLiteral("secret");
        const std::optional<QString> other = QStringLiteral("secrte");
        const std::optional<QString> cancel;
        // clang-format off
        QTest::newRow("scramble, the same") << "scrambleRadio" << "secret" << same << false << 1 << true << QStringList{};
        QTest::newRow("scramble, Enter, the same") << "scrambleRadio" << "secret" << same << true << 1 << true << QStringList{};
        QTest::newRow("scramble, another") << "scrambleRadio" << "secret" << other << false << 1 << false << QStringList{kMismatch};
        QTest::newRow("scramble, Enter, another") << "scrambleRadio" << "secret" << other << true << 1 << false << QStringList{kMismatch};
        QTest::newRow("scramble, nothing") << "scrambleRadio" << "secret" << std::optional<QString>(QString()) << false << 1 << false << QStringList{kMismatch};
        QTest::newRow("scramble, cancelled") << "scrambleRadio" << "secret" << cancel << false << 1 << false << QStringList{};
        QTest::newRow("scramble, empty password") << "scrambleRadio" << "" << cancel << false << 0 << true << QStringList{};
        QTest::newRow("restore") << "restoreRadio" << "secret" << cancel << false << 0 << true << QStringList{};
        QTest::newRow("check") << "checkRadio" << "secret" << cancel << false << 0 << true << QStringList{};
        // clang-format on
    }
    void startAsksAScramblesPasswordAgain() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, byEnter);
        QFETCH(int, asked);
        QFETCH(bool, started);
        QFETCH(QStringList, boxes);
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));  // too small: a batch only gives the row a status
        ShownMainWindow window;
        window.confirmation.answer = answer;
        QVERIFY(window.dialog->List()->AddFile(QString::fromStdString(dir / "a.bin")));
        window.dialog->findChild<QRadioButton*>(kind)->setChecked(true);
        auto* password = window.Find<QLineEdit>("passwordField");
        QTest::keyClicks(password, typed);
        QSignalSpy batchFinished(window.dialog.get(), &CVarnokDlg::BatchFinished);
        if (byEnter) {
            QTest::keyClick(password, Qt::Key_Return);
        } else {
            QTest::mouseClick(window.Find<QPushButton>("startButton"), Qt::LeftButton);
        }
        QCOMPARE(window.confirmation.asked, asked);
        if (asked > 0) QCOMPARE(window.confirmation.askedMaxLength, 63);
        QCOMPARE(window.dialog->IsBatchRunning() || batchFinished.count() == 1, started);
        if (started) QVERIFY(batchFinished.count() == 1 || batchFinished.wait(60000));
        QCOMPARE(window.boxes.Texts(), boxes);
        QCOMPARE(window.dialog->List()->CellText(0, COL_STATUS).isEmpty(), !started);
        // The password stays as typed; after a mismatch the focus is back in its field.
        QCOMPARE(password->text(), typed);
        if (!boxes.isEmpty()) QCOMPARE(QApplication::focusWidget(), password);
        QVERIFY(ReadFile(dir / "a.bin") == Bytes(10, 1));
    }
};

QTEST_MAIN(PasswordConfirmationTest)
#include "password_confirmation_test.moc"
