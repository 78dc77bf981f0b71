#include "CVarnokDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScreen>
#include <QStringView>
#include <QStyle>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "Artwork.h"
#include "CHelpDlg.h"
#include "CMyEdit.h"
#include "CMyListCtrl.h"
#include "DialogUnits.h"
#include "EdgeAnchors.h"
#include "FittingLabel.h"
#include "FrameOnScreen.h"
#include "MainWindowControls.h"
#include "MessageBoxes.h"
#include "PasswordConfirmation.h"
#include "PasswordField.h"
#include "ProjectInfo.h"
#include "RadioGroupTabStop.h"
#include "RowOutcome.h"
#include "SideFileNotes.h"
#include "UiThreadCall.h"
#include "UnframedGroup.h"
#include "WindowProgress.h"
#include "WorkFileModel.h"
#include "job/RunJob.h"
#include "platform/SecretMemory.h"

namespace varnok {

namespace {

const QString kFolderCue = QStringLiteral("출력할 폴더를 드랙 & 드롭하세요");
const QString kNoFiles = QStringLiteral("작업파일을 드랙 & 드롭으로 리스트에 추가해 주세요.");
const QString kNoOutput = QStringLiteral("출력 경로를 설정하거나 출력옵션을 선택해주세요.");
constexpr QStringView kClose = kCloseText;
constexpr QStringView kStop = u"중지";

// The password field holds as many characters as the option record takes (63, UTF-16 code
// units), like varnok-cli: a file scrambled with any password can be restored in the window.
constexpr int kPasswordLimit = static_cast<int>(kPasswordField) - 1;

// A new control of the kind; those that show no text take none.
QWidget* Create(ControlKind kind, const QString& text, QWidget* parent) {
    switch (kind) {
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::Radio: return new QRadioButton(text, parent);
        case ControlKind::Button: return new QPushButton(text, parent);
        case ControlKind::Label: return new QLabel(text, parent);
        case ControlKind::Password: return new PasswordField(kPasswordLimit, parent);
        case ControlKind::Output: return new CMyEdit(parent);
        case ControlKind::Progress: return new QProgressBar(parent);
        case ControlKind::List: return new CMyListCtrl(parent);
        case ControlKind::Counter: return new FittingLabel(text, parent);
    }
    return nullptr;
}

// Keeps the made controls, one per row in the table's order, each as its own type (a list of
// another length does not compile).
template <typename... Widget>
void Keep(const std::array<QWidget*, sizeof...(Widget)>& made, Widget*&... kept) {
    size_t row = 0;
    ((kept = qobject_cast<Widget*>(made[row++])), ...);
}

}  // namespace

CVarnokDlg::CVarnokDlg(MessageBoxes& boxes, QWidget* parent)
    // The program's main window: a normal top-level window for the window manager (task bar,
    // Alt+Tab, tiling), not a dialog of some other window, with a title, a system menu and a
    // close box but no minimise or maximise box.
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_boxes(boxes),
      m_confirm(&StandardPasswordConfirmation()),
      m_ui(new UiThreadCall(this)),
      m_frames(new FrameLimiter(this)),
      m_report(new BatchReport([this](const BatchReport::Pending& pending) { ShowReport(pending); },
                               this)),
      m_strFolderCue(kFolderCue) {
    setWindowTitle(ApplicationTitle());
    setWindowIcon(ProgramIcon());
    setFont(DialogFont(kMainDialogPointSize));
    CreateControls();
}

CVarnokDlg::~CVarnokDlg() {
    // Closing is refused while a batch runs, but the application can still be told to quit:
    // the worker stops after the file in progress, and its last calls into the window run here.
    m_bStopRequested = 1;
    m_worker.Join();
}

void CVarnokDlg::CreateControls() {
    const DialogUnits units(font());
    const QSize templateSize = units.ToPixels(QSize(370, 313));
    resize(templateSize);

    const auto rows = MainWindowControls();
    std::array<QWidget*, kMainWindowControlCount> made;
    for (size_t i = 0; i < made.size(); ++i) {
        const ControlRow& row = rows[i];
        made[i] = Create(row.kind, row.text.toString(), this);
        made[i]->setObjectName(QString::fromLatin1(row.objectName));
        if (!row.accessibleName.isEmpty()) {
            made[i]->setAccessibleName(row.accessibleName.toString());
        }
        made[i]->setGeometry(units.ToPixels(row.rect));
    }
    QGroupBox* groupBox;
    QLabel *labelPassword, *labelFiles, *labelOutput, *labelRemove;
    Keep(made, groupBox, m_btnScramble, m_btnRestore, m_btnCheck, m_btnOverwrite, m_btnSameFolder,
         m_editPassword, m_editOutput, m_btnStart, m_btnClose, labelPassword, labelFiles,
         labelOutput, m_progress, m_btnHelp, m_list, m_btnRemoveAll, m_btnRemoveSucceeded,
         labelRemove, m_staticCounter);

    // Each radio group is a grouping that owns its buttons, so a screen reader names the choice
    // a button belongs to: the 작업종류 box, and an unframed group for the output options.
    AdoptIntoGroup(groupBox, {m_btnScramble, m_btnRestore, m_btnCheck});
    auto* outputGroup = new UnframedGroup(kOutputGroupName.toString(), this);
    outputGroup->setGeometry(m_btnOverwrite->geometry().united(m_btnSameFolder->geometry()));
    AdoptIntoGroup(outputGroup, {m_btnOverwrite, m_btnSameFolder});

    m_groupJobKind = new QButtonGroup(this);
    m_groupJobKind->addButton(m_btnScramble, kScramble);
    m_groupJobKind->addButton(m_btnRestore, kRestore);
    m_groupJobKind->addButton(m_btnCheck, kCheck);
    m_groupOutput = new QButtonGroup(this);
    m_groupOutput->addButton(m_btnOverwrite);
    m_groupOutput->addButton(m_btnSameFolder);
    KeepTabStopOnCheckedButton(m_groupJobKind);
    KeepTabStopOnCheckedButton(m_groupOutput);
    labelPassword->setBuddy(m_editPassword);
    labelFiles->setBuddy(m_list);
    labelOutput->setBuddy(m_editOutput);
    m_editOutput->SetMessageBoxes(&m_boxes);
    m_progress->setTextVisible(false);
    // The two buttons are spoken by their own words; what they remove from comes with them.
    m_btnRemoveAll->setAccessibleDescription(QStringLiteral("목록 삭제"));
    m_btnRemoveSucceeded->setAccessibleDescription(QStringLiteral("목록 삭제"));
    m_staticCounter->setAccessibleDescription(QStringLiteral("진행 파일"));

    // The Tab order of the rows' ranks; each radio group is reached by Tab at its checked
    // button.
    const std::vector<QWidget*> tabChain = TabChain(made);
    for (size_t i = 1; i < tabChain.size(); ++i) {
        QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);
    }
    m_batchDisabled = BatchDisabledControls(made);

