#include "NewRound.h"

#include "Accessibility.h"
#include "Boxes.h"
#include "Course.h"
#include "FormLook.h"
#include "ScoreSpinEdit.h"
#include "data/CourseStore.h"
#include "data/Profile.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace Linksmere {

TNewRoundForm* NewRoundForm = nullptr;

namespace {

// The date picker is one tab stop: Tab leaves it instead of walking through its sections,
// which the arrow keys reach.
class TRoundDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// Blanks and control characters at both ends do not make a course name.
bool IsBlankText(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0x20; });
}

} // namespace

TNewRoundForm::TNewRoundForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Round"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(FormFont());
    setFixedSize(347, 170);

    Label2 = MakeLabel(this, QStringLiteral("Course"), 19, 22);
    Label1 = MakeLabel(this, QStringLiteral("Round Date"), 19, 50);
    Label3 = MakeLabel(this, QStringLiteral("Round Score"), 19, 76);

    NameComboBoxesByLabel();
    CourseList = new QComboBox(this);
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

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setGeometry(97, 113, 89, 33);
    OKButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(212, 113, 89, 33);

    setTabOrder(CourseList, RoundDate);
    setTabOrder(RoundDate, ScoreSpinEdit);
    setTabOrder(ScoreSpinEdit, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(CourseList, &QComboBox::currentIndexChanged, this, &TNewRoundForm::CourseListChange);
    connect(OKButton, &QPushButton::clicked, this, &TNewRoundForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TNewRoundForm::~TNewRoundForm() = default;

void TNewRoundForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOnScreen(*this);
    FormShow();
}

void TNewRoundForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog; Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TNewRoundForm::FormShow()
{
    RoundDate->setDate(QDate::currentDate());
    {
        const QSignalBlocker blocker(CourseList);
        CourseList->clear();
        if (CourseForm && CourseForm->CoursesIni)
            CourseList->addItems(Data::ReadCourseNames(*CourseForm->CoursesIni));
        int preferred = -1;
        for (int i = 0; i < CourseList->count(); ++i) {
            if (Data::SameName(CourseList->itemText(i), PreferredCourse)) {
                preferred = i;
                break;
            }
        }
        CourseList->setCurrentIndex(preferred);
    }
    ValidateEntry();
}

bool TNewRoundForm::TakeRoundDate()
{
    const QDate date = RoundDate->date();
    if (!date.isValid()) {
        Boxes::ShowMessage(QStringLiteral("Invalid Date"));
        return false;
    }
    // Fixed form whatever the locale, so that text order is date order.
    RoundDateText = QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd"));
    return true;
}

void TNewRoundForm::ValidateEntry()
{
    OKButton->setEnabled(false);
    if (IsBlankText(CourseList->currentText()))
        return;
    TakeRoundDate();
    OKButton->setEnabled(true);
}

void TNewRoundForm::CourseListChange()
{
    ValidateEntry();
}

void TNewRoundForm::OKButtonClick()
{
    TakeRoundDate();
    accept();
}

} // namespace Linksmere
