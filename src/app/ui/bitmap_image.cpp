/*
 * Moves pixels between the platform's 24-bit bitmap and QImage, taking the bitmap's canvas lock
 * around each read or write of its bytes.
 */
#include "app/ui/bitmap_image.h"

#include <cstring>
#include <mutex>

namespace tarnwick::ui {

QImage ImageFromBitmap(const platform::Bitmap24& bitmap) {
    std::lock_guard lock(bitmap.CanvasLock());
    // copy() detaches the image from the bitmap's bytes before the lock is released.
    return ImageOverBitmap(bitmap).copy();
}

QImage ImageOverBitmap(const platform::Bitmap24& bitmap) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return {};
    // The bitmap's bytes are blue, green, red: the image format of that byte order.
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                  QImage::Format_BGR888);
}

void CopyImageToBitmap(const QImage& image, platform::Bitmap24& bitmap) {
    // Converted before the lock is taken, so the lock is held only for the copy.
    const QImage source = image.convertToFormat(QImage::Format_BGR888);
    std::lock_guard lock(bitmap.CanvasLock());
    bitmap.SetSize(source.width(), source.height());
    // Copied row by row because the two may pad their rows differently; only the pixel bytes of
    // each row move.
    const auto rowBytes = static_cast<size_t>(source.width()) * 3;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), source.constScanLine(y), rowBytes);
}

} // namespace tarnwick::ui
