#include "app/ui/elided_path.h"

namespace tarnwick::ui {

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
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

} // namespace tarnwick::ui