    // Enter presses the focused push button, as Space does; where no button has the focus
    // (the password field, the list, the radios) it presses Start, the default button. While
    // a batch runs Start is disabled, so Enter there does nothing.
    m_btnStart->setDefault(true);
    for (QPushButton* button :
         {m_btnStart, m_btnClose, m_btnHelp, m_btnRemoveAll, m_btnRemoveSucceeded}) {
        button->setAutoDefault(true);
    }

    // Each control follows the edges of its row; the radio buttons move with their groups.
    m_anchors = std::make_unique<EdgeAnchors>(templateSize);
    AnchorToEdges(*m_anchors, made);
    m_anchors->Add(outputGroup, kOutputGroupAnchor.horizontal, kOutputGroupAnchor.vertical);
    // The list and the fields may give up room only on a screen too small for the template.
    m_shrinkable = QSize(units.X(360 - 120), units.Y(186 - 60));
    m_templateSize = templateSize;
    setMinimumSize(templateSize);

    // An emptied list leaves no count of a batch behind: the counter goes back to empty, as
    // the window opened. (Rows are removed only between batches.)
    const auto emptyCounterWithList = [this] {
        if (m_list->RowCount() == 0) m_staticCounter->setText(QString());
    };
    connect(m_list->model(), &QAbstractItemModel::rowsRemoved, this, emptyCounterWithList);
    connect(m_list->model(), &QAbstractItemModel::modelReset, this, emptyCounterWithList);

    connect(m_btnStart, &QPushButton::clicked, this, &CVarnokDlg::OnStart);
    connect(m_btnClose, &QPushButton::clicked, this, &CVarnokDlg::OnCloseOrStop);
    connect(m_btnHelp, &QPushButton::clicked, this, &CVarnokDlg::OnHelpButton);
    connect(m_btnRemoveAll, &QPushButton::clicked, m_list, &CMyListCtrl::RemoveAll);
    connect(m_btnRemoveSucceeded, &QPushButton::clicked, m_list, &CMyListCtrl::RemoveSucceeded);
    connect(
        m_editOutput, &CMyEdit::FolderDropped, this,
        [this](const QString& path) { OnFolderDropped(path); }, Qt::DirectConnection);
}

