// The progress window of "/encrypt FILE" and "/decrypt FILE": a borderless bar
// of 220 x 6 dialog units that runs the one job on a worker thread at the lowest priority,
// shows the job's failure text in a message box, and closes itself one second after the job.
// Escape is swallowed; Enter and closing do nothing while the job runs, so the job is never cut.
// Its title ("Varnok - a.mp4 변조하기") names the file and the job, for the task bar and a screen
// reader.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "WorkerThread.h"

class QProgressBar;

namespace varnok {

class MessageBoxes;
class UiThreadCall;

class CMiniDlg final : public QDialog {
    Q_OBJECT
public:
    // `path` is the argument exactly as given; `kind` kScramble or kRestore.
    CMiniDlg(std::string path, int32_t kind, MessageBoxes& boxes, QWidget* parent = nullptr);
    // Waits for the job thread, should it still run.
    ~CMiniDlg() override;

    bool IsJobRunning() const { return m_bJobRunning; }

    // Places the window for slot `slot` of the progress windows open at once (WindowSlot): slot
    // 0 is the centre of the screen, where the window starts.
    void PlaceInSlot(int slot);

signals:
    // The job has ended (and its message box, if any, has been dismissed); the window closes
    // one second later. Emitted on the user-interface thread.
    void JobFinished(bool ok);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void SingleJobThreadProc();
    void OnTimer();

    QProgressBar* m_progress;
    const std::string m_strPath;
    const int32_t m_nJobKind;
    MessageBoxes& m_boxes;
    UiThreadCall* m_ui;
    bool m_bStarted = false;
    bool m_bJobRunning = false;  // user-interface thread only
    WorkerThread m_worker;
};

}  // namespace varnok
