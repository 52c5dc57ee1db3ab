#pragma once
// Files and folders dragged from a file manager onto the task list: the list takes a drag
// that carries local files while it accepts drops, and a drop hands their paths, in the drag's
// order, to a function.

#include <QObject>
#include <QStringList>

#include <functional>

class QAbstractItemView;

namespace tarnwick::ui {

class FileDropTarget : public QObject {
    Q_OBJECT
public:
    // Watches the view's viewport and header; made as a child of the view. `accepting` says
    // whether a drag may drop now.
    FileDropTarget(QAbstractItemView& view, std::function<void(const QStringList&)> dropped,
                   std::function<bool()> accepting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> dropped_;
    std::function<bool()> accepting_;
};

} // namespace tarnwick::ui
