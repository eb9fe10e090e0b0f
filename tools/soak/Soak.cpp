/*
 * Runs the soak program's entry point and the helpers its campaigns share: option parsing,
 * starting writer processes, reading their output and handling test files. main records the path
 * of the running executable and seeds the shared random engine before it hands over to a campaign
 * or a writer, because Spawn starts that same path again. A driver calls Spawn, may wait for a
 * line with ReadUntilLine, and ends with Finish, which closes the pipe and reaps the process.
 * Setup failures end the program with status 2.
 */
#include "Soak.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Linksmere::Soak {
namespace {

// Set once by main before any command runs; Spawn and Unprivileged read it afterwards.
std::string& SelfPath()
{
    static std::string path;
    return path;
}

} // namespace

Options::Options(const QStringList& arguments, int from)
{
    for (int i = from; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (!a.startsWith(QStringLiteral("--")))
            continue;
        Names.append(a.mid(2));
        // A word starting with '-' is not taken as a value, so in "--kind --dir x" kind gets an
        // empty value and dir gets "x". Names and Values grow together, which lets one index serve
        // both.
        const bool hasValue = i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u'-');
        Values.append(hasValue ? arguments.at(++i) : QString());
    }
}

QString Options::Text(const QString& name, const QString& fallback) const
{
    // The last of repeated options wins. An option given without a value yields an empty string
    // here, not the fallback.
    const qsizetype i = Names.lastIndexOf(name);
    return i < 0 ? fallback : Values.at(i);
}

int Options::Number(const QString& name, int fallback) const
{
    bool ok = false;
    // A missing option, an empty value and text such as "12x" all fail to convert and give the
    // fallback.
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
    // Only root can switch users; anyone else gets the default RunAs, which keeps the current user
    // and program.
    if (::geteuid() != 0)
        return as;
    const passwd* nobody = ::getpwnam("nobody");
    as.Switch = true;
    as.Uid = nobody ? nobody->pw_uid : 65534;
    as.Gid = nobody ? nobody->pw_gid : 65534;
    const QString copy = directory + QStringLiteral("/linksmere_soak");
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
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

// The caller owns the returned process and pipe end, and must pass them to Finish to release both.
Child Spawn(const QStringList& arguments, const RunAs& as, int goFd)
{
    // Everything the child needs is prepared before fork.
    std::vector<std::string> storage;
    storage.push_back(as.Program.empty() ? SelfPath() : as.Program);
    for (const QString& a : arguments)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, since a growing vector could move the
    // strings they point into.
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::exit(2);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    // The child leaves through _exit, so it does not flush stdio buffers copied from the parent.
    // Status 126 means the user switch failed, 127 that the program could not be executed.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (goFd >= 0)
            ::dup2(goFd, 3);
        // Groups are dropped before the user, because after setuid the process no longer has the
        // right to change them.
        if (as.Switch &&
            (::setgroups(0, nullptr) != 0 || ::setgid(as.Gid) != 0 || ::setuid(as.Uid) != 0))
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    return {pid, out[0]};
}

namespace {

// Appends what the child wrote next; false at the end of its output.
bool ReadMore(int fd, std::string& seen)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error counts as the end of output, just like a closed pipe.
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

} // namespace

bool ReadUntilLine(const Child& child, const std::string& line, std::string& seen)
{
    // With the newline included, a line that has arrived only in part does not match yet.
    const std::string wanted = line + '\n';
    for (;;) {
        const std::size_t at = seen.find(wanted);
        if (at != std::string::npos && (at == 0 || seen[at - 1] == '\n'))
            return true;
        // A read may bring in bytes beyond the wanted line. They stay in seen, and Finish will not
        // return them again, so callers join the two.
        if (!ReadMore(child.Out, seen))
            return false;
    }
}

std::string Finish(Child& child, int& status)
{
    std::string seen;
    // Output is drained before waiting: a child blocked on a full pipe would never exit, and
    // waitpid would hang.
    while (ReadMore(child.Out, seen)) {
    }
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
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // SIGPIPE is ignored in main, so a vanished reader shows up here as a failed write and
        // ends the process with status 3.
        if (n <= 0)
            std::exit(3);
        done += n;
    }
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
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
    // Everyone may read and write the file, since writers may run as a different user from the one
    // that created it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
}

QByteArray Fingerprint(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QStringList TempFiles(const QString& path)
{
    const QFileInfo info(path);
    // For "Players.ini" this matches ".Players.ini.a1B2c3" but not ".Players.ini.bak"; escaping
    // keeps the dot in the name literal.
    const QRegularExpression pattern(QStringLiteral("^\\.") +
                                     QRegularExpression::escape(info.fileName()) +
                                     QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QStringList found;
    // Names with a leading dot are listed only when QDir::Hidden is given.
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
    // One engine per process, so the same seed and the same order of draws repeat a run.
    static std::mt19937_64 engine;
    return engine;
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
    // readlink adds no terminating null, so the length it returns sets the end of the path.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    SelfPath().assign(self, static_cast<std::size_t>(n));

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return Usage();
    const QString command = arguments.at(1);
    const Options options(arguments, 2);
    const auto seed = static_cast<std::uint64_t>(options.Number(QStringLiteral("seed"), 1));
    Random().seed(seed);

    if (command == u"crash")
        return CrashCampaign(options);
    // The two "-writer" commands are left out of the usage text; RaceCampaign starts race-writer
    // itself through Spawn.
    if (command == u"crash-writer")
        return CrashWriter(options);
    if (command == u"race")
        return RaceCampaign(options);
    if (command == u"race-writer")
        return RaceWriter(options);
    return Usage();
}
