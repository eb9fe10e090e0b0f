// Another program changes Players.ini in place while our writer adds rounds to it through the
// data library. The other program saves as many editors and scripts do: it reads the file,
// adds a marker of its own and writes it back over the same file (truncated, then written at
// once or in chunks with pauses); or it appends a marker right after each of our saves. It
// never removes a player or a marker. A write of ours must be based only on a whole file, so
// no player and no marker that was in the file before one of our writes began may go missing.
// Our writes may be refused while the file keeps changing; the refusals are counted, not
// failed.

#include "Soak.h"

#include "core/RoundTable.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Linksmere::Soak {
namespace {

// The other program's markers: keys of the first section when it rewrites the file, keys of
// the last one when it appends.
const QByteArray EditorHeader = "[Editor]\n";
const QByteArray AppendedHeader = "[Appended]\n";

QByteArray InitialFile(const Roster& roster)
{
    return EditorHeader + roster.Bytes + AppendedHeader;
}

QStringList InitialSections(const Roster& roster)
{
    return QStringList{QStringLiteral("Editor")} + roster.Players +
           QStringList{QStringLiteral("Appended")};
}

qsizetype RosterBytes(const QString& size, int megabytes)
{
    return size == u"small" ? qsizetype{160} << 10 : qsizetype{megabytes} << 20;
}

void SleepNs(qint64 ns)
{
    if (ns > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

qint64 Ms(qint64 ms)
{
    return ms * 1000000;
}

QByteArray Seconds(qint64 ns)
{
    return QByteArray::number(static_cast<double>(ns) / 1e9, 'f', 3);
}

// The number of a marker line "<key><n>=<n>", or -1.
int MarkerOf(QByteArrayView line, QByteArrayView key)
{
    if (!line.startsWith(key))
        return -1;
    const QByteArrayView rest = line.sliced(key.size());
    const qsizetype eq = rest.indexOf('=');
    bool ok = false;
    const int n = eq > 0 ? rest.first(eq).toInt(&ok) : -1;
    return ok && rest.sliced(eq + 1) == rest.first(eq) ? n : -1;
}

std::set<int> Markers(const QByteArray& bytes, QByteArrayView key)
{
    std::set<int> found;
    for (const QByteArray& line : bytes.split('\n')) {
        if (const int n = MarkerOf(line, key); n >= 0)
            found.insert(n);
    }
    return found;
}

QByteArray MarkerLine(const char* key, int n)
{
    return key + QByteArray::number(n) + '=' + QByteArray::number(n) + '\n';
}

// What a file lacks of one that whole saves left: sections of the start that are gone, zeros
// in it, and after the last section header anything but whole appended markers. Once in the
// file, such damage stays (the other program keeps what it reads), so a write is judged by the
// damage it adds.
struct Damage
{
    std::set<int> Missing;
    bool Zeros = false;
    bool Tail = false;

    static Damage Of(const QByteArray& bytes, const QStringList& sections)
    {
        Damage d;
        d.Zeros = bytes.contains('\0');
        const QStringList present = SectionNames(bytes);
        const std::set<QString> have(present.cbegin(), present.cend());
        for (int i = 0; i < sections.size(); ++i) {
            if (have.count(sections.at(i)) == 0)
                d.Missing.insert(i);
        }
        const qsizetype at = bytes.lastIndexOf(QByteArray('\n' + AppendedHeader));
        d.Tail = at < 0;
        for (qsizetype pos = at + 1 + AppendedHeader.size(); !d.Tail && pos < bytes.size();) {
            const qsizetype end = bytes.indexOf('\n', pos);
            d.Tail = end < 0 || MarkerOf(QByteArrayView(bytes).sliced(pos, end - pos), "Mark") < 0;
            pos = end + 1;
        }
        return d;
    }

    bool AddsTo(const Damage& before) const
    {
        return (Zeros && !before.Zeros) || (Tail && !before.Tail) ||
               !std::includes(before.Missing.begin(), before.Missing.end(), Missing.begin(),
                              Missing.end());
    }
};

QByteArray List(const std::set<int>& numbers)
{
    QByteArray out;
    for (const int n : numbers)
        out += (out.isEmpty() ? "" : ",") + QByteArray::number(n);
    return out.isEmpty() ? QByteArray("-") : out;
}

std::set<int> ParseList(const QByteArray& text)
{
    std::set<int> numbers;
    if (text == "-")
        return numbers;
    for (const QByteArray& n : text.split(','))
        numbers.insert(n.toInt());
    return numbers;
}

// The bytes the fault shim saw our last save put in place: 1 when it has them.
int TakePlaced(QByteArray& bytes)
{
    using Take = int (*)(const char**, std::size_t*);
    static const auto take =
        reinterpret_cast<Take>(::dlsym(RTLD_DEFAULT, "LinksmereSoakTakePlaced"));
    if (!take)
        return -2;
    const char* data = nullptr;
    std::size_t size = 0;
    const int state = take(&data, &size);
    bytes = QByteArray(data, static_cast<qsizetype>(size));
    return state;
}

void WaitForGo()
{
    char byte = 0;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {
    }
}

// One save of the other program: begun, completed and whether a rename of ours took its file
// away while it wrote (then its marker was never in the file under the name).
struct EditorSave
{
    qint64 Begin = 0;
    qint64 Completed = 0;
    bool Orphaned = false;
};

// Writes bytes to fd in the way chosen: at once, or in chunks with a pause before each.
void WriteInChunks(int fd, const QByteArray& bytes, int chunks, qint64 pauseNs)
{
    qsizetype done = 0;
    for (int c = 0; c < chunks; ++c) {
        SleepNs(pauseNs);
        const qsizetype end = c + 1 == chunks ? bytes.size() : bytes.size() * (c + 1) / chunks;
        while (done < end) {
            const ssize_t n =
                ::write(fd, bytes.constData() + done, static_cast<size_t>(end - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                std::exit(3);
            done += n;
        }
    }
}

// Its save counts as complete a while after its last write, so that the whole of a save cannot
// fall into the instant between our last look at the file and our rename, which no check of
// ours can close.
EditorSave FinishSave(int fd, const QString& path, qint64 begin)
{
    SleepNs(Ms(100));
    struct stat open = {};
    struct stat named = {};
    const bool orphaned = ::fstat(fd, &open) != 0 ||
                          ::stat(QFile::encodeName(path).constData(), &named) != 0 ||
                          open.st_ino != named.st_ino || open.st_dev != named.st_dev;
    ::close(fd);
    return {begin, MonotonicNs(), orphaned};
}

void ReportSave(int n, const EditorSave& save, int mode)
{
    Report("save " + QByteArray::number(n) + ' ' + QByteArray::number(save.Begin) + ' ' +
           QByteArray::number(save.Completed) + ' ' + QByteArray::number(save.Orphaned ? 1 : 0) +
           ' ' + QByteArray::number(mode));
}

// The pause between the truncation and each chunk: none, a millisecond or tens of them.
qint64 ChunkPause(int mode)
{
    switch (mode) {
    case 0:
    case 1:
        return 0;
    case 2:
        return Ms(1);
    default:
        return Ms(std::uniform_int_distribution<int>(10, 50)(Random()));
    }
}

int Chunks(int mode)
{
    return mode == 0 ? 1 : std::uniform_int_distribution<int>(2, 8)(Random());
}

// Reads, adds a marker to the first section and writes the file back in place.
EditorSave RewriteInPlace(const QString& path, int n, int mode)
{
    const qint64 begin = MonotonicNs();
    QByteArray bytes = ReadBytes(path);
    const QByteArray marker = MarkerLine("Save", n);
    const qsizetype next = bytes.indexOf("\n[");
    if (bytes.startsWith(EditorHeader) && next >= 0)
        bytes.insert(next + 1, marker);
    else
        bytes.prepend(EditorHeader + marker);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        std::exit(3);
    WriteInChunks(fd, bytes, Chunks(mode), ChunkPause(mode));
    return FinishSave(fd, path, begin);
}

EditorSave AppendMarker(const QString& path, int n, int mode)
{
    const qint64 begin = MonotonicNs();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        std::exit(3);
    WriteInChunks(fd, MarkerLine("Mark", n), mode == 0 ? 1 : 2, ChunkPause(mode));
    return FinishSave(fd, path, begin);
}

ino_t InodeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

struct OurWrite
{
    int N = 0;
    qint64 Begin = 0;
    qint64 End = 0;
    bool Through = false;
    int Placed = 0;
    bool Partial = false;
    std::set<int> Saves;
    std::set<int> Marks;
    QByteArray Refusal;
};

} // namespace

int InPlaceEditor(const Options& options)
{
    const QString path = options.Text(QStringLiteral("file"));
    const bool append = options.Text(QStringLiteral("variant")) == u"append";
    const qint64 seconds = options.Number(QStringLiteral("seconds"), 10);
    Random().seed(static_cast<std::uint64_t>(options.Number(QStringLiteral("seed"), 1)) * 7919 + 1);
    Report("ready");
    WaitForGo();
    const qint64 start = MonotonicNs();
    const qint64 end = start + seconds * 1000000000;
    int n = 0;
    if (append) {
        // Right after each of our saves, which puts a new file under the name.
        ino_t known = InodeOf(path);
        while (MonotonicNs() < end) {
            const ino_t now = InodeOf(path);
            if (now == 0 || now == known) {
                SleepNs(Ms(1));
                continue;
            }
            known = now;
            const int mode = n % 4;
            ReportSave(n, AppendMarker(path, n, mode), mode);
            ++n;
        }
        return 0;
    }
    // Spells of saves with calm between them: a calm first, so that our first write goes
    // through; every third spell longer than a write waits for the file to settle.
    qint64 next = start + Ms(3000);
    std::uniform_int_distribution<int> calm(1500, 3000);
    std::uniform_int_distribution<int> longSpell(6000, 8000);
    std::uniform_int_distribution<int> shortSpell(300, 2000);
    std::uniform_int_distribution<int> kind(0, 3);
    const qint64 gaps[] = {0, Ms(1), Ms(20), Ms(100), Ms(400)};
    for (int spells = 0; next < end; ++spells) {
        const qint64 spell = Ms(spells % 3 == 0 ? longSpell(Random()) : shortSpell(Random()));
        const qint64 spellEnd = std::min(next + spell, end);
        while (next < spellEnd) {
            SleepNs(next - MonotonicNs());
            const int mode = kind(Random());
            ReportSave(n, RewriteInPlace(path, n, mode), mode);
            ++n;
            next = MonotonicNs() + gaps[std::uniform_int_distribution<int>(0, 4)(Random())];
        }
        next += Ms(calm(Random()));
    }
    return 0;
}

int InPlaceWriter(const Options& options)
{
    const QString path = options.Text(QStringLiteral("file"));
    const qint64 seconds = options.Number(QStringLiteral("seconds"), 10);
    const Roster roster = MakeRoster(options.Text(QStringLiteral("roster-bytes")).toLongLong());
    const QStringList sections = InitialSections(roster);
    Random().seed(static_cast<std::uint64_t>(options.Number(QStringLiteral("seed"), 1)));
    ProfileFile file(path);
    QByteArray placed;
    if (TakePlaced(placed) == -2) {
        std::fprintf(stderr, "soak: the fault shim is not loaded into the in-place writer\n");
        return 2;
    }
    Report("ready");
    WaitForGo();
    const qint64 end = MonotonicNs() + seconds * 1000000000;
    Damage damage; // of the last file our saves put in place
    const int most = static_cast<int>(roster.Roomy.size()) * Core::SlotCount;
    // Every other write follows the last one closely, so that some begin inside an append.
    std::uniform_int_distribution<int> soon(0, 40);
    std::uniform_int_distribution<int> later(0, 300);
    for (int n = 0; n < most && MonotonicNs() < end; ++n) {
        const QByteArray head = QByteArray::number(n) + ' ' + QByteArray::number(MonotonicNs());
        try {
            Data::AddRound(file, roster.Roomy.at(n % roster.Roomy.size()),
                           QDate(2030, 1, 1).addDays(n).toString(Qt::ISODate), 70 + n % 30,
                           QStringLiteral("Mine %1").arg(n));
            const QByteArray ended = QByteArray::number(MonotonicNs());
            const int state = TakePlaced(placed);
            bool partial = false;
            if (state == 1) {
                const Damage now = Damage::Of(placed, sections);
                partial = now.AddsTo(damage);
                damage = now;
            }
            Report("wrote " + head + ' ' + ended + ' ' + QByteArray::number(state) + ' ' +
                   QByteArray::number(partial ? 1 : 0) + ' ' + List(Markers(placed, "Save")) + ' ' +
                   List(Markers(placed, "Mark")));
        } catch (const Data::WriteError& e) {
            Report("refused " + head + ' ' + QByteArray::number(MonotonicNs()) + ' ' + e.what());
        }
        SleepNs(Ms(n % 2 == 0 ? soon(Random()) : later(Random())));
    }
    return 0;
}

int InPlaceCampaign(const Options& options)
{
    const QString variant = options.Text(QStringLiteral("variant"), QStringLiteral("rewrite"));
    const QString size = options.Text(QStringLiteral("size"), QStringLiteral("small"));
    if ((variant != u"rewrite" && variant != u"append") || (size != u"small" && size != u"large")) {
        std::fprintf(stderr, "soak: unknown in-place variant %s or size %s\n", qPrintable(variant),
                     qPrintable(size));
        return 2;
    }
    const int seconds = options.Number(QStringLiteral("seconds"), 12);
    const QString seed = options.Text(QStringLiteral("seed"), QStringLiteral("1"));
    const qsizetype rosterBytes = RosterBytes(size, options.Number(QStringLiteral("megabytes"), 4));
    const Roster roster = MakeRoster(rosterBytes);
    const QStringList sections = InitialSections(roster);
    const QString directory =
        options.Text(QStringLiteral("dir")) + QStringLiteral("/inplace-") + variant + u'-' + size;
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    const QString path = directory + QStringLiteral("/Players.ini");
    const QString shim = ShimPath();
    WriteBytes(path, InitialFile(roster));

    int go[2];
    if (::pipe2(go, O_CLOEXEC) != 0)
        return 2;
    const QStringList common = {QStringLiteral("--file"),    path,
                                QStringLiteral("--seconds"), QString::number(seconds),
                                QStringLiteral("--seed"),    seed};
    Child writer = Spawn(
        QStringList{QStringLiteral("inplace-writer"), QStringLiteral("--roster-bytes"),
                    QString::number(rosterBytes)} +
            common,
        {}, go[0],
        {QStringLiteral("LD_PRELOAD=") + shim, QStringLiteral("LINKSMERE_SOAK_CAPTURE=") + path});
    Child editor =
        Spawn(QStringList{QStringLiteral("inplace-editor"), QStringLiteral("--variant"), variant} +
                  common,
              {}, go[0]);
    ::close(go[0]);
    std::string writerOut;
    std::string editorOut;
    if (!ReadUntilLine(writer, "ready", writerOut) || !ReadUntilLine(editor, "ready", editorOut)) {
        std::fprintf(stderr, "soak: an in-place process did not start: %s%s\n", writerOut.c_str(),
                     editorOut.c_str());
        return 2;
    }
    const qint64 start = MonotonicNs();
    ::close(go[1]);
    // Its last write may wait for the file to settle, and for the lock, a few seconds at most.
    const int timeoutMs = (seconds + 60) * 1000;
    int failedProcesses = 0;
    for (auto [child, out] : {std::pair{&editor, &editorOut}, std::pair{&writer, &writerOut}}) {
        int status = 0;
        bool timedOut = false;
        *out += Finish(*child, status, timeoutMs, &timedOut);
        if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (failedProcesses++ == 0)
                std::fprintf(stderr, "soak: an in-place process failed (status %d%s): %s\n", status,
                             timedOut ? ", stuck" : "", out->c_str());
        }
    }
    const qint64 elapsed = MonotonicNs() - start;

    std::map<int, EditorSave> saves;
    for (const QByteArray& line : QByteArray::fromStdString(editorOut).split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() >= 5 && w[0] == "save")
            saves[w[1].toInt()] = {w[2].toLongLong(), w[3].toLongLong(), w[4] == "1"};
    }
    std::vector<OurWrite> writes;
    std::map<QByteArray, int> refusals;
    for (const QByteArray& line : QByteArray::fromStdString(writerOut).split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() >= 8 && w[0] == "wrote") {
            writes.push_back({w[1].toInt(),
                              w[2].toLongLong(),
                              w[3].toLongLong(),
                              true,
                              w[4].toInt(),
                              w[5] == "1",
                              ParseList(w[6]),
                              ParseList(w[7]),
                              {}});
        } else if (w.size() >= 5 && w[0] == "refused") {
            const QByteArray reason =
                line.mid(w[0].size() + w[1].size() + w[2].size() + w[3].size() + 4);
            writes.push_back({w[1].toInt(),
                              w[2].toLongLong(),
                              w[3].toLongLong(),
                              false,
                              0,
                              false,
                              {},
                              {},
                              reason});
            ++refusals[reason];
        }
    }

    const QByteArray finalBytes = ReadBytes(path);
    const QStringList finalSections = SectionNames(finalBytes);
    const std::set<QString> present(finalSections.cbegin(), finalSections.cend());
    int rostersLost = 0;
    for (const QString& s : sections)
        rostersLost += present.count(s) == 0;
    const std::set<int> finalMarkers =
        Markers(finalBytes, variant == u"append" ? QByteArrayView("Mark") : QByteArrayView("Save"));
    qint64 lastBegin = 0;
    for (const OurWrite& w : writes)
        lastBegin = std::max(lastBegin, w.Begin);
    int orphaned = 0;
    int markersLost = 0;
    QByteArray firstLost;
    for (const auto& [n, save] : saves) {
        orphaned += save.Orphaned;
        if (save.Orphaned || save.Completed >= lastBegin || finalMarkers.count(n) != 0)
            continue;
        ++markersLost;
        if (firstLost.isEmpty())
            firstLost =
                QByteArray::number(n) + ", completed at " + Seconds(save.Completed - start) + " s";
    }
    int through = 0;
    int partial = 0;
    int unseen = 0;
    int overwritten = 0;
    std::vector<qint64> durations;
    QByteArray firstDrop;
    for (const OurWrite& w : writes) {
        if (!w.Through)
            continue;
        ++through;
        durations.push_back(w.End - w.Begin);
        unseen += w.Placed != 1;
        partial += w.Partial;
        overwritten += !finalBytes.contains(QByteArray("=Mine " + QByteArray::number(w.N) + '\n'));
        // Which marker, finished before this write began, its file no longer had.
        const std::set<int>& had = variant == u"append" ? w.Marks : w.Saves;
        for (const auto& [n, save] : saves) {
            if (w.Placed != 1 || !firstDrop.isEmpty() || save.Orphaned ||
                save.Completed >= w.Begin || had.count(n) != 0)
                continue;
            firstDrop = "our write " + QByteArray::number(w.N) + " (" + Seconds(w.Begin - start) +
                        " s to " + Seconds(w.End - start) + " s) left out marker " +
                        QByteArray::number(n) + ", completed at " +
                        Seconds(save.Completed - start) + " s";
        }
    }
    std::sort(durations.begin(), durations.end());
    const double median =
        durations.empty() ? 0 : static_cast<double>(durations[durations.size() / 2]) / 1e9;
    const double longest = durations.empty() ? 0 : static_cast<double>(durations.back()) / 1e9;

    std::printf("inplace %-7s %-5s %3.0f s  saves %d (orphaned %d)  writes %d through, %d refused  "
                "rosters lost %d  markers lost %d  partial bases %d%s%s%s  (%.2f MB; a write "
                "%.2f s median, %.2f s longest; our rounds the other program overwrote %d)\n",
                qPrintable(variant), qPrintable(size), static_cast<double>(elapsed) / 1e9,
                static_cast<int>(saves.size()), orphaned, through,
                static_cast<int>(writes.size()) - through, rostersLost, markersLost, partial,
                unseen ? qPrintable(QStringLiteral("  writes not seen %1").arg(unseen)) : "",
                through == 0 ? "  no write went through" : "",
                failedProcesses
                    ? qPrintable(QStringLiteral("  failed processes %1").arg(failedProcesses))
                    : "",
                static_cast<double>(InitialFile(roster).size()) / (1024.0 * 1024.0), median,
                longest, overwritten);
    for (const auto& [reason, count] : refusals)
        std::printf("      refused %d x %s\n", count, reason.constData());
    if (!firstLost.isEmpty())
        std::printf("      first marker lost: %s\n", firstLost.constData());
    if (!firstDrop.isEmpty())
        std::printf("      first drop: %s\n", firstDrop.constData());
    std::fflush(stdout);
    const bool passed = rostersLost == 0 && markersLost == 0 && partial == 0 && unseen == 0 &&
                        through > 0 && failedProcesses == 0;
    if (passed)
        QDir(directory).removeRecursively();
    return passed ? 0 : 1;
}

} // namespace Linksmere::Soak
