#include "app/ui/elided_path.h"

namespace tarnwick::ui {
namespace {

// A file name wider than its room keeps a short start and as much of its end as fits: names
// of one batch differ at their end (a number, "_(new_1)", the extension), rarely at their start.
QString ElidedName(const QString& name, const QFontMetrics& metrics, int width) {
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(ellipsis);
    if (room <= 0) return metrics.elidedText(name, Qt::ElideRight, width);
    qsizetype head = 0;
    while (head < name.size() && metrics.horizontalAdvance(name.left(head + 1)) <= room / 3)
        ++head;
    const int tailRoom = room - metrics.horizontalAdvance(name.left(head));
    qsizetype tail = 0;
    while (tail < name.size() - head && metrics.horizontalAdvance(name.right(tail + 1)) <= tailRoom)
        ++tail;
    return name.left(head) + ellipsis + name.right(tail);
}

} // namespace

QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (slash > 0) {
        const QString separatorAndName = path.mid(slash);
        const int folderRoom = width - metrics.horizontalAdvance(separatorAndName);
        // Room for at least the ellipsis where the folder's end was.
        if (folderRoom >= metrics.horizontalAdvance(QChar(0x2026)))
            return metrics.elidedText(path.left(slash), Qt::ElideRight, folderRoom) +
                   separatorAndName;
    }
    if (metrics.horizontalAdvance(name) <= width) return name;
    return ElidedName(name, metrics, width);
}

} // namespace tarnwick::ui
