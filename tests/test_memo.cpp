// The memo field: long lines kept exactly through edits.

#include "support/testsupport.h"

#include "platform/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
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
    void editsActAsOnOneLine_data();
    void editsActAsOnOneLine();
    void deleteToLineEndActsOnTheLine_data();
    void deleteToLineEndActsOnTheLine();
    void writtenParagraphsAreNotCut_data();
    void writtenParagraphsAreNotCut();
    void selectionOfferedWholeAndExact();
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

    // A run of letters too long for one piece.
    const int runLength = int(Memo::runLength);
    QString run(runLength + 1500, u'a');
    for (int i = 0; i < run.size(); ++i)
        run[i] = QChar(u'a' + i % 26);
    const QString text = u"Opis\n"_s + run + u"\n\u00A0koniec\t"_s;
    const int firstCut = 5 + runLength; // where the run's second piece starts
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
        << with(firstCut - 5, u"P"_s + QString(runLength + 3000, u'q') + u"\nQ"_s, 1010);
    QTest::newRow("Enter undone") << text << int(MemoEdit::EnterThenUndo) << firstCut + 10 << 0 << text;
    // A character of two code units where a run of no blanks must be cut: it stays in one piece.
    const QString pair = QString(runLength - 1, u'a') + u"\U0001F600"_s + QString(1500, u'b');
    QTest::newRow("a two-unit character at a cut") << pair << int(MemoEdit::None) << 0 << 0 << pair;
    QTest::newRow("Backspace where the piece after it starts")
        << pair << int(MemoEdit::Backspace) << runLength - 1 << 0 << QString(pair).remove(runLength - 2, 1);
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
        QApplication::clipboard()->setText(u"P"_s + QString(int(Memo::runLength) + 3000, u'q') + u"\r\nQ"_s);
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

namespace {

// The same text held as one paragraph a line, in a plain edit that copies exactly what is selected (its own
// copy turns no-break spaces into blanks): what every edit in a memo must match.
class OneLineEdit : public QPlainTextEdit
{
public:
    QString text() const { return plainText(document(), 0, document()->characterCount() - 1); }
    QString selected() const
    {
        return plainText(document(), textCursor().selectionStart(), textCursor().selectionEnd());
    }

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        data->setText(selected());
        return data;
    }

private:
    static QString plainText(const QTextDocument* document, int from, int to)
    {
        QTextCursor cursor(const_cast<QTextDocument*>(document));
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    }
};

// The index into text() of a document position of the memo.
int textIndex(const Memo& memo, int position)
{
    const QTextDocument* document = memo.document();
    const QTextBlock target = document->findBlock(position);
    int index = 0;
    for (QTextBlock block = document->begin(); block != target; block = block.next())
        index += block.length() - (Memo::continuesLine(block.next()) ? 1 : 0);
    return index + position - target.position();
}

// Where the memo's text is cut into pieces, as indexes into text().
QList<int> cuts(const Memo& memo)
{
    QList<int> found;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        if (Memo::continuesLine(block))
            found.append(textIndex(memo, block.position()));
    }
    return found;
}

int key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyCombination(modifiers, key).toCombined();
}

QList<int> keys(std::initializer_list<int> list)
{
    return QList<int>(list);
}

QList<int> repeatedKey(int times, int pressed, std::initializer_list<int> then = {})
{
    QList<int> list(times, pressed);
    list.append(QList<int>(then));
    return list;
}

// Words with blanks between them and now and then a no-break space, about length characters long.
QString wordsOfLength(qsizetype length)
{
    const QString words = u"Rower g\u00F3rski Kross Hexagon 5.0, rama 19\u00A0cali; "_s;
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

QString letters(qsizetype length)
{
    QString run(length, u'a');
    for (qsizetype i = 0; i < length; ++i)
        run[i] = QChar(u'a' + int(i % 26));
    return run;
}

// The widgets of one case: shown, sized as in the forms, holding the text.
template <typename Edit>
void prepare(Edit& edit, const QString& text)
{
    edit.resize(328, 120);
    edit.show();
    if constexpr (std::is_same_v<Edit, Memo>)
        edit.setText(text);
    else
        edit.setPlainText(text);
}

} // namespace

