#include "Roster.h"

#include "NameOrder.h"
#include "PlayerFile.h"
#include "Seams.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

namespace Linksmere::Data {
namespace {

QString DataDirectoryOverride;

// The read begun before the main window was made, and the file it reads.
QString EarlyRosterPath;
RosterRead EarlyRoster;

using ReadAheadWait =
    std::function<void(std::chrono::system_clock::time_point, const std::function<bool()>&)>;
ReadAheadWait& ReadAheadWaitHook()
{
    static ReadAheadWait hook;
    return hook;
}

} // namespace

void SetReadAheadWait(ReadAheadWait wait)
{
    ReadAheadWaitHook() = std::move(wait);
}

QStringList SortedPlayerNames(const ProfileFile& players)
{
    QStringList names = ReadPlayerNames(players);
    SortNames(names);
    return names;
}

RosterRead TakeRosterRead(const QString& path)
{
    RosterRead early = std::move(EarlyRoster);
    if (early.Valid() && EarlyRosterPath == path)
        return early;
    return RosterRead(path);
}

namespace {

// The read on a thread of its own when the file is large (and a thread can be had), else when
// its result is asked for; told which of the two it is.
template <typename Read> auto Launch(bool large, const Read& read)
{
    if (large) {
        try {
            return std::async(std::launch::async, read, true);
        } catch (const std::system_error&) {
        }
    }
    return std::async(std::launch::deferred, read, false);
}

} // namespace

struct RosterRead::Waiting
{
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Wanted = false;
};

RosterRead::RosterRead(const QString& path) : Wait(std::make_shared<Waiting>())
{
    // Reads a file through use, and on a thread waits for the moment the file's stamp can
    // tell its version first when that moment is near, or reads it again then when it is
    // not; waiting ends early when the roster is wanted. Wanted after that moment, the thread
    // goes on all the same: the window would otherwise do the same read itself.
    const auto readSettled = [wait = Wait](const QString& file, bool onThread, const auto& use) {
        const auto waitFor = [&](std::chrono::system_clock::time_point moment) {
            if (const ReadAheadWait& hook = ReadAheadWaitHook()) {
                hook(moment, [&] {
                    const std::lock_guard lock(wait->Mutex);
                    return wait->Wanted;
                });
            } else {
                std::unique_lock lock(wait->Mutex);
                wait->Wake.wait_until(lock, moment, [&] { return wait->Wanted; });
            }
            return ProfileFile::Now() >= moment;
        };
        // A file changed moments ago would be read twice, now and again once its stamp can
        // tell; a short wait for that moment costs less than the first read.
        constexpr auto ShortWait = std::chrono::milliseconds(100);
        if (const auto tellsFrom = ProfileFile::StampTellsFrom(file);
            onThread && tellsFrom && *tellsFrom - ProfileFile::Now() < ShortWait)
            waitFor(*tellsFrom);
        auto read = std::make_unique<ProfileFile>(file);
        use(*read);
        if (const auto tellsFrom = read->StampTellsFrom();
            onThread && tellsFrom && waitFor(*tellsFrom))
            use(*read);
        return read;
    };
    const auto read = [path, readSettled](bool onThread) {
        QStringList names;
        auto file = readSettled(path, onThread,
                                [&names](const ProfileFile& f) { names = SortedPlayerNames(f); });
        return Roster{std::move(file), std::move(names), nullptr};
    };
    // A small file (or none) is read in far less time than a thread takes to start: it is
    // read when it is wanted.
    constexpr qint64 LargeFile = qint64{1} << 20;
    const QString historyPath = QFileInfo(path).path() + QStringLiteral("/History.ini");
    const auto readHistory = [historyPath, readSettled](bool onThread) {
        // Its checked read parses it; what that found is told at the first use.
        return readSettled(historyPath, onThread, [](const ProfileFile& f) { f.ListSections(); });
    };
    HistoryResult = Launch(QFileInfo(historyPath).size() >= LargeFile, readHistory);
    Result = Launch(QFileInfo(path).size() >= LargeFile, read);
}

RosterRead::~RosterRead()
{
    // The thread is joined when its result goes; it must not wait for the file first.
    StopWaiting();
}

RosterRead& RosterRead::operator=(RosterRead&& other) noexcept
{
    if (this != &other) {
        StopWaiting();
        Wait = std::move(other.Wait);
        Result = std::move(other.Result);
        HistoryResult = std::move(other.HistoryResult);
    }
    return *this;
}

void RosterRead::StopWaiting()
{
    if (!Wait)
        return;
    {
        const std::lock_guard lock(Wait->Mutex);
        Wait->Wanted = true;
    }
    Wait->Wake.notify_all();
}

Roster RosterRead::Take()
{
    StopWaiting();
    Roster roster = Result.get();
    roster.History = HistoryResult.get();
    return roster;
}

QString DataDirectory()
{
    if (!DataDirectoryOverride.isEmpty())
        return DataDirectoryOverride;
    return QCoreApplication::applicationDirPath();
}

void SetDataDirectory(const QString& directory)
{
    DataDirectoryOverride = directory;
}

void ReadRosterEarly()
{
    // What the application will give as its directory, known before it exists.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (executable.isEmpty())
        return;
    EarlyRosterPath = QFileInfo(executable).path() + QStringLiteral("/Players.ini");
    EarlyRoster = RosterRead(EarlyRosterPath);
}

} // namespace Linksmere::Data
