/*
 * Runs the dialog for entering a course and decides after each change to a field whether OK may be
 * pressed. MakeControls connects all four edits to NameEditChange, which runs ValidateEntry; that
 * parses the texts and keeps the last good numbers in ConvertedRating and ConvertedSlope.
 * OKButtonClick parses the fields again only as a check, then passes the kept numbers to
 * Data::WriteCourse. The kept numbers match the fields only because validation follows every
 * change.
 */
#include "NewCourse.h"

#include "Boxes.h"
#include "BusyCursor.h"
#include "FormLook.h"
#include "core/Numbers.h"
#include "data/CourseStore.h"
#include "data/Profile.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <optional>
#include <string>

namespace Linksmere {

TNewCourseForm* NewCourseForm = nullptr;

namespace {

// Only marked for translation here; ShowInvalidNumber looks it up with tr() when it is shown. The
// context string has to stay the full class name, or tr() would not find the translation.
const char* const InvalidNumber =
    QT_TRANSLATE_NOOP("Linksmere::TNewCourseForm", "Invalid Number enterred");

// The rating typed, in tenths, read with the locale's decimal separator.
std::optional<int> RatingToTenths(const QString& text)
{
    return Core::ParseTenths(text.toStdString(), QLocale().decimalPoint().toStdString());
}

bool IsEmptyField(const QString& text)
{
    return Core::IsBlankText(text.toStdString());
}

// The buddy link also gives the edit its accessible name, taken from the label's text.
QLineEdit* AddEdit(QWidget* parent, QLabel* label, const QRect& place)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(place);
    label->setBuddy(edit);
    return edit;
}

} // namespace

TNewCourseForm::TNewCourseForm(Data::ProfileFile* courses, QWidget* parent)
    : TFixedForm(parent, QStringLiteral("NewCourseForm"), tr("New Course"), QSize(381, 190)),
      CoursesIni(courses)
{}