namespace {

// The columns of a case of edits compared with the plain edit.
void addEditColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("after");         // the caret is put at the memo's first cut after this index of the text
    QTest::addColumn<int>("offset");        // or this far from there
    QTest::addColumn<int>("selectFrom");    // where a selection up to the caret starts; -1: none
    QTest::addColumn<QString>("clipboard"); // put on the clipboard first, when not null
    QTest::addColumn<bool>("doubleClick");  // on the caret's place, before the keys
    QTest::addColumn<QList<int>>("keys");
}

// Lines long enough to be held in pieces: words cut after a blank, and a run of letters that starts a piece of
// its own and is cut again in its middle, after runCutAfter.
QString longWords()
{
    return u"Opis\n"_s + wordsOfLength(26'000) + u"\nkoniec"_s;
}

QString longRun()
{
    return u"Opis\n"_s + wordsOfLength(300) + letters(12'000) + u" "_s + wordsOfLength(300);
}

constexpr int runCutAfter = 5 + 300 + 1;

} // namespace

void TestMemo::editsActAsOnOneLine_data()
{
    addEditColumns();
    const QString words = longWords();
    const QString run = longRun();
    const int runCut = runCutAfter;
    const QString none;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;

    // clang-format off
    QTest::newRow("all copied") << words << 5 << 0 << -1 << none << false << keys({key(Qt::Key_A, ctrl), key(Qt::Key_C, ctrl)});
    QTest::newRow("all of a run copied") << run << 5 << 0 << -1 << none << false << keys({key(Qt::Key_A, ctrl), key(Qt::Key_C, ctrl)});
    QTest::newRow("all cut and pasted back") << words << 5 << 0 << -1 << none << false
        << keys({key(Qt::Key_A, ctrl), key(Qt::Key_X, ctrl), key(Qt::Key_V, ctrl)});
    QTest::newRow("all of a run cut and pasted back") << run << 5 << 0 << -1 << none << false
        << keys({key(Qt::Key_A, ctrl), key(Qt::Key_X, ctrl), key(Qt::Key_V, ctrl)});
    QTest::newRow("Right over a cut, Shift+Right") << words << 5 << -1 << -1 << none << false
        << keys({key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right, shift)});
    QTest::newRow("1000 times Right onto a cut in a run, Shift+Right") << run << runCut << -1000 << -1 << none << false
        << repeatedKey(1000, key(Qt::Key_Right), {key(Qt::Key_Right, shift)});
    QTest::newRow("Left over a cut, Shift+Left") << run << runCut << 1 << -1 << none << false
        << keys({key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left, shift)});
    QTest::newRow("Shift+Left from a cut") << words << 5 << 0 << -1 << none << false << keys({key(Qt::Key_Left, shift)});
    QTest::newRow("Ctrl+Right onto a cut after a blank") << words << 5 << -3 << -1 << none << false
        << keys({key(Qt::Key_Right, ctrl), key(Qt::Key_Right, ctrl)});
    QTest::newRow("Ctrl+Right along a run over its cut") << run << runCut << -100 << -1 << none << false
        << keys({key(Qt::Key_Right, ctrl)});
    QTest::newRow("Ctrl+Left from a cut") << words << 5 << 0 << -1 << none << false
        << keys({key(Qt::Key_Left, ctrl), key(Qt::Key_Left, ctrl)});
    QTest::newRow("Ctrl+Left at the cut where a run starts") << run << 5 << 0 << -1 << none << false
        << keys({key(Qt::Key_Left, ctrl)});
    QTest::newRow("Ctrl+Left along a run over its cut") << run << runCut << 100 << -1 << none << false
        << keys({key(Qt::Key_Left, ctrl)});
    QTest::newRow("Ctrl+Shift+Right over a cut") << words << 5 << -3 << -1 << none << false
        << keys({key(Qt::Key_Right, ctrl | shift), key(Qt::Key_Right, ctrl | shift)});
    QTest::newRow("Ctrl+Shift+Right along a run") << run << runCut << -100 << -1 << none << false
        << keys({key(Qt::Key_Right, ctrl | shift)});
    QTest::newRow("Ctrl+Shift+Left along a run") << run << runCut << 100 << -1 << none << false
        << keys({key(Qt::Key_Left, ctrl | shift)});
    QTest::newRow("Ctrl+Backspace at a cut") << words << 5 << 0 << -1 << none << false << keys({key(Qt::Key_Backspace, ctrl)});
    QTest::newRow("Ctrl+Backspace in a run after its cut") << run << runCut << 2 << -1 << none << false
        << keys({key(Qt::Key_Backspace, ctrl)});
    QTest::newRow("Ctrl+Delete at a cut") << words << 5 << 0 << -1 << none << false << keys({key(Qt::Key_Delete, ctrl)});
    QTest::newRow("Ctrl+Delete in a run before its cut") << run << runCut << -2 << -1 << none << false
        << keys({key(Qt::Key_Delete, ctrl)});
    QTest::newRow("Backspace at a cut") << run << runCut << 0 << -1 << none << false << keys({key(Qt::Key_Backspace)});
    QTest::newRow("Shift+Backspace at a cut") << words << 5 << 0 << -1 << none << false
        << keys({key(Qt::Key_Backspace, shift), key(Qt::Key_Backspace, shift)});
    QTest::newRow("Delete at a cut") << run << runCut << 0 << -1 << none << false << keys({key(Qt::Key_Delete), key(Qt::Key_Delete)});
    QTest::newRow("a word over a cut double-clicked") << run << runCut << -5 << -1 << none << true << keys({key(Qt::Key_C, ctrl)});
    QTest::newRow("a word after a cut double-clicked") << run << runCut << 5 << -1 << none << true << keys({key(Qt::Key_C, ctrl)});
    QTest::newRow("a selection from a line's start over a cut deleted") << words << 5 << 3 << 5 << none << false
        << keys({key(Qt::Key_Delete)});
    QTest::newRow("a selection from a line's start over a cut typed over") << run << runCut << 3 << 5 << none << false
        << keys({key(Qt::Key_X)});
    QTest::newRow("a long text pasted at a cut") << words << 5 << 0 << -1
        << wordsOfLength(30'000) + u"\r\n"_s + letters(9'000) + u"\rQ"_s << false << keys({key(Qt::Key_V, ctrl)});
    QTest::newRow("a typed line break at a cut") << run << runCut << 0 << -1 << none << false
        << keys({key(Qt::Key_Return), key(Qt::Key_Left), key(Qt::Key_Right, shift)});
    // clang-format on
}

