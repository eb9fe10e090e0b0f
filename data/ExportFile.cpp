#include "ExportFile.h"

#include "FileRead.h"
#include "OwnFiles.h"
#include "SafeSave.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace Linksmere::Data {
namespace {

// The refusal, or where the export goes and what is there now.
struct Target
{
    QString Refusal;
    QString Path;
    std::optional<Detail::FileStamp> Stamp;
};

Target Look(const QString& path)
{
    Target t;
    const std::optional<QString> followed = Detail::FollowLinks(path, t.Refusal);
    if (!followed)
        return t;
    t.Path = *followed;
    if (QFileInfo(t.Path).fileName() == Detail::LockFileName()) {
        t.Refusal =
            QCoreApplication::translate("Data", "it is the lock file of Linksmere's data files");
        return t;
    }
    struct stat st = {};
    if (Detail::StatPath(QFile::encodeName(t.Path).constData(), st) != 0) {
        if (errno != ENOENT)
            t.Refusal = Detail::Reason(errno);
        return t;
    }
    if (!S_ISREG(st.st_mode))
        t.Refusal = QCoreApplication::translate("Data", "Not a regular file");
    else if (Detail::IsOwnFile(st))
        t.Refusal = QCoreApplication::translate("Data", "it is one of Linksmere's own data files");
    else
        t.Stamp = Detail::FileStamp::Of(st);
    return t;
}

// A file another program keeps replacing while the export is saved is given up on.
constexpr int SaveTries = 5;

} // namespace

QString ExportRefusal(const QString& path)
{
    return Look(path).Refusal;
}

QString SaveExport(const QString& path, const QByteArray& bytes)
{
    for (int attempt = 0; attempt < SaveTries; ++attempt) {
        const Target t = Look(path);
        if (!t.Refusal.isEmpty())
            return t.Refusal;
        // What is at the path must still be what was looked at when it is replaced, so that
        // nothing put there meanwhile (a link to a data file, say) is written over unseen.
        const Detail::SaveOutcome saved = Detail::SaveReplacing(t.Path, bytes, t.Stamp);
        switch (saved.What) {
        case Detail::SaveOutcome::Result::Saved:
            return {};
        case Detail::SaveOutcome::Result::Failed:
            return saved.Problem.isEmpty()
                       ? QCoreApplication::translate("Data", "The file could not be written")
                       : saved.Problem;
        case Detail::SaveOutcome::Result::Changed:
            break;
        }
    }
    return QCoreApplication::translate("Data", "the file kept changing while it was saved");
}

} // namespace Linksmere::Data
