// A small window for the real window-system test that drags files the way a file manager does:
// a mouse press on it starts a drag carrying the files' URLs (text/uri-list over XDND). When a
// drag has ended its title tells how, so the test knows the pointer is free again:
// "drag source" before the first drag, then "drag source: drag N copied" (the target took the
// drop) or "drag source: drag N ignored".
//   drag_source FILE...
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource final : public QLabel {
public:
    explicit DragSource(const QList<QUrl>& urls)
        : QLabel(urls.size() == 1 ? urls.front().toLocalFile()
                                  : QStringLiteral("%1 files").arg(urls.size())),
          m_urls(urls) {
        setWindowTitle(QStringLiteral("drag source"));
        setAlignment(Qt::AlignCenter);
        setFixedSize(160, 100);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* mime = new QMimeData;
        mime->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // While the drag goes on, the title tells whether the window under the pointer takes
        // the drop, so that a test lets go only once the target has said so.
        connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
            setWindowTitle(QStringLiteral("drag source: dragging %1: %2")
                               .arg(m_drags + 1)
                               .arg(action == Qt::IgnoreAction ? QStringLiteral("not taken")
                                                               : QStringLiteral("taken")));
        });
        const bool copied = drag->exec(Qt::CopyAction) == Qt::CopyAction;
        ++m_drags;
        setWindowTitle(QStringLiteral("drag source: drag %1 %2")
                           .arg(m_drags)
                           .arg(copied ? QStringLiteral("copied") : QStringLiteral("ignored")));
    }

private:
    QList<QUrl> m_urls;
    int m_drags = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) {
        urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    }
    DragSource source(urls);
    source.show();
    return app.exec();
}
