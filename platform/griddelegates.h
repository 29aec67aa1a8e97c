/*
 * Paints grid cells and edits them. GridDelegate marks the view's current cell selected, so it
 * takes the full highlight whether or not its row is marked, and gives other selected cells a
 * blend of base and highlight. CellDelegate adds a frameless QLineEdit without length limit,
 * reports each user edit through the typed callback, and catches Tab, Backtab and Insert in the
 * editor to commit, close and pass the key on to the grid.
 */
#pragma once

#include <QAbstractItemView>
#include <QColor>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>

#include <functional>
#include <limits>
#include <utility>

// The current cell in the highlight, marked rows in a lighter shade of it, so that the current cell stands
// out among them.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
        // The current cell returns here with the palette's own highlight, even inside a marked
        // row.
        if (view && index == view->currentIndex()) {
            option->state |= QStyle::State_Selected;
            return;
        }
        if (!(option->state & QStyle::State_Selected))
            return;
        const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
        const QColor base = option->palette.color(QPalette::Active, QPalette::Base);
        // Example: a white base (1, 1, 1) and a highlight of (0, 0.4, 0.8) give (0.65, 0.79,
        // 0.93), 35% of the way from base to highlight.
        constexpr float share = 0.35f;
        const QColor shade = QColor::fromRgbF(base.redF() + (highlight.redF() - base.redF()) * share,
                                              base.greenF() + (highlight.greenF() - base.greenF()) * share,
                                              base.blueF() + (highlight.blueF() - base.blueF()) * share);
        // All three colour groups get the shade, so marks look the same when the grid lacks focus
        // or is disabled; marked text keeps the normal text colour.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(group, QPalette::Highlight, shade);
            option->palette.setColor(group, QPalette::HighlightedText, option->palette.color(group, QPalette::Text));
        }
    }
};

// The cell editor of an editable grid: a plain line without length limit. Tab ends the edit and leaves
// the grid, as it does outside the editor; Insert ends it and inserts a row.
class CellDelegate : public GridDelegate
{
public:
    CellDelegate(std::function<void()> typed, QObject* parent)
        : GridDelegate(parent)
        , m_typed(std::move(typed))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        // Without this QLineEdit's default maximum would cut longer values on edit.
        editor->setMaxLength(std::numeric_limits<int>::max());
        editor->setFrame(false);
        // textEdited fires only for user changes, not for setEditorData's setText, so typed runs
        // only when the user alters the text; the lambda holds its own copy of the callback and
        // dies with the editor.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [typed = m_typed] { typed(); });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return GridDelegate::eventFilter(object, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = static_cast<QWidget*>(object);
        // The editor's parent is the view's viewport, whose parent is the grid itself; forwarded
        // keys go there.
        QWidget* grid = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            // Tab is posted, not sent, so the grid handles it after the editor has closed; the
            // modifiers are dropped, so Backtab travels as a bare Backtab key.
            if (grid)
                QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key->key(), Qt::NoModifier));
            return true;
        case Qt::Key_Insert: {
            // In every combination: Shift+Insert and Ctrl+Insert are not the editor's paste and copy here.
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            // Insert is sent at once, with its modifiers, after commitData has stored the edited
            // text, so the grid acts on the written value.
            if (grid) {
                QKeyEvent insert(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(grid, &insert);
            }
            return true;
        }
        default:
            return GridDelegate::eventFilter(object, event);
        }
    }

private:
    std::function<void()> m_typed;
};
