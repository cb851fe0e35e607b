/*
 * Grabs the window's Qt widget into an image and encodes it as PNG in memory, with no file
 * involved.
 */
#include "platform/ui/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {

bool renderPng(Window& window, std::string& bytes) {
    QWidget* widget = window.impl().widget;
    if (!widget) return false;
    const QImage image = widget->grab().toImage();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return false;
    // Reached only after a successful save, so a failed call leaves bytes as they were.
    bytes.assign(encoded.constData(), size_t(encoded.size()));
    return true;
}

}  // namespace ovui
