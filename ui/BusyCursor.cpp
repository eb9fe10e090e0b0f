#include "BusyCursor.h"

#include <QApplication>
#include <QThread>

namespace Linksmere {

TBusyCursor::TBusyCursor()
{
    Show(true);
}

TBusyCursor::~TBusyCursor()
{
    Show(false);
}

void TBusyCursor::Show(bool busy)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The work that follows keeps the event loop from sending the change.
        QGuiApplication::sync();
    } else {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace Linksmere
