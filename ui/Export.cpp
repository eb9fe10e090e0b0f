#include "Export.h"

#include "Boxes.h"
#include "Course.h"
#include "Main.h"
#include "data/CourseStore.h"
#include "data/ExportFile.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace Linksmere {

namespace {

// Where the last export of this run went, so that the next one starts there.
QString LastExport;

QString SuggestedPath()
{
    if (!LastExport.isEmpty())
        return LastExport;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Rounds.csv"));
}

QString AskForFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export Rounds as CSV"), suggested,
                                        QStringLiteral("CSV files (*.csv);;All files (*)"));
}

} // namespace

std::function<QString(QWidget*, const QString&)> ChooseExportFile = AskForFile;

void ExportRounds(QWidget* parent)
{
    if (!MainForm || !MainForm->PlayersIni)
        return;
    const QString path = ChooseExportFile(parent, SuggestedPath());
    if (path.isEmpty())
        return;
    const auto unableToWrite = [&path](const QString& reason) {
        Boxes::ShowError(QStringLiteral("Unable to write to %1: %2")
                             .arg(QDir::toNativeSeparators(path), reason));
    };
    // Told before the rounds are gathered, which takes a while on a large roster.
    if (const QString refusal = Data::ExportRefusal(path); !refusal.isEmpty()) {
        unableToWrite(refusal);
        return;
    }

    static const Data::CourseList noCourses;
    const QByteArray bytes =
        Data::RoundsCsv(*MainForm->PlayersIni, CourseForm ? CourseForm->Courses : noCourses,
                        MainForm->HistoryIni.get());
    // A roster that could not be read would export as no rounds at all.
    if (const QString problem = MainForm->PlayersIni->ReadProblem(); !problem.isEmpty()) {
        Boxes::ShowError(problem);
        return;
    }
    if (const QString reason = Data::SaveExport(path, bytes); !reason.isEmpty()) {
        unableToWrite(reason);
        return;
    }
    LastExport = path;
}

} // namespace Linksmere
