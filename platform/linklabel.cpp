/*
 * Turns a widget into a click source through an event filter, and builds on it a label that opens
 * its address when clicked and changes colour on hover. The label's colour lives in the
 * window-text role of its palette, which is written again on each hover change, each colour change
 * and each palette change from outside.
 */
#include "linklabel.h"

#include "application.h"
#include "opener.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QUrl>

ClickWatcher* ClickWatcher::of(QWidget* widget)
{
    // At most one watcher per widget, found among its direct children; a new one is parented to
    // the widget and so is deleted with it.
    if (auto* watcher = widget->findChild<ClickWatcher*>(QString(), Qt::FindDirectChildrenOnly))
        return watcher;
    return new ClickWatcher(widget);
}

ClickWatcher::ClickWatcher(QWidget* widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

bool ClickWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses of other buttons are ignored; a release counts only after a left press and only
        // inside the widget's rect, so dragging off before releasing cancels the click.
        if (mouse->button() == Qt::LeftButton)
            m_pressed = true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            break;
        m_pressed = false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->rect().contains(mouse->position().toPoint()))
            emit clicked();
        break;
    }
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // A press whose release the widget never sees, because it was hidden or disabled, does not
        // carry over to a later release.
        m_pressed = false;
        break;
    default:
        break;
    }
    // Events always pass on; watching never consumes them.
    return QObject::eventFilter(watched, event);
}

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    applyColor();
    // The opening is the label's own: whoever places it adds nothing.
    connectGuarded(ClickWatcher::of(this), &ClickWatcher::clicked, this, [this] {
        // An empty address opens nothing.
        if (!m_url.isEmpty())
            Opener::openUrl(QUrl(m_url));
    });
}

void LinkLabel::setUrl(const QString& url)
{
    m_url = url;
    applyHint();
}

void LinkLabel::setShowUrlAsHint(bool show)
{
    m_showUrlAsHint = show;
    applyHint();
}

void LinkLabel::setLinkColor(const QColor& color)
{
    m_linkColor = color;
    applyColor();
}

void LinkLabel::setHoverColor(const QColor& color)
{
    m_hoverColor = color;
    applyColor();
}

QColor LinkLabel::shownColor() const
{
    return m_hovered ? m_hoverColor : m_linkColor;
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    guarded([this] {
        m_hovered = true;
        applyColor();
    });
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    guarded([this] {
        m_hovered = false;
        applyColor();
    });
    QLabel::leaveEvent(event);
}

void LinkLabel::changeEvent(QEvent* event)
{
    // A palette set from outside (a form's font colour) must not hide the link colour.
    if (event->type() == QEvent::PaletteChange && !m_applying)
        guarded([this] { applyColor(); });
    QLabel::changeEvent(event);
}

void LinkLabel::applyColor()
{
    // Only the Active and Inactive groups get the colour, so the Disabled group keeps its own text
    // colour. The flag marks the PaletteChange that this setPalette raises, so changeEvent does
    // not apply the colour again in a loop.
    QPalette pal = palette();
    const QColor color = shownColor();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::WindowText, color);
    m_applying = true;
    setPalette(pal);
    m_applying = false;
}

void LinkLabel::applyHint()
{
    // Cleared, not left showing the old address, when the hint is turned off.
    setToolTip(m_showUrlAsHint ? m_url : QString());
}
