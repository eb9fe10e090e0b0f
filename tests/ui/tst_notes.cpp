/*
 * Checks the notes window: its look, that its text cannot be changed from the keyboard, what the
 * text says, and how it wraps and scrolls. Each test, and each data row, gets a newly shown form
 * from init(), which cleanup() destroys, so nothing one test does to the window reaches the next.
 * The tests of the wording go through StoredLines(), which reads the document and not the screen,
 * so they do not depend on the window's width. The last test narrows the window to see the
 * wrapping itself.
 */
#include "ui/Notes.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using namespace Linksmere;

namespace {

// A text block is one stored line. A long line wrapped on the screen is still one entry, and blank
// lines are kept as empty strings.
QStringList StoredLines(const QPlainTextEdit& memo)
{
    QStringList lines;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

} // namespace

class TestNotes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void WindowAsDesigned();
    void TypingChangesNothing_data();
    void TypingChangesNothing();
    void HintLinesStoredExactly();
    void FormulaSection_data();
    void FormulaSection();
    void NoLineWiderThanSeventyNine();
    void LongLinesWrapAndScrollReachesTheEnd();

private:
    // The memo belongs to the form, so the pointer is good only until cleanup(). It is null if the
    // form has no such child.
    QPlainTextEdit* Memo() const
    {
        return Form->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    }

    std::unique_ptr<TNotesForm> Form;
};

void TestNotes::init()
{
    Form = std::make_unique<TNotesForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
}

void TestNotes::cleanup()
{
    Form.reset();
}

void TestNotes::WindowAsDesigned()
{
    QCOMPARE(Form->windowTitle(), QStringLiteral("USGA Handicap Notes"));
    // The frame size includes the title bar and borders, so it depends on the platform's window
    // decoration.
    QCOMPARE(Form->frameGeometry().size(), QSize(653, 599));
    // A window of fixed size has equal minimum and maximum sizes.
    QVERIFY(Form->minimumSize() != Form->maximumSize()); // sizeable

    QPlainTextEdit* memo = Memo();
    QCOMPARE(memo->geometry(), Form->rect());
    QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(memo->font().pointSize(), 10);
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!memo->tabChangesFocus());
}

// An empty typed text or a key of 0 means that this kind of input is not sent; each row uses just
// one of the two.
void TestNotes::TypingChangesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("letters") << "abc" << 0 << 0;
    QTest::newRow("enter") << "" << int(Qt::Key_Return) << 0;
    QTest::newRow("tab") << "" << int(Qt::Key_Tab) << 0;
    QTest::newRow("backspace") << "" << int(Qt::Key_Backspace) << 0;
    QTest::newRow("delete") << "" << int(Qt::Key_Delete) << 0;
    QTest::newRow("paste") << "" << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("cut all") << "" << int(Qt::Key_X) << int(Qt::ControlModifier);
}

void TestNotes::TypingChangesNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    // With an empty clipboard Ctrl+V would change nothing even in a memo that can be edited, and
    // the paste row would prove nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QPlainTextEdit* memo = Memo();
    const QString before = memo->toPlainText();
    memo->setFocus();
    // With everything selected, a single letter, Backspace, Delete or cut would wipe the whole
    // text if the memo accepted it.
    memo->selectAll();
    if (!typed.isEmpty())
        QTest::keyClicks(memo, typed);
    if (key != 0)
        QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(memo->toPlainText(), before);
    QVERIFY(Form->isVisible());
}