void TNewCourseForm::MakeControls()
{
    Label1 = MakeLabel(this, tr("Course Name"), 25, 16);
    Label3 = MakeLabel(this, tr("Course Rating"), 25, 45);
    Label2 = MakeLabel(this, tr("Course Slope"), 25, 73);
    Label4 = MakeLabel(this, tr("(72.0)"), 184, 45);
    Label5 = MakeLabel(this, tr("(113)"), 184, 73);
    ParLabel = MakeLabel(this, tr("Par"), 25, 101);
    ParHintLabel = MakeLabel(this, tr("(72, optional)"), 184, 101);

    NameEdit = AddEdit(this, Label1, QRect(104, 13, 241, 21));
    RatingEdit = AddEdit(this, Label3, QRect(104, 41, 57, 21));
    SlopeEdit = AddEdit(this, Label2, QRect(104, 69, 57, 21));
    ParEdit = AddEdit(this, ParLabel, QRect(104, 97, 57, 21));
    ParEdit->setMaxLength(8);
    // The hints name the standard figures; a screen reader reads them with the fields.
    RatingEdit->setAccessibleDescription(Label4->text());
    SlopeEdit->setAccessibleDescription(Label5->text());
    ParEdit->setAccessibleDescription(ParHintLabel->text());

    OKButton = new QPushButton(tr("&OK"), this);
    OKButton->setGeometry(94, 140, 89, 33);
    // Enter in a field presses OK through this, and does nothing while OK is disabled.
    OKButton->setDefault(true);

    CancelButton = new QPushButton(tr("&Cancel"), this);
    CancelButton->setGeometry(198, 140, 89, 33);

    // The list copies the pointers as they are now, so it has to follow the creation of every
    // control in it.
    NameControls({{Label1, "Label1"},
                  {Label2, "Label2"},
                  {Label3, "Label3"},
                  {Label4, "Label4"},
                  {Label5, "Label5"},
                  {ParLabel, "ParLabel"},
                  {ParHintLabel, "ParHintLabel"},
                  {NameEdit, "NameEdit"},
                  {RatingEdit, "RatingEdit"},
                  {SlopeEdit, "SlopeEdit"},
                  {ParEdit, "ParEdit"},
                  {OKButton, "OKButton"},
                  {CancelButton, "CancelButton"}});

    setTabOrder(NameEdit, RatingEdit);
    setTabOrder(RatingEdit, SlopeEdit);
    setTabOrder(SlopeEdit, ParEdit);
    setTabOrder(ParEdit, OKButton);
    setTabOrder(OKButton, CancelButton);

    // One slot serves all four fields because OK depends on them together: a change in one can
    // settle or spoil the whole entry.
    for (QLineEdit* edit : {NameEdit, RatingEdit, SlopeEdit, ParEdit})
        connect(edit, &QLineEdit::textChanged, this, &TNewCourseForm::NameEditChange);
    connect(OKButton, &QPushButton::clicked, this, &TNewCourseForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TNewCourseForm::~TNewCourseForm()
{
    // The global may point at another form by now, so it is cleared only if it still means this
    // one.
    if (NewCourseForm == this)
        NewCourseForm = nullptr;
}

void TNewCourseForm::FormShow()
{
    // With the fields still empty this disables OK without a message.
    ValidateEntry();
}

void TNewCourseForm::NameEditChange()
{
    ValidateEntry();
}

// Blank gives a valid entry without a par, a whole number in range gives a valid entry holding it,
// and anything else gives the default entry, whose Valid is false.
TNewCourseForm::ParEntry TNewCourseForm::TypedPar() const
{
    if (IsEmptyField(ParEdit->text()))
        return {true, std::nullopt};
    const std::optional<std::int32_t> par = Core::ParseInteger(ParEdit->text().toStdString());
    if (!par || *par < Data::LowestPar || *par > Data::HighestPar)
        return {};
    return {true, *par};
}

// With a name, rating "71.5" (decimal point locale), slope "113" and a blank par, this keeps 715
// and 113 and leaves OK enabled. With slope "11x" it keeps 715, leaves ConvertedSlope as it was,
// shows the message and disables OK.
void TNewCourseForm::ValidateEntry()
{
    OKButton->setEnabled(true);
    // A par on its way to being typed ("7" of "72") is no mistake yet: it only holds OK back.
    if (IsEmptyField(NameEdit->text()) || IsEmptyField(SlopeEdit->text()) ||
        IsEmptyField(RatingEdit->text()) || !TypedPar().Valid) {
        // No message on this path, so a rating of "abc" is not complained about until the name and
        // slope are filled in too.
        OKButton->setEnabled(false);
        return;
    }
    // The rating is kept even when the slope then fails, but OK waits until both convert: it
    // would otherwise store a number converted before ("7" of "7abc") that the field no longer
    // shows.
    const std::optional<int> rating = RatingToTenths(RatingEdit->text());
    if (!rating) {
        OKButton->setEnabled(false);
        ShowInvalidNumber();
        return;
    }
    ConvertedRating = *rating;
    const std::optional<std::int32_t> slope = Core::ParseInteger(SlopeEdit->text().toStdString());
    if (!slope) {
        OKButton->setEnabled(false);
        ShowInvalidNumber();
        return;
    }
    ConvertedSlope = *slope;
}

bool TNewCourseForm::NumbersConvert() const
{
    return RatingToTenths(RatingEdit->text()) &&
           Core::ParseInteger(SlopeEdit->text().toStdString());
}

void TNewCourseForm::ShowInvalidNumber()
{
    Boxes::ShowMessage(tr(InvalidNumber));
}

void TNewCourseForm::OKButtonClick()
{
    // The OK button carries the result; the dialog closes with OK even when the write fails.
    setResult(QDialog::Accepted);
    Boxes::Guarded([&] {
        const ParEntry par = TypedPar();
        const TBusyCursor busy;
        // With no course file nothing is written, yet the dialog still closes with OK. The slope
        // goes before the rating in the call; both are plain integers, so the compiler would not
        // notice a swap.
        if (par.Valid && NumbersConvert() && CoursesIni)
            Data::WriteCourse(*CoursesIni, NameEdit->text(), ConvertedSlope, ConvertedRating,
                              par.Par);
    });
    accept();
}

} // namespace Linksmere
