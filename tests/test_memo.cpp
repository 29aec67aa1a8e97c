// The memo field: long lines kept exactly through edits.

#include "support/testsupport.h"

#include "platform/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

class TestMemo : public QObject
{
    Q_OBJECT

private slots:
    void memoKeepsLongLinesExactly_data();
    void memoKeepsLongLinesExactly();
};

namespace {

// An edit a person makes in a memo: the cursor put at a place of the text, counted in characters of
// text(), then keys or a paste.
enum class MemoEdit { None, Type, Enter, ShiftEnter, Backspace, Delete, PasteOverSelection, EnterThenUndo };

// The document position of the character at index of the memo's text; between two pieces of a line it is
// the start of the later piece.
int documentPosition(const Memo& memo, qsizetype index)
{
    const auto continues = &Memo::continuesLine;
    const QTextDocument* document = memo.document();
    qsizetype start = 0; // where the paragraph's text starts in text()
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && !continues(block))
            ++start; // its line feed
        const qsizetype length = block.length() - 1;
        if (index < start + length || (index == start + length && !continues(block.next())))
            return block.position() + int(index - start);
        start += length;
    }
    return document->characterCount() - 1;
}

} // namespace

void TestMemo::memoKeepsLongLinesExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("at");       // index into the text
    QTest::addColumn<int>("selectTo"); // for a paste over a selection
    QTest::addColumn<QString>("expected");

    QString run(2500, u'a');
    for (int i = 0; i < run.size(); ++i)
        run[i] = QChar(u'a' + i % 26);
    const QString text = u"Opis\n"_s + run + u"\n\u00A0koniec\t"_s;
    const int firstCut = 5 + 1000; // where the run's second piece starts
    const auto with = [&](int at, const QString& inserted, int removed = 0) {
        return QString(text).replace(at, removed, inserted);
    };
    QTest::newRow("untouched") << text << int(MemoEdit::None) << 0 << 0 << text;
    QTest::newRow("typed inside a piece")
        << text << int(MemoEdit::Type) << firstCut + 10 << 0 << with(firstCut + 10, u"X"_s);
    QTest::newRow("typed where a piece starts")
        << text << int(MemoEdit::Type) << firstCut << 0 << with(firstCut, u"X"_s);
    QTest::newRow("Enter inside a piece")
        << text << int(MemoEdit::Enter) << firstCut + 10 << 0 << with(firstCut + 10, u"\n"_s);
    QTest::newRow("Enter where a piece starts")
        << text << int(MemoEdit::Enter) << firstCut << 0 << with(firstCut, u"\n"_s);
    QTest::newRow("Shift+Enter") << text << int(MemoEdit::ShiftEnter) << firstCut + 3 << 0
                                 << with(firstCut + 3, u"\n"_s);
    QTest::newRow("Backspace where a piece starts")
        << text << int(MemoEdit::Backspace) << firstCut << 0 << with(firstCut - 1, QString(), 1);
    QTest::newRow("Delete where a piece ends")
        << text << int(MemoEdit::Delete) << firstCut << 0 << with(firstCut, QString(), 1);
    QTest::newRow("Backspace at a real line break")
        << text << int(MemoEdit::Backspace) << 5 << 0 << with(4, QString(), 1);
    QTest::newRow("a long line pasted over two pieces")
        << text << int(MemoEdit::PasteOverSelection) << firstCut - 5 << firstCut + 1005
        << with(firstCut - 5, u"P"_s + QString(3000, u'q') + u"\nQ"_s, 1010);
    QTest::newRow("Enter undone") << text << int(MemoEdit::EnterThenUndo) << firstCut + 10 << 0 << text;
    // A character of two code units where a run of no blanks must be cut: it stays in one piece.
    const QString pair = QString(999, u'a') + u"\U0001F600"_s + QString(1500, u'b');
    QTest::newRow("a two-unit character at a cut") << pair << int(MemoEdit::None) << 0 << 0 << pair;
    QTest::newRow("Backspace where the piece after it starts")
        << pair << int(MemoEdit::Backspace) << 999 << 0 << QString(pair).remove(998, 1);
    QTest::newRow("carriage returns are line breaks")
        << u"a\r\nb\rc"_s << int(MemoEdit::None) << 0 << 0 << u"a\nb\nc"_s;
}

void TestMemo::memoKeepsLongLinesExactly()
{
    QFETCH(QString, text);
    QFETCH(int, edit);
    QFETCH(int, at);
    QFETCH(int, selectTo);
    QFETCH(QString, expected);

    Memo memo;
    memo.resize(328, 64);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setText(text);
    // No paragraph is long enough to stop the window while it is laid out, and none ends in half a character.
    const auto checkPieces = [&memo] {
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() - 1 <= Memo::pieceLength);
            QVERIFY(block.text().isEmpty() || !block.text().back().isHighSurrogate());
        }
    };
    checkPieces();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(memo.text(), QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n'));

    QTextCursor cursor(memo.document());
    cursor.setPosition(documentPosition(memo, at));
    if (selectTo > 0)
        cursor.setPosition(documentPosition(memo, selectTo), QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    switch (MemoEdit(edit)) {
    case MemoEdit::None:
        break;
    case MemoEdit::Type:
        QTest::keyClicks(&memo, u"X"_s);
        break;
    case MemoEdit::Enter:
        QTest::keyClick(&memo, Qt::Key_Return);
        break;
    case MemoEdit::ShiftEnter:
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case MemoEdit::Backspace:
        QTest::keyClick(&memo, Qt::Key_Backspace);
        break;
    case MemoEdit::Delete:
        // From the end of the earlier piece.
        cursor.movePosition(QTextCursor::PreviousCharacter);
        QVERIFY(cursor.atBlockEnd());
        memo.setTextCursor(cursor);
        QTest::keyClick(&memo, Qt::Key_Delete);
        break;
    case MemoEdit::PasteOverSelection:
        QApplication::clipboard()->setText(u"P"_s + QString(3000, u'q') + u"\r\nQ"_s);
        memo.paste();
        checkPieces();
        if (QTest::currentTestFailed())
            return;
        break;
    case MemoEdit::EnterThenUndo:
        QTest::keyClick(&memo, Qt::Key_Return);
        QCOMPARE(memo.text(), QString(text).insert(at, u'\n'));
        memo.undo();
        break;
    }
    QCOMPARE(memo.text(), expected);
}

ZELT_TEST_MAIN(TestMemo)
#include "test_memo.moc"