void TestNotes::HintLinesStoredExactly()
{
    // The spaces at the ends of some lines are part of the stored text and are compared too.
    const QStringList hints{
        "Notes, Hints:",
        "To Backup your data, save these two files:",
        "    Courses.ini",
        "    Players.ini",
        "Adding Courses:",
        "There is no provision for renaming golf courses.  When you add a course, make ",
        "sure you name it accurately.",
        "Deleting Courses:",
        "If you delete a course, and a player is using it, the data fields will show up ",
        "as blanks on the rounds grid.",
        "9 Hole Rounds:",
        "This software program has no provisions for tournament scores or 9 hole ",
        "rounds.",
    };
    const QStringList lines = StoredLines(*Memo());
    const qsizetype start = lines.indexOf(hints.first());
    // indexOf() gives -1 for a missing heading, so this check also keeps at(start - 1) below
    // within the list.
    QVERIFY(start > 0); // after the credits
    QCOMPARE(lines.mid(start, hints.size()), hints);

    // Credits, hints and formula, in that order, each set apart by a blank line.
    QCOMPARE(lines.first(), QStringLiteral("Quillmoor Software's Linksmere"));
    QCOMPARE(lines.at(start - 1), QString());
    // The hints are 13 lines, so the blank line stands at start + 13 and the formula's heading at
    // start + 14.
    QCOMPARE(lines.at(start + hints.size()), QString());
    QCOMPARE(lines.at(start + hints.size() + 1),
             QStringLiteral("USGA HANDICAP FORMULA (From the USGA Handicap Manual, Section 10)"));
}

void TestNotes::FormulaSection_data()
{
    QTest::addColumn<QString>("fact");

    QTest::newRow("index is 96 percent") << "96 percent of the average";
    QTest::newRow("standard slope") << "113";
    QTest::newRow("nearest tenth") << "nearest tenth";
    // 95 - 71.5 is 23.5; times 113 and divided by 125 that is 21.244, to the nearest tenth 21.2.
    QTest::newRow("example above rating") << "(95 - 71.5) x 113 / 125 = 21.244, rounded to 21.2";
    QTest::newRow("example below rating") << "(69 - 71.5) x 113 / 125 = -2.26, rounded to -2.3";
    QTest::newRow("best ten of twenty")
        << "ten best (lowest) differentials of the most recent twenty";
    QTest::newRow("five minimum") << "No Handicap Index is issued for fewer than five scores.";
    // The spaces belong to the fact: they fix the columns of the table.
    QTest::newRow("table, seventeen") << "     17                   lowest 7";
    QTest::newRow("no rounding") << "do not round";
    QTest::newRow("eleven-score average") << "103.5 / 4 = 25.875";
    QTest::newRow("eleven-score product") << "25.875 x .96 = 24.84";
    QTest::newRow("eleven-score index") << "Handicap Index:    24.8";
    QTest::newRow("bonus") << "\"Bonus for Excellence\"";
}

void TestNotes::FormulaSection()
{
    QFETCH(QString, fact);
    // Facts may run over a line break; read the text as one run of words.
    const QString text = StoredLines(*Memo()).join(QLatin1Char(' '));
    QVERIFY2(text.contains(fact), qPrintable(fact));
}

void TestNotes::NoLineWiderThanSeventyNine()
{
    // A line of 79 characters passes and one of 80 fails, with the line itself as the message.
    for (const QString& line : StoredLines(*Memo()))
        QVERIFY2(line.size() <= 79, qPrintable(line));
}

void TestNotes::LongLinesWrapAndScrollReachesTheEnd()
{
    QPlainTextEdit* memo = Memo();
    Form->resize(300, 200);
    // Lets the resize reach the memo, so that the line counts and the scroll range are those of
    // the narrow window.
    QCoreApplication::processEvents();

    // The third line is wider than the narrowed memo and in view at the top.
    const QTextBlock longLine = memo->document()->findBlockByNumber(2);
    QVERIFY(longLine.isValid());
    // lineCount() counts the lines on the screen within one stored line, so more than 1 means that
    // it wrapped.
    QVERIFY(longLine.layout()->lineCount() > 1);

    QScrollBar* bar = memo->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    // cursorRect() is in the viewport's coordinates, so this holds only if the end of the text is
    // really in view with the bar at its maximum.
    QVERIFY(memo->viewport()->rect().contains(memo->cursorRect(end).center()));
}

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
