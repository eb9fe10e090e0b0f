// The profile file service: what a read returns and what bytes a write leaves in the file.
#include "data/Profile.h"
#include "data/Seams.h"
#include "support/ProfileTesting.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Linksmere::Data;
using Linksmere::Testing::PutNumber;
using Linksmere::Testing::PutText;
using Linksmere::Testing::ReasonOf;

using Edits = std::vector<ProfileEdit>;
// Lets the QTest::addColumn<Edits> and QFETCH(Edits, ...) below carry whole lists of edits as
// table data. The macro specialises a template of Qt's, so it stands at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Edits)

namespace {

// Builds the file by hand, one 16-bit code unit at a time after the byte-order mark. A surrogate
// therefore goes through as it is, even a lone one, which a text encoder might replace. For Ł
// (U+0141) the bytes are 41 01 in little-endian order and 01 41 in big-endian order.
QByteArray Utf16(const QString& text, bool bigEndian = false)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const auto lo = static_cast<char>(c.unicode() & 0xFF);
        const auto hi = static_cast<char>(c.unicode() >> 8);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

QByteArray Utf16Be(const QString& text)
{
    return Utf16(text, true);
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N> QByteArray B(const char (&text)[N])
{
    // The size comes from the array type, less the literal's own terminator. A QByteArray made
    // from the pointer alone would stop at the first NUL: "[A]\nk=a\0b\n" has N = 11 and gives 10
    // bytes here, where the pointer alone would give 7.
    return QByteArray(text, N - 1);
}

// A file padded with NUL bytes after a crash of the system that wrote it.
QByteArray Padded(const QByteArray& text)
{
    // The callers pass text without a final line break, so the 64 NUL bytes belong to the last
    // line and not to a line of their own.
    return text + QByteArray(64, '\0');
}

// A lone high surrogate: no valid text holds one, but a UTF-16 file may.
const QString LoneSurrogate(QChar(0xD800));

// The bytes the POSIX calls take for a path. Callers use constData() of the temporary within one
// call, as the pointer is good only until that full expression ends.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The exit status of a process of its own that runs what is given; -1 when it did not exit.
int ExitOfChild(const std::function<int()>& run)
{
    // The child starts with a copy of everything, the hooks already set included, and what it
    // changes of its own (user, group, mask, hooks) does not come back to the test process.
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    // _exit leaves at once: the child neither returns into the test run nor runs the exit handlers
    // and destructors it shares with the parent, so it does not delete the parent's temporary
    // folder.
    if (child == 0)
        ::_exit(run());
    int status = 0;
    // A child killed by a signal has no exit status. It gives -1, which no exit code can equal,
    // since WEXITSTATUS lies between 0 and 255.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Checks the profile service against real files in a temporary folder, comparing the texts and
// numbers read, the exact bytes left after a write, and the state of the folder. QTest calls init
// before and cleanup after each test function and each of its data rows, and takes the rows from
// the function of the same name ending in _data. The hooks set through Seams.h are shared by the
// whole process: they stand in for the clock, the file times and the sleeping, make single steps
// of a read or save fail, or act as another program at that step. Most are lambdas holding
// references to a test's locals, so they must be off again before the next test. Tests that need
// another user, another mask or a death in the middle of a save run that part in a forked child
// and judge it by its exit status.
class TestProfile : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, emptied by init and deleted with this object. Deleting it
    // fails for anything left immutable or in an unwritable folder, hence the undoing in cleanup.
    QTemporaryDir Dir;
    // Players.ini inside Dir, set anew by init. The file itself need not exist: several tests
    // start without it.
    QString FilePath;

    // Writes as a foreign program would: in place, with neither the lock nor a temporary file, so
    // an existing file keeps its inode. The bytes are in the file once the QFile goes out of
    // scope. A failing QVERIFY marks the test as failed but returns only from this helper, not
    // from the test that called it.
    void WriteBytes(const QByteArray& bytes)
    {
        QFile f(FilePath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Gives the marker "<missing>" for a file that cannot be opened, so that it differs from an
    // empty one. The Write table uses the same marker for a file that is not there.
    QByteArray Bytes() const
    {
        QFile f(FilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Everything in the folder but the folder's lock file, which stays.
    // The file system's immutable flag of the file; false when it cannot be set.
    bool SetImmutable(bool on) const
    {
        // O_NONBLOCK matters because cleanup calls this on whatever a test left under the name.
        // Opening a FIFO for reading would otherwise wait for a writer, and OddFile leaves one
        // with no writer.
        const int fd = ::open(Native(FilePath).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        // The flags are read first and only the immutable bit is altered, so the file's other
        // flags go back as they were.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Not tried when the flags could not be read, as the zero in their place would then be
        // written as the file's flags. Setting the bit needs privilege, so for an ordinary user
        // the result is false and FailedWrite skips its row.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    // Lists hidden names too, because the temporary files of a save begin with a dot. Comparing
    // the result with Players.ini alone thus shows that a save, done or failed, left nothing
    // behind.
    QStringList DirEntries() const
    {
        QStringList entries =
            QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // The lock file is taken out because it stays in the folder between saves. Without this,
        // each comparison after a first write would find one name too many.
        entries.removeAll(QStringLiteral(".linksmere.lock"));
        return entries;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(Dir.isValid());
        // Removes the folder itself along with its content, so it has to be made again before a
        // test can use it.
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        FilePath = Dir.filePath(QStringLiteral("Players.ini"));
        SetSaveFaultHook(nullptr);
        SetReadFaultHook(nullptr);
        SetFreshnessSeams(nullptr, nullptr);
        // The files a test writes as another program are whole at once.
        SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
    }
    // Runs after a failed or skipped test as well, where the function returned before its own
    // undoing. Hooks still set would refer to locals that are gone. The immutable flag and the
    // folder's mode are undone last, since either would keep the next init from emptying the
    // folder.
    void cleanup()
    {
        SetSaveFaultHook(nullptr);
        SetReadFaultHook(nullptr);
        SetFreshnessSeams(nullptr, nullptr);
        SetWaitSeams(nullptr);
        SetImmutable(false);
        ::chmod(QFile::encodeName(Dir.path()).constData(), 0700);
    }

    // Each row gives a file, a section and key to look up, and the text expected. ReadSectionsRule
    // and ReadSectionRule take their rows from here too, so a row added here is checked through
    // all three ways of reading.
    void GetTextRule_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Passed as the default when reading, and so the sign that no entry was found. It differs
        // from the empty text, which is the proper result for a key with nothing after its equals
        // sign.
        const QString none = QStringLiteral("<default>");
        QTest::newRow("names match without regard to case")
            << QByteArray("[Pat Doe]\nRound1Date=2000-05-14\n") << "pat DOE"
            << "ROUND1DATE"
            << "2000-05-14";
        QTest::newRow("blanks around names and values ignored")
            << QByteArray("  [ Pat ]  \n\t Key \t=  some value \t\n") << " Pat\t"
            << " key "
            << "some value";
        QTest::newRow("quotation marks kept") << QByteArray("[A]\nK=\"quoted\"\n") << "A"
                                              << "K"
                                              << "\"quoted\"";
        QTest::newRow("empty value is a value") << QByteArray("[A]\nK=\n") << "A"
                                                << "K"
                                                << "";
        QTest::newRow("comment is no entry") << QByteArray("[A]\n ;K=1\n") << "A"
                                             << "K" << none;
        QTest::newRow("line without equals sign is no entry") << QByteArray("[A]\nK\n") << "A"
                                                              << "K" << none;
        QTest::newRow("first of duplicate sections wins")
            << QByteArray("[A]\nK=1\n[a]\nK=2\n") << "A"
            << "K"
            << "1";
        // The lookup stops at the first section of the name even when the key is not in it: the
        // later [A] has K=2, yet the default comes back.
        QTest::newRow("key only in a later duplicate section is not seen")
            << QByteArray("[A]\nX=1\n[A]\nK=2\n") << "A"
            << "K" << none;
        QTest::newRow("first of duplicate keys wins") << QByteArray("[A]\nK=1\nk=2\n") << "A"
                                                      << "K"
                                                      << "1";
        QTest::newRow("first of duplicate keys wins, another key between")
            << QByteArray("[A]\nK=1\nX=0\nk=2\n") << "A"
            << "K"
            << "1";
        // The name runs to the last closing bracket on the line and what follows is dropped:
        // "[a]b] trailing" is the section "a]b".
        QTest::newRow("header ends at its last bracket")
            << QByteArray("[a]b] trailing\nK=1\n") << "a]b"
            << "K"
            << "1";
        QTest::newRow("empty section name") << QByteArray("[]\nK=1\n") << ""
                                            << "K"
                                            << "1";
        // K=0 stands before any header and belongs to no section, so it neither answers the lookup
        // nor hides the K=1 under [A].
        QTest::newRow("bytes before the first section ignored")
            << QByteArray("K=0\n[A]\nK=1\n") << "A"
            << "K"
            << "1";
        QTest::newRow("value holding equals signs") << QByteArray("[A]\nK=a=b\n") << "A"
                                                    << "K"
                                                    << "a=b";
        QTest::newRow("CRLF lines") << QByteArray("[A]\r\nK=1\r\nL=2\r\n") << "A"
                                    << "L"
                                    << "2";
        QTest::newRow("CR lines") << QByteArray("[A]\rK=1\rL=2\r") << "A"
                                  << "L"
                                  << "2";
        QTest::newRow("last line without a break") << QByteArray("[A]\nK=1") << "A"
                                                   << "K"
                                                   << "1";
        // A lone E9 is not valid UTF-8, so these bytes read as Windows-1252: E9 is é and 80 is the
        // euro sign. 81 has no character there and comes back as the control character U+0081
        // instead of being lost.
        QTest::newRow("Windows-1252 file")
            << QByteArray("[Caf\xe9]\nK=\x80 and \x81\n") << QString::fromUtf8("café") << "K"
            << QString::fromUtf8("€ and \u0081");
        // As the Windows profile functions read them: a NUL ends a name, key or value, and a
        // 0x1A that ends the file ends it.
        QTest::newRow("NUL ends a value") << B("[A]\nk=a\0b\n") << "A"
                                          << "k"
                                          << "a";
        QTest::newRow("NUL padding without a final break")
            << Padded("[Pine Hollow]\r\nSlope=113\r\nRating=715") << "Pine Hollow"
            << "Rating"
            << "715";
        // The NUL cuts the key short but not the line: the key is "Round1Score", the x after the
        // NUL is dropped, and the value is still what follows the equals sign.
        QTest::newRow("NUL ends a key") << B("[P]\nRound1Score\0x=92\n") << "P"
                                        << "Round1Score"
                                        << "92";
        QTest::newRow("NUL ends a section name") << B("[Pat\0 Doe]\nK=1\n") << "Pat"
                                                 << "K"
                                                 << "1";
        QTest::newRow("DOS end-of-file mark") << QByteArray("[A]\nK=720\x1a") << "A"
                                              << "K"
                                              << "720";
        // Only a 0x1A that is the last byte of the file counts as the end mark. Here more lines
        // follow, so it stays part of the value.
        QTest::newRow("0x1A before the end is text") << QByteArray("[A]\nK=7\x1a\nX=1\n") << "A"
                                                     << "K"
                                                     << "7\x1a";
        // One invalid byte elsewhere does not turn the whole file into Windows-1252. If it did,
        // the two UTF-8 bytes of each letter of Łódź would read as two characters.
        QTest::newRow("UTF-8 file with one stray byte")
            << QByteArray("[Zoë]\nK=Łódź\nX=\xff\n") << QString::fromUtf8("ZOË") << "K"
            << QString::fromUtf8("Łódź");
        // Both readings occur within one value: the lone E9 becomes é as in Windows-1252, while
        // the two bytes of ë later in it are read as UTF-8. The choice is therefore not made once
        // per file, nor per line.
        QTest::newRow("stray byte reads as Windows-1252 beside UTF-8")
            << QByteArray("[Zoë]\nK=caf\xe9 Zoë\n") << QString::fromUtf8("Zoë") << "K"
            << QString::fromUtf8("café Zoë");
        // At the start of a file these three bytes are a byte-order mark, but inside a name they
        // are a character like any other. The two headers look alike on screen and are still two
        // sections, and the lookup must reach the second.
        QTest::newRow("U+FEFF inside a name is part of it")
            << QByteArray("[Pat]\nK=1\n[Pat\xef\xbb\xbf]\nK=2\n")
            << QString::fromUtf8("Pat\xef\xbb\xbf") << "K"
            << "2";
        QTest::newRow("UTF-16BE with byte-order mark")
            << Utf16Be(QString::fromUtf8("[Pat]\r\nK=Łódź\r\n")) << "pat"
            << "K" << QString::fromUtf8("Łódź");
        QTest::newRow("UTF-8 file") << QByteArray("[Café]\nK=Łódź\n") << QString::fromUtf8("CAFÉ")
                                    << "k" << QString::fromUtf8("Łódź");
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xef\xbb\xbf[A]\nK=1\n") << "A"
                                               << "K"
                                               << "1";
        QTest::newRow("UTF-16LE byte-order mark")
            << Utf16(QString::fromUtf8("[A]\r\nK=Łódź\r\n")) << "A"
            << "K" << QString::fromUtf8("Łódź");
        QTest::newRow("long value not cut")
            << QByteArray("[A]\nK=" + QByteArray(5000, 'x') + "\n") << "A"
            << "K" << QString(5000, u'x');
        QTest::newRow("missing section") << QByteArray("[A]\nK=1\n") << "B"
                                         << "K" << none;
        QTest::newRow("non-ASCII key matches without regard to case")
            << QByteArray("[A]\nSt\xc3\xa4rke=5\n") << "A" << QString::fromUtf8("STÄRKE") << "5";
        // U+212A KELVIN SIGN folds to an ASCII k.
        QTest::newRow("a name of other letters that folds to ASCII")
            << QByteArray("[\xe2\x84\xaaim]\nK=1\n") << "KIM"
            << "K"
            << "1";
        // The folding has to work from both sides: here the name asked for holds the Kelvin sign
        // and the file has the plain letter.
        QTest::newRow("an ASCII name looked up by one that folds to it")
            << QByteArray("[Kim]\nK=1\n") << QString::fromUtf8("\u212Aim") << "K"
            << "1";
        // Both names have 6001 characters and differ in the one at the centre. A comparison that
        // looked at the length and the ends alone would take the first section and give 1; the
        // second is the one asked for.
        QTest::newRow("long names that differ only in their middle")
            << QByteArray("[" + QByteArray(3000, 'a') + "B" + QByteArray(3000, 'a') + "]\nK=1\n[" +
                          QByteArray(3000, 'a') + "C" + QByteArray(3000, 'a') + "]\nK=2\n")
            << QString(3000, u'A') + u'c' + QString(3000, u'A') << "K"
            << "2";
    }
    void GetTextRule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        WriteBytes(file);
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetText(section, key, QStringLiteral("<default>")), expected);
    }

    // A list of records read in one pass reads each section as GetText reads its name.
    void ReadSectionsRule_data() { GetTextRule_data(); }
    // Compares each record with GetText for its name, not with the lines under its own header. For
    // "[A]\nK=1\n[a]\nK=2\n" there are two records, named A and a, and both have K = 1, because
    // the first section of a name answers for all of that name.
    void ReadSectionsRule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        WriteBytes(file);
        const ProfileFile ini(FilePath);
        const QString none = QStringLiteral("<default>");
        // X is asked for beside the row's own key, as several rows have it in some section and
        // others lack it. One list thus mixes found and missing keys.
        const QStringList keys{key, QStringLiteral("X")};
        const std::vector<ProfileFile::SectionTexts> records = ini.ReadSections(keys, none);
        const QStringList names = ini.ListSections();
        // The counts are checked before the loop, so a list that came out too short fails here and
        // is not indexed past its end.
        QCOMPARE(static_cast<qsizetype>(records.size()), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const ProfileFile::SectionTexts& record = records[static_cast<std::size_t>(i)];
            QCOMPARE(record.Name, names[i]);
            QCOMPARE(record.Texts.size(), keys.size());
            for (qsizetype k = 0; k < keys.size(); ++k)
                QCOMPARE(record.Texts[k], ini.GetText(names[i], keys[k], none));
        }
    }

    // A record read, in a pass over the file or not, reads each of its keys as GetText does,
    // a key named twice (in other letter case too), keys out of the file's order and one the
    // section lacks included.
    void ReadSectionRule_data() { GetTextRule_data(); }
    void ReadSectionRule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        WriteBytes(file);
        const ProfileFile reference(FilePath);
        const QString none = QStringLiteral("<default>");
        // In rows whose key is K this asks for K four times. Each place in the list must get its
        // own answer, so a reader that fills a slot once and moves on fails here, as does one that
        // relies on the order of the file.
        const QStringList keys{QStringLiteral("X"), key, key.toUpper(),
                               QStringLiteral("K"), key, QStringLiteral("Absent")};
        const ProfileFile::KeyList list(keys);
        for (const bool inPass : {false, true}) {
            // Read first, by an object of its own: a pass reads a section no read parsed before.
            const ProfileFile ini(FilePath);
            // Declared after ini, so the pass ends before the object it reads is destroyed. It
            // spans both reads below when the loop's second round switches it on.
            std::optional<ProfileFile::OnePass> pass;
            if (inPass)
                pass.emplace(ini);
            // The UTF-8 form takes no default text: a missing key gives an empty string, the same
            // as an empty value. That is why it is compared below with GetText given an empty
            // default, while ReadSection is compared with the marker.
            const std::vector<std::string> utf8 = ini.ReadSectionUtf8(section, list);
            const QStringList texts = ini.ReadSection(section, list, none);
            QCOMPARE(texts.size(), keys.size());
            QCOMPARE(static_cast<qsizetype>(utf8.size()), keys.size());
            for (qsizetype k = 0; k < keys.size(); ++k) {
                QCOMPARE(texts[k], reference.GetText(section, keys[k], none));
                QCOMPARE(utf8[static_cast<std::size_t>(k)],
                         reference.GetText(section, keys[k], QString()).toStdString());
            }
        }
    }

    // The default passed by the test is 99, so a row expecting 99 says that its text is not taken
    // as a number at all.
    void GetNumberRule_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("72") << 72;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("hex") << QByteArray("0x1F") << 31;
        // The hexadecimal digits fill all 32 bits of the int, and FFFFFFFF read as two's
        // complement is -1. It is not refused as out of range.
        QTest::newRow("hex wraps") << QByteArray("$FFFFFFFF") << -1;
        // The text must be a number as a whole: "72.0" gives the default and not the 72 it begins
        // with.
        QTest::newRow("decimal point") << QByteArray("72.0") << 99;
        QTest::newRow("letters") << QByteArray("seventy") << 99;
        // GetText treats an empty value as a value, but it holds no number, so here the default
        // applies.
        QTest::newRow("empty") << QByteArray("") << 99;
        // Blanks around a stored value are not part of it.
        QTest::newRow("blank after the number") << QByteArray("72 ") << 72;
    }
    void GetNumberRule()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        WriteBytes("[A]\nK=" + value + "\n");
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetNumber(QStringLiteral("A"), QStringLiteral("K"), 99), expected);
    }

