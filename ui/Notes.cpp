/*
 * Shows the program's notes and the handicap formula in a read-only window that can be resized.
 * The text is one translatable string, which NotesLines splits into lines and MakeControls puts
 * into the memo. The rest of the code keeps the window at a fixed size measured with its frame:
 * showEvent fits and centres it at each opening, and event does so again once the real frame is
 * known. Both rely on FitOuterSize, which remembers in GivenSize the last size it set and so can
 * tell when the user has chosen another.
 */
#include "Notes.h"

#include "FormLook.h"

#include <QCoreApplication>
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

// One text, so that a translation can lay its lines out anew; a line ending in a blank reads
// on into the next one.
const char* const NotesText = QT_TRANSLATE_NOOP(
    "Linksmere::TNotesForm",
    "Quillmoor Software's Linksmere\n"
    "\n"
    "Linksmere keeps a roster of golfers, the last twenty rounds of each golfer\n"
    "and the courses they play. From these it works out every round's handicap\n"
    "differential and each golfer's Handicap Index, and it prints a one-page\n"
    "handicap report. Program and notes by Quillmoor Software.\n"
    "\n"
    "Notes, Hints:\n"
    "To Backup your data, save these two files:\n"
    "    Courses.ini\n"
    "    Players.ini\n"
    "Adding Courses:\n"
    "There is no provision for renaming golf courses.  When you add a course, make \n"
    "sure you name it accurately.\n"
    "Deleting Courses:\n"
    "If you delete a course, and a player is using it, the data fields will show up \n"
    "as blanks on the rounds grid.\n"
    "9 Hole Rounds:\n"
    "This software program has no provisions for tournament scores or 9 hole \n"
    "rounds.\n"
    "\n"
    "USGA HANDICAP FORMULA (From the USGA Handicap Manual, Section 10)\n"
    "\n"
    "Handicap Index: a player's Handicap Index is 96 percent of the average of the\n"
    "best handicap differentials among the player's recent scores.\n"
    "\n"
    "Handicap differential: every score is turned into a handicap differential.\n"
    "Subtract the USGA Course Rating from the adjusted gross score, multiply the\n"
    "difference by 113 (the Slope Rating of a course of standard difficulty) and\n"
    "divide by the USGA Slope Rating of the tees played. Round the result to the\n"
    "nearest tenth.\n"
    "\n"
    "    Handicap Differential = (Adjusted Gross Score - USGA Course Rating)\n"
    "                            x 113 / USGA Slope Rating\n"
    "\n"
    "Example, a score above the Course Rating: an adjusted gross score of 95 on a\n"
    "course with a USGA Course Rating of 71.5 and a USGA Slope Rating of 125 gives\n"
    "    (95 - 71.5) x 113 / 125 = 21.244, rounded to 21.2\n"
    "\n"
    "Example, a score below the Course Rating: an adjusted gross score of 69 on the\n"
    "same course gives\n"
    "    (69 - 71.5) x 113 / 125 = -2.26, rounded to -2.3\n"
    "\n"
    "Number of differentials used: when a player has twenty or more acceptable\n"
    "scores, the ten best (lowest) differentials of the most recent twenty scores\n"
    "are used. With fewer than twenty scores the number used follows the table\n"
    "below. No Handicap Index is issued for fewer than five scores.\n"
    "\n"
    "    Acceptable scores     Differentials used\n"
    "    -----------------     ------------------\n"
    "      0 to 4              none (no Handicap Index)\n"
    "      5 or 6              lowest 1\n"
    "      7 or 8              lowest 2\n"
    "      9 or 10             lowest 3\n"
    "     11 or 12             lowest 4\n"
    "     13 or 14             lowest 5\n"
    "     15 or 16             lowest 6\n"
    "     17                   lowest 7\n"
    "     18                   lowest 8\n"
    "     19                   lowest 9\n"
    "     20                   lowest 10\n"
    "\n"
    "Procedure:\n"
    "    1. Take the lowest differentials, as many as the table gives.\n"
    "    2. Average them: add them up and divide by the number used.\n"
    "    3. Multiply the average by .96 (96 percent).\n"
    "    4. Delete all digits after the tenths digit; do not round. The result is\n"
    "       the Handicap Index.\n"
    "\n"
    "Example with eleven scores: the table calls for the lowest four\n"
    "differentials. Say those four add up to 103.5.\n"
    "    Average:           103.5 / 4 = 25.875\n"
    "    Times .96:         25.875 x .96 = 24.84\n"
    "    Handicap Index:    24.8 (the digits after the tenths are deleted)\n"
    "\n"
    "Bonus for Excellence: the index is 96 percent of the average, not all of it.\n"
    "The 4 percent taken off grows with the average, so the gap between a low and\n"
    "a high index narrows a little and the better player gives fewer strokes in a\n"
    "match. This small edge for the better player is the \"Bonus for Excellence\":\n"
    "it rewards consistent good play.");

} // namespace

