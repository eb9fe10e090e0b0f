#pragma once

#include "FormLook.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Linksmere {

// The dialog in which the user types a course's name, rating and slope. The fields are
// checked at every change; OK writes the values that last converted.
class TNewCourseForm : public TFixedForm<QDialog>
{
    Q_OBJECT

public:
    explicit TNewCourseForm(QWidget* parent = nullptr);
    ~TNewCourseForm() override;

    // The rating last converted, times ten and rounded (72.0 gives 720).
    int RatingTenths = 0;
    // The slope last converted.
    int SlopeValue = 0;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* RatingEdit = nullptr;
    QLineEdit* SlopeEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void NameEditChange();
    void OKButtonClick();

private:
    void MakeControls() override;
    void FormShow() override;
    void ValidateEntry();
    void ShowInvalidNumber();
};

extern TNewCourseForm* NewCourseForm;

} // namespace Linksmere
