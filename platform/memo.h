#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMimeData;
class QTextBlock;
class QTextCursor;

// A several-line text field that shows a text of any length at once.
//
// Qt lays out a whole paragraph before it shows any of it, and along a run without a blank it looks for a
// word boundary again at every line: a name of a million letters took minutes. So a line longer than
// pieceLength is held as several paragraphs, each after the first marked as continuing the line before;
// only the paragraphs in sight are laid out, and text() joins them again. Pasted text is cut the same way.
class Memo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    static constexpr qsizetype pieceLength = 1000;

    // Whether the paragraph continues the line of the one before it.
    static bool continuesLine(const QTextBlock& block);

    // Shows a stored text; a carriage return, alone or before a line feed, is one line break.
    void setText(const QString& text);
    // The text exactly as shown or typed, its line breaks as line feeds. toPlainText would turn a no-break
    // space into a blank.
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts the text at the cursor, its long lines in pieces.
    static void insertInPieces(QTextCursor& cursor, const QString& text);
};