TNotesForm::TNotesForm(QWidget* parent) : TLazyForm<QDialog>(parent)
{
    setObjectName(QStringLiteral("NotesForm"));
    setWindowTitle(tr("USGA Handicap Notes"));
    // This sets the size without the frame, so the window would come out larger than intended by
    // its frame; FitOuterSize takes the frame off when the window is shown.
    resize(OuterWidth, OuterHeight);
}

void TNotesForm::MakeControls()
{
    Memo = new QPlainTextEdit(this);
    NameControls({{Memo, "Memo"}});
    auto* layout = new QVBoxLayout(this);
    // Without margins the memo fills the window right to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);

    // This has to come before the interaction flags: setReadOnly replaces them with its own, which
    // would undo the keyboard selection set below.
    Memo->setReadOnly(true);
    // Read-only, but the reader can still move through the text and select it by keyboard.
    Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word wider than the window is broken anywhere. With the horizontal scroll bar off, its end
    // could not be reached otherwise.
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A bar that is always there keeps the text width, and so the line breaks, from depending on
    // the length of the text.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setTabChangesFocus(false);
    Memo->setAccessibleName(windowTitle());

    // The table and the formula are lined up with blanks, which works only in a fixed-pitch font.
    // The style hint asks for another such font where this one is not installed.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    Memo->setFont(font);
    Memo->setPlainText(NotesLines().join(QLatin1Char('\n')));
    Memo->moveCursor(QTextCursor::Start);
}

TNotesForm::~TNotesForm() = default;

// Empty lines are kept, so "a\n\nb" gives three entries and joining them with line feeds restores
// the text exactly. It reads none of the window's controls and so does not depend on MakeControls.
QStringList TNotesForm::NotesLines()
{
    return tr(NotesText).split(QLatin1Char('\n'));
}

void TNotesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. The window then stays where the user left it.
    if (event->spontaneous())
        return;
    // Fitting comes first because the centred position depends on the size. The result is ignored:
    // the window is centred at each opening, even if its size did not change.
    FitOuterSize();
    CentreOnScreen(*this);
}

// Centring moves the window and so can bring another Move event here. That ends by itself, since
// FitOuterSize returns false once the size suits the frame.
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

// Returns true only when it has set a new size. With a frame of 8 at the left, right and bottom
// and 31 at the top, 653 x 599 leaves 637 x 560 for the contents. GivenSize is invalid until the
// first fit, so that one is not mistaken for a resize by the user.
bool TNotesForm::FitOuterSize()
{
    // The size is given with the frame. It is kept up to date only while the user has not
    // resized the window.
    if (GivenSize.isValid() && size() != GivenSize)
        return false;
    const QSize wanted = QSize(OuterWidth, OuterHeight).shrunkBy(FrameMargins(*this));
    // An unchanged frame needs no new size. Returning false here also lets the user drag the
    // window: otherwise event would centre it again at every move.
    if (wanted == GivenSize)
        return false;
    // Remembered before the resize, so that an event arriving during it finds the wanted size
    // already recorded and does not start a second fit.
    GivenSize = wanted;
    resize(GivenSize);
    return true;
}

} // namespace Linksmere
