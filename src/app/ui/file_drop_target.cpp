/*
 * Lets a list view take files dragged onto its viewport, or onto the header of a tree view,
 * through an event filter. Drag enter and drag move events are accepted as a copy when drops are
 * accepted and local files are present. A drop passes those paths to the callback inside
 * RunGuarded. While drops are not accepted, each drag event is ignored and swallowed. When a drag
 * carries no local files, the view handles it as usual.
 */
#include "app/ui/file_drop_target.h"

#include "app/ui/handler_guard.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

namespace tarnwick::ui {
namespace {

// Keeps only URLs that name local files, in the drag's order. Null data, or data without URLs,
// gives an empty list.
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

} // namespace

FileDropTarget::FileDropTarget(QAbstractItemView& view,
                               std::function<void(const QStringList&)> dropped,
                               std::function<bool()> accepting)
    : QObject(&view), dropped_(std::move(dropped)), accepting_(std::move(accepting)) {
    view.setAcceptDrops(true);
    view.viewport()->setAcceptDrops(true);
    view.viewport()->installEventFilter(this);
    // A tree view's header is its own widget, so it needs its own filter to take drops.
    if (auto* tree = qobject_cast<QTreeView*>(&view)) {
        tree->header()->setAcceptDrops(true);
        tree->header()->installEventFilter(this);
    }
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Returning true after ignore keeps the view from acting on a drag that must not drop.
        if (!accepting_()) {
            drag->ignore();
            return true;
        }
        if (LocalFiles(drag->mimeData()).isEmpty()) return QObject::eventFilter(watched, event);
        // A file manager offers a move too: the files are only read, so it is always a copy.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!accepting_()) {
            drop->ignore();
            return true;
        }
        const QStringList paths = LocalFiles(drop->mimeData());
        if (paths.isEmpty()) return QObject::eventFilter(watched, event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The drop is accepted before the callback runs. An error inside the callback is caught by
        // the guard and does not reach Qt's drop handling.
        RunGuarded([&] { dropped_(paths); });
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace tarnwick::ui
