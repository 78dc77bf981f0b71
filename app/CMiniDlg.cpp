#include "CMiniDlg.h"

#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "DialogUnits.h"
#include "MessageBoxes.h"
#include "ProjectInfo.h"
#include "ScreenPlacement.h"
#include "SingleJob.h"
#include "TwoPassProgress.h"
#include "UiThreadCall.h"
#include "WindowProgress.h"
#include "work/JobOption.h"

namespace varnok {

namespace {

constexpr int kCloseDelayMs = 1000;

// The job as the window names it: the work file's name and the job's word from the main window
// ("a.mp4 변조하기"). The path's folder is left out; the name is enough to tell jobs apart.
QString JobName(const std::string& path, int32_t kind) {
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
    const QString job = kind == kRestore ? QStringLiteral("복원하기") : QStringLiteral("변조하기");
    return name + QLatin1Char(' ') + job;
}

}  // namespace

CMiniDlg::CMiniDlg(std::string path, int32_t kind, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_progress(new QProgressBar(this)),
      m_strPath(std::move(path)),
      m_nJobKind(kind),
      m_boxes(boxes),
      m_ui(new UiThreadCall(this)) {
    setFont(DialogFont(kSmallDialogPointSize));
    // Shown by the task bar and Alt+Tab, and spoken as the window's name: which file is worked
    // on, and how, while several of these windows may be open at once.
    const QString job = JobName(m_strPath, m_nJobKind);
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + job);
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(QSize(220, 6)));
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("진행률"));
    m_progress->setAccessibleDescription(job);
    m_progress->setTextVisible(false);
    units.Place(m_progress, 1, 0, 216, 6);
    PlaceInSlot(0);
}

void CMiniDlg::PlaceInSlot(int slot) {
    // Centred on the screen (its top-left corner may lie under a panel), and moved by
    // two lines of text per slot: enough for the caption of the message box centred on the
    // window below it to show.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int step = 2 * QFontMetrics(QApplication::font()).height();
        move(CascadedTopLeft(screen->availableGeometry(), size(), slot, step));
    }
}

CMiniDlg::~CMiniDlg() { m_worker.Join(); }

void CMiniDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bStarted) {
        m_bStarted = true;
        OnInitDialog();
    }
}

void CMiniDlg::OnInitDialog() {
    // 0..100, so a screen reader speaks the engine's positions as the percentages they are.
    m_progress->setRange(0, 100);
    SetBarPosition(m_progress, 0);
    m_bJobRunning = true;
    m_worker.Start(*m_ui, [this] { SingleJobThreadProc(); });
}

void CMiniDlg::SingleJobThreadProc() {
    WindowProgress bar(*m_ui, m_progress, m_boxes, this);
    // Both passes of the job in one run of the bar.
    TwoPassProgress progress(bar);
    const SingleJobResult result = RunSingleJob(m_strPath, m_nJobKind, &progress);
    if (!result.ok) {
        const QString text = QString::fromStdU16String(result.text);
        m_ui->Run([&] { m_boxes.Show(this, text); });
    }
    m_ui->Run([&] {
        m_bJobRunning = false;
        QTimer::singleShot(kCloseDelayMs, this, &CMiniDlg::OnTimer);
        emit JobFinished(result.ok);
    });
}

void CMiniDlg::OnTimer() { accept(); }

void CMiniDlg::done(int result) {
    if (m_bJobRunning) return;  // Enter, Escape or a close request while the job runs
    QDialog::done(result);
}

void CMiniDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();  // the window closes by itself
            return;
        default: QDialog::keyPressEvent(event);
    }
}

void CMiniDlg::closeEvent(QCloseEvent* event) {
    if (m_bJobRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CMiniDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The thin frame of a dialog without a caption.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace varnok
