#pragma once

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QString>

class QWidget;

// A click as a picture or a link takes it: the left button pressed over the widget and released over it.
// Watches a widget that has no click signal of its own.
class ClickWatcher : public QObject
{
    Q_OBJECT

public:
    // The watcher of the widget, made on first use and owned by the widget.
    static ClickWatcher* of(QWidget* widget);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ClickWatcher(QWidget* widget);

    bool m_pressed = false;
};

// A caption that stands for an address: drawn in its link colour, in its hover colour while the pointer
// is over it, with the address as tooltip when asked, and opening the address when clicked.
class LinkLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl)
    Q_PROPERTY(bool showUrlAsHint READ showUrlAsHint WRITE setShowUrlAsHint)

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    const QString& url() const { return m_url; }
    void setUrl(const QString& url);
    bool showUrlAsHint() const { return m_showUrlAsHint; }
    void setShowUrlAsHint(bool show);
    const QColor& linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& color);
    const QColor& hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color);

    bool isHovered() const { return m_hovered; }
    // The colour the caption is drawn in now.
    QColor shownColor() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    void applyHint();

    QString m_url;
    bool m_showUrlAsHint = false;
    QColor m_linkColor = Qt::blue;
    QColor m_hoverColor = Qt::red;
    bool m_hovered = false;
    bool m_applying = false;
};
