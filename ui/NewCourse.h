#pragma once

#include "FormLook.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Linksmere {
namespace Data {
class ProfileFile;
}

// The dialog in which the user types a course's name, rating, slope and, if they like, par.
// The fields are checked at every change; OK writes the rating, slope and par as they stand
// (OK is disabled while the rating or the slope does not convert, or a par is typed that is
// no par).
class TNewCourseForm : public TFixedForm<QDialog>
{
    Q_OBJECT

public:
    // OK writes the course to the given course file; with none it writes nothing.
    explicit TNewCourseForm(Data::ProfileFile* courses = nullptr, QWidget* parent = nullptr);
    ~TNewCourseForm() override;

    // The rating last converted, times ten and rounded (72.0 gives 720).
    int RatingTenths() const { return ConvertedRating; }
    // The slope last converted.
    int SlopeValue() const { return ConvertedSlope; }

    void NameEditChange();
    void OKButtonClick();

private:
    void MakeControls() override;
    void FormShow() override;
    void ValidateEntry();
    // Whether the rating and the slope as typed are numbers.
    bool NumbersConvert() const;
    struct ParEntry
    {
        bool Valid = false; // blank, or a whole number in the par range
        std::optional<int> Par;
    };
    ParEntry TypedPar() const;
    void ShowInvalidNumber();

    Data::ProfileFile* const CoursesIni;
    int ConvertedRating = 0;
    int ConvertedSlope = 0;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* ParLabel = nullptr;
    QLabel* ParHintLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* RatingEdit = nullptr;
    QLineEdit* SlopeEdit = nullptr;
    QLineEdit* ParEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

extern TNewCourseForm* NewCourseForm;

} // namespace Linksmere
