#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

class QMimeData;
class QTextBlock;

// A several-line text field that shows a text of any length at once.
//
// Qt lays out a whole paragraph before it shows any of it, and along a run without a blank the cost grows with
// the square of the run: a name of a million letters took minutes. So a line too long for that is held as
// several paragraphs (pieces), each after the first marked as continuing the line before; only the pieces in
// sight are laid out. Everything a person does acts as on the line held whole: text() and the clipboard join
// the pieces, and the caret, word and deletion keys and a double-click on a word do not see the cuts.
class Memo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    // The longest piece, cut after a blank: laid out in a few milliseconds, and long enough that a paragraph
    // a person writes is never cut.
    static constexpr qsizetype pieceLength = 20'000;
    // The longest run without a blank held in one piece: the square of its length is what costs.
    static constexpr qsizetype runLength = 8'000;

    // Whether the paragraph continues the line of the one before it.
    static bool continuesLine(const QTextBlock& block);

    // Shows a stored text; a carriage return, alone or before a line feed, is one line break.
    void setText(const QString& text);
    // The text exactly as shown or typed, its line breaks as line feeds. toPlainText would turn a no-break
    // space into a blank.
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // Copy, cut, a drag and the X11 selection take the selected text exactly, its pieces joined.
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Inserts the text at the cursor, its long lines in pieces.
    static void insertInPieces(QTextCursor& cursor, const QString& text);
    // Where the move takes the cursor in the line held whole: a document position, at a cut the start of the
    // later piece.
    int moveInLine(const QTextCursor& cursor, QTextCursor::MoveOperation operation) const;
    // The caret and word keys, the deletions and Ctrl+K where a cut would make them differ from one line;
    // false for any other key.
    bool keyInLine(QKeyEvent* event);
    // Shows the cursor and offers its selection for a middle click, as Qt does after a key.
    void applyCursor(const QTextCursor& cursor);
};
