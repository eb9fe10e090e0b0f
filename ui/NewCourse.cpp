#include "NewCourse.h"

#include "Boxes.h"
#include "Course.h"
#include "FormLook.h"
#include "core/Numbers.h"
#include "data/CourseStore.h"
#include "data/Profile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>

#include <optional>
#include <string>

namespace Linksmere {

TNewCourseForm* NewCourseForm = nullptr;

namespace {

const QString InvalidNumber = QStringLiteral("Invalid Number enterred");

// The rating typed, in tenths, read with the locale's decimal separator.
std::optional<int> RatingToTenths(const QString& text)
{
    return Core::ParseTenths(text.toStdString(), QLocale().decimalPoint().toStdString());
}

bool IsEmptyField(const QString& text)
{
    return Core::IsBlankText(text.toStdString());
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    QLabel* label = MakeLabel(parent, text, left, top);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, QLabel* label, const QRect& place)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    label->setBuddy(edit);
    return edit;
}

} // namespace

TNewCourseForm::TNewCourseForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("NewCourseForm"));
    setWindowTitle(QStringLiteral("New Course"));
    setFont(FormFont());
    setFixedSize(381, 162);

    Label1 = AddLabel(this, "Label1", QStringLiteral("Course Name"), 25, 16);
    Label3 = AddLabel(this, "Label3", QStringLiteral("Course Rating"), 25, 45);
    Label2 = AddLabel(this, "Label2", QStringLiteral("Course Slope"), 25, 73);
    Label4 = AddLabel(this, "Label4", QStringLiteral("(72.0)"), 184, 45);
    Label5 = AddLabel(this, "Label5", QStringLiteral("(113)"), 184, 73);

    NameEdit = AddEdit(this, "NameEdit", Label1, QRect(104, 13, 241, 21));
    RatingEdit = AddEdit(this, "RatingEdit", Label3, QRect(104, 41, 57, 21));
    SlopeEdit = AddEdit(this, "SlopeEdit", Label2, QRect(104, 69, 57, 21));
    // The hints name the standard figures; a screen reader reads them with the fields.
    RatingEdit->setAccessibleDescription(Label4->text());
    SlopeEdit->setAccessibleDescription(Label5->text());

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(94, 112, 89, 33);
    OKButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(198, 112, 89, 33);

    setTabOrder(NameEdit, RatingEdit);
    setTabOrder(RatingEdit, SlopeEdit);
    setTabOrder(SlopeEdit, OKButton);
    setTabOrder(OKButton, CancelButton);

    for (QLineEdit* edit : {NameEdit, RatingEdit, SlopeEdit})
        connect(edit, &QLineEdit::textChanged, this, &TNewCourseForm::NameEditChange);
    connect(OKButton, &QPushButton::clicked, this, &TNewCourseForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TNewCourseForm::~TNewCourseForm()
{
    if (NewCourseForm == this)
        NewCourseForm = nullptr;
}

void TNewCourseForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOnScreen(*this);
    FormShow();
}

void TNewCourseForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close this dialog; Cancel and the close box do.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TNewCourseForm::FormShow()
{
    ValidateEntry();
}

void TNewCourseForm::NameEditChange()
{
    ValidateEntry();
}

void TNewCourseForm::ValidateEntry()
{
    OKButton->setEnabled(true);
    if (IsEmptyField(NameEdit->text()) || IsEmptyField(SlopeEdit->text()) ||
        IsEmptyField(RatingEdit->text())) {
        OKButton->setEnabled(false);
        return;
    }
    // The rating is kept even when the slope then fails; OK writes what last converted.
    const std::optional<int> rating = RatingToTenths(RatingEdit->text());
    if (!rating) {
        ShowInvalidNumber();
        return;
    }
    RatingTenths = *rating;
    const std::optional<std::int32_t> slope = Core::ParseInteger(SlopeEdit->text().toStdString());
    if (!slope) {
        ShowInvalidNumber();
        return;
    }
    SlopeValue = *slope;
}

void TNewCourseForm::ShowInvalidNumber()
{
    Boxes::ShowMessage(InvalidNumber);
}

void TNewCourseForm::OKButtonClick()
{
    // The OK button carries the result; the dialog closes with OK even when the write fails.
    setResult(QDialog::Accepted);
    Boxes::Guarded([&] {
        if (CourseForm && CourseForm->CoursesIni)
            Data::WriteCourse(*CourseForm->CoursesIni, NameEdit->text(), SlopeValue, RatingTenths);
    });
    accept();
}

} // namespace Linksmere
