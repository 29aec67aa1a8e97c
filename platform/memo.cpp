#include "memo.h"

#include "textcut.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Marks a paragraph that continues the line of the one before. It is a property of the paragraph's character
// format, which Qt keeps on the separator in front of the paragraph: joining two paragraphs removes that
// separator and the mark with it, whichever of the two was emptied, and undo puts both back. A block format
// would pass to the later paragraph when the earlier one is removed whole.
constexpr int continuesProperty = QTextFormat::UserProperty + 1;

QTextCharFormat separatorFormat(bool continuing)
{
    QTextCharFormat format;
    if (continuing)
        format.setProperty(continuesProperty, true);
    return format;
}

// A carriage return, alone or before a line feed, is one line break.
QString withLineFeeds(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
    }
    return text;
}

// Where a line may wrap. A no-break space is part of its run.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A cut at or before at, past begin, that keeps together what the reader sees as one character (a letter and
// its accents, the two halves of a surrogate pair): the caret and Delete step over such a character whole.
qsizetype characterCut(const QString& line, qsizetype begin, qsizetype at)
{
    constexpr qsizetype context = 32;
    const qsizetype from = std::max(begin, at - context);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               QStringView(line).mid(from, std::min(line.size(), at + context) - from));
    finder.setPosition(at - from);
    if (finder.isAtBoundary())
        return at;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous > 0 ? from + previous : wholeCharacterCut(line, at);
}

// Where the piece of a long line that starts at begin ends. A run longer than runLength starts a piece of its
// own, where the line wraps anyway, and is cut where it grows too long; other pieces end after the last blank
// within pieceLength.
qsizetype pieceEnd(const QString& line, qsizetype begin)
{
    const qsizetype limit = std::min(line.size(), begin + Memo::pieceLength);
    qsizetype runStart = begin;
    for (qsizetype i = begin; i < limit; ++i) {
        if (isBlank(line[i]))
            runStart = i + 1;
        else if (i - runStart == Memo::runLength)
            return runStart > begin ? runStart : characterCut(line, begin, i);
    }
    if (limit == line.size())
        return limit;
    return runStart > begin ? runStart : characterCut(line, begin, limit);
}

// Cuts a paragraph that grew too long, the later pieces continuing its line.
void cutLongParagraph(QTextBlock block)
{
    QTextCursor cutter(block);
    while (true) {
        const QString text = block.text();
        const qsizetype end = pieceEnd(text, 0);
        if (end >= text.size())
            return;
        cutter.setPosition(block.position() + int(end));
        cutter.insertBlock(QTextBlockFormat(), separatorFormat(true));
        block = cutter.block();
    }
}

// A paragraph left empty between pieces of a line, which an edit at a cut may leave: a caret in it would stand
// at the same place of the line as at the end of the piece before.
bool isEmptyPiece(const QTextBlock& block)
{
    return block.isValid() && block.length() == 1 && (Memo::continuesLine(block) || Memo::continuesLine(block.next()));
}

// Removes an empty piece beside the cursor's paragraph.
void dropEmptyPieces(QTextCursor& cursor)
{
    for (int round = 0; round < 3; ++round) {
        const QTextBlock here = cursor.block();
        QTextBlock empty;
        for (const QTextBlock& block : {here.previous(), here, here.next()}) {
            if (isEmptyPiece(block)) {
                empty = block;
                break;
            }
        }
        if (!empty.isValid())
            return;
        QTextCursor eraser(empty);
        // Into the piece before, or the next piece into this one, which starts the line.
        if (Memo::continuesLine(empty))
            eraser.deletePreviousChar();
        else
            eraser.deleteChar();
    }
}

// After an edit beside a cut: drops a piece it left empty, and cuts a paragraph that grew too long (two pieces
// joined, or typing), both in the edit's own undo step.
void tidyPieces(QTextCursor& cursor)
{
    const QTextBlock here = cursor.block();
    const QString text = here.text();
    const bool tooLong = pieceEnd(text, 0) < text.size();
    if (!tooLong && !isEmptyPiece(here.previous()) && !isEmptyPiece(here) && !isEmptyPiece(here.next()))
        return;
    cursor.joinPreviousEditBlock();
    dropEmptyPieces(cursor);
    cutLongParagraph(cursor.block());
    cursor.endEditBlock();
}

