// Qt's own texts in Korean through the function start-up calls: the OK button of the program's
// message box and the items of a line edit's standard context menu. The expected texts are read
// from the catalogue file itself, so the test holds whatever wording the system's catalogue has.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <memory>

#include "MessageBoxes.h"
#include "QtTranslations.h"

using namespace varnok;

class QtTranslationsTest : public QObject {
    Q_OBJECT
private:
    QTranslator m_catalogue;  // read directly, never installed: the source of expected texts

    // The catalogue's text of `source` in `context`: empty when it has none.
    QString Korean(const char* context, const char* source) const {
        return m_catalogue.translate(context, source);
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_catalogue.load(QtKoreanCatalogue()), qPrintable(QtKoreanCatalogue()));
        QVERIFY(InstallQtKoreanTranslations());
        QVERIFY(InstallQtKoreanTranslations());  // a second call changes nothing
    }

    // The program's one kind of message box: its only button reads the catalogue's "OK".
    void messageBoxButton() {
        const QString ok = Korean("QPlatformTheme", "OK");
        QVERIFY(!ok.isEmpty() && ok != QStringLiteral("OK"));
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            const QList<QAbstractButton*> buttons = box->buttons();
            if (buttons.size() == 1) shown = buttons.front()->text();
            box->accept();
        });
        ModalMessageBoxes().Show(nullptr, QStringLiteral("작업파일이 너무 작습니다."));
        QCOMPARE(shown, ok);
    }

    // A line edit's standard context menu (the password and output fields have one), in a
    // normal and in a password field.
    void lineEditContextMenu_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("password");
        for (const char* source :
             {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
            QTest::addRow("%s", source) << QString::fromLatin1(source) << false;
        }
        QTest::addRow("password field: &Paste") << QStringLiteral("&Paste") << true;
        QTest::addRow("password field: Select All") << QStringLiteral("Select All") << true;
    }
    void lineEditContextMenu() {
        QFETCH(QString, source);
        QFETCH(bool, password);
        const QString expected = Korean("QLineEdit", qPrintable(source));
        QVERIFY(!expected.isEmpty() && expected != source);
        QLineEdit edit(QStringLiteral("텍스트"));
        if (password) edit.setEchoMode(QLineEdit::Password);
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (const QAction* action : menu->actions()) {
            // An item's text ends in a TAB and its shortcut.
            if (!action->isSeparator()) items << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QVERIFY2(items.contains(expected), qPrintable(items.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
