// The floor for Linksmere's start-up: a bare Qt window of the main window's size and
// caption, shown at once. tools/startup-time.py times both.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillmoor Software's Linksmere"));
    window.setFixedSize(579, 438);
    window.show();
    return QApplication::exec();
}