// The text between two document positions, the pieces of a line joined and line breaks as line feeds.
QString textBetween(const QTextDocument* document, int from, int to)
{
    QString text;
    text.reserve(std::max(0, to - from));
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !Memo::continuesLine(block))
            text += u'\n';
        const int begin = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        text += QStringView(block.text()).mid(begin, end - begin);
    }
    // A line break typed with Shift+Enter stays inside its paragraph.
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// Pieces of one line around a paragraph, their texts joined.
struct LineWindow
{
    QList<QTextBlock> pieces;
    QList<int> starts; // where each piece starts in text
    QString text;
    bool lineStart = false; // the first piece starts the line
    bool lineEnd = false;   // the last piece ends it

    int offset(int position) const
    {
        for (qsizetype i = pieces.size() - 1; i > 0; --i) {
            if (position >= pieces[i].position())
                return starts[i] + position - pieces[i].position();
        }
        return position - pieces.front().position();
    }
    // At a cut, the start of the later piece.
    int position(int offset) const
    {
        for (qsizetype i = pieces.size() - 1; i > 0; --i) {
            if (offset >= starts[i])
                return pieces[i].position() + offset - starts[i];
        }
        return pieces.front().position() + offset;
    }
};

LineWindow lineWindow(const QTextBlock& block, int before, int after)
{
    QTextBlock first = block;
    for (int i = 0; i < before && Memo::continuesLine(first); ++i)
        first = first.previous();
    QTextBlock last = block;
    for (int i = 0; i < after && Memo::continuesLine(last.next()); ++i)
        last = last.next();
    LineWindow window;
    window.lineStart = !Memo::continuesLine(first);
    window.lineEnd = !Memo::continuesLine(last.next());
    for (QTextBlock piece = first;; piece = piece.next()) {
        window.pieces.append(piece);
        window.starts.append(int(window.text.size()));
        window.text += piece.text();
        if (piece == last)
            return window;
    }
}

struct InLine
{
    LineWindow window;
    int from;   // the cursor's offset before act
    int anchor; // and its anchor and position after
    int position;
};

// Does act to a cursor at the position as if its line were one paragraph: in a scratch document holding the
// pieces around it as one, with Qt's own cursor code. The pieces are taken wider until what act reached lies
// inside them; Qt looks at no more than the characters it passes and the one where it stops.
template <typename Act>
InLine actInLine(const QTextBlock& block, int position, Act act)
{
    for (int before = 1, after = 1;;) {
        LineWindow window = lineWindow(block, before, after);
        QTextDocument scratch;
        scratch.setUndoRedoEnabled(false);
        scratch.setPlainText(window.text);
        QTextCursor cursor(&scratch);
        const int from = window.offset(position);
        cursor.setPosition(from);
        act(cursor);
        const int low = std::min(cursor.anchor(), cursor.position());
        const int high = std::max(cursor.anchor(), cursor.position());
        const bool widerBefore = low == 0 && !window.lineStart;
        const bool widerAfter = high == window.text.size() && !window.lineEnd;
        if (!widerBefore && !widerAfter)
            return {std::move(window), from, cursor.anchor(), cursor.position()};
        before *= widerBefore ? 2 : 1;
        after *= widerAfter ? 2 : 1;
    }
}

// Whether the caret stands at a cut: at the start or the end of a piece with another of its line beside.
bool atCut(const QTextCursor& cursor)
{
    return (cursor.atBlockStart() && Memo::continuesLine(cursor.block()))
           || (cursor.atBlockEnd() && Memo::continuesLine(cursor.block().next()));
}

// At a cut, the caret goes to the start of the later piece, where it shows as on a wrapped line.
QTextCursor atLaterPiece(QTextCursor cursor)
{
    if (cursor.atBlockEnd() && Memo::continuesLine(cursor.block().next())) {
        const int anchor = cursor.anchor();
        const int later = cursor.block().next().position();
        cursor.setPosition(anchor == cursor.position() ? later : anchor);
        cursor.setPosition(later, QTextCursor::KeepAnchor);
    }
    return cursor;
}

struct KeyMove
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// The caret keys as Qt's text control reads them.
constexpr KeyMove keyMoves[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
};

} // namespace

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

bool Memo::continuesLine(const QTextBlock& block)
{
    return block.isValid() && block.charFormat().boolProperty(continuesProperty);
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
    return textBetween(document(), 0, document()->characterCount() - 1);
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
                cursor.insertBlock(QTextBlockFormat(), separatorFormat(true));
            cursor.insertText(line.mid(begin, end - begin), QTextCharFormat());
            begin = end;
        }
        if (lineEnd >= text.size())
            return;
        cursor.insertBlock(QTextBlockFormat(), separatorFormat(false));
        lineBegin = lineEnd + 1;
    }
}

