// Shared pieces of the desktop program's tests: message boxes answered by recording them, drops
// of file URLs, and a working folder for the length of a case.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <thread>

#include "MessageBoxes.h"

namespace varnok::test {

// Records every box instead of showing it, with the thread it was shown on.
class RecordingBoxes final : public MessageBoxes {
public:
    void Show(QWidget* parent, const QString& text) override;

    QStringList Texts() const;
    // Whether every box so far was shown on `thread`.
    bool AllShownOn(std::thread::id thread) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
    bool m_bOtherThread = false;
    std::thread::id m_firstThread;
};

}  // namespace varnok::test

#include <QList>
#include <QUrl>
#include <string>
#include <vector>

class QWidget;

namespace varnok::test {

// Delivers a drop of file URLs onto `target` at its centre, the way a file manager's drop
// arrives: drag enter, drag move, drop. Returns whether the drop was accepted.
bool DropUrls(QWidget* target, const QList<QUrl>& urls);
QList<QUrl> FileUrls(const std::vector<std::string>& paths);

}  // namespace varnok::test

namespace varnok::test {

// What a screen reader hears for a widget: its accessible interface's name and description,
// as the accessibility bridge passes them on.
QString SpokenName(QWidget* widget);
QString SpokenDescription(QWidget* widget);

// Makes `dir` the process's working folder until it goes, then returns to the previous one.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& dir);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string m_previous;
};

}  // namespace varnok::test

#include <memory>
#include <optional>

#include "CVarnokDlg.h"
#include "PasswordConfirmation.h"

namespace varnok::test {

// Answers the second asking of a scramble's password with `answer` (nothing: cancelled) and
// counts the askings, instead of a modal dialog.
class AnsweringConfirmation final : public PasswordConfirmation {
public:
    std::optional<QString> Ask(QWidget*, int maxLength) override {
        ++asked;
        askedMaxLength = maxLength;
        return answer;
    }
    std::optional<QString> answer;
    int asked = 0;
    int askedMaxLength = -1;
};

// A main window shown and active, its message boxes recorded and a second asking of the
// password answered by `confirmation`; its controls found by object name.
struct ShownMainWindow {
    RecordingBoxes boxes;
    AnsweringConfirmation confirmation;
    std::unique_ptr<CVarnokDlg> dialog;

    ShownMainWindow();

    template <typename T = QWidget>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
};

}  // namespace varnok::test
