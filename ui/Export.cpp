#include "Export.h"

#include "Boxes.h"
#include "BusyCursor.h"
#include "Course.h"
#include "Main.h"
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

void ImportRounds(QWidget* parent)
{
    if (!MainForm || !MainForm->PlayersIni || !MainForm->HistoryIni)
        return;
    const QString path = ChooseImportFile(parent, SuggestedPath());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Boxes::ShowError(QCoreApplication::translate("Export", "Unable to read %1: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    if (file.size() > LargestImport) {
        Boxes::ShowError(
            QCoreApplication::translate("Export", "Unable to read %1: the file is too large")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Boxes::ShowError(QCoreApplication::translate("Export", "Unable to read %1: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    static const Data::CourseList noCourses;
    // A large file takes a moment to go through; the window cannot repaint meanwhile.
    const auto planned = [&] {
        const TBusyCursor busy;
        return Data::PlanImport(bytes, *MainForm->PlayersIni, *MainForm->HistoryIni,
                                CourseForm ? CourseForm->Courses : noCourses);
    };
    const Data::Outcome<Data::ImportPlan> plan = planned();
    for (const Data::ProfileFile* data : {MainForm->PlayersIni.get(), MainForm->HistoryIni.get()}) {
        if (const Data::Outcome<> read = data->Readable(); !read) {
            Boxes::ShowError(read.Reason());
            return;
        }
    }
    if (!plan) {
        Boxes::ShowError(plan.Reason());
        return;
    }
    const QString summary = Data::ImportSummary(*plan);
    if (plan->Added.empty() && plan->NewPlayers.isEmpty()) {
        Boxes::ShowMessage(QCoreApplication::translate("Export", "Nothing to import from %1.\n\n%2")
                               .arg(QDir::toNativeSeparators(path), summary));
        return;
    }
    if (!Boxes::Confirm(QCoreApplication::translate(
                            "Export", "Import Rounds from %1:\n\n%2\n\nImport these rounds?")
                            .arg(QDir::toNativeSeparators(path), summary)))
        return;
    // On a thread of its own, through objects of its own that then hand their versions back.
    const std::unique_ptr<Data::ProfileFile> players = MainForm->PlayersIni->Twin();
    const std::unique_ptr<Data::ProfileFile> history = MainForm->HistoryIni->Twin();
    const auto handBack = qScopeGuard([&] {
        MainForm->PlayersIni->TakeOver(*players);
        MainForm->HistoryIni->TakeOver(*history);
    });
    if (!RunWithProgress(parent, QCoreApplication::translate("Export", "Importing rounds..."),
                         [&](const Data::ProgressReport& report) {
                             Data::ApplyImport(*plan, *players, *history, report);
                         }))
        return;
    MainForm->ReloadRoster();
}

void ExportRounds(QWidget* parent)
{
    if (!MainForm || !MainForm->PlayersIni)
        return;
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
    const std::unique_ptr<Data::ProfileFile> players = MainForm->PlayersIni->Twin();
    const std::unique_ptr<Data::ProfileFile> history =
        MainForm->HistoryIni ? MainForm->HistoryIni->Twin() : nullptr;
    const Data::CourseList courses = CourseForm ? CourseForm->Courses : Data::CourseList();
    Data::Outcome<> read;
    Data::Outcome<> saved;
    const bool done =
        RunWithProgress(parent, QCoreApplication::translate("Export", "Exporting rounds..."),
                        [&](const Data::ProgressReport& report) {
                            QByteArray bytes =
                                Data::RoundsCsv(*players, courses, history.get(), report);
                            // A roster that could not be read would export as no rounds at all.
                            read = players->Readable();
                            if (bytes.isEmpty() || !read)
                                return;
                            saved = Data::SaveExport(path, bytes);
                        });
    if (!done)
        return;
    if (!read) {
        Boxes::ShowError(read.Reason());
        return;
    }
    if (!saved) {
        unableToWrite(saved.Reason());
        return;
    }
    LastExport = path;
}

} // namespace Linksmere
