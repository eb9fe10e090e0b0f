/*
 * Puts together the messages for failed reads and writes.
 */
#include "Outcome.h"

#include <QCoreApplication>

namespace Linksmere::Data {

QString UnableToWrite(const QString& file, const QString& reason)
{
    QString message = QCoreApplication::translate("Data", "Unable to write to %1").arg(file);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    return message;
}

QString UnableToRead(const QString& file, const QString& reason)
{
    // Both places are filled in one step, so a %2 within the file name stays as it is.
    return QCoreApplication::translate("Data", "Unable to read %1: %2").arg(file, reason);
}

} // namespace Linksmere::Data
