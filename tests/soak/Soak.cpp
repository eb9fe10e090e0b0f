/*
 * Gives the reliability campaign its entry point and the tools its drivers and writers share:
 * starting child processes, reading their output over a pipe, generating files and finding
 * leftovers. main stores the path of the running executable and seeds the random engine, then
 * passes control to the campaign or writer named by the first argument. A campaign uses Spawn to
 * run the same executable again under a writer command, follows it with ReadUntilLine and ends
 * with Finish, which closes the pipe and reaps the process. SelfPath must be filled before Spawn,
 * Unprivileged or ShimPath runs, since they build on it.
 */
#include "Soak.h"

#include "data/Seams.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Linksmere::Soak {
namespace {

std::string& SelfPath()
{
    static std::string path;
    return path;
}

} // namespace

// Names and Values grow together, so one index serves both. An argument without the leading "--"
// where a name is expected is skipped.
Options::Options(const QStringList& arguments, int from)
{
    for (int i = from; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (!a.startsWith(QStringLiteral("--")))
            continue;
        Names.append(a.mid(2));
        // A following argument that begins with a dash is not taken as a value: "--trials --seed
        // 7" gives trials an empty value and seed the value 7.
        const bool hasValue = i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u'-');
        Values.append(hasValue ? arguments.at(++i) : QString());
    }
}

QString Options::Text(const QString& name, const QString& fallback) const
{
    // The last of repeated options wins. An option given without a value yields empty text here,
    // not the fallback.
    const qsizetype i = Names.lastIndexOf(name);
    return i < 0 ? fallback : Values.at(i);
}

int Options::Number(const QString& name, int fallback) const
{
    bool ok = false;
    // An absent option, an empty value, text that is no number and a number outside int all make
    // toInt fail, and so give the fallback.
    const int value = Text(name).toInt(&ok);
    return ok ? value : fallback;
}

bool Options::Has(const QString& name) const
{
    return Names.contains(name);
}

RunAs Unprivileged(const QString& directory)
{
    RunAs as;
    // Without root there is no user to switch to, so the default RunAs keeps this user and this
    // executable.
    if (::geteuid() != 0)
        return as;
    const passwd* nobody = ::getpwnam("nobody");
    as.Switch = true;
    as.Uid = nobody ? nobody->pw_uid : 65534;
    as.Gid = nobody ? nobody->pw_gid : 65534;
    const QString copy = directory + QStringLiteral("/linksmere_soak");
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(copy);
    if (!QFile::copy(QString::fromStdString(SelfPath()), copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther)) {
        std::fprintf(stderr, "soak: cannot copy the writer program to %s\n", qPrintable(copy));
        std::exit(2);
    }
    as.Program = copy.toStdString();
    return as;
}