void CVarnokDlg::FitToScreen() {
    // The template's size is the smallest the window takes, unless the screen leaves less room
    // (a small screen at a large scale); then the list and the fields give up what is missing.
    const QScreen* where = screen();
    if (!where) return;
    // Before the window manager has framed the window its frame is unknown: a title bar's
    // height is allowed for.
    QSize frame = frameGeometry().size() - size();
    if (frame.height() <= 0) frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize room = where->availableGeometry().size() - frame;
    const QSize minimum = MinimumClientSize(m_templateSize, m_shrinkable, room);
    setMinimumSize(minimum);
    if (width() > room.width() || height() > room.height()) resize(minimum);
}

void CVarnokDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_anchors->Fit(size());
}

void CVarnokDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        FitToScreen();
        new FrameOnScreen(this);
        OnInitDialog();
    }
}

void CVarnokDlg::OnInitDialog() {
    // 변조하기 unless the window was opened to restore (ChooseStartingJobKind).
    if (QAbstractButton* kind = m_groupJobKind->button(m_nJobKind)) kind->setChecked(true);
    // 0..100, so a screen reader speaks the engine's positions as the percentages they are.
    m_progress->setRange(0, 100);
    SetBarPosition(m_progress, 0);
    m_bRunning = 0;
    m_bStopRequested = 0;
    m_staticCounter->setText(QString());
    // The hint is the empty field's placeholder: a screen reader does not read it as a chosen
    // folder, and Copy does not copy it.
    m_editOutput->setPlaceholderText(m_strFolderCue);
    m_btnOverwrite->setChecked(true);
    m_editPassword->setFocus(Qt::OtherFocusReason);
}

void CVarnokDlg::UpdateData() {
    m_nJobKind = m_groupJobKind->checkedId();  // -1 when no kind is checked
    m_strOutputPath = m_editOutput->text();
}

void CVarnokDlg::OnStart() {
    if (m_bRunning) return;  // one batch at a time
    UpdateData();
    if (m_list->RowCount() < 1) {
        m_boxes.Show(this, kNoFiles);
        return;
    }
    m_bOverwrite = m_btnOverwrite->isChecked() ? 1 : 0;
    const bool sameFolder = m_btnSameFolder->isChecked();
    const bool folderChosen = !m_strOutputPath.isEmpty() && m_strOutputPath != m_strFolderCue;
    if (!folderChosen && m_nJobKind != kCheck && !m_bOverwrite && !sameFolder) {
        m_boxes.Show(this, kNoOutput);
        return;
    }
    if (!PasswordConfirmed()) return;
    m_szPassword = m_editPassword->text().left(kPasswordField - 1).toStdU16String();

    // Everything the worker needs from the window's members is copied here, before it starts;
    // the same-folder option is read by the worker once it has disabled that radio button.
    BatchChoices choices;
    choices.password = m_szPassword;
    choices.overwrite = m_bOverwrite != 0;
    if (m_strOutputPath != m_strFolderCue) choices.outputFolder = m_strOutputPath.toStdU16String();

    m_nBatchKind = m_nJobKind;
    m_bRunning = 1;
    m_list->SetBatchRunning(true);
    m_frames->Start();
    m_report->Start();
    m_worker.Start(*m_ui, [this, choices] { BatchThreadProc(choices); });
}

bool CVarnokDlg::PasswordConfirmed() {
    // Only a scramble can lock a file away under a mistyped password: a restore or a check with
    // a wrong one only fails. The empty password is the default key, nothing to mistype.
    const QString typed = m_editPassword->text();
    if (m_nJobKind != kScramble || typed.isEmpty()) return true;
    const std::optional<QString> again = m_confirm->Ask(this, kPasswordLimit);
    if (!again) return false;  // cancelled: nothing starts
    if (*again == typed) return true;
    m_boxes.Show(this, PasswordMismatchText());
    m_editPassword->setFocus(Qt::OtherFocusReason);
    m_editPassword->selectAll();  // typed again at once
    return false;
}

void CVarnokDlg::OnCloseOrStop() {
    if (m_bRunning) {
        m_bStopRequested = 1;
        // The button reads "닫기" again once the batch has stopped: a second Enter on it would
        // close the window and lose the list. The focus goes to the list, where Enter reaches
        // the disabled Start while the batch ends and the rows' results can be read.
        if (focusWidget() == m_btnClose) m_list->setFocus(Qt::OtherFocusReason);
        return;
    }
    done(QDialog::Rejected);
}

void CVarnokDlg::OnHelpButton() {
    CHelpDlg help(this);
    help.exec();
}