void TestMemo::editsActAsOnOneLine()
{
    QFETCH(QString, text);
    QFETCH(int, after);
    QFETCH(int, offset);
    QFETCH(int, selectFrom);
    QFETCH(QString, clipboard);
    QFETCH(bool, doubleClick);
    QFETCH(QList<int>, keys);

    OneLineEdit oneLine;
    prepare(oneLine, text);
    QVERIFY(QTest::qWaitForWindowExposed(&oneLine));

    // At a cut the caret can stand at the end of the earlier piece or at the start of the later one: both
    // are the same place of the text.
    for (const bool earlierPiece : {false, true}) {
        Memo memo;
        prepare(memo, text);
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        const QList<int> memoCuts = cuts(memo);
        const auto cut = std::find_if(memoCuts.begin(), memoCuts.end(), [after](int index) { return index > after; });
        QVERIFY2(cut != memoCuts.end(), "the text is held in fewer pieces than the case needs");
        const int at = *cut + offset;
        const bool atCut = memoCuts.contains(at);
        if (earlierPiece && !atCut)
            break;

        const auto place = [&](auto& edit, int position, int anchor) {
            QTextCursor cursor(edit.document());
            cursor.setPosition(anchor);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            edit.setTextCursor(cursor);
            edit.ensureCursorVisible();
        };
        const auto memoPosition = [&](int index) {
            // The later piece's start; one earlier, the earlier piece's end.
            QTextCursor cursor(memo.document());
            for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
                if (textIndex(memo, block.position()) <= index)
                    cursor.setPosition(block.position());
            }
            cursor.setPosition(cursor.position() + index - textIndex(memo, cursor.position()));
            return cursor.position();
        };
        int position = memoPosition(at);
        if (earlierPiece)
            --position;
        QCOMPARE(textIndex(memo, position), at);
        place(memo, position, selectFrom < 0 ? position : memoPosition(selectFrom));
        place(oneLine, at, selectFrom < 0 ? at : selectFrom);

        const auto act = [&](auto& edit) {
            if (!clipboard.isNull())
                QApplication::clipboard()->setText(clipboard);
            if (doubleClick)
                QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect().center() + QPoint(1, 0));
            for (const int pressed : keys) {
                const QKeyCombination combination = QKeyCombination::fromCombined(pressed);
                QTest::keyClick(&edit, combination.key(), combination.keyboardModifiers());
            }
        };
        act(memo);
        const QString memoClipboard = QApplication::clipboard()->text();
        // The X11 selection, where there is one, is what a middle click pastes.
        const QString memoSelection = QApplication::clipboard()->text(QClipboard::Selection);
        const QTextCursor memoCursor = memo.textCursor();
        oneLine.setPlainText(text);
        place(oneLine, at, selectFrom < 0 ? at : selectFrom);
        act(oneLine);
        const QString expectedClipboard = QApplication::clipboard()->text();
        QVERIFY(memoSelection == QApplication::clipboard()->text(QClipboard::Selection));

        QCOMPARE(memo.text().size(), oneLine.text().size());
        QVERIFY(memo.text() == oneLine.text());
        QCOMPARE(memoClipboard.size(), expectedClipboard.size());
        QVERIFY(memoClipboard == expectedClipboard);
        QCOMPARE(textIndex(memo, memoCursor.position()), oneLine.textCursor().position());
        QCOMPARE(textIndex(memo, memoCursor.anchor()), oneLine.textCursor().anchor());
        // What is selected now is offered exactly.
        QVERIFY(memoCursor.hasSelection() == oneLine.textCursor().hasSelection());
        if (memoCursor.hasSelection()) {
            memo.copy();
            QVERIFY(QApplication::clipboard()->text() == oneLine.selected());
        }

        // Undone and done again, the text is as in the plain edit.
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&oneLine, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(memo.text() == oneLine.text());
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&oneLine, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(memo.text() == oneLine.text());
    }
}

