#include "NewRound.h"

#include "Accessibility.h"
#include "Boxes.h"
#include "FormLook.h"
#include "ScoreSpinEdit.h"
#include "core/Numbers.h"
#include "data/CourseStore.h"
#include "data/NameOrder.h"
#include "data/Profile.h"
#include "report/ShownText.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace Linksmere {

TNewRoundForm* NewRoundForm = nullptr;

namespace {

// The position of the day of the month among the sections of a date format ("d" or "dd";
// "ddd" and "dddd" are the weekday), or -1.
int DayOfMonthSection(const QString& format)
{
    int section = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (QStringView(u"dMyhHmszaAt").contains(c)) {
            if (c == QLatin1Char('d') && run <= 2)
                return section;
            ++section;
        }
        i += run;
    }
    return -1;
}

// The date picker is one tab stop: Tab leaves it instead of walking through its sections,
// which the arrow keys reach. The arrows step the whole date, whichever part is selected:
// the day and the weekday by a day, across weeks, months and years; the month by a month;
// the year by a year. The focus selects the day.
class TRoundDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

    void stepBy(int steps) override
    {
        const int section = currentSectionIndex();
        const QDate from = date();
        QDate to;
        switch (currentSection()) {
        case MonthSection:
            to = from.addMonths(steps);
            break;
        case YearSection:
            to = from.addYears(steps);
            break;
        default: // the day and the weekday
            to = from.addDays(steps);
            break;
        }
        setDate(std::clamp(to, minimumDate(), maximumDate()));
        // The texts of weekday and month differ in length; keep the same part selected.
        SelectSection(section);
    }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (date() > minimumDate())
            enabled |= StepDownEnabled;
        if (date() < maximumDate())
            enabled |= StepUpEnabled;
        return enabled;
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QDateEdit::focusInEvent(event);
        const int day = DayOfMonthSection(displayFormat());
        if (day >= 0)
            SelectSection(day);
    }

    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    // Selects the text of one section with the cursor at its start, as stepping does.
    void SelectSection(int index)
    {
        setCurrentSectionIndex(index);
        const QString text = lineEdit()->text();
        const int start = lineEdit()->cursorPosition();
        int end = start;
        while (end < text.size() && text.at(end).isLetterOrNumber())
            ++end;
        lineEdit()->setSelection(end, start - end);
    }
};

// The course list ends a name too long for it in an ellipsis, rather than at its edge in the
// middle of a letter.
class TCourseComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        option.currentText =
            fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

TNewRoundForm::TNewRoundForm(const Data::ProfileFile* courses, QWidget* parent)
    : TFixedForm(parent, QStringLiteral("NewRoundForm"), tr("New Round"), QSize(347, 170)),
      CoursesIni(courses)
{}

void TNewRoundForm::MakeControls()
{
    Label2 = MakeLabel(this, tr("Course"), 19, 22);
    Label1 = MakeLabel(this, tr("Round Date"), 19, 50);
    Label3 = MakeLabel(this, tr("Round Score"), 19, 76);

    NameComboBoxesByLabel();
    CourseList = new TCourseComboBox(this);
    CourseList->setEditable(false);
    CourseList->setGeometry(96, 13, 209, 21);
    CourseList->setItemDelegate(new TFixedRowHeightDelegate(13, CourseList));
    Label2->setBuddy(CourseList);

    RoundDate = new TRoundDateEdit(this);
    RoundDate->setGeometry(96, 43, 209, 25);
    RoundDate->setCalendarPopup(false);
    RoundDate->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    RoundDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    Label1->setBuddy(RoundDate);

    ScoreSpinEdit = new TScoreSpinEdit(this);
    ScoreSpinEdit->setGeometry(96, 75, 49, 22);
    ScoreSpinEdit->setFixedSize(49, 22);
    ScoreSpinEdit->setText(QStringLiteral("50"));
    Label3->setBuddy(ScoreSpinEdit);

    OKButton = new QPushButton(tr("&OK"), this);
    OKButton->setGeometry(97, 113, 89, 33);
    OKButton->setDefault(true);

    CancelButton = new QPushButton(tr("&Cancel"), this);
    CancelButton->setGeometry(212, 113, 89, 33);

    NameControls({{Label1, "Label1"},
                  {Label2, "Label2"},
                  {Label3, "Label3"},
                  {CourseList, "CourseList"},
                  {RoundDate, "RoundDate"},
                  {ScoreSpinEdit, "ScoreSpinEdit"},
                  {OKButton, "OKButton"},
                  {CancelButton, "CancelButton"}});

    setTabOrder(CourseList, RoundDate);
    setTabOrder(RoundDate, ScoreSpinEdit);
    setTabOrder(ScoreSpinEdit, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(CourseList, &QComboBox::currentIndexChanged, this, &TNewRoundForm::CourseListChange);
    connect(OKButton, &QPushButton::clicked, this, &TNewRoundForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TNewRoundForm::~TNewRoundForm() = default;

void TNewRoundForm::FormShow()
{
    // Every showing starts at the course with OK the default button, whichever control had
    // the focus when the dialog closed: a focused button that ValidateEntry disables would
    // hand the focus, and with it Enter, to Cancel.
    CourseList->setFocus(Qt::OtherFocusReason);
    RoundDate->setDate(QDate::currentDate());
    {
        const QSignalBlocker blocker(CourseList);
        CourseList->clear();
        if (CoursesIni) {
            // Each item shows its name cut and holds it whole for the round.
            for (const QString& name : Data::ReadCourseNames(*CoursesIni))
                CourseList->addItem(ShownText(name), name);
        }
        int preferred = -1;
        for (int i = 0; i < CourseList->count(); ++i) {
            if (Data::SameName(CourseList->itemData(i).toString(), PreferredCourse)) {
                preferred = i;
                break;
            }
        }
        CourseList->setCurrentIndex(preferred);
    }
    ValidateEntry();
    OKButton->setDefault(true);
}

bool TNewRoundForm::TakeRoundDate()
{
    const QDate date = RoundDate->date();
    if (!date.isValid()) {
        Boxes::ShowMessage(tr("Invalid Date"));
        return false;
    }
    // Fixed form whatever the locale, so that text order is date order.
    DateText = QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd"));
    return true;
}

void TNewRoundForm::ValidateEntry()
{
    OKButton->setEnabled(false);
    // Blanks and control characters alone do not make a course name.
    if (Core::IsBlankText(SelectedCourse().toStdString()))
        return;
    TakeRoundDate();
    OKButton->setEnabled(true);
}

QString TNewRoundForm::SelectedCourse() const
{
    return CourseList->currentData().toString();
}

int TNewRoundForm::Score() const
{
    return ScoreSpinEdit->Value();
}

void TNewRoundForm::SetScore(int score)
{
    EnsureControls();
    ScoreSpinEdit->SetValue(score);
}

void TNewRoundForm::CourseListChange()
{
    ValidateEntry();
}

void TNewRoundForm::OKButtonClick()
{
    // The access key presses OK without taking the focus from the score: the range the focus
    // change applies is applied here as well, so no way of pressing OK keeps a score outside.
    ScoreSpinEdit->ApplyRange();
    TakeRoundDate();
    accept();
}

} // namespace Linksmere
