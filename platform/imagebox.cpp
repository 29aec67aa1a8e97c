/*
 * Holds one image and paints it at the largest size that fits the widget with its aspect ratio
 * kept, placed by the alignment. The scaled pixmap is cached at device resolution and dropped
 * whenever the image or the widget's size changes.
 */
#include "imagebox.h"

#include "pictures.h"

#include <QPainter>

#include <stdexcept>

using namespace Qt::StringLiterals;

ImageBox::ImageBox(QWidget* parent)
    : QWidget(parent)
{
}

void ImageBox::setImage(const QImage& image)
{
    m_image = image;
    m_scaled = QPixmap();
    update();
}

void ImageBox::clear()
{
    setImage(QImage());
}

QSize ImageBox::decodeSize() const
{
    // In device pixels: a 200 × 100 box at ratio 1.5 asks for 300 × 150.
    return size() * devicePixelRatioF();
}

void ImageBox::loadFromFile(const QString& path)
{
    // setImage runs only once fitted has returned, so an exception leaves the current picture.
    setImage(pictureCache().fitted(path, decodeSize()));
}

void ImageBox::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QRect ImageBox::pictureRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    // A 400 × 200 image in a 100 × 100 box becomes 100 × 50, leaving 50 pixels of height; centred,
    // it starts at y 25. With both left and right flags set, left wins.
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    const int spareX = width() - size.width();
    const int spareY = height() - size.height();
    const int x = (m_alignment & Qt::AlignLeft) ? 0 : (m_alignment & Qt::AlignRight) ? spareX : spareX / 2;
    const int y = (m_alignment & Qt::AlignTop) ? 0 : (m_alignment & Qt::AlignBottom) ? spareY : spareY / 2;
    return QRect(QPoint(x, y), size);
}

void ImageBox::paintEvent(QPaintEvent*)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize device = target.size() * ratio;
    // Rescaled only when the target's device size changes; the pixmap's ratio makes it paint at
    // its logical size.
    if (m_scaled.isNull() || m_scaled.size() != device) {
        m_scaled = QPixmap::fromImage(m_image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}

void ImageBox::resizeEvent(QResizeEvent*)
{
    m_scaled = QPixmap();
}