void TestMemo::deleteToLineEndActsOnTheLine_data()
{
    addEditColumns();
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine);
    const QList<int> toLineEnd = bindings.isEmpty() ? QList<int>() : QList<int>{bindings.front()[0].toCombined()};
    QTest::newRow("at a cut") << longWords() << 5 << 0 << -1 << QString() << false << toLineEnd;
    QTest::newRow("before a run's cut") << longRun() << runCutAfter << -5 << -1 << QString() << false << toLineEnd;
    QTest::newRow("over a selection") << longRun() << runCutAfter << -5 << 5 << QString() << false << toLineEnd;
}

void TestMemo::deleteToLineEndActsOnTheLine()
{
    // Ctrl+K on X11; the offscreen platform binds no key to it.
    if (QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty())
        QSKIP("this platform binds no key to deleting to the end of the line");
    editsActAsOnOneLine();
}

void TestMemo::writtenParagraphsAreNotCut_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("20,000 characters of words") << wordsOfLength(20'000);
    QTest::newRow("a run of 5,000 letters") << letters(5'000);
    QTest::newRow("a run of 5,000 letters among words")
        << wordsOfLength(7'000) + u" "_s + letters(5'000) + u" "_s + wordsOfLength(7'000);
}

void TestMemo::writtenParagraphsAreNotCut()
{
    QFETCH(QString, text);

    Memo memo;
    memo.setText(u"Opis\n"_s + text + u"\nkoniec"_s);
    QCOMPARE(memo.document()->blockCount(), 3);
    QCOMPARE(memo.document()->findBlockByNumber(1).text(), text);
}

void TestMemo::selectionOfferedWholeAndExact()
{
    // What a middle click pastes and what a drag carries: the memo's own mime data, asked for by Qt.
    class SelectionMemo : public Memo
    {
    public:
        QString offered() const
        {
            const std::unique_ptr<QMimeData> data(createMimeDataFromSelection());
            return data->text();
        }
    };
    const QString text = u"Opis\n"_s + wordsOfLength(30'000) + letters(10'000) + u"\nkoniec"_s;
    SelectionMemo memo;
    memo.setText(text);
    QVERIFY(cuts(memo).size() >= 2);
    memo.selectAll();
    QVERIFY(memo.offered() == text);
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(3);
    cursor.setPosition(memo.document()->characterCount() - 4, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    QVERIFY(memo.offered() == text.mid(3, text.size() - 6));
}

ZELT_TEST_MAIN(TestMemo)
#include "test_memo.moc"
