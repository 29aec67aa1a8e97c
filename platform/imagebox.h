#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture scaled to fit, proportions kept, centred unless told otherwise; with a hint text that is
// never displayed.
class ImageBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    explicit ImageBox(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clear();
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }

    // Loads a picture file decoded at the size it is shown; throws PictureError naming the file when
    // it cannot be read, and then keeps its picture.
    void loadFromFile(const QString& path);
    // The size, in device pixels, at which a picture for this box is decoded.
    QSize decodeSize() const;

    const QString& hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }

    // Where the fitted picture lies in the box when it leaves room beside it.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Where the picture lies inside the box.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled;
    QString m_hint;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
