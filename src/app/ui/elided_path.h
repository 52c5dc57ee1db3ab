#pragma once
// A path cut to the room of a label or a cell so that its file name stays whole: the folder
// loses its end ("/home/me/Vid…/clip.mp4"), which a tooltip can give back.

#include <QFontMetrics>
#include <QString>

namespace tarnwick::ui {

// The path as it is when it fits `width` pixels; else its folder cut at the end before the
// file name. A name wider than the room alone keeps a short start and as much of its end as
// fits, so what tells names of one batch apart and the extension show.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width);

} // namespace tarnwick::ui
