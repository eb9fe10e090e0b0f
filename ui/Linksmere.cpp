// Program entry: creates the six windows once, runs the message loop until the main window
// closes, then destroys the windows in reverse order.

#include "Boxes.h"
#include "Course.h"
#include "Main.h"
#include "NewCourse.h"
#include "NewRound.h"
#include "Notes.h"
#include "data/Profile.h"
#include "report/Report.h"

#include <QApplication>
#include <QIcon>

#include <exception>

using namespace Linksmere;

namespace {

QIcon AppIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/com.quillmoor.linksmere.png").arg(size));
    return icon;
}

// A window whose creation fails is reported, and start-up goes on with the next window.
template <typename Form> void Create(Form*& global)
{
    Boxes::Guarded([&] { global = new Form; });
}

// Each window reports a failure of its own destruction handler.
template <typename Form> void Destroy(Form*& global)
{
    delete global;
    global = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The title of the boxes. No display name: some platforms would add it to every caption.
    QApplication::setApplicationName(QStringLiteral("Linksmere"));
    // The main window ends the program itself, even while a report preview is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    // Task bars find the menu entry's name and icon through the desktop file name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmoor.linksmere"));
    QApplication::setWindowIcon(AppIcon());

    Create(MainForm);
    if (!MainForm)
        return 1;
    Create(CourseForm);
    Create(NewCourseForm);
    Create(NewRoundForm);
    Create(NotesForm);
    Create(ReportForm);
    if (ReportForm) {
        ReportForm->Source = [] { return MainForm->CurrentReport(); };
        ReportForm->ShowError = [](const QString& text) { Boxes::ShowError(text); };
    }

    Boxes::Guarded([] { MainForm->show(); });
    const int result = QApplication::exec();

    Destroy(ReportForm);
    Destroy(NotesForm);
    Destroy(NewRoundForm);
    Destroy(NewCourseForm);
    Destroy(CourseForm);
    Destroy(MainForm);
    return result;
}
