#include "Course.h"

#include "Boxes.h"
#include "Main.h"
#include "data/Profile.h"

namespace Linksmere {

TCourseForm* CourseForm = nullptr;

TCourseForm::TCourseForm(QWidget* parent) : QDialog(parent)
{
    try {
        FormCreate();
    } catch (const Data::WriteError& e) {
        Boxes::ShowTopLevelError(e.Message());
    }
}

TCourseForm::~TCourseForm()
{
    try {
        FormDestroy();
    } catch (const Data::WriteError& e) {
        Boxes::ShowTopLevelError(e.Message());
    }
}

void TCourseForm::FormCreate()
{
    CoursesIni = std::make_unique<Data::ProfileFile>(MainForm->CoursesPath);
    LoadCourses();
}

void TCourseForm::FormDestroy() {}

void TCourseForm::LoadCourses()
{
    Data::LoadCourseList(*CoursesIni, Courses);
}

} // namespace Linksmere