// Runs the program with its standard output on a new pipe and returns the process ID and the
// pipe's read end. The caller owns both until Finish closes the one and waits for the other. A
// goFd of zero or more appears in the child as descriptor 3.
Child Spawn(const QStringList& arguments, const RunAs& as, int goFd, const QStringList& environment)
{
    // Everything the child needs is prepared before fork.
    std::vector<std::string> storage;
    storage.push_back(as.Program.empty() ? SelfPath() : as.Program);
    for (const QString& a : arguments)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    // The pointers are taken after storage is complete, because a growing vector moves its strings
    // and would leave earlier pointers dangling. The environment below is built in the same order.
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (const QString& v : environment)
        variables.push_back(v.toStdString());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its "=", so an entry for "PATH=" does not replace one for "PATHEXT=". The
        // caller's entries are already in the list and therefore win over inherited ones.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced =
            std::any_of(variables.begin(), variables.end(),
                        [&](const std::string& v) { return v.starts_with(name); });
        if (!replaced)
            variables.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    int out[2];
    // Close-on-exec drops both pipe ends when the child starts its program, while the duplicate
    // that dup2 puts on standard output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::exit(2);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    // The child leaves through _exit, so that it does not flush stdio buffers or run exit handlers
    // copied from the parent. Status 126 means the user switch failed, 127 that the program could
    // not be started.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (goFd >= 0)
            ::dup2(goFd, 3);
        // Groups and group ID are changed while the process is still root; after setuid it would
        // no longer have the right to change them.
        if (as.Switch &&
            (::setgroups(0, nullptr) != 0 || ::setgid(as.Gid) != 0 || ::setuid(as.Uid) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its copy of the write end by now. Were it still open, reads would
    // never meet the end of the output after the child exits.
    return {pid, out[0]};
}

namespace {

// Appends what the child wrote next; false at the end of its output.
bool ReadMore(int fd, std::string& seen)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no end of output, so the read is tried again. Other
        // errors are treated like the end.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

} // namespace

// Output accumulates in seen, including whatever arrived after the wanted line, so the same string
// should be passed on to later calls. A line already in it is found without reading.
bool ReadUntilLine(const Child& child, const std::string& line, std::string& seen)
{
    const std::string wanted = line + '\n';
    for (;;) {
        const std::size_t at = seen.find(wanted);
        if (at != std::string::npos && (at == 0 || seen[at - 1] == '\n'))
            return true;
        if (!ReadMore(child.Out, seen))
            return false;
    }
}

// Returns just the output not yet read; a caller that used ReadUntilLine before must append it to
// what it holds. The child is reaped here, so its process ID must not be used afterwards.
std::string Finish(Child& child, int& status, int timeoutMs, bool* timedOut)
{
    std::string seen;
    const qint64 deadline = MonotonicNs() + qint64{timeoutMs} * 1000000;
    bool killed = false;
    for (;;) {
        // Once the child has been killed the deadline no longer matters, and the loop drains what
        // is left in the pipe until its end.
        if (timeoutMs >= 0 && !killed) {
            const qint64 left = deadline - MonotonicNs();
            if (left <= 0) {
                ::kill(child.Pid, SIGKILL);
                killed = true;
                continue;
            }
            pollfd p{child.Out, POLLIN, 0};
            // Rounding up keeps the last fraction of a millisecond from becoming a zero timeout
            // and a busy loop: 0.4 ms left waits 1 ms. A timeout or an interrupted poll goes back
            // to check the deadline.
            if (::poll(&p, 1, static_cast<int>(left / 1000000 + 1)) <= 0)
                continue;
        }
        if (!ReadMore(child.Out, seen))
            break;
    }
    if (timedOut)
        *timedOut = killed;
    ::close(child.Out);
    child.Out = -1;
    while (::waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    return seen;
}

void Report(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    qsizetype done = 0;
    // A pipe may take part of the bytes, so the rest is written from where the last write stopped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // With SIGPIPE ignored in main, a driver that has gone away shows up as a failed write,
        // which ends the writer with status 3.
        if (n <= 0)
            std::exit(3);
        done += n;
    }
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "soak: cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    // Everyone may read and write the file, whatever the umask, so writers switched to another
    // user can open it too.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
}

QByteArray Fingerprint(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

qint64 MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Adds whole players until the size is reached, so the result can exceed it by part of the last
// section. The content depends on nothing but the player number and slot: player 13 has one round,
// dated 2004-02-14, with score 78 on "Course 170".
Roster MakeRoster(qsizetype bytes)
{
    Roster roster;
    roster.Bytes.reserve(bytes + 2048);
    char line[160];
    for (int k = 0; roster.Bytes.size() < bytes; ++k) {
        const QString name = QStringLiteral("Player %1").arg(k, 5, 10, QLatin1Char('0'));
        roster.Players.append(name);
        roster.Bytes += '[' + name.toLatin1() + "]\n";
        // The count cycles from 0 to 11, so players 0, 12, 24 and so on have no rounds and are the
        // ones listed in Roomy.
        const int rounds = k % 12;
        if (rounds == 0)
            roster.Roomy.append(name);
        for (int slot = 1; slot <= rounds; ++slot) {
            roster.Bytes.append(line, std::snprintf(line, sizeof line,
                                                    "Round%dDate=%04d-%02d-%02d\nRound%dScore=%d\n"
                                                    "Round%dCourse=Course %03d\n",
                                                    slot, 1990 + (k + slot) % 35, 1 + slot % 12,
                                                    1 + k % 28, slot, 66 + (k * 7 + slot) % 40,
                                                    slot, (k * 13 + slot) % 409));
        }
    }
    return roster;
}

QStringList SectionNames(const QByteArray& bytes)
{
    QStringList names;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        // A last line without a newline runs to the end of the bytes; the step past end then
        // finishes the loop.
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(at, end - at).trimmed();
        if (line.startsWith('[')) {
            // The last bracket closes the header, so "[A]B]" names the section "A]B". A line with
            // no closing bracket is skipped.
            const qsizetype close = line.lastIndexOf(']');
            if (close > 0)
                names.append(QString::fromUtf8(line.sliced(1, close - 1).trimmed()));
        }
        at = end + 1;
    }
    return names;
}

QString ShimPath()
{
    const QString shim = QFileInfo(QString::fromStdString(SelfPath())).absolutePath() +
                         QStringLiteral("/" LINKSMERE_SOAK_SHIM);
    if (!QFileInfo::exists(shim)) {
        std::fprintf(stderr, "soak: the fault shim %s is not built\n", qPrintable(shim));
        std::exit(2);
    }
    return shim;
}

QStringList TempFiles(const QString& path)
{
    const QFileInfo info(path);
    // The file name is escaped because its dot would otherwise match any character. For
    // Players.ini, ".Players.ini.aB3xYz" matches and ".Players.ini.lock" does not.
    const QRegularExpression pattern(QStringLiteral("^\\.") +
                                     QRegularExpression::escape(info.fileName()) +
                                     QStringLiteral("\\.(linksmere-)?[A-Za-z0-9]{6}$"));
    QStringList found;
    // The names start with a dot, so the listing would leave them out without the Hidden filter.
    const QStringList names =
        QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (pattern.match(name).hasMatch())
            found.append(info.absolutePath() + u'/' + name);
    }
    return found;
}

std::mt19937_64& Random()
{
    static std::mt19937_64 engine;
    return engine;
}

void TakeFilesAsSettled()
{
    Data::SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
}

void ReportSavesThenReady()
{
    // The hook is in place before "ready" goes out, so a driver that has read "ready" can wait for
    // the "saving" of a later save.
    Data::SetSaveFaultHook([](Data::SaveStep step) {
        if (step == Data::SaveStep::CreateTemp)
            Report("saving");
        return false;
    });
    Report("ready");
}

} // namespace Linksmere::Soak

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: linksmere_soak crash --kind KIND --dir DIR [--trials N] [--megabytes M]\n"
                 "                            [--seed S]\n"
                 "       linksmere_soak race --kind new-round|write-course --dir DIR\n"
                 "                           [--writers N] [--each R] [--trials T]\n"
                 "                           [--lock works|fails] [--seed S]\n"
                 "       linksmere_soak readfault --size small|large --dir DIR [--trials N]\n"
                 "                                [--megabytes M] [--seed S]\n"
                 "       linksmere_soak inplace --variant rewrite|append --size small|large\n"
                 "                              --dir DIR [--seconds S] [--megabytes M]\n"
                 "                              [--seed S]\n"
                 "KIND: new-player new-round delete-round delete-player write-course "
                 "delete-course\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Linksmere::Soak;
    QCoreApplication app(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    // readlink adds no terminating zero, so the length it returned sets the end of the path.
    SelfPath().assign(self, static_cast<std::size_t>(n));

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return Usage();
    const QString command = arguments.at(1);
    const Options options(arguments, 2);
    const auto seed = static_cast<std::uint64_t>(options.Number(QStringLiteral("seed"), 1));
    // Seeding repeats the sequence of random delays for a given seed, not the exact instant at
    // which a kill lands.
    Random().seed(seed);

    if (command == u"crash")
        return CrashCampaign(options);
    if (command == u"crash-writer")
        return CrashWriter(options);
    if (command == u"race")
        return RaceCampaign(options);
    if (command == u"race-writer")
        return RaceWriter(options);
    if (command == u"readfault")
        return ReadFaultCampaign(options);
    if (command == u"readfault-writer")
        return ReadFaultWriter(options);
    if (command == u"inplace")
        return InPlaceCampaign(options);
    if (command == u"inplace-writer")
        return InPlaceWriter(options);
    if (command == u"inplace-editor")
        return InPlaceEditor(options);
    if (command == u"history")
        return HistoryCampaign(options);
    if (command == u"history-writer")
        return HistoryWriter(options);
    return Usage();
}
