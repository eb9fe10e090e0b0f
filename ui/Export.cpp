/*
 * Moves rounds between the players' records and a CSV file the user picks, in both directions.
 * Import reads the whole file, plans what it would add, asks the user, and only then applies the
 * plan; export gathers and writes in one step. The long work of both runs under RunWithProgress on
 * twins of the profile objects; import hands its twins' state back afterwards, while export has
 * nothing to hand back. The path of the last successful export is kept in memory and is where both
 * dialogs start.
 */
#include "Export.h"

#include "Boxes.h"
#include "BusyCursor.h"
#include "Progress.h"
#include "data/CourseStore.h"
#include "data/ExportFile.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"
#include "data/RoundsImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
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
    // The documents location can be unset or name a folder that was never created; the home folder
    // then takes its place.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Rounds.csv"));
}

QString AskForFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("Export", "Export Rounds as CSV"), suggested,
        QCoreApplication::translate("Export", "CSV files (*.csv);;All files (*)"));
}

} // namespace

std::function<QString(QWidget*, const QString&)> ChooseExportFile = AskForFile;

namespace {

QString AskForImport(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("Export", "Import Rounds from CSV"), suggested,
        QCoreApplication::translate("Export", "CSV files (*.csv);;All files (*)"));
}

// Far beyond any season's rounds; a larger file is no export of rounds.
constexpr qint64 LargestImport = qint64{256} << 20;

} // namespace

std::function<QString(QWidget*, const QString&)> ChooseImportFile = AskForImport;

bool ImportRounds(QWidget* parent, Data::ProfileFile& players, Data::ProfileFile& history,
                  const Data::CourseList& courses)
{
    const QString path = ChooseImportFile(parent, SuggestedPath());
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Returns false so that each failed check below can report and leave in one statement.
    const auto unreadable = [&](const QString& reason) {
        Boxes::ShowError(Data::UnableToRead(QDir::toNativeSeparators(path), reason));
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    // The limit is 256 * 2^20 = 268435456 bytes; a file of exactly that size still passes. Checked
    // before readAll, which takes the whole file into memory.
    if (file.size() > LargestImport)
        return unreadable(QCoreApplication::translate("Export", "the file is too large"));
    const QByteArray bytes = file.readAll();
    // readAll gives back whatever it got before an error, so without this check a partly read file
    // would be planned as if it were complete.
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    // A large file takes a moment to go through; the window cannot repaint meanwhile.
    const auto planned = [&] {
        // Lives only inside the lambda, so it is gone before a box below opens.
        const TBusyCursor busy;
        return Data::PlanImport(bytes, players, history, courses);
    };
    const Data::Outcome<Data::ImportPlan> plan = planned();
    // Asked before the plan's own outcome, so an unreadable profile is reported with its own
    // reason.
    for (const Data::ProfileFile* data : {&players, &history}) {
        if (const Data::Outcome<> read = data->Readable(); !read) {
            Boxes::ShowError(read.Reason());
            return false;
        }
    }
    if (!plan) {
        Boxes::ShowError(plan.Reason());
        return false;
    }
    const QString summary = Data::ImportSummary(*plan);
    // A file that brings new players but no new rounds still goes on to the question.
    if (plan->Added.empty() && plan->NewPlayers.isEmpty()) {
        Boxes::ShowMessage(QCoreApplication::translate("Export", "Nothing to import from %1.\n\n%2")
                               .arg(QDir::toNativeSeparators(path), summary));
        return false;
    }
    // Both values go into one arg call, so a "%2" within the path is not taken for a placeholder.
    if (!Boxes::Confirm(QCoreApplication::translate(
                            "Export", "Import Rounds from %1:\n\n%2\n\nImport these rounds?")
                            .arg(QDir::toNativeSeparators(path), summary)))
        return false;
    // On a thread of its own, through objects of its own that then hand their versions back.
    const std::unique_ptr<Data::ProfileFile> playersTwin = players.Twin();
    const std::unique_ptr<Data::ProfileFile> historyTwin = history.Twin();
    // Declared after the twins, so it runs before they are destroyed, and on every way out,
    // including when the run returns false.
    const auto handBack = qScopeGuard([&] {
        players.TakeOver(*playersTwin);
        history.TakeOver(*historyTwin);
    });
    return RunWithProgress(parent, QCoreApplication::translate("Export", "Importing rounds..."),
                           [&](const Data::ProgressReport& report) {
                               Data::ApplyImport(*plan, *playersTwin, *historyTwin, report);
                           });
}

void ExportRounds(QWidget* parent, const Data::ProfileFile& players,
                  const Data::ProfileFile* history, const Data::CourseList& courses)
{
    const QString path = ChooseExportFile(parent, SuggestedPath());
    if (path.isEmpty())
        return;
    const auto unableToWrite = [&path](const QString& reason) {
        Boxes::ShowError(Data::UnableToWrite(QDir::toNativeSeparators(path), reason));
    };
    // Told before the rounds are gathered, which takes a while on a large roster.
    if (const Data::Outcome<> allowed = Data::ExportAllowed(path); !allowed) {
        unableToWrite(allowed.Reason());
        return;
    }

    // The table is made and written on a thread of its own, from objects and a course list of
    // its own: the windows go on using theirs meanwhile.
    const std::unique_ptr<Data::ProfileFile> playersTwin = players.Twin();
    // Without a history the twin stays null, and that null is passed on to the export.
    const std::unique_ptr<Data::ProfileFile> historyTwin = history ? history->Twin() : nullptr;
    const Data::CourseList coursesCopy = courses;
    // Outside the lambda because the work fills it by reference; it is looked at only once the run
    // reports that it finished.
    Data::RoundsExport exported;
    const bool done =
        RunWithProgress(parent, QCoreApplication::translate("Export", "Exporting rounds..."),
                        [&](const Data::ProgressReport& report) {
                            exported = Data::ExportRoundsCsv(path, *playersTwin, coursesCopy,
                                                             historyTwin.get(), report);
                        });
    if (!done)
        return;
    // A read failure concerns the stored data and is shown as it stands; a save failure is worded
    // with the chosen path.
    if (!exported.Read) {
        Boxes::ShowError(exported.Read.Reason());
        return;
    }
    if (!exported.Saved) {
        unableToWrite(exported.Saved.Reason());
        return;
    }
    // Reached only after a successful save, so a failed or cancelled export leaves the earlier
    // suggestion in place.
    LastExport = path;
}

} // namespace Linksmere