int Memo::moveInLine(const QTextCursor& cursor, QTextCursor::MoveOperation operation) const
{
    // Qt's own move is the line's while it stays inside one piece and away from its cuts.
    QTextCursor moved = cursor;
    moved.clearSelection();
    moved.movePosition(operation);
    const QTextBlock from = cursor.block();
    const QTextBlock reached = moved.block();
    const bool crossed = reached != from && continuesLine(reached.position() > from.position() ? reached : from);
    if (!crossed && !atCut(moved))
        return moved.position();
    const InLine inLine = actInLine(from, cursor.position(),
                                    [operation](QTextCursor& scratch) { scratch.movePosition(operation); });
    // A move that leaves the line is Qt's own.
    const bool stays = inLine.position == inLine.from;
    if (stays && (inLine.from == 0 || inLine.from == inLine.window.text.size()))
        return moved.position();
    return inLine.window.position(inLine.position);
}

bool Memo::keyInLine(QKeyEvent* event)
{
    // At a cut, the caret stands at the start of the later piece, for Qt's keys as for these.
    QTextCursor cursor = atLaterPiece(textCursor());
    if (cursor != textCursor())
        setTextCursor(cursor);
    const QTextBlock block = cursor.block();
    // A line held in one paragraph needs nothing of this.
    if (!continuesLine(block) && !continuesLine(block.next()))
        return false;
    const Qt::TextInteractionFlags flags = textInteractionFlags();

    if (flags & Qt::TextSelectableByKeyboard) {
        for (const KeyMove& move : keyMoves) {
            if (event->matches(move.key)) {
                QTextCursor moved = cursor;
                moved.setPosition(moveInLine(cursor, move.operation), move.mode);
                applyCursor(moved);
                return true;
            }
        }
    }
    if (!(flags & Qt::TextEditable))
        return false;

    // Deletions as Qt makes them, so that its undo steps merge as they would in one paragraph.
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if (!cursor.hasSelection() && backspace && cursor.atBlockStart() && continuesLine(block)) {
        // The character before the cut, and never the cut alone.
        if (block.previous().length() == 1)
            return false;
        cursor.setPosition(block.position() - 1);
        cursor.deletePreviousChar();
    } else if (!cursor.hasSelection() && event->matches(QKeySequence::DeleteStartOfWord)) {
        cursor.setPosition(moveInLine(cursor, QTextCursor::PreviousWord), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (!cursor.hasSelection() && event->matches(QKeySequence::DeleteEndOfWord)) {
        cursor.setPosition(moveInLine(cursor, QTextCursor::NextWord), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // To the line's end, as Qt does in a paragraph (where the caret before the last character takes that).
        QTextBlock last = block;
        while (continuesLine(last.next()))
            last = last.next();
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        return false;
    }
    tidyPieces(cursor);
    applyCursor(cursor);
    return true;
}

void Memo::applyCursor(const QTextCursor& cursor)
{
    const QTextCursor placed = atLaterPiece(cursor);
    setTextCursor(placed);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (placed.hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

void Memo::keyPressEvent(QKeyEvent* event)
{
    if (keyInLine(event)) {
        event->accept();
        return;
    }
    // A typed line break is a real one: the separator Qt inserts takes the format of the text beside it, which
    // never carries the mark.
    QPlainTextEdit::keyPressEvent(event);
    QTextCursor cursor = textCursor();
    tidyPieces(cursor);
}

void Memo::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    const QTextCursor word = textCursor();
    if (event->button() != Qt::LeftButton || !word.hasSelection())
        return;
    QTextCursor start = word;
    start.setPosition(word.selectionStart());
    QTextCursor end = word;
    end.setPosition(word.selectionEnd());
    if (!atCut(start) && !atCut(end))
        return;
    // Qt took the word as far as the piece goes; in the line it may go on.
    const int clicked = cursorForPosition(event->position().toPoint()).position();
    const InLine selected = actInLine(document()->findBlock(clicked), clicked,
                                      [](QTextCursor& cursor) { cursor.select(QTextCursor::WordUnderCursor); });
    QTextCursor whole = word;
    whole.setPosition(selected.window.position(selected.anchor));
    whole.setPosition(selected.window.position(selected.position), QTextCursor::KeepAnchor);
    applyCursor(whole);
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
    tidyPieces(cursor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* Memo::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
