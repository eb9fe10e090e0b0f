#pragma once

#include "data/CourseStore.h"

#include <QDialog>
#include <QString>

#include <memory>

class QTableWidget;
class QPushButton;

namespace Linksmere {
namespace Data {
class ProfileFile;
}

// The course list dialog. It also owns the course store for the whole run: the Courses.ini
// profile object and the in-memory course list that the other windows use.
class TCourseForm : public QDialog
{
    Q_OBJECT

public:
    // Reads MainForm's CoursesPath and SettingsIni, so MainForm must exist.
    explicit TCourseForm(QWidget* parent = nullptr);
    ~TCourseForm() override;

    // Rebuilds the course list from the file and shows it in the grid.
    void LoadCourses();

    std::unique_ptr<Data::ProfileFile> CoursesIni;
    Data::CourseList Courses;
    QString SelectedCourse;

private:
    void FormCreate();
    void FormDestroy();
};

extern TCourseForm* CourseForm;

} // namespace Linksmere
