#include "Notes.h"

#include "FormLook.h"

#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

namespace Linksmere {

TNotesForm* NotesForm = nullptr;

namespace {

// The window's size including its frame.
constexpr int OuterWidth = 653;
constexpr int OuterHeight = 599;

// Stored one line per entry; a line ending in a blank reads on into the next one.
const char* const Lines[] = {
    "Quillmoor Software's Linksmere",
    "",
    "Linksmere keeps a roster of golfers, the last twenty rounds of each golfer",
    "and the courses they play. From these it works out every round's handicap",
    "differential and each golfer's Handicap Index, and it prints a one-page",
    "handicap report. Program and notes by Quillmoor Software.",
    "",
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
    "",
    "USGA HANDICAP FORMULA (From the USGA Handicap Manual, Section 10)",
    "",
    "Handicap Index: a player's Handicap Index is 96 percent of the average of the",
    "best handicap differentials among the player's recent scores.",
    "",
    "Handicap differential: every score is turned into a handicap differential.",
    "Subtract the USGA Course Rating from the adjusted gross score, multiply the",
    "difference by 113 (the Slope Rating of a course of standard difficulty) and",
    "divide by the USGA Slope Rating of the tees played. Round the result to the",
    "nearest tenth.",
    "",
    "    Handicap Differential = (Adjusted Gross Score - USGA Course Rating)",
    "                            x 113 / USGA Slope Rating",
    "",
    "Example, a score above the Course Rating: an adjusted gross score of 95 on a",
    "course with a USGA Course Rating of 71.5 and a USGA Slope Rating of 125 gives",
    "    (95 - 71.5) x 113 / 125 = 21.244, rounded to 21.2",
    "",
    "Example, a score below the Course Rating: an adjusted gross score of 69 on the",
    "same course gives",
    "    (69 - 71.5) x 113 / 125 = -2.26, rounded to -2.3",
    "",
    "Number of differentials used: when a player has twenty or more acceptable",
    "scores, the ten best (lowest) differentials of the most recent twenty scores",
    "are used. With fewer than twenty scores the number used follows the table",
    "below. No Handicap Index is issued for fewer than five scores.",
    "",
    "    Acceptable scores     Differentials used",
    "    -----------------     ------------------",
    "      0 to 4              none (no Handicap Index)",
    "      5 or 6              lowest 1",
    "      7 or 8              lowest 2",
    "      9 or 10             lowest 3",
    "     11 or 12             lowest 4",
    "     13 or 14             lowest 5",
    "     15 or 16             lowest 6",
    "     17                   lowest 7",
    "     18                   lowest 8",
    "     19                   lowest 9",
    "     20                   lowest 10",
    "",
    "Procedure:",
    "    1. Take the lowest differentials, as many as the table gives.",
    "    2. Average them: add them up and divide by the number used.",
    "    3. Multiply the average by .96 (96 percent).",
    "    4. Delete all digits after the tenths digit; do not round. The result is",
    "       the Handicap Index.",
    "",
    "Example with eleven scores: the table calls for the lowest four",
    "differentials. Say those four add up to 103.5.",
    "    Average:           103.5 / 4 = 25.875",
    "    Times .96:         25.875 x .96 = 24.84",
    "    Handicap Index:    24.8 (the digits after the tenths are deleted)",
    "",
    "Bonus for Excellence: the index is 96 percent of the average, not all of it.",
    "The 4 percent taken off grows with the average, so the gap between a low and",
    "a high index narrows a little and the better player gives fewer strokes in a",
    "match. This small edge for the better player is the \"Bonus for Excellence\":",
    "it rewards consistent good play.",
};

} // namespace

TNotesForm::TNotesForm(QWidget* parent) : TLazyForm<QDialog>(parent)
{
    setObjectName(QStringLiteral("NotesForm"));
    setWindowTitle(QStringLiteral("USGA Handicap Notes"));
    resize(OuterWidth, OuterHeight);
}

void TNotesForm::MakeControls()
{
    Memo = new QPlainTextEdit(this);
    NameControls({{Memo, "Memo"}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);

    Memo->setReadOnly(true);
    // Read-only, but the reader can still move through the text and select it by keyboard.
    Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setTabChangesFocus(false);
    Memo->setAccessibleName(windowTitle());

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    Memo->setFont(font);
    Memo->setPlainText(NotesLines().join(QLatin1Char('\n')));
    Memo->moveCursor(QTextCursor::Start);
}

TNotesForm::~TNotesForm() = default;

QStringList TNotesForm::NotesLines()
{
    QStringList lines;
    for (const char* line : Lines)
        lines.append(QString::fromUtf8(line));
    return lines;
}

void TNotesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FitOuterSize();
    CentreOnScreen(*this);
}

bool TNotesForm::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The window system tells this window's own frame (a sizeable window's may differ from
    // the others') only once it has framed it: the size is mended then.
    if ((event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) && isVisible() &&
        FitOuterSize())
        CentreOnScreen(*this);
    return handled;
}

bool TNotesForm::FitOuterSize()
{
    // The size is given with the frame. It is kept up to date only while the user has not
    // resized the window.
    if (GivenSize.isValid() && size() != GivenSize)
        return false;
    const QSize wanted = QSize(OuterWidth, OuterHeight).shrunkBy(FrameMargins(*this));
    if (wanted == GivenSize)
        return false;
    GivenSize = wanted;
    resize(GivenSize);
    return true;
}

} // namespace Linksmere
