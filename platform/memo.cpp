#include "memo.h"

#include "textcut.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Marks a paragraph that continues the line of the one before. A block format, unlike a block's user
// state, stays with the first paragraph when two are joined and is restored by undo.
constexpr int continuesProperty = QTextFormat::UserProperty + 1;

// A carriage return, alone or before a line feed, is one line break.
QString withLineFeeds(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
    }
    return text;
}

QTextBlockFormat paragraphFormat(bool continuing)
{
    QTextBlockFormat format;
    if (continuing)
        format.setProperty(continuesProperty, true);
    return format;
}

// Where the piece of a long line that starts at begin ends: after a blank in its second half when there is
// one, so that the cut falls where the line could wrap anyway.
qsizetype pieceEnd(const QString& line, qsizetype begin)
{
    const qsizetype end = begin + Memo::pieceLength;
    if (end >= line.size())
        return line.size();
    for (qsizetype i = end; i > begin + Memo::pieceLength / 2; --i) {
        if (line[i - 1] == u' ')
            return i;
    }
    return wholeCharacterCut(line, end);
}

// Cuts a paragraph that grew past the length of a piece, the later pieces continuing its line.
void cutLongParagraph(QTextBlock block)
{
    QTextCursor cutter(block);
    while (block.length() - 1 > Memo::pieceLength) {
        cutter.setPosition(block.position() + int(pieceEnd(block.text(), 0)));
        cutter.insertBlock(paragraphFormat(true));
        block = cutter.block();
    }
}

} // namespace

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

bool Memo::continuesLine(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().boolProperty(continuesProperty);
}

void Memo::setText(const QString& text)
{
    const QString lines = withLineFeeds(text);
    QTextDocument* document = this->document();
    // One edit, so that the layout is told once and lays out only what comes into sight; no undo step.
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    insertInPieces(cursor, lines);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(document));
}

QString Memo::text() const
{
    const QTextDocument* document = this->document();
    QString text;
    text.reserve(document->characterCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && !continuesLine(block))
            text += u'\n';
        text += block.text();
    }
    // A line break typed with Shift+Enter stays inside its paragraph.
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void Memo::insertInPieces(QTextCursor& cursor, const QString& text)
{
    qsizetype lineBegin = 0;
    while (true) {
        // Qt would make a paragraph of a paragraph separator too; it is read back as a line feed.
        qsizetype lineEnd = lineBegin;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != QChar::ParagraphSeparator)
            ++lineEnd;
        const QString line = text.mid(lineBegin, lineEnd - lineBegin);
        for (qsizetype begin = 0; begin < line.size();) {
            const qsizetype end = pieceEnd(line, begin);
            if (begin > 0)
                cursor.insertBlock(paragraphFormat(true));
            cursor.insertText(line.mid(begin, end - begin));
            begin = end;
        }
        if (lineEnd >= text.size())
            return;
        cursor.insertBlock(paragraphFormat(false));
        lineBegin = lineEnd + 1;
    }
}

void Memo::keyPressEvent(QKeyEvent* event)
{
    // Between two pieces of a line stands no character: Backspace and Delete take the one beyond it, as
    // they would in a line that merely wraps there.
    QTextCursor cursor = textCursor();
    if (!isReadOnly() && !cursor.hasSelection() && event->modifiers() == Qt::NoModifier) {
        const bool back = event->key() == Qt::Key_Backspace && cursor.atBlockStart() && continuesLine(cursor.block());
        const bool forward = event->key() == Qt::Key_Delete && cursor.atBlockEnd()
                             && continuesLine(cursor.block().next());
        if (back || forward) {
            cursor.beginEditBlock();
            for (int i = 0; i < 2; ++i) {
                if (back)
                    cursor.deletePreviousChar();
                else
                    cursor.deleteChar();
            }
            cursor.endEditBlock();
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    const bool newParagraph = !isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator);
    QPlainTextEdit::keyPressEvent(event);
    // A new paragraph takes the format of the one it was split from; a typed line break is a real one.
    cursor = textCursor();
    if (newParagraph && cursor.atBlockStart() && continuesLine(cursor.block())) {
        cursor.joinPreviousEditBlock();
        cursor.setBlockFormat(paragraphFormat(false));
        cursor.endEditBlock();
    }
}

void Memo::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = withLineFeeds(source->text());
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextBlock first = cursor.block();
    insertInPieces(cursor, text);
    // The paragraphs where the text went in also hold what stood before and after it there.
    if (cursor.block() != first)
        cutLongParagraph(cursor.block());
    cutLongParagraph(first);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
