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
    return size() * devicePixelRatioF();
}

void ImageBox::loadFromFile(const QString& path)
{
    setImage(pictureCache().fitted(path, decodeSize()));
}

QRect ImageBox::pictureRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ImageBox::paintEvent(QPaintEvent*)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize device = target.size() * ratio;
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