    void ListSectionsRule_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every header in file order, duplicates too")
            << QByteArray("; c\n[B]\nK=1\n[a]\n[A]\n") << QStringList{"B", "a", "A"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("NUL ends a section name")
            << B("[Pat\0 Doe]\n[B\0]\n") << QStringList{"Pat", "B"};
        // Without a closing bracket the line starts no section, so B is missing from the list
        // instead of appearing with a name that runs to the end of the line.
        QTest::newRow("bracket line without a close is no header")
            << QByteArray("[A]\n[B\n") << QStringList{"A"};
        // 2000 long names, generated with the file so that list and file agree. A fixed buffer for
        // the names would cut the list short.
        QStringList many;
        QByteArray file;
        for (int i = 0; i < 2000; ++i) {
            const QString name = QStringLiteral("Player number %1 with a long name").arg(i);
            many.append(name);
            file += '[' + name.toUtf8() + "]\n";
        }
        QTest::newRow("no limit on the list") << file << many;
    }
    void ListSectionsRule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        WriteBytes(file);
        QCOMPARE(ProfileFile(FilePath).ListSections(), expected);
    }

    void ListSectionsOfMissingFile()
    {
        QCOMPARE(ProfileFile(FilePath).ListSections(), QStringList{});
    }

    // Each row gives the file before, the edits, and the exact bytes after. Write applies the
    // edits once as a single batch and once one by one, so the expected bytes have to hold for
    // both. Literals with letters such as Ł stand for their UTF-8 bytes, and escapes such as \xe9
    // for single Windows-1252 bytes.
    void Write_data()
    {
        QTest::addColumn<QByteArray>("file"); // "<missing>" for no file
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QByteArray>("expected");

        using E = ProfileEdit;
        QTest::newRow("first write creates the file")
            << QByteArray("<missing>") << Edits{E::Put("A", "K", "V")} << QByteArray("[A]\nK=V\n");
        // Only the value's own characters are replaced: the blanks around the equals sign stay,
        // and so does the file's spelling K, though the edit names the key k in section a.
        QTest::newRow("value replaced, spacing and comments kept")
            << QByteArray("; top\n[A]\n; note\nK = old\nX=1\n") << Edits{E::Put("a", "k", "new")}
            << QByteArray("; top\n[A]\n; note\nK = new\nX=1\n");
        // The new line goes directly after the section's last entry and not before the next
        // header, so the blank line and the comment about B stay with B.
        QTest::newRow("new key follows the last key of its section")
            << QByteArray("[A]\nK=1\n\n; about B\n[B]\nJ=2\n") << Edits{E::Put("A", "N", "3")}
            << QByteArray("[A]\nK=1\nN=3\n\n; about B\n[B]\nJ=2\n");
        QTest::newRow("new key in an empty section")
            << QByteArray("[A]\n[B]\n") << Edits{E::Put("A", "K", "1")}
            << QByteArray("[A]\nK=1\n[B]\n");
        QTest::newRow("new key in a last section without a break")
            << QByteArray("[A]") << Edits{E::Put("A", "K", "1")} << QByteArray("[A]\nK=1\n");
        QTest::newRow("new section appended at the end")
            << QByteArray("[A]\nK=1") << Edits{E::Put("B", "J", "2")}
            << QByteArray("[A]\nK=1\n[B]\nJ=2\n");
        QTest::newRow("blanks around names passed in are dropped")
            << QByteArray("<missing>") << Edits{E::Put(" A\t", " K ", "v")}
            << QByteArray("[A]\nK=v\n");
        QTest::newRow("CRLF kept")
            << QByteArray("[A]\r\nK=1\r\n") << Edits{E::Put("A", "N", "2"), E::Put("B", "M", "3")}
            << QByteArray("[A]\r\nK=1\r\nN=2\r\n[B]\r\nM=3\r\n");
        QTest::newRow("CR kept") << QByteArray("[A]\rK=1\r") << Edits{E::Put("A", "N", "2")}
                                 << QByteArray("[A]\rK=1\rN=2\r");
        QTest::newRow("empty section kept after its last key is removed")
            << QByteArray("[A]\nK=1\n[B]\n") << Edits{E::RemoveKey("A", "K")}
            << QByteArray("[A]\n[B]\n");
        // A batch may write and remove the same key. The section made for it remains, which leaves
        // just the header.
        QTest::newRow("placeholder written and removed leaves an empty section")
            << QByteArray("<missing>")
            << Edits{E::Put("Pat", "Dummy", "Dummy"), E::RemoveKey("Pat", "Dummy")}
            << QByteArray("[Pat]\n");
        QTest::newRow("section removed with its lines")
            << QByteArray("[A]\nK=1\n;c\n[B]\nJ=2\n") << Edits{E::RemoveSection("a")}
            << QByteArray("[B]\nJ=2\n");
        QTest::newRow("every section of the name removed")
            << QByteArray("[A]\nK=1\n[B]\n[a]\nK=2\n") << Edits{E::RemoveSection("A")}
            << QByteArray("[B]\n");
        // RemoveKey does not create the section Z it fails to find, and the missing final line
        // break is not supplied. With nothing to change, the bytes stay the same.
        QTest::newRow("removing a missing key changes nothing")
            << QByteArray("[A]\r\nK=1") << Edits{E::RemoveKey("A", "X"), E::RemoveKey("Z", "K")}
            << QByteArray("[A]\r\nK=1");
        QTest::newRow("existing section kept as it is")
            << QByteArray("[Pat]\nRound1Date=2000-05-14\n") << Edits{E::EnsureSection("PAT")}
            << QByteArray("[Pat]\nRound1Date=2000-05-14\n");
        // é fits Windows-1252 and the file is in that encoding, so the new value is written as E9
        // 74 E9 and matches the header's byte.
        QTest::newRow("Windows-1252 written back")
            << QByteArray("[Caf\xe9]\nK=1\n") << Edits{E::Put("Café", "K", "été")}
            << QByteArray("[Caf\xe9]\nK=\xe9t\xe9\n");
        // Ł and ź have no place in Windows-1252. The new value goes in as UTF-8 as a whole while
        // the header keeps its E9, so the file then holds both, which the reader handles as in the
        // stray-byte rows of GetTextRule_data.
        QTest::newRow("Windows-1252 file takes a character that does not fit as UTF-8")
            << QByteArray("[Caf\xe9]\nK=1\n") << Edits{E::Put("Café", "K", "Łódź")}
            << QByteArray("[Caf\xe9]\nK=Łódź\n");
        QTest::newRow("UTF-8 byte-order mark kept")
            << QByteArray("\xef\xbb\xbf[A]\nK=1\n") << Edits{E::Put("A", "K", "é")}
            << QByteArray("\xef\xbb\xbf[A]\nK=é\n");
        QTest::newRow("UTF-16LE kept") << Utf16("[A]\r\nK=1\r\n") << Edits{E::Put("A", "K", "Ł")}
                                       << Utf16(QString::fromUtf8("[A]\r\nK=Ł\r\n"));
        QTest::newRow("bytes before the first section kept")
            << QByteArray("junk line\n\n[A]\n") << Edits{E::Put("A", "K", "1")}
            << QByteArray("junk line\n\n[A]\nK=1\n");

        // A file whose last line has no line break: nothing is glued onto that line.
        QTest::newRow("no final break: sections changed in turn")
            << QByteArray("[A]\nk=1")
            << Edits{E::Put("A", "k", "1"), E::Put("B", "x", "1"), E::Put("A", "y", "2")}
            << QByteArray("[A]\nk=1\ny=2\n[B]\nx=1\n");
        // Lee is added first and ends up last: the rounds for Pat go behind Pat's own last key, in
        // the order of the edits, and push the new section down.
        QTest::newRow("no final break: round after a new player")
            << QByteArray("[Pat]\nRound1Date=2000-01-01\nRound1Score=90\nRound1Course=Pine")
            << Edits{E::EnsureSection("Lee"), E::Put("Pat", "Round2Date", "2001-02-03"),
                     E::Put("Pat", "Round2Score", "88"), E::Put("Pat", "Round2Course", "Lake")}
            << QByteArray("[Pat]\nRound1Date=2000-01-01\nRound1Score=90\nRound1Course=Pine\n"
                          "Round2Date=2001-02-03\nRound2Score=88\nRound2Course=Lake\n[Lee]\n");
        QTest::newRow("no final break: header-only last section")
            << QByteArray("[Kim]\nRound1Date=2000-01-01\n[Pat]")
            << Edits{E::EnsureSection("Lee"), E::Put("Pat", "Round1Date", "2001-02-03")}
            << QByteArray("[Kim]\nRound1Date=2000-01-01\n[Pat]\nRound1Date=2001-02-03\n[Lee]\n");
        // HandDif already has the value 40 and keeps its place. The two new keys follow it in the
        // order they were put.
        QTest::newRow("no final break: settings written at exit")
            << QByteArray("[RoundColumn]\nHandDif=40")
            << Edits{E::Put("RoundColumn", "Date", "70"), E::Put("RoundColumn", "Score", "34"),
                     E::Put("RoundColumn", "HandDif", "40")}
            << QByteArray("[RoundColumn]\nHandDif=40\nDate=70\nScore=34\n");
        QTest::newRow("no final break: CRLF file")
            << QByteArray("[A]\r\nK=1") << Edits{E::Put("B", "M", "3"), E::Put("A", "N", "2")}
            << QByteArray("[A]\r\nK=1\r\nN=2\r\n[B]\r\nM=3\r\n");
        // Both sections named A go, the later [a] included. In C, Y is added behind X and X is
        // then removed, which leaves Y=2 with a line break although X=1, the last line of the
        // file, had none.
        QTest::newRow("no final break: removals and additions together")
            << QByteArray("[A]\nK=1\n[B]\nJ=1\n[a]\nK=2\n[C]\nX=1")
            << Edits{E::RemoveSection("A"), E::Put("C", "Y", "2"), E::Put("B", "Z", "3"),
                     E::RemoveKey("C", "X")}
            << QByteArray("[B]\nJ=1\nZ=3\n[C]\nY=2\n");
        // The file mixes line breaks. The new line copies the LF of k=1, the line it follows, and
        // not the CR that ends the header.
        QTest::newRow("new line ends like the line before it")
            << QByteArray("[a]\rk=1\n\n; note\n") << Edits{E::Put("a", "j", "2")}
            << QByteArray("[a]\rk=1\nj=2\n\n; note\n");
        QTest::newRow("name holding U+FEFF removed alone")
            << QByteArray("[Pat]\nK=1\n[Pat\xef\xbb\xbf]\nK=2\n") << Edits{E::RemoveSection("Pat")}
            << QByteArray("[Pat\xef\xbb\xbf]\nK=2\n");
        // All three K lines of A go, whatever their case. The K in B stays, and L lands behind J,
        // the last entry left.
        QTest::newRow("every duplicate of a key removed")
            << QByteArray("[A]\nK=1\nJ=0\nk=2\nK=3\n[B]\nK=4\n")
            << Edits{E::RemoveKey("A", "K"), E::Put("A", "L", "5")}
            << QByteArray("[A]\nJ=0\nL=5\n[B]\nK=4\n");

        // The rest of a line after a NUL, and a DOS end-of-file mark, stay as they are.
        QTest::newRow("NUL padding kept when the value changes")
            << Padded("[Pine Hollow]\r\nSlope=113\r\nRating=715")
            << Edits{E::Put("Pine Hollow", "Rating", "720")}
            << Padded("[Pine Hollow]\r\nSlope=113\r\nRating=720");
        // The NUL bytes are part of the K=1 line, so the break and the new key go after all 64 of
        // them. Nothing is put between the value and its padding.
        QTest::newRow("NUL padding kept when a key follows it")
            << Padded("[A]\r\nK=1") << Edits{E::Put("A", "N", "2")}
            << Padded("[A]\r\nK=1") + "\r\nN=2\r\n";
        QTest::newRow("rest of a line after a NUL kept")
            << B("[A]\nk=a\0b\nj=1\n") << Edits{E::Put("A", "k", "c")} << B("[A]\nk=c\0b\nj=1\n");
        // The mark ends the file only as its last byte, so new lines go in front of it. Had [B]
        // been appended behind it, the mark would have become part of the value of K.
        QTest::newRow("end-of-file mark stays at the end")
            << QByteArray("[A]\nK=720\x1a") << Edits{E::Put("A", "K", "721"), E::Put("B", "J", "1")}
            << QByteArray("[A]\nK=721\n[B]\nJ=1\n\x1a");
        QTest::newRow("end-of-file mark after a byte-order mark")
            << QByteArray("\xef\xbb\xbf[A]\nK=1\n\x1a") << Edits{E::Put("A", "K", "2")}
            << QByteArray("\xef\xbb\xbf[A]\nK=2\n\x1a");

        // Lines a write does not touch go back byte for byte, whatever they hold.
        QTest::newRow("UTF-8 file with one stray byte stays UTF-8")
            << QByteArray("[Zoë]\nK=1\n[B\xff]\n") << Edits{E::Put("Zoë", "K", "ë")}
            << QByteArray("[Zoë]\nK=ë\n[B\xff]\n");
        QTest::newRow("mixed file keeps each line's bytes")
            << QByteArray("[Caf\xe9]\nK=1\n[Zoë]\nK=2\n") << Edits{E::Put("Café", "K", "é")}
            << QByteArray("[Caf\xe9]\nK=é\n[Zoë]\nK=2\n");
        // In Windows-1252 the text Ã© is the bytes C3 A9, which are also the UTF-8 form of é, so
        // the value would read back as é. Written as UTF-8 it takes C3 83 C2 A9 and reads back as
        // it was put.
        QTest::newRow("Windows-1252 text that would read as UTF-8 goes in as UTF-8")
            << QByteArray("[Caf\xe9]\n") << Edits{E::Put("Café", "K", "Ã©")}
            << QByteArray("[Caf\xe9]\nK=Ã©\n");
        // The file has an odd number of bytes. The final Z is half a code unit and no text, so the
        // new line goes in before it and the byte stays last.
        QTest::newRow("UTF-16LE odd byte and lone surrogate kept")
            << Utf16("[A]\r\nK=" + LoneSurrogate + "x\r\n") + 'Z' << Edits{E::Put("A", "N", "1")}
            << Utf16("[A]\r\nK=" + LoneSurrogate + "x\r\nN=1\r\n") + 'Z';
        // The file starts with FF FE twice. Only the first pair is the mark; the second is a
        // character of the comment line and must not be dropped as a mark when the file is written
        // back.
        QTest::newRow("UTF-16LE byte-order mark character after the mark kept")
            << Utf16(QString(QChar(0xFEFF)) + "; note\r\n[A]\r\n") << Edits{E::Put("A", "K", "1")}
            << Utf16(QString(QChar(0xFEFF)) + "; note\r\n[A]\r\nK=1\r\n");
        // The clef lies beyond U+FFFF and takes two code units, D834 and DD1E. Each unit is
        // swapped to big-endian order on its own and the high one stays first.
        QTest::newRow("UTF-16BE kept")
            << Utf16Be("[A]\r\nK=1\r\n") << Edits{E::Put("A", "K", "Ł"), E::Put("𝄞", "K", "2")}
            << Utf16Be(QString::fromUtf8("[A]\r\nK=Ł\r\n[𝄞]\r\nK=2\r\n"));
    }
    void Write()
    {
        QFETCH(QByteArray, file);
        QFETCH(Edits, edits);
        QFETCH(QByteArray, expected);
        if (file != "<missing>")
            WriteBytes(file);
        ProfileFile ini(FilePath);
        ini.Apply(edits);
        QCOMPARE(Bytes(), expected);
        // The same object and a fresh one both read what was written.
        const ProfileFile other(FilePath);
        QCOMPARE(ini.ListSections(), other.ListSections());
        // The save goes through a temporary file in the same folder, and by now it has to be gone.
        QCOMPARE(DirEntries(), QStringList{"Players.ini"});
        for (const ProfileEdit& e : edits) {
            if (e.What == ProfileEdit::Kind::Put)
                QCOMPARE(other.GetText(e.Section, e.Key, "<none>"),
                         ini.GetText(e.Section, e.Key, "<none>"));
        }

        // The same edits one write at a time, through the parsed copy each write leaves.
        QFile::remove(FilePath);
        if (file != "<missing>")
            WriteBytes(file);
        ProfileFile stepwise(FilePath);
        // Each edit is a save of its own through one object. From the second on, it works on what
        // the object kept from the save before, so an error in that kept state shows up as wrong
        // bytes here, though the batch above was right.
        for (const ProfileEdit& e : edits)
            stepwise.Apply({e});
        QCOMPARE(Bytes(), expected);
    }

    void ReadSeesWriteAtOnce()
    {
        ProfileFile ini(FilePath);
        PutText(ini, "A", "K", "1");
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        PutNumber(ini, "A", "K", -12);
        QCOMPARE(ini.GetNumber("A", "K", 0), -12);
        QCOMPARE(Bytes(), QByteArray("[A]\nK=-12\n"));
    }

    void OtherWriterSeenAtNextRead()
    {
        WriteBytes("[A]\nK=1\n");
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));

        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(FilePath).constData(), &before), 0);
        {
            // Same size, same inode, the modification time put back: only the content differs.
            QFile f(FilePath);
            // ReadWrite does not truncate, and the new text has the 8 bytes of the old, so size
            // and inode stay the same.
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("[A]\nK=2\n");
        }
        // The order is access time, then modification time. The change time cannot be set this
        // way: the system moves it to the present with this very call.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(FilePath).constData(), times, 0), 0);
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("2"));

        // A change by another writer is also kept when this object writes next.
        ProfileFile writer(FilePath);
        PutText(writer, "A", "L", "3");
        // This object parses the file before the other one adds section B, then writes from that
        // older state. Its save has to take in [B] first; writing its own copy back would lose
        // M=4.
        ProfileFile stale(FilePath);
        QCOMPARE(stale.GetText("A", "K", ""), QStringLiteral("2"));
        PutText(writer, "B", "M", "4");
        PutText(stale, "C", "N", "5");
        QCOMPARE(Bytes(), QByteArray("[A]\nK=2\nL=3\n[B]\nM=4\n[C]\nN=5\n"));
    }

    // Another program may rewrite the file within one tick of the file system's clock, so
    // that not even the change time moves. A read soon after the file's last change therefore
    // compares content; one long after it trusts the stamp and does not open the file. A file
    // large enough to be mapped is rewritten with its lines moved, since the mapping itself
    // shows the new bytes.
    void Freshness_data()
    {
        QTest::addColumn<long>("nanoseconds"); // of the stamp's times; 0 for a coarse file system
        QTest::addColumn<int>("readAfterMs");  // time from the last change to the first read
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<bool>("compared");
        // The stamp carries a fraction of a second, so the file system's clock is fine. Reading 5
        // ms after the change is still close enough for a second write to share the stamp, so the
        // content is compared.
        QTest::newRow("fine stamps, read at once") << 250000000L << 5 << false << true;
        QTest::newRow("fine stamps, read a second later") << 250000000L << 1000 << false << false;
        // With times in whole seconds, a write up to a second later can still show the same stamp.
        // One second is therefore too soon to trust it here, though it is enough for fine stamps;
        // three seconds are enough.
        QTest::newRow("whole-second stamps, read a second later") << 0L << 1000 << false << true;
        QTest::newRow("whole-second stamps, read later") << 0L << 3000 << false << false;
        QTest::newRow("mapped, fine stamps, read at once") << 250000000L << 5 << true << true;
        QTest::newRow("mapped, whole-second stamps, read a second later")
            << 0L << 1000 << true << true;
    }
    void Freshness()
    {
        QFETCH(long, nanoseconds);
        QFETCH(int, readAfterMs);
        QFETCH(bool, mapped);
        QFETCH(bool, compared);
        // 300 << 10 is 307200 bytes, put in a section of its own behind A so that the short
        // records under test stay at the start of the file.
        const QByteArray padding =
            mapped ? "[Z]\nP=" + QByteArray(300 << 10, 'p') + "\n" : QByteArray();
        WriteBytes("[A]\nK=1\nL=2\n" + padding);
        // Every stat reports the same times, as when two writes fall into one clock tick.
        const timespec changed{1700000000, nanoseconds};
        timespec now = changed;
        // Adds the delay and carries full seconds over: 1000 ms adds nothing to the nanoseconds
        // and 1 to the seconds, while 5 ms on 250000000 gives 255000000 and no carry.
        now.tv_nsec += static_cast<long>(readAfterMs % 1000) * 1000000L;
        now.tv_sec += readAfterMs / 1000 + now.tv_nsec / 1000000000L;
        now.tv_nsec %= 1000000000L;
        SetFreshnessSeams([&] { return now; },
                          [&](struct stat& st) { st.st_mtim = st.st_ctim = changed; });
        int opens = 0;
        SetReadFaultHook([&](ReadStep step) {
            // Counts how often the file is opened for reading. Returning 0 injects no fault, so
            // the read itself goes on as usual.
            opens += step == ReadStep::Open ? 1 : 0;
            return 0;
        });
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        {
            // Both texts have 12 bytes, but the lines have changed places. Where the old parse saw
            // the value of K there is now the 3 of L, so new bytes read through old positions
            // would give 3, which matches neither expected result.
            QFile f(FilePath); // in place: same inode, same size
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("[A]\nL=3\nK=4\n");
        }
        // Forgets the open of the first read, so that the count tells about the second read alone.
        opens = 0;
        QCOMPARE(ini.GetText("A", "K", ""), QString::fromLatin1(compared ? "4" : "1"));
        QCOMPARE(opens, compared ? 1 : 0);
    }

    // This program's own write needs no read to be known, however recent it is, when the
    // rename gave it a change time of its own; where the file system's times cannot tell a
    // write right after the rename from none (every time alike), the next read compares the
    // content once.
    void OwnWriteNotReadBack_data()
    {
        QTest::addColumn<bool>("timesAlike");
        QTest::newRow("the rename moves the change time") << false;
        QTest::newRow("every time alike") << true;
    }
    // In the row with equal times the clock stands three seconds after the stamp, which Freshness
    // shows to be late enough for a whole-second stamp after a read. One open is expected all the
    // same, since the times cannot show that nothing was written after the rename.
    void OwnWriteNotReadBack()
    {
        QFETCH(bool, timesAlike);
        // Every write and the rename within one tick of a clock of whole seconds, read later.
        const timespec changed{1700000000, 0};
        const timespec later{1700000003, 0};
        if (timesAlike)
            SetFreshnessSeams([&] { return later; },
                              [&](struct stat& st) { st.st_mtim = st.st_ctim = changed; });
        int opens = 0;
        SetReadFaultHook([&](ReadStep step) {
            opens += step == ReadStep::Open ? 1 : 0;
            return 0;
        });
        ProfileFile ini(FilePath);
        PutText(ini, "A", "K", "1");
        // The write itself opens the file, and those opens do not count.
        opens = 0;
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        // A second read after the first. The total below is still at most 1, so one comparison
        // settles the matter for later reads.
        QCOMPARE(ini.ListSections(), QStringList{"A"});
        QCOMPARE(opens, timesAlike ? 1 : 0);
    }

    // A record read checks the file once, however many keys it reads.
    void SnapshotChecksOnce()
    {
        WriteBytes("[A]\nK=1\nL=2\n");
        const ProfileFile ini(FilePath);
        int opens = 0;
        SetReadFaultHook([&](ReadStep step) {
            opens += step == ReadStep::Open ? 1 : 0;
            return 0;
        });
        // Building the snapshot is what checks the file, hence the one open before anything is
        // read. While it lives, reads through ini are answered from that version.
        const ProfileFile::Snapshot snapshot(ini);
        QCOMPARE(opens, 1);
        // The new content changes K and drops L. Both are still read below with their old values,
        // so neither read went back to the file.
        WriteBytes("[A]\nK=3\n");
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        QCOMPARE(ini.GetText("A", "L", ""), QStringLiteral("2"));
        QCOMPARE(opens, 1);
    }

    void TwoProcessesLoseNoRecord()
    {
        WriteBytes("[A]\n");
        constexpr int writes = 25;
        // From here two processes run the same loop on the same file, each with its own
        // ProfileFile and its own section. Each of the 50 saves replaces the whole file, so one
        // made from an outdated read would wipe out records of the other process.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        const char* who = child == 0 ? "child" : "parent";
        {
            ProfileFile ini(FilePath);
            for (int i = 0; i < writes; ++i)
                PutNumber(ini, QString::fromLatin1(who), QStringLiteral("K%1").arg(i), i);
        }
        if (child == 0)
            ::_exit(0);
        int status = 0;
        // The parent waits for the child's last save before reading. The default of -1 below
        // cannot equal any i, so a lost record shows as a failed comparison.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        const ProfileFile ini(FilePath);
        for (int i = 0; i < writes; ++i) {
            QCOMPARE(ini.GetNumber("parent", QStringLiteral("K%1").arg(i), -1), i);
            QCOMPARE(ini.GetNumber("child", QStringLiteral("K%1").arg(i), -1), i);
        }
    }

    void FailedWrite_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "file"
                                        << "Permission denied";
        QTest::newRow("unwritable directory") << "directory"
                                              << "Permission denied";
        QTest::newRow("directory missing") << "missing"
                                           << "No such file or directory";
        // The system's own reason, not a stand-in.
        QTest::newRow("immutable file") << "immutable"
                                        << "Operation not permitted";
    }
    // Each way of failing must raise WriteError with the system's reason, and the old bytes, the
    // folder and what the object reads must all be as before.
    void FailedWrite()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const QByteArray old("[A]\nK=1\n");
        QString path = FilePath;
        if (how == "missing") {
            path = Dir.filePath("gone/Players.ini");
        } else if (how == "immutable") {
            // The content has to be there first, since an immutable file cannot be written by
            // anyone, the test included.
            WriteBytes(old);
            if (!SetImmutable(true))
                QSKIP("making a file immutable needs root and a file system that has the flag");
        } else {
            WriteBytes(old);
            // The same step serves two rows: the file loses its write bits with 0444, or the
            // folder does with 0555, which still lets its files be listed and opened for reading.
            const QString target = how == "file" ? FilePath : Dir.path();
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), how == "file" ? 0444 : 0555),
                     0);
        }
        ProfileFile ini(path);
        try {
            PutText(ini, "A", "K", "2");
            QFAIL("the write was reported as done");
        } catch (const WriteError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Unable to write to %1: %2").arg(path, reason));
        }
        if (how != "missing") {
            QCOMPARE(Bytes(), old);
            QCOMPARE(DirEntries(), QStringList{"Players.ini"});
            // The value that could not be saved is not kept in memory either: the object answers
            // 1, as the file does.
            QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        }
    }

    // A read that fails or is cut short is never the base of a write: the write is refused
    // with the reason and the file stays byte for byte; reads give defaults meanwhile. A read
    // error partway through (a failing disk, a dropped share) fails the read whatever the
    // file's size: nothing of what was read counts.
    void FailedRead_data()
    {
        QTest::addColumn<ReadStep>("step");
        // Each call's: an errno, ShortRead, PartRead, or 0 to rewrite the file; the last one
        // repeats.
        QTest::addColumn<QList<int>>("faults");
        QTest::addColumn<int>("kilobytes"); // of padding after the records
        QTest::addColumn<QString>("reason");
        const QString changing = QStringLiteral("The file kept changing while it was read");
        const QString io = QStringLiteral("Input/output error");
        QTest::newRow("open refused")
            << ReadStep::Open << QList<int>{EACCES} << 0 << "Permission denied";
        QTest::newRow("open fails") << ReadStep::Open << QList<int>{EIO} << 0 << io;
        QTest::newRow("read fails") << ReadStep::Read << QList<int>{EIO} << 0 << io;
        QTest::newRow("read fails partway, small file")
            << ReadStep::Read << QList<int>{PartRead, EIO} << 0 << io;
        // 9216 kilobytes of padding, about 9.4 million bytes, all on one comment line behind the
        // records. The records thus lie in the part that was read before the error and still must
        // not be returned.
        QTest::newRow("read fails partway, large file")
            << ReadStep::Read << QList<int>{PartRead, EIO} << 9216 << io;
        QTest::newRow("every read short")
            << ReadStep::Read << QList<int>{ShortRead} << 0 << changing;
        // The single 0 is this row's sign for the hook to append to the file at each read, which
        // makes every attempt find a changed file.
        QTest::newRow("rewritten during every read")
            << ReadStep::Read << QList<int>{0} << 0 << changing;
    }
    void FailedRead()
    {
        QFETCH(ReadStep, step);
        QFETCH(QList<int>, faults);
        QFETCH(int, kilobytes);
        QFETCH(QString, reason);
        const QByteArray old =
            "[P]\nRound1Date=2000-05-14\n[Q]\n" +
            (kilobytes ? "; " + QByteArray(kilobytes << 10, 'x') + "\n" : QByteArray());
        WriteBytes(old);
        QByteArray appended;
        int calls = 0;
        SetReadFaultHook([&](ReadStep s) {
            if (s != step)
                return 0;
            // Walks through the list and then stays on its last entry. For {PartRead, EIO} the
            // first call gives part of the data, and the second and later ones give the error.
            const int fault = faults.at(std::min<qsizetype>(calls++, faults.size() - 1));
            if (fault == 0 && faults.size() == 1) {
                // Another program rewriting the file in place while it is read.
                QFile f(FilePath);
                if (f.open(QIODevice::Append))
                    appended += f.write("; x\n") == 4 ? "; x\n" : "";
            }
            return fault;
        });
        ProfileFile ini(FilePath);
        // A failed read raises nothing here: the list is simply empty. Only Readable tells this
        // from a file without sections, and the write below must not take it for one.
        QCOMPARE(ini.ListSections(), QStringList{});
        QCOMPARE(ReasonOf(ini.Readable()),
                 QStringLiteral("Unable to read %1: %2").arg(FilePath, reason));
        try {
            PutText(ini, "Test", "K", "1");
            QFAIL("the write was reported as done");
        } catch (const WriteError& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Unable to write to %1: %2").arg(FilePath, reason));
        }
        // With the fault gone the same object reads the file again, so an earlier failure is not
        // remembered.
        SetReadFaultHook(nullptr);
        QCOMPARE(Bytes(), old + appended);
        QCOMPARE(DirEntries(), QStringList{"Players.ini"});
        QVERIFY(ini.Readable());
        QCOMPARE(ini.GetText("P", "Round1Date", ""), QStringLiteral("2000-05-14"));
    }

    // A file that changed while it was read, or before it was replaced, is read again and the
    // record goes onto what the other program wrote.
    void ChangedFileReadAgain_data()
    {
        QTest::addColumn<bool>("duringSave");
        QTest::newRow("during the read") << false;
        QTest::newRow("between the read and the replacement") << true;
    }
    void ChangedFileReadAgain()
    {
        QFETCH(bool, duringSave);
        WriteBytes("[P]\n");
        ProfileFile ini(FilePath);
        QCOMPARE(ini.ListSections(), QStringList{"P"});
        bool changed = false;
        // Acts as the other program, but only at the first call. Without the flag it would change
        // the file on each new attempt, and the save could not come to an end.
        auto otherProgram = [&] {
            if (changed)
                return;
            changed = true;
            QFile f(FilePath);
            QVERIFY(f.open(QIODevice::Append));
            f.write("[Other]\nK=1\n");
        };
        if (duringSave)
            SetSaveFaultHook([&](SaveStep s) {
                // At this step the new content is already in the temporary file but has not
                // replaced the old file, so the foreign change lands between the two. Returning
                // false lets the step itself succeed.
                if (s == SaveStep::FlushTemp)
                    otherProgram();
                return false;
            });
        else
            SetReadFaultHook([&](ReadStep s) {
                if (s == ReadStep::Read)
                    otherProgram();
                return 0;
            });
        int decisions = 0;
        // The function decides its edits from the content it is given and may be called again when
        // that content is outdated, so it must not do anything that may not happen twice.
        ini.Transact([&](const ProfileFile& current) {
            ++decisions;
            return Edits{
                ProfileEdit::Put("P", "Sections", QString::number(current.ListSections().size()))};
        });
        QVERIFY(changed);
        // During a save the first decision saw one section and had to be thrown away, and the
        // second saw two. A change during the read is noticed before anything is decided, so one
        // call is enough. Sections=2 in the file confirms it in both cases.
        QCOMPARE(decisions, duringSave ? 2 : 1);
        QCOMPARE(Bytes(), QByteArray("[P]\nSections=2\n[Other]\nK=1\n"));
        QCOMPARE(DirEntries(), QStringList{"Players.ini"});
    }

    // A snapshot is a copy of the version checked when it began: another program truncating
    // or rewriting the file in place meanwhile changes nothing the operation reads, and the
    // next read takes what the file holds then.
    void SnapshotKeepsItsVersion()
    {
        QByteArray text;
        // 20000 records make 728890 bytes, more than twice the padding that the mapped rows of
        // Freshness use.
        for (int i = 0; i < 20000; ++i)
            text += "[Player " + QByteArray::number(i) + "]\nRound1Date=2001-01-01\n";
        WriteBytes(text);
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.ListSections().size(), 20000);
        QCOMPARE(ini.GetText("Player 7", "Round1Date", ""), QStringLiteral("2001-01-01"));
        {
            const ProfileFile::Snapshot snapshot(ini);
            // Cuts the file to nothing under the same inode. Touching a mapping of the file past
            // its new end would kill the process with SIGBUS, so the snapshot has to hold bytes of
            // its own. The record read next is the last one in the file.
            QCOMPARE(::truncate(Native(FilePath).constData(), 0), 0);
            QCOMPARE(ini.GetText("Player 19999", "Round1Date", "gone"),
                     QStringLiteral("2001-01-01"));
            WriteBytes("[Player 19999]\nRound1Date=2009-09-09\n");
            QCOMPARE(ini.GetText("Player 19998", "Round1Date", "gone"),
                     QStringLiteral("2001-01-01"));
            QCOMPARE(ini.ListSections().size(), 20000);
        }
        // The snapshot ended with the block above, so this read checks the file again and finds
        // the one record now in it.
        QCOMPARE(ini.ListSections(), QStringList{"Player 19999"});
        ProfileFile writer(FilePath);
        PutText(writer, "A", "K", "1");
        QCOMPARE(Bytes(), QByteArray("[Player 19999]\nRound1Date=2009-09-09\n[A]\nK=1\n"));
    }

    // Another program saving in place truncates the file and writes it back, perhaps in
    // parts: no single read can tell a half-written file from a whole one. A write takes a
    // version another program made as its base only once it has been left alone for a second,
    // reading it again until then, and gives up when it keeps changing for five. A version
    // this program or another copy of it put in place is whole at once.
    void SettledFileOnly_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("waited");
        QTest::newRow("another program halfway through its save") << "half" << false << true;
        QTest::newRow("another program rewriting it all the time") << "busy" << true << true;
        QTest::newRow("another copy's save just before") << "copy" << false << false;
        QTest::newRow("this object's own save just before") << "own" << false << false;
    }
    // The other program, the clock and the waiting are all played by hooks, so the five seconds
    // pass without any real delay. The write under test is the one putting L=9; what comes before
    // it sets up who touched the file last.
    void SettledFileOnly()
    {
        QFETCH(QString, other);
        QFETCH(bool, refused);
        QFETCH(bool, waited);
        const QByteArray whole("[A]\nK=1\n[B]\nK=2\n");
        WriteBytes(whole);
        ProfileFile ini(FilePath);
        QCOMPARE(ini.ListSections(), (QStringList{"A", "B"}));

        // A clock of the test's own, which the waits move on; the other program's changes
        // carry its time.
        timespec now{1700000000, 0};
        timespec changed = now;
        // No file has inode 0, so the stat hook leaves the times alone until the other program has
        // written. After that it alters just the file with that inode, and a file this program
        // puts in place keeps its real times.
        ino_t othersFile = 0;
        // Adds to the nanoseconds and carries full seconds over: from 0.9 s, a step of 0.2 s gives
        // one more second and 0.1 s.
        const auto advance = [&](std::chrono::nanoseconds by) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(by).count();
            now.tv_sec += static_cast<time_t>((now.tv_nsec + ns) / 1000000000);
            now.tv_nsec = static_cast<long>((now.tv_nsec + ns) % 1000000000);
        };
        // Rewrites the file in place and notes when, on the test's clock, and under which inode,
        // so that the stat hook can report that time.
        const auto otherWrites = [&](const QByteArray& bytes) {
            WriteBytes(bytes);
            changed = now;
            struct stat st = {};
            ::stat(Native(FilePath).constData(), &st);
            othersFile = st.st_ino;
        };
        SetFreshnessSeams([&] { return now; },
                          [&](struct stat& st) {
                              if (st.st_ino == othersFile)
                                  st.st_mtim = st.st_ctim = changed;
                          });
        std::chrono::nanoseconds slept{0};
        int sleeps = 0;
        // Stands in for sleeping: adds up the time asked for and moves the clock on by as much.
        // The empty second argument replaces the zero from init, so that the waiting for a quiet
        // file takes place here.
        SetWaitSeams(
            [&](std::chrono::nanoseconds d) {
                ++sleeps;
                slept += d;
                advance(d);
                // The other program completes its save during the first wait. Its last change is
                // then newer than the one the writer was waiting on, so the second of quiet has to
                // begin again.
                if (other == "half" && sleeps == 1)
                    otherWrites(whole + "[C]\n");
                // The content switches between the first 8 bytes and the whole text at each wait,
                // always with the current time, so the file is never left alone long enough.
                if (other == "busy")
                    otherWrites(sleeps % 2 ? whole.left(8) : whole);
            },
            std::nullopt);

        if (other == "half" || other == "busy") {
            otherWrites(whole.left(8)); // truncated, the first section written back
        } else if (other == "copy") {
            PutText(ProfileFile(FilePath), "B", "K", "3");
        } else {
            PutText(ini, "B", "K", "3");
        }
        // Ten milliseconds after the last change, far short of the second a foreign version must
        // have been left alone.
        advance(std::chrono::milliseconds(10));
        slept = std::chrono::nanoseconds(0);
        sleeps = 0;
        try {
            PutText(ini, "A", "L", "9");
            QVERIFY(!refused);
        } catch (const WriteError& e) {
            QVERIFY(refused);
            QCOMPARE(e.Message(),
                     QStringLiteral("Unable to write to %1: another program is changing it")
                         .arg(FilePath));
        }
        QCOMPARE(sleeps > 0, waited);
        QVERIFY(slept <= std::chrono::seconds(5));
        if (refused) {
            // On the test's clock the write gives up after exactly five seconds, not after some
            // number of attempts.
            QCOMPARE(slept, std::chrono::nanoseconds(std::chrono::seconds(5)));
            QVERIFY(!Bytes().contains("L=9"));
        } else if (other == "half") {
            // [C] was written while the save was waiting. Its presence, with all of B, shows that
            // the base was the finished file and not the half seen first.
            QCOMPARE(Bytes(), QByteArray("[A]\nK=1\nL=9\n[B]\nK=2\n[C]\n"));
        } else {
            QCOMPARE(Bytes(), QByteArray("[A]\nK=1\nL=9\n[B]\nK=3\n"));
        }
    }

    // A change landing right after the rename, before the new file's stamp could be taken, is
    // another program's: the next read sees it and the next save keeps it.
    void ChangeRightAfterRenameKept()
    {
        WriteBytes("[A]\n");
        ProfileFile ini(FilePath);
        bool appended = false;
        SetSaveFaultHook([&](SaveStep s) {
            // This step comes after the rename, so the append goes into the new file. The flag
            // limits it to the first save; the second passes the same step and must not add
            // another [Other].
            if (s == SaveStep::FlushDirectory && !appended) {
                appended = true;
                QFile f(FilePath);
                if (f.open(QIODevice::Append))
                    f.write("[Other]\n");
            }
            return false;
        });
        PutText(ini, "A", "K", "1");
        QVERIFY(appended);
        QCOMPARE(ini.ListSections(), (QStringList{"A", "Other"}));
        PutText(ini, "A", "L", "2");
        // The second save keeps the foreign section: L=2 goes into A, and [Other] stays behind it.
        QCOMPARE(Bytes(), QByteArray("[A]\nK=1\nL=2\n[Other]\n"));
    }

    // A lock another process holds (a copy stopped in its save, say) is waited for two
    // seconds, with the wait shown, then the write is refused and the file left as it is.
    void LockHeldElsewhereRefused()
    {
        const QByteArray old("[A]\nK=1\n");
        WriteBytes(old);
        const int held =
            ::open(Native(Dir.filePath(".linksmere.lock")).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(held >= 0);
        // A flock lock belongs to the open file and not to the process. Held through this
        // descriptor, it blocks the service's own descriptor in the same process just as one from
        // another process would, so no fork is needed.
        QCOMPARE(::flock(held, LOCK_EX), 0);
        std::chrono::nanoseconds slept{0};
        // The sleeping is only added up, so the test takes no real two seconds while the total can
        // still be compared exactly.
        SetWaitSeams([&](std::chrono::nanoseconds d) { slept += d; }, std::chrono::nanoseconds(0));
        QList<bool> shown;
        SetWaitIndicator([&](bool waiting) { shown << waiting; });
        ProfileFile ini(FilePath);
        try {
            PutText(ini, "A", "K", "2");
            QFAIL("the write was reported as done");
        } catch (const WriteError& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Unable to write to %1: another program is changing it")
                         .arg(FilePath));
        }
        QCOMPARE(slept, std::chrono::nanoseconds(std::chrono::seconds(2)));
        // One call when the waiting starts and one when it ends, also when it ends in a refusal.
        // Further down, with the lock free, the indicator is not called at all.
        QCOMPARE(shown, (QList<bool>{true, false}));
        QCOMPARE(Bytes(), old);
        ::close(held);
        shown.clear();
        PutText(ini, "A", "K", "2");
        QCOMPARE(Bytes(), QByteArray("[A]\nK=2\n"));
        QCOMPARE(shown, QList<bool>{});
        // The indicator writes into the local list, so it is taken off here, before the list goes.
        SetWaitIndicator(nullptr);
    }

    // The lock file is open to exactly those who may write in the folder: a user who can only
    // read the folder cannot open it, so cannot take the lock and hold up a save.
    void LockFileOnlyForWriters_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("lockMode");
        // The lock's mode follows the write bits of the folder: each class that may write there
        // gets read and write, the others nothing. 0755 has just the owner's write bit and gives
        // 0600, 0775 adds the group's and gives 0660, and 01777 gives 0666.
        QTest::newRow("the owner's folder") << 0755 << 0600;
        QTest::newRow("a folder its group may write to") << 0775 << 0660;
        QTest::newRow("a folder anyone may write to") << 01777 << 0666;
    }
    void LockFileOnlyForWriters()
    {
        QFETCH(int, folderMode);
        QFETCH(int, lockMode);
        const QString folder = Dir.filePath("shared");
        QVERIFY(QDir(Dir.path()).mkdir("shared"));
        // Set by chmod after the folder is made, because the process's mask would take bits away
        // from a mode given at creation.
        QCOMPARE(::chmod(Native(folder).constData(), static_cast<mode_t>(folderMode)), 0);
        PutText(ProfileFile(folder + "/Players.ini"), "A", "K", "1");
        struct stat st = {};
        // lstat looks at the name itself, so a symbolic link to a regular file would not pass the
        // check below.
        QCOMPARE(::lstat(Native(folder + "/.linksmere.lock").constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 07777), lockMode);
        // The part below needs root to become another user, and it makes no sense where everyone
        // may open the lock file, as with 0666.
        if (::geteuid() != 0 || lockMode & S_IROTH)
            return;
        // Another user, who can read the folder: no way to open the lock file at all.
        QCOMPARE(::chmod(Native(Dir.path()).constData(), 0755), 0);
        QCOMPARE(ExitOfChild([&] {
                     // The group goes first: once the user is no longer root, the process may not
                     // change its group. The exit codes are 0 for the refusal expected, 1 when the
                     // file opened, 2 when the switch failed and 3 for another error.
                     if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                         return 2;
                     const bool opened =
                         ::open(Native(folder + "/.linksmere.lock").constData(), O_RDONLY) >= 0;
                     return opened ? 1 : errno == EACCES ? 0 : 3;
                 }),
                 0);
    }

    // In a folder others can write to, a data file that is another user's symbolic link may
    // point anywhere (this user's own files): it is not followed, for reads or writes.
    void LinksInSharedFolders_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("othersLink");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link, folder its group may write to")
            << 0775 << true << false;
        QTest::newRow("another user's link, sticky folder anyone may write to")
            << 01777 << true << false;
        // Here nobody but the folder's owner could have put the link there, so the link's own
        // owner makes no difference and it is followed.
        QTest::newRow("another user's link, folder only its owner may write to")
            << 0755 << true << true;
        QTest::newRow("this user's link, folder its group may write to") << 0775 << false << true;
    }
    void LinksInSharedFolders()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, othersLink);
        QFETCH(bool, followed);
        if (othersLink && ::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        const QString victim = Dir.filePath("bashrc");
        const QByteArray mine("# my own file\n");
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(mine);
        }
        const QString folder = Dir.filePath("shared");
        QVERIFY(QDir(Dir.path()).mkdir("shared"));
        const QString link = folder + "/Players.ini";
        QVERIFY(QFile::link(victim, link));
        // lchown changes the link itself. chown would follow it and give away the target, and the
        // link would remain this user's.
        if (othersLink)
            QCOMPARE(::lchown(Native(link).constData(), 1234, 1234), 0);
        QCOMPARE(::chmod(Native(folder).constData(), static_cast<mode_t>(folderMode)), 0);

        ProfileFile ini(link);
        // Empty in every row: either the link is refused, or it is followed to a file with a
        // comment and no section. The check of Readable below is what tells the two apart.
        QCOMPARE(ini.ListSections(), QStringList{});
        const QString reason =
            QStringLiteral("%1 is a symbolic link of another user in a folder others can write to")
                .arg(link);
        QCOMPARE(ReasonOf(ini.Readable()),
                 followed ? QString() : QStringLiteral("Unable to read %1: %2").arg(link, reason));
        try {
            PutText(ini, "Vic", "K", "1");
            QVERIFY(followed);
        } catch (const WriteError& e) {
            QVERIFY(!followed);
            QCOMPARE(e.Message(), QStringLiteral("Unable to write to %1: %2").arg(link, reason));
        }
        // If the link is followed, the section is added behind the target's own line; if not, the
        // target keeps its bytes. In both cases the link has to remain a link and not be replaced
        // by a regular file.
        QCOMPARE(Linksmere::Testing::ReadAll(victim), followed ? mine + "[Vic]\nK=1\n" : mine);
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // A user who saves a file of a group they are not in cannot give the new file that
    // group: the new file's group then has no access to it, rather than the access the old
    // group had. Set-id bits stay, though writing a file clears them.
    void ModeWhenGroupCannotBeKept_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("newGroup");
        QTest::addColumn<int>("newMode");
        QTest::newRow("the writer's own group") << 65534 << 0664 << 65534 << 0664;
        // The writer cannot give the new file group 2345, so it gets the writer's own group 65534.
        // That group had no such rights on the old file, so the group digit falls from 6 to 0 and
        // 0664 becomes 0604.
        QTest::newRow("a group the writer is not in") << 2345 << 0664 << 65534 << 0604;
        QTest::newRow("set-user-ID, own group") << 65534 << 04664 << 65534 << 04664;
        // The set-group-ID bit goes together with the group it was meant for, so 02664 ends as
        // 0604 and not as 02604.
        QTest::newRow("set-group-ID, a group the writer is not in")
            << 2345 << 02664 << 65534 << 0604;
    }
    void ModeWhenGroupCannotBeKept()
    {
        QFETCH(int, group);
        QFETCH(int, mode);
        QFETCH(int, newGroup);
        QFETCH(int, newMode);
        if (::geteuid() != 0)
            QSKIP("a file of another group and a user outside it need root");
        const QString folder = Dir.filePath("shared");
        QVERIFY(QDir(Dir.path()).mkdir("shared"));
        const QString path = folder + "/Players.ini";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[A]\n");
        }
        // The temporary folder is closed to others, so the child could not reach the folder inside
        // it once it has become user 65534.
        QCOMPARE(::chmod(Native(Dir.path()).constData(), 0755), 0);
        // The writer must own the folder, since a save creates a file there and renames it over
        // the old one.
        QCOMPARE(::chown(Native(folder).constData(), 65534, 65534), 0);
        QCOMPARE(::chown(Native(path).constData(), 65534, static_cast<gid_t>(group)), 0);
        // After the chown, because a change of owner or group can clear the set-id bits that two
        // of the rows depend on.
        QCOMPARE(::chmod(Native(path).constData(), static_cast<mode_t>(mode)), 0);
        QCOMPARE(ExitOfChild([&] {
                     // Extra groups inherited from root are dropped first, as one of them could be
                     // the file's group, and then the group and the user. The user comes last
                     // because the other two calls need root.
                     if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                         ::setuid(65534) != 0)
                         return 2;
                     try {
                         PutText(ProfileFile(path), "A", "K", "1");
                     } catch (const WriteError&) {
                         return 3;
                     }
                     return 0;
                 }),
                 0);
        struct stat st = {};
        QCOMPARE(::stat(Native(path).constData(), &st), 0);
        QCOMPARE(Linksmere::Testing::ReadAll(path), QByteArray("[A]\nK=1\n"));
        QCOMPARE(int(st.st_gid), newGroup);
        QCOMPARE(int(st.st_mode & 07777), newMode);
    }

    // The version a save replaced is not held open or mapped afterwards: its space goes back
    // to the disk at once (on a nearly full disk every later save would fail otherwise).
    void ReplacedVersionNotHeld()
    {
        // A file this large, so that a version read through a mapping, if one is kept, shows up in
        // the process's list of mappings.
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "[Player " + QByteArray::number(i) + "]\nRound1Date=2001-01-01\n";
        WriteBytes(text);
        ProfileFile ini(FilePath);
        QCOMPARE(ini.ListSections().size(), 20000);
        PutText(ini, "Player 7", "Round1Score", "80");
        QCOMPARE(ini.GetText("Player 7", "Round1Score", ""), QStringLiteral("80"));
        const QByteArray maps = Linksmere::Testing::ReadAll(QStringLiteral("/proc/self/maps"));
        // Confirms that the list was really read; an empty one would pass the next check without
        // showing anything. The path is looked for as a part of the text, so a mapping of the
        // deleted old version, listed with a suffix, is found as well.
        QVERIFY(maps.contains("[stack]"));
        QVERIFY2(!maps.contains(Native(FilePath)), maps.constData());
        QStringList open;
        // Each entry is a symbolic link to what the descriptor has open. For a replaced file the
        // target reads as the path followed by " (deleted)", which no longer exists, and
        // QDir::System is needed to have such dangling links listed.
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
            open << fd.symLinkTarget();
        QVERIFY2(!open.contains(FilePath + " (deleted)"), qPrintable(open.join(u' ')));
    }

    void UnlockedWriteRefused()
    {
        const QByteArray old("[A]\nK=1\n");
        WriteBytes(old);
        // Makes taking the lock fail. The save must then be refused, not carried out without the
        // lock, where two writers could overwrite each other's records.
        SetSaveFaultHook([](SaveStep s) { return s == SaveStep::Lock; });
        ProfileFile ini(FilePath);
        QVERIFY_THROWS_EXCEPTION(WriteError, PutText(ini, "A", "K", "2"));
        QCOMPARE(Bytes(), old);
        QCOMPARE(DirEntries(), QStringList{"Players.ini"});
    }

    // Only regular files are opened; anything else under the name is reported and kept.
    void OddFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "Not a regular file";
        QTest::newRow("directory") << "directory"
                                   << "Not a regular file";
        QTest::newRow("huge sparse file") << "sparse"
                                          << "File too large";
        QTest::newRow("symbolic link loop") << "loop"
                                            << "Too many levels of symbolic links";
    }
    // Reading and writing must both end with the reason named. For the FIFO this also means that
    // they end at all: an ordinary open for reading would wait for a writer that does not come.
    void OddFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray path = Native(FilePath);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == "directory") {
            QVERIFY(QDir(Dir.path()).mkdir("Players.ini"));
        } else if (kind == "sparse") {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(fd >= 0);
            // 4 << 30 is 4 GiB of length without any data written, so it takes next to no disk
            // space. off_t comes before the shift because the result does not fit a 32-bit int.
            QCOMPARE(::ftruncate(fd, off_t{4} << 30), 0);
            ::close(fd);
        } else {
            // The two links point at each other, so following either of them comes to no file and
            // the system reports a loop.
            QVERIFY(QFile::link("Loop.ini", FilePath));
            QVERIFY(QFile::link("Players.ini", Dir.filePath("Loop.ini")));
        }
        struct stat before = {};
        QCOMPARE(::lstat(path.constData(), &before), 0);

        ProfileFile ini(FilePath);
        QCOMPARE(ini.ListSections(), QStringList{});
        QCOMPARE(ReasonOf(ini.Readable()),
                 QStringLiteral("Unable to read %1: %2").arg(FilePath, reason));
        try {
            PutText(ini, "A", "K", "1");
            QFAIL("the write was reported as done");
        } catch (const WriteError& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Unable to write to %1: %2").arg(FilePath, reason));
        }
        struct stat after = {};
        QCOMPARE(::lstat(path.constData(), &after), 0);
        // The same inode and type as before: the failed save has neither renamed a new file over
        // the odd one nor removed it.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }

    // A save cut off by a crash leaves its temporary file; the next save of that file
    // removes it, but never one a live writer holds, nor anything of a name this program
    // does not give its temporary files (the user's backup, another program's temporary).
    // A save cut off leaves its temporary file, which the next save removes; files of the
    // user's that merely look like one stay.
    void LeftoverTemporariesRemoved_data()
    {
        QTest::addColumn<SaveStep>("cut");
        QTest::newRow("before the writes") << SaveStep::WriteTemp;
        QTest::newRow("before the flush") << SaveStep::FlushTemp;
        QTest::newRow("before the rename") << SaveStep::Rename;
    }
    void LeftoverTemporariesRemoved()
    {
        QFETCH(SaveStep, cut);
        WriteBytes("[A]\n");
        // Three files that must outlive the save: one of the temporary form for another data file,
        // a backup, and one of exactly this file's temporary form that no save made. They are in
        // sorted order, as the comparison at the end relies on it.
        const QStringList own{".Courses.ini.linksmere-Ab12Cd", ".Players.ini.backup",
                              ".Players.ini.linksmere-Ab12Cd"};
        for (const QString& name : own) {
            QFile f(Dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[A]\nmine");
        }
        // The save is cut off in a child, whose end also releases the lock it held. If the save
        // got through without reaching the step, the child would return 0 and the check for 7
        // would fail.
        const int exited = ExitOfChild([&] {
            SetSaveFaultHook([&](SaveStep s) {
                if (s == cut)
                    ::_exit(7); // as a kill would: nothing cleaned up
                return false;
            });
            PutText(ProfileFile(FilePath), "A", "K", "cut off");
            return 0;
        });
        QCOMPARE(exited, 7);
        // The three files above, Players.ini and the temporary file left by the child: five in
        // all. This makes sure that there is something to remove.
        QCOMPARE(DirEntries().size(), own.size() + 2);

        PutText(ProfileFile(FilePath), "A", "K", "1");
        QStringList left = DirEntries();
        left.sort();
        QCOMPARE(left, own + QStringList{"Players.ini"});
        QCOMPARE(Bytes(), QByteArray("[A]\nK=1\n"));
        for (const QString& name : own) {
            QFile f(Dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("[A]\nmine"));
        }
    }

    // Edits one after another in one section, each adding or removing whole lines: what the
    // writing object reads afterwards, entries and their order included, is what a fresh read
    // of the file gives, whatever the line breaks around the lines.
    void EditedSectionReadsAsFresh_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("LF") << QByteArray("[A]\nK1=1\nK2=2\nK3=3\n[B]\nK1=b\n");
        QTest::newRow("CRLF") << QByteArray("[A]\r\nK1=1\r\nK2=2\r\nK3=3\r\n");
        QTest::newRow("lone CR") << QByteArray("[A]\rK1=1\rK2=2\rK3=3\r");
        // Removing K2 would put K1's CR before the blank line's LF.
        QTest::newRow("CR then LF line") << QByteArray("[A]\nK1=1\rK2=2\r\n\nK3=3\n");
        QTest::newRow("CR then LF at the end") << QByteArray("[A]\nK3=3\nK1=1\rK2=2\r\n\n");
        QTest::newRow("comments and blanks") << QByteArray("[A]\n;c\nK1=1\n\n  K2 = 2 \n;d\n");
        QTest::newRow("duplicates") << QByteArray("[A]\nK2=x\nK1=1\nK2=2\n[A]\nK2=y\n");
        QTest::newRow("no last break") << QByteArray("[A]\nK1=1\nK2=2");
        QTest::newRow("header only") << QByteArray("[A]");
    }
    // Compares two ways to the same file: each edit by a new object, and two batches by one object
    // that keeps its parsed state. Bytes and entries have to agree, so the state kept after a
    // batch must match what parsing the file anew would give.
    void EditedSectionReadsAsFresh()
    {
        QFETCH(QByteArray, text);
        // The mix is chosen for its order: a removal before additions, a key added and removed
        // within the batch, and a change to a line between them. The second batch then starts from
        // the state the first one left.
        const Edits first{ProfileEdit::RemoveKey("A", "K2"), ProfileEdit::Put("A", "N1", "n1"),
                          ProfileEdit::Put("A", "N2", "n2"), ProfileEdit::Put("A", "K1", "changed"),
                          ProfileEdit::RemoveKey("A", "N1"), ProfileEdit::Put("A", "N3", " n3 ")};
        const Edits second{ProfileEdit::Put("A", "N4", "n4"), ProfileEdit::RemoveKey("A", "K3")};
        // Each edit by a fresh object, which parses the file anew: the bytes to expect.
        WriteBytes(text);
        for (const Edits& edits : {first, second}) {
            for (const ProfileEdit& edit : edits)
                ProfileFile(FilePath).Apply({edit});
        }
        const QByteArray expected = Bytes();

        WriteBytes(text);
        ProfileFile ini(FilePath);
        ini.Apply(first);
        ini.Apply(second);
        QCOMPARE(Bytes(), expected);
        const ProfileFile fresh(FilePath);
        QCOMPARE(ini.ReadEntries("A"), fresh.ReadEntries("A"));
        QCOMPARE(ini.ReadEntries("B"), fresh.ReadEntries("B"));
        for (const char* key : {"K1", "K2", "K3", "N1", "N2", "N3", "N4"})
            QCOMPARE(ini.GetText("A", key, "-"), fresh.GetText("A", key, "-"));
        // " n3 " is put with blanks around it and reads as n3, since blanks around a value are not
        // part of it.
        QCOMPARE(fresh.GetText("A", "N3", "-"), QString("n3"));
        // Holds for the row with duplicates too: both K2 lines of the first [A] are gone, and the
        // K2=y in the later [A] is not seen behind it.
        QCOMPARE(fresh.GetText("A", "K2", "-"), QString("-"));
    }

    // The lock file is writable by everyone who may write in the folder: names listed in it
    // that are not a temporary file's of this folder are never removed.
    void ListedNamesOutsideTheRulesStay()
    {
        WriteBytes("[A]\n");
        QVERIFY(QDir(Dir.path()).mkdir("sub"));
        // Each name misses the form in one point: no dot in front, no temporary's ending, a folder
        // in the path, and an ending of four characters where the other tests have six.
        const QStringList files{"Players.ini.linksmere-Ab12Cd", ".Players.ini.backup",
                                "sub/.Players.ini.linksmere-Ab12Cd", ".Players.ini.linksmere-Ab12"};
        for (const QString& name : files) {
            QFile f(Dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile lock(Dir.filePath(".linksmere.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Written the way the lock file lists temporary files, one to a line. The data file itself
        // and the folder are listed as well, and neither may be removed.
        for (const QString& name : files + QStringList{"Players.ini", "."})
            lock.write("temporary " + name.toUtf8() + '\n');
        // Closing writes the buffered lines out, so the save that follows finds the whole list.
        lock.close();
        PutText(ProfileFile(FilePath), "A", "K", "1");
        QCOMPARE(Bytes(), QByteArray("[A]\nK=1\n"));
        for (const QString& name : files)
            QVERIFY2(QFile::exists(Dir.filePath(name)), qPrintable(name));
    }

    // Where others may write in the folder but not remove this user's files, a list of
    // temporaries they could have written removes nothing; elsewhere a listed leftover goes.
    void ListOthersMayWriteInStickyFolder_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("lockMode");
        QTest::addColumn<bool>("removed");

        // In a sticky folder others cannot delete this user's files themselves. A list they may
        // write to could name such a file and have this user's save delete it for them, so the
        // list is not acted on.
        QTest::newRow("sticky, list others may write") << 01777 << 0666 << false;
        QTest::newRow("sticky, list the group may write") << 01770 << 0660 << false;
        QTest::newRow("sticky, list this user's alone") << 01777 << 0600 << true;
        // Without the sticky bit anyone who may write in the folder can delete its files anyway,
        // so acting on the list gives nobody anything new and the leftover goes.
        QTest::newRow("no sticky bit, list others may write") << 0777 << 0666 << true;
    }
    void ListOthersMayWriteInStickyFolder()
    {
        QFETCH(int, folderMode);
        QFETCH(int, lockMode);
        QFETCH(bool, removed);

        WriteBytes("[A]\n");
        const QString listed = Dir.filePath(".Players.ini.linksmere-Ab12Cd");
        {
            QFile f(listed);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[A]\nmine");
        }
        const QString lockPath = Dir.filePath(".linksmere.lock");
        {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("temporary .Players.ini.linksmere-Ab12Cd\n");
        }
        // The modes are set last, after the files are made, and by chmod so that the mask has no
        // part in them.
        QCOMPARE(::chmod(Native(lockPath).constData(), mode_t(lockMode)), 0);
        QCOMPARE(::chmod(Native(Dir.path()).constData(), mode_t(folderMode)), 0);
        PutText(ProfileFile(FilePath), "A", "K", "1");
        QCOMPARE(Bytes(), QByteArray("[A]\nK=1\n"));
        QCOMPARE(!QFile::exists(listed), removed);
    }

    void OwnerAndGroupKept()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        WriteBytes("[A]\n");
        QCOMPARE(::chown(Native(FilePath).constData(), 1234, 2345), 0);
        QCOMPARE(::chmod(Native(FilePath).constData(), 0664), 0);
        // A save puts a new file in the old one's place, and root would own it. Owner, group and
        // mode therefore have to be carried over, which the checks below look at one by one.
        PutText(ProfileFile(FilePath), "A", "K", "1");
        struct stat st = {};
        QCOMPARE(::stat(Native(FilePath).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(1234));
        QCOMPARE(st.st_gid, gid_t(2345));
        QCOMPARE(st.st_mode & 07777, 0664u);
    }

    // Removing the last record of another encoding changes nothing about how the rest reads.
    void EncodingStaysWhenStrayRecordsGo()
    {
        // The first section is UTF-8, and the three others each hold one Windows-1252 byte. All
        // four have to read correctly side by side before any is removed.
        WriteBytes("[Zoë]\nK=Łódź\n[Caf\xe9]\n[Cr\xe8me]\nK=1\n[\xe0 la]\n");
        ProfileFile ini(FilePath);
        const QStringList names{QString::fromUtf8("Zoë"), QString::fromUtf8("Café"),
                                QString::fromUtf8("Crème"), QString::fromUtf8("à la")};
        QCOMPARE(ini.ListSections(), names);
        // Afterwards the file is plain UTF-8 again. The bytes of Łódź were not touched, and both
        // the object that wrote and a fresh one must still read them as they did before.
        ini.Apply({ProfileEdit::RemoveSection(names[1]), ProfileEdit::RemoveSection(names[2]),
                   ProfileEdit::RemoveSection(names[3])});
        QCOMPARE(Bytes(), QByteArray("[Zoë]\nK=Łódź\n"));
        QCOMPARE(ini.ListSections(), names.mid(0, 1));
        QCOMPARE(ProfileFile(FilePath).GetText(names[0], "K", ""), QString::fromUtf8("Łódź"));
    }

    void InterruptedSave_data()
    {
        QTest::addColumn<SaveStep>("step");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("creating the temporary file") << SaveStep::CreateTemp << false;
        QTest::newRow("writing it") << SaveStep::WriteTemp << false;
        QTest::newRow("flushing it") << SaveStep::FlushTemp << false;
        QTest::newRow("renaming it over the file") << SaveStep::Rename << false;
        // This step comes after the rename, so the new content is already in place. Its failure is
        // not reported as a failed write, which would tell the caller that the old data still
        // stood.
        QTest::newRow("flushing the directory") << SaveStep::FlushDirectory << true;
    }
    void InterruptedSave()
    {
        QFETCH(SaveStep, step);
        QFETCH(bool, replaced);
        const QByteArray old("[P]\nRound1Date=2000-05-14\n");
        WriteBytes(old);
        ProfileFile ini(FilePath);
        // Returning true makes the named step fail; the others go on as usual.
        SetSaveFaultHook([step](SaveStep s) { return s == step; });
        bool raised = false;
        try {
            // Three edits in one save, so the file must end up with all of them or with none,
            // wherever the save breaks off.
            ini.Apply({ProfileEdit::Put("P", "Round2Date", "2000-06-01"),
                       ProfileEdit::Put("P", "Round2Score", "88"),
                       ProfileEdit::Put("P", "Round2Course", "Lakeside")});
        } catch (const WriteError&) {
            raised = true;
        }
        QCOMPARE(raised, !replaced);
        QCOMPARE(Bytes(),
                 replaced ? old + "Round2Date=2000-06-01\nRound2Score=88\nRound2Course=Lakeside\n"
                          : old);
        QCOMPARE(DirEntries(), QStringList{"Players.ini"});
        SetSaveFaultHook(nullptr);
        // The object has to agree with the file after the failure: 88 if the file was replaced,
        // and otherwise the default, not the value it tried to save.
        QCOMPARE(ini.GetText("P", "Round2Score", "none"),
                 QString::fromLatin1(replaced ? "88" : "none"));
    }

    void RefusedName_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::newRow("line break in a section name") << Edits{ProfileEdit::Put("A\nB", "K", "1")};
        // Blanks around a name are dropped, but a carriage return is not treated as one: as a line
        // break it would split the entry in two, so the edit is refused.
        QTest::newRow("carriage return in a key") << Edits{ProfileEdit::Put("A", "K\r", "1")};
        QTest::newRow("NUL in a value") << Edits{ProfileEdit::Put("A", "K", QString(QChar(0)))};
        // The first edit alone would be fine. The list is refused as a whole, so not even the file
        // is created.
        QTest::newRow("refused edit after a good one")
            << Edits{ProfileEdit::Put("A", "K", "1"), ProfileEdit::EnsureSection("x\ny")};
    }
    void RefusedName()
    {
        QFETCH(Edits, edits);
        ProfileFile ini(FilePath);
        QVERIFY_THROWS_EXCEPTION(WriteError, ini.Apply(edits));
        QVERIFY(!QFile::exists(FilePath));
        QCOMPARE(DirEntries(), QStringList{});
    }

    // A file the program creates gets what the user's mask leaves of read and write for all,
    // as every new file of the user's does.
    void NewFileModeFromMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // The mask's bits are taken out of 0666: 022 leaves 0644, 027 leaves 0640 and 077 leaves
        // 0600. The private mode a temporary file usually has must not stay on the finished file.
        QTest::newRow("the usual mask") << 022 << 0644;
        QTest::newRow("closed to others") << 027 << 0640;
        QTest::newRow("private") << 077 << 0600;
        QTest::newRow("no mask") << 0 << 0666;
    }
    void NewFileModeFromMask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        // A process of its own, since the mask is the whole process's.
        QCOMPARE(ExitOfChild([&] {
                     ::umask(static_cast<mode_t>(mask));
                     try {
                         PutText(ProfileFile(FilePath), "A", "K", "1");
                     } catch (const WriteError&) {
                         return 3;
                     }
                     return 0;
                 }),
                 0);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(FilePath).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    void PermissionBitsKept()
    {
        WriteBytes("[A]\n");
        // 0640 is not what the usual mask of 022 would give a new file (0644), so the check can
        // tell a mode that was kept from one made anew.
        QCOMPARE(::chmod(QFile::encodeName(FilePath).constData(), 0640), 0);
        PutText(ProfileFile(FilePath), "A", "K", "1");
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(FilePath).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0640u);
    }

    void SymbolicLinkFollowed()
    {
        QDir(Dir.path()).mkdir("real");
        const QString target = Dir.filePath("real/Players.ini");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[A]\n");
        }
        // The target is given relative to the link's own folder and has to be resolved from there,
        // not from the process's working directory.
        QVERIFY(QFile::link("real/Players.ini", FilePath));
        ProfileFile ini(FilePath);
        PutText(ini, "A", "K", "1");
        // Renaming the new file over the link's name would turn the link into a regular file and
        // leave the real one with its old content. The save has to replace the target instead.
        QVERIFY(QFileInfo(FilePath).isSymLink());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[A]\nK=1\n"));
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
    }

    void BareNameInConfigDirectory()
    {
        // A home of its own, whose configuration directory does not exist yet.
        const QByteArray home = qgetenv("HOME");
        // Qt derives the configuration directory from HOME. Its test mode also disregards
        // XDG_CONFIG_HOME, which could otherwise lead to the user's real settings; the check on
        // the path below makes sure of it.
        qputenv("HOME", QFile::encodeName(Dir.path()));
        QStandardPaths::setTestModeEnabled(true);
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(config.startsWith(Dir.path()));
        ProfileFile ini(QStringLiteral("Linksmere.ini"));
        // Creating the object touches nothing on disk. The first write makes the missing directory
        // and then the file.
        QVERIFY(!QFile::exists(config + "/Linksmere.ini"));
        PutNumber(ini, "RoundColumn", "Date", 70);
        QVERIFY(QFile::exists(config + "/Linksmere.ini"));
        qputenv("HOME", home);
    }
};

// Runs the tests with a QCoreApplication and no GUI, so they need no display.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