int CVarnokDlg::OnFolderDropped(const QString& path) {
    m_editOutput->setText(path);
    m_strOutputPath = path;
    m_groupOutput->setExclusive(false);
    m_btnOverwrite->setChecked(false);
    m_btnSameFolder->setChecked(false);
    m_groupOutput->setExclusive(true);
    UpdateData();
    return 1;
}

void CVarnokDlg::done(int result) {
    if (m_bRunning) return;
    QDialog::done(result);
}

void CVarnokDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // swallowed: Escape never closes the main window
        return;
    }
    QDialog::keyPressEvent(event);
}

void CVarnokDlg::closeEvent(QCloseEvent* event) {
    if (m_bRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// --- The batch worker ------------------------------------------------------------------------

void CVarnokDlg::SetBatchControlsEnabled(bool enabled) {
    // The job kind is taken at Start like the output choices: a check batch never turns into a
    // scramble batch half way.
    for (QWidget* control : m_batchDisabled) {
        // The focus leaves a control being disabled for the list, never for 중지 (where the
        // next Enter would stop the batch): Enter during a batch reaches the disabled Start.
        // The window's focus child counts, active or not: it gets the focus when the window
        // does.
        if (!enabled && focusWidget() == control) m_list->setFocus(Qt::OtherFocusReason);
        control->setEnabled(enabled);
    }
}

void CVarnokDlg::ShowRowStart(int row) {
    SetBarPosition(m_progress, 0);
    m_staticCounter->setText(QStringLiteral("%1 / %2").arg(row + 1).arg(m_nBatchRows));
}

void CVarnokDlg::ShowReport(const BatchReport::Pending& pending) {
    for (const BatchReport::FinishedRow& finished : pending.finished) {
        WriteRowOutcome(*m_list, finished.row, finished.outcome);
    }
    if (pending.started) ShowRowStart(*pending.started);
}

void CVarnokDlg::FinishBatch() {
    platform::WipeString(m_szPassword);  // taken again by the next Start
    SetBarPosition(m_progress, 0);
    m_bRunning = 0;
    m_bStopRequested = 0;
    m_list->SetBatchRunning(false);
    SetBatchControlsEnabled(true);
    m_btnClose->setText(kClose.toString());
    m_report->Stop();
    m_frames->Stop();
    emit BatchFinished();
}

void CVarnokDlg::BatchThreadProc(BatchChoices choices) {
    // Written on the user-interface thread by the first call, read by the worker after it.
    std::vector<std::u16string> paths;
    bool go = false;
    m_ui->Run([&] {
        SetBatchControlsEnabled(false);
        m_btnClose->setText(kStop.toString());
        choices.sameFolder = m_btnSameFolder->isChecked();
        // Every row gets the kind the batch was started with (the radios are disabled); the
        // output choices stay those the batch started with.
        choices.kind = m_nBatchKind;
        // The rows there now: rows dropped later wait for the next batch. Sorting and removing
        // rows wait for the end of the batch, so these paths change only by the batch's own
        // outcomes, each after its row's job.
        m_nBatchRows = m_list->RowCount();
        paths.reserve(static_cast<size_t>(m_nBatchRows));
        for (int row = 0; row < m_nBatchRows; ++row) {
            paths.push_back(m_list->CellText(row, COL_PATH).toStdU16String());
        }
        go = !m_bStopRequested && !paths.empty();
        if (go) {
            ShowRowStart(0);
        } else {
            FinishBatch();
        }
    });
    if (!go) return;

    // One work context for the batch; the option record is read, never changed, by every job.
    JobRunner runner;
    const EncDecOption option = BuildBatchOption(choices);
    WindowProgress progress(*m_ui, m_progress, m_boxes, this);
    // A position or a message of a job lands after the counter and the rows before it.
    progress.RunFirst([this] { m_report->ShowNow(); });
    const int rowCount = static_cast<int>(paths.size());
    for (int row = 0;; ++row) {
        progress.Reset(0);
        const JobOutcome outcome = runner.Run(option, paths[row], &progress);
        console::PrintSideFileNotes(stderr, "varnok", outcome.notes);
        m_report->RowFinished(row, DecideRowOutcome(outcome, option, paths[row]));
        // The stop test before every file reads the request itself, not through the window: a
        // stop ends the batch before the next file even while finished rows wait to be shown.
        if (row + 1 == rowCount || m_bStopRequested.load() != 0) break;
        m_report->RowStarted(row + 1);
    }
    m_ui->Run([&] {
        m_report->ShowNow();
        FinishBatch();
    });
}

}  // namespace varnok
