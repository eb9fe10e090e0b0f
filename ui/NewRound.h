#pragma once

#include "FormLook.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace Linksmere {
namespace Data {
class ProfileFile;
}

class TScoreSpinEdit;

// The dialog in which the user picks the course, date and score of a new round. It writes
// nothing itself: the main window reads the date, the score and the course after OK.
class TNewRoundForm : public TFixedForm<QDialog>
{
    Q_OBJECT

public:
    // The course list shows the courses of the given course file; with none it is empty.
    explicit TNewRoundForm(const Data::ProfileFile* courses = nullptr, QWidget* parent = nullptr);
    ~TNewRoundForm() override;

    // Enables OK only when a course is chosen, and refreshes RoundDateText.
    void ValidateEntry();
    // The whole name of the chosen course (the list shows a long one cut); empty for none.
    QString SelectedCourse() const;
    // The chosen date as "yyyy-mm-dd".
    QString RoundDateText() const { return DateText; }
    int Score() const;
    // The score the dialog opens with.
    void SetScore(int score);
    // Selected, ignoring case, when the dialog opens.
    void SetPreferredCourse(const QString& name) { PreferredCourse = name; }

private:
    void MakeControls() override;
    void FormShow() override;
    void CourseListChange();
    void OKButtonClick();
    bool TakeRoundDate();

    const Data::ProfileFile* const CoursesIni;
    QString DateText;
    QString PreferredCourse;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CourseList = nullptr;
    QDateEdit* RoundDate = nullptr;
    TScoreSpinEdit* ScoreSpinEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

extern TNewRoundForm* NewRoundForm;

} // namespace Linksmere
