/*
 * Draws a checkable button as a caption followed by a rounded track with a round knob, which sits
 * at the track's right end when checked. The size hint fits the caption's width plus the track.
 * The whole widget counts as a hit, and focus is framed around the caption.
 */
#include "switch.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {

constexpr int trackWidth = 40;
constexpr int trackHeight = 20;
constexpr int spacing = 8;

} // namespace

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize Switch::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // With a caption 60 px wide and a font 16 px high, the hint is 60+8+40+4 = 112 by max(16,20)+8
    // = 28.
    return {metrics.horizontalAdvance(text()) + spacing + trackWidth + 4, std::max(metrics.height(), trackHeight) + 8};
}

bool Switch::hitButton(const QPoint& pos) const
{
    // The caption accepts clicks as well as the track.
    return rect().contains(pos);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();

    // The track keeps a 2 px margin on the right and is centred vertically; the caption is
    // right-aligned into the space before it, spacing apart.
    const QRect track(width() - trackWidth - 2, (height() - trackHeight) / 2, trackWidth, trackHeight);
    const QRect label(0, 0, track.left() - spacing, height());
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignRight, text());

    const QColor on = pal.color(QPalette::Highlight);
    const QColor off = pal.color(QPalette::Mid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on : off);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    const int knob = trackHeight - 4;
    // The knob is 16 px. Because QRect::right() is left+39, a checked knob starts at left+22 and
    // leaves the same 2 px gap as an unchecked one at left+2.
    const int knobLeft = isChecked() ? track.right() - knob - 1 : track.left() + 2;
    painter.setBrush(pal.color(QPalette::Base));
    painter.drawEllipse(QRect(knobLeft, track.top() + 2, knob, knob));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame surrounds the caption, inset 4 px at the top and bottom.
        option.rect = label.adjusted(0, 4, 0, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
