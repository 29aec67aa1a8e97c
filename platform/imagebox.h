#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture scaled to fit, proportions kept, centred; with a hint text that is never displayed.
class ImageBox : public QWidget
{
    Q_OBJECT

public:
    explicit ImageBox(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clear();
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }

    // Loads a picture file; throws std::runtime_error naming the file when it cannot be read.
    void loadFromFile(const QString& path);

    const QString& hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }

    // Where the picture lies inside the box.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled;
    QString m_hint;
};
