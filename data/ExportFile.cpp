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

// Where the export goes and what is there now, or why it may not go there.
struct Target
{
    QString Path;
    std::optional<Detail::FileStamp> Stamp;
};

Outcome<Target> Look(const QString& path)
{
    const Outcome<QString> followed = Detail::FollowLinks(path);
    if (!followed)
        return Failure{followed.Reason()};
    Target t{*followed, std::nullopt};
    if (QFileInfo(t.Path).fileName() == Detail::LockFileName())
        return Failure{
            QCoreApplication::translate("Data", "it is the lock file of Linksmere's data files")};
    struct stat st = {};
    if (Detail::StatPath(QFile::encodeName(t.Path).constData(), st) != 0) {
        if (errno != ENOENT)
            return Failure{Detail::Reason(errno)};
        return t;
    }
    if (!S_ISREG(st.st_mode))
        return Failure{QCoreApplication::translate("Data", "Not a regular file")};
    if (Detail::IsOwnFile(st))
        return Failure{
            QCoreApplication::translate("Data", "it is one of Linksmere's own data files")};
    t.Stamp = Detail::FileStamp::Of(st);
    return t;
}

// A file another program keeps replacing while the export is saved is given up on.
constexpr int SaveTries = 5;

} // namespace

Outcome<> ExportAllowed(const QString& path)
{
    if (const Outcome<Target> t = Look(path); !t)
        return Failure{t.Reason()};
    return {};
}

Outcome<> SaveExport(const QString& path, const QByteArray& bytes)
{
    const Outcome<bool> saved =
        SaveExport(path, [&bytes](const ExportWriter& write) { return write(bytes); });
    if (!saved)
        return Failure{saved.Reason()};
    return {};
}

Outcome<bool> SaveExport(const QString& path, const ExportContent& content)
{
    for (int attempt = 0; attempt < SaveTries; ++attempt) {
        const Outcome<Target> t = Look(path);
        if (!t)
            return Failure{t.Reason()};
        bool stopped = false;
        const Detail::Content parts = [&](const Detail::ContentWriter& write) {
            bool failed = false;
            const bool made = content([&](QByteArrayView part) {
                failed = failed || !write({part});
                return !failed;
            });
            stopped = !made && !failed;
            return made;
        };
        // What is at the path must still be what was looked at when it is replaced, so that
        // nothing put there meanwhile (a link to a data file, say) is written over unseen.
        const Outcome<std::optional<Detail::Saved>> saved =
            Detail::SaveReplacing(t->Path, parts, t->Stamp);
        if (stopped)
            return false;
        if (!saved)
            return Failure{saved.Reason().isEmpty() ? QCoreApplication::translate(
                                                          "Data", "The file could not be written")
                                                    : saved.Reason()};
        if (*saved)
            return true;
    }
    return Failure{
        QCoreApplication::translate("Data", "the file kept changing while it was saved")};
}

} // namespace Linksmere::Data
