// The main window ("Varnok"): the password, the job kind, the work-file list, the
// output options and folder, Start and Close/Stop, the progress bar and the counter, and help.
//
// Start checks the user's choices (a scramble with a typed password asks for it once more and
// starts nothing when the two differ) and hands the batch to one worker thread at the lowest
// priority (BatchThreadProc). While a batch runs, Start and Enter are ignored, the Close button
// reads "중지" and asks the worker to stop before its next file, and the close box, Alt+F4 and
// Escape do nothing; the window (and with it the process) never goes away before the worker
// has finished. The worker reaches the widgets only on the user-interface thread: it adds each
// row's outcome to a report that the window shows once a screen frame (BatchReport), and its
// other calls into the window block until they are carried out there.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BatchReport.h"
#include "FrameLimiter.h"
#include "WorkerThread.h"
#include "job/BatchOptions.h"
#include "platform/SecretMemory.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace varnok {

class CMyEdit;
class CMyListCtrl;
class EdgeAnchors;
class FittingLabel;
class MessageBoxes;
class PasswordConfirmation;
class UiThreadCall;

class CVarnokDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CVarnokDlg(MessageBoxes& boxes, QWidget* parent = nullptr);
    // Waits for a running batch to end (after the file in progress) before anything goes.
    ~CVarnokDlg() override;

    bool IsBatchRunning() const { return m_bRunning.load() != 0; }
    CMyListCtrl* List() const { return m_list; }

    // The job kind whose radio is checked when the window opens (before it is shown): 0
    // (변조하기) unless chosen here.
    void ChooseStartingJobKind(int32_t kind) { m_nJobKind = kind; }

    // Where a scramble with a typed password asks for it a second time; the modal dialog
    // (ConfirmPasswordDlg) unless set. Not owned.
    void SetPasswordConfirmation(PasswordConfirmation& confirmation) { m_confirm = &confirmation; }

    // The handlers, also reachable by the buttons and the folder field.
    void OnStart();
    void OnCloseOrStop();
    void OnHelpButton();
    // A folder dropped on the output field: shows and stores it, unchecks both output options
    // and reads the job kind anew (also during a batch, whose next rows then use that kind).
    int OnFolderDropped(const QString& path);

signals:
    // The batch worker has restored the controls; emitted on the user-interface thread.
    void BatchFinished();

public slots:
    // Ends the window, except while a batch runs.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    // Bounds the window's smallest size by the room its screen leaves.
    void FitToScreen();
    // Reads the controls back: the job kind from its radios, the folder field's text.
    void UpdateData();
    // Whether the batch may start with the typed password: asks a scramble's password a second
    // time; a cancel or a second typing that differs (said in a box) gives false.
    bool PasswordConfirmed();

    // The worker; its calls into the window run on the user-interface thread.
    void BatchThreadProc(BatchChoices choices);
    // User-interface thread: what the worker has done since the window last looked (its rows'
    // outcomes, then the counter and the empty bar of the row it began), and the start of a row.
    void ShowReport(const BatchReport::Pending& pending);
    void ShowRowStart(int row);
    void SetBatchControlsEnabled(bool enabled);
    void FinishBatch();

    // The password (typed into the field, copied for a batch) and the key stream live in this
    // process for as long as the window is open: no core dump, and no other process of the user
    // reads its memory. Destroyed last, after the worker has been joined.
    platform::NotDumpable m_notDumpable;

    MessageBoxes& m_boxes;
    PasswordConfirmation* m_confirm;
    UiThreadCall* m_ui;
    FrameLimiter* m_frames;  // paints the window once a frame while a batch runs

    // Shared with the worker. m_bRunning and m_bStopRequested are written by the
    // user-interface thread (the worker reads the stop request before each file); the worker
    // adds its rows to m_report, which shows them on the user-interface thread.
    std::atomic<int32_t> m_nJobKind{0};
    std::atomic<int32_t> m_bRunning{0};
    std::atomic<int32_t> m_bStopRequested{0};
    BatchReport* m_report;

    // User-interface thread only.
    int32_t m_nBatchKind = 0;      // the kind the running batch was started with
    int m_nBatchRows = 0;          // the rows the running batch takes, for the counter
    QString m_strOutputPath;       // the folder field's text: empty, or the folder chosen
    const QString m_strFolderCue;  // the folder field's placeholder
    int32_t m_bOverwrite = 0;
    std::u16string m_szPassword;
    bool m_bInitialised = false;

    QRadioButton* m_btnScramble;
    QRadioButton* m_btnRestore;
    QRadioButton* m_btnCheck;
    QRadioButton* m_btnOverwrite;
    QRadioButton* m_btnSameFolder;
    QButtonGroup* m_groupJobKind;
    QButtonGroup* m_groupOutput;
    QLineEdit* m_editPassword;
    CMyEdit* m_editOutput;
    QPushButton* m_btnStart;
    QPushButton* m_btnClose;
    QPushButton* m_btnHelp;
    QPushButton* m_btnRemoveAll;
    QPushButton* m_btnRemoveSucceeded;
    QProgressBar* m_progress;
    CMyListCtrl* m_list;
    FittingLabel* m_staticCounter;

    // The template layout, kept as the window is resized.
    std::unique_ptr<EdgeAnchors> m_anchors;
    // The controls a running batch disables (MainWindowControls.h).
    std::vector<QWidget*> m_batchDisabled;
    QSize m_templateSize;
    QSize m_shrinkable;

    WorkerThread m_worker;
};

}  // namespace varnok
