// Program entry: creates the six windows once, runs the message loop until the main window
// closes, then destroys the windows in reverse order.

#include "About.h"
#include "Boxes.h"
#include "BusyCursor.h"
#include "CommandLine.h"
#include "Forms.h"
#include "Main.h"
#include "Shutdown.h"
#include "Translations.h"
#include "WindowIcon.h"
#include "data/Profile.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

using namespace Linksmere;

namespace {

// The window icon in the sizes a window manager shows; the launcher's larger sizes come from
// the installed icon theme.
QIcon AppIcon()
{
    QIcon icon;
    for (const WindowIconImage& image : WindowIconImages()) {
        const QImage pixels(reinterpret_cast<const uchar*>(image.Pixels), image.Size, image.Size,
                            image.Size * int(sizeof(*image.Pixels)),
                            QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    return icon;
}

// Start-up work begun on a thread of its own and joined before its result is used; where no
// thread can be started, the work is done at its first use as without it.
class Ahead
{
public:
    explicit Ahead(void (*work)())
    {
        try {
            Thread = std::thread(work);
        } catch (const std::system_error&) {
        }
    }
    ~Ahead() { Join(); }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    void Join()
    {
        if (Thread.joinable())
            Thread.join();
    }

private:
    std::thread Thread;
};

} // namespace

int main(int argc, char** argv)
{
    // The application sets the user's locale as it starts; set here first, before any thread
    // reads it, the application's setting changes nothing under the threads' feet.
    std::setlocale(LC_ALL, "");
    // --help and --version answer at once, with no display, window or data file.
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    // Loading the font configuration (the system's XML files) is the largest single cost of
    // the first window; it is done while the application connects to the display.
    Ahead fonts([] { FcInit(); });
    Data::ReadRosterEarly();
    QApplication app(argc, argv);
    // The accessibility bridge connects to the session bus when it starts, and waits for it
    // there; the connection is begun now, while the application is set up.
    Ahead sessionBus([] { QDBusConnection::sessionBus(); });
    // The title of the boxes. No display name: some platforms would add it to every caption.
    QApplication::setApplicationName(QStringLiteral("Linksmere"));
    QApplication::setApplicationVersion(ProgramVersion());
    InstallTranslations(QLocale());
    // The main window ends the program itself, even while a report preview is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    // Task bars find the menu entry's name and icon through the desktop file name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmoor.linksmere"));
    QApplication::setWindowIcon(AppIcon());
    // A save that waits (for another copy's lock, for a file another program is still
    // writing) shows the wait; the window cannot repaint meanwhile, so the cursor goes out now.
    Data::SetWaitIndicator(TBusyCursor::Show);

    fonts.Join();
    // The windows' first text needs Qt's list of the installed faces (its font database is
    // thread-safe); it is read on a thread while this one starts the accessibility bridge,
    // which the first control would otherwise start.
    Ahead fontList([] { QFontDatabase::families(); });
    QAccessible::isActive();
    if (!CreateForms())
        return 1;

    Boxes::Guarded([] { MainForm->show(); });
    const int result = QApplication::exec();
    BeginShutdown();

    DestroyForms();
    return result;
}
