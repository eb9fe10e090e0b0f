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

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

namespace Linksmere {

TNewCourseForm* NewCourseForm = nullptr;

namespace {

const QString InvalidNumber = QStringLiteral("Invalid Number enterred");

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Blanks and control characters are what "empty" ignores.
bool IsEmptyField(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

// The rating as typed: blanks around it, an optional sign, decimal digits with the locale's
// decimal separator, an optional exponent; no thousands separators. A lone separator is 0.
// The result is the long double nearest the text, or nothing when the text is not such a
// number or is out of range.
std::optional<long double> ParseRating(const QString& text, const QString& separator)
{
    qsizetype pos = 0;
    qsizetype end = text.size();
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    while (end > pos && IsBlank(text[end - 1]))
        --end;

    bool negative = false;
    bool hasSign = false;
    if (pos < end && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        hasSign = true;
        ++pos;
    }
    std::string whole;
    while (pos < end && IsDigit(text[pos]))
        whole += static_cast<char>(text[pos++].unicode());
    bool hasSeparator = false;
    std::string fraction;
    if (!separator.isEmpty() && QStringView(text).sliced(pos, end - pos).startsWith(separator)) {
        hasSeparator = true;
        pos += separator.size();
        while (pos < end && IsDigit(text[pos]))
            fraction += static_cast<char>(text[pos++].unicode());
    }
    if (whole.empty() && fraction.empty()) {
        if (hasSeparator && !hasSign && pos == end)
            return 0.0L;
        return std::nullopt;
    }
    // Rebuilt in the form from_chars reads, whatever the locale's separator.
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about "-" + std::string(...).
    std::string number;
    if (negative)
        number += '-';
    number += whole.empty() ? std::string(1, '0') : whole;
    if (!fraction.empty())
        number += "." + fraction;
    if (pos < end && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        ++pos;
        std::string exponent;
        if (pos < end && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
            if (text[pos] == QLatin1Char('-'))
                exponent += '-';
            ++pos;
        }
        const std::size_t signLength = exponent.size();
        while (pos < end && IsDigit(text[pos]))
            exponent += static_cast<char>(text[pos++].unicode());
        if (exponent.size() == signLength)
            return std::nullopt;
        number += "e" + exponent;
    }
    if (pos != end)
        return std::nullopt;

    long double value = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || stop != number.data() + number.size())
        return std::nullopt;
    return value;
}

// The rating in tenths: the value times ten in long double, rounded to the nearest integer
// with halves to even, so a typed second decimal of 5 is an exact half (72.25 gives 722).
std::optional<int> RatingToTenths(const QString& text)
{
    const std::optional<long double> value = ParseRating(text, QLocale().decimalPoint());
    if (!value)
        return std::nullopt;
    const long double tenths = std::nearbyintl(*value * 10.0L);
    // A rating that cannot be held is refused rather than wrapped to some other number.
    if (!(tenths >= static_cast<long double>(INT_MIN) &&
          tenths <= static_cast<long double>(INT_MAX)))
        return std::nullopt;
    return static_cast<int>(tenths);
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
