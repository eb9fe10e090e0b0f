#include "Forms.h"

#include "Boxes.h"
#include "Course.h"
#include "Main.h"
#include "NewCourse.h"
#include "NewRound.h"
#include "Notes.h"
#include "report/Report.h"

#include <QString>

namespace Linksmere {

namespace {

// A window whose creation fails is reported, and start-up goes on with the next window.
template <typename Form, typename... Arguments>
void Create(Form*& global, const Arguments&... arguments)
{
    Boxes::Guarded([&] { global = new Form(arguments...); });
}

// Each window reports a failure of its own destruction handler.
template <typename Form> void Destroy(Form*& global)
{
    delete global;
    global = nullptr;
}

} // namespace

bool CreateForms()
{
    const QString directory = Data::DataDirectory();
    Create(MainForm, directory);
    if (!MainForm)
        return false;
    Create(CourseForm, directory + QStringLiteral("/Courses.ini"), MainForm->SettingsFile());
    Data::ProfileFile* courses = CourseForm ? CourseForm->CoursesFile() : nullptr;
    Create(NewCourseForm, courses);
    Create(NewRoundForm, courses);
    Create(NotesForm);
    Create(ReportForm);
    if (ReportForm) {
        ReportForm->Source = [] { return MainForm->CurrentReport(); };
        ReportForm->ShowError = [](const QString& text) { Boxes::ShowError(text); };
    }
    return true;
}

void DestroyForms()
{
    Destroy(ReportForm);
    Destroy(NotesForm);
    Destroy(NewRoundForm);
    Destroy(NewCourseForm);
    Destroy(CourseForm);
    Destroy(MainForm);
}

} // namespace Linksmere
