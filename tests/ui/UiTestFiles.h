// Real files and drops for the widget tests: a temporary folder, files and folders in it, and
// drop events carrying file URLs as a file manager sends them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class QWidget;

namespace uitest {

class TestFolder {
public:
    TestFolder();
    const QString& Path() const { return m_path; }
    QString PathOf(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // Creates an empty file or a folder (and the folders above it); returns its full path.
    QString File(const QString& name) const;
    QString Folder(const QString& name) const;
    // A symbolic link to a target that does not exist.
    QString DanglingLink(const QString& name) const;
    // A folder whose full path is exactly `length` UTF-16 code units long.
    QString FolderOfLength(int length) const;
    // A file whose full path is exactly `length` UTF-16 code units long.
    QString FileOfLength(int length) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QList<QUrl> FileUrls(const QStringList& paths);

// Sends a drag enter, a drag move and a drop with these URLs to `target` (a view's viewport
// or a plain widget), as a file manager's drag arrives. Returns whether the drop was accepted.
bool Drop(QWidget* target, const QList<QUrl>& urls);

}  // namespace uitest
