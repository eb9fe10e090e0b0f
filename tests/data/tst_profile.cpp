// The profile file service: what a read returns and what bytes a write leaves in the file.
#include "data/Profile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Linksmere::Data;

using Edits = std::vector<ProfileEdit>;
Q_DECLARE_METATYPE(Edits)

namespace {

QByteArray Utf16(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir Dir;
    QString FilePath;

    void WriteBytes(const QByteArray& bytes)
    {
        QFile f(FilePath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Bytes() const
    {
        QFile f(FilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList DirEntries() const
    {
        return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(Dir.isValid());
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        FilePath = Dir.filePath(QStringLiteral("Players.ini"));
        SetSaveFaultHook(nullptr);
    }
    void cleanup()
    {
        SetSaveFaultHook(nullptr);
        ::chmod(QFile::encodeName(Dir.path()).constData(), 0700);
    }

    void getText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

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
        QTest::newRow("key only in a later duplicate section is not seen")
            << QByteArray("[A]\nX=1\n[A]\nK=2\n") << "A"
            << "K" << none;
        QTest::newRow("first of duplicate keys wins") << QByteArray("[A]\nK=1\nk=2\n") << "A"
                                                      << "K"
                                                      << "1";
        QTest::newRow("header ends at its last bracket")
            << QByteArray("[a]b] trailing\nK=1\n") << "a]b"
            << "K"
            << "1";
        QTest::newRow("empty section name") << QByteArray("[]\nK=1\n") << ""
                                            << "K"
                                            << "1";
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
        QTest::newRow("Windows-1252 file")
            << QByteArray("[Caf\xe9]\nK=\x80 and \x81\n") << QString::fromUtf8("café") << "K"
            << QString::fromUtf8("€ and \u0081");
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
    }
    void getText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        WriteBytes(file);
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetText(section, key, QStringLiteral("<default>")), expected);
    }

    void getNumber_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("72") << 72;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("hex") << QByteArray("0x1F") << 31;
        QTest::newRow("hex wraps") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("decimal point") << QByteArray("72.0") << 99;
        QTest::newRow("letters") << QByteArray("seventy") << 99;
        QTest::newRow("empty") << QByteArray("") << 99;
        // Blanks around a stored value are not part of it.
        QTest::newRow("blank after the number") << QByteArray("72 ") << 72;
    }
    void getNumber()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        WriteBytes("[A]\nK=" + value + "\n");
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetNumber(QStringLiteral("A"), QStringLiteral("K"), 99), expected);
    }

    void listSections_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every header in file order, duplicates too")
            << QByteArray("; c\n[B]\nK=1\n[a]\n[A]\n") << QStringList{"B", "a", "A"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("bracket line without a close is no header")
            << QByteArray("[A]\n[B\n") << QStringList{"A"};
        QStringList many;
        QByteArray file;
        for (int i = 0; i < 2000; ++i) {
            const QString name = QStringLiteral("Player number %1 with a long name").arg(i);
            many.append(name);
            file += '[' + name.toUtf8() + "]\n";
        }
        QTest::newRow("no limit on the list") << file << many;
    }
    void listSections()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        WriteBytes(file);
        QCOMPARE(ProfileFile(FilePath).ListSections(), expected);
    }

    void listSectionsOfMissingFile()
    {
        QCOMPARE(ProfileFile(FilePath).ListSections(), QStringList{});
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("file"); // "<missing>" for no file
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QByteArray>("expected");

        using E = ProfileEdit;
        QTest::newRow("first write creates the file")
            << QByteArray("<missing>") << Edits{E::Put("A", "K", "V")} << QByteArray("[A]\nK=V\n");
        QTest::newRow("value replaced, spacing and comments kept")
            << QByteArray("; top\n[A]\n; note\nK = old\nX=1\n") << Edits{E::Put("a", "k", "new")}
            << QByteArray("; top\n[A]\n; note\nK = new\nX=1\n");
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
        QTest::newRow("removing a missing key changes nothing")
            << QByteArray("[A]\r\nK=1") << Edits{E::RemoveKey("A", "X"), E::RemoveKey("Z", "K")}
            << QByteArray("[A]\r\nK=1");
        QTest::newRow("existing section kept as it is")
            << QByteArray("[Pat]\nRound1Date=2000-05-14\n") << Edits{E::EnsureSection("PAT")}
            << QByteArray("[Pat]\nRound1Date=2000-05-14\n");
        QTest::newRow("Windows-1252 written back")
            << QByteArray("[Caf\xe9]\nK=1\n") << Edits{E::Put("Café", "K", "été")}
            << QByteArray("[Caf\xe9]\nK=\xe9t\xe9\n");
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
    }
    void write()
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
        QCOMPARE(DirEntries(), QStringList{"Players.ini"});
    }

    void readSeesWriteAtOnce()
    {
        ProfileFile ini(FilePath);
        ini.PutText("A", "K", "1");
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        ini.PutNumber("A", "K", -12);
        QCOMPARE(ini.GetNumber("A", "K", 0), -12);
        QCOMPARE(Bytes(), QByteArray("[A]\nK=-12\n"));
    }

    void otherWriterSeenAtNextRead()
    {
        WriteBytes("[A]\nK=1\n");
        const ProfileFile ini(FilePath);
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));

        struct stat before
        {
        };
        QCOMPARE(::stat(QFile::encodeName(FilePath).constData(), &before), 0);
        {
            // Same size, same inode, the modification time put back: only the content differs.
            QFile f(FilePath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("[A]\nK=2\n");
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(FilePath).constData(), times, 0), 0);
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("2"));

        // A change by another writer is also kept when this object writes next.
        ProfileFile writer(FilePath);
        writer.PutText("A", "L", "3");
        ProfileFile stale(FilePath);
        QCOMPARE(stale.GetText("A", "K", ""), QStringLiteral("2"));
        writer.PutText("B", "M", "4");
        stale.PutText("C", "N", "5");
        QCOMPARE(Bytes(), QByteArray("[A]\nK=2\nL=3\n[B]\nM=4\n[C]\nN=5\n"));
    }

    void twoProcessesLoseNoRecord()
    {
        WriteBytes("[A]\n");
        constexpr int writes = 25;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        const char* who = child == 0 ? "child" : "parent";
        {
            ProfileFile ini(FilePath);
            for (int i = 0; i < writes; ++i)
                ini.PutNumber(QString::fromLatin1(who), QStringLiteral("K%1").arg(i), i);
        }
        if (child == 0)
            ::_exit(0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        const ProfileFile ini(FilePath);
        for (int i = 0; i < writes; ++i) {
            QCOMPARE(ini.GetNumber("parent", QStringLiteral("K%1").arg(i), -1), i);
            QCOMPARE(ini.GetNumber("child", QStringLiteral("K%1").arg(i), -1), i);
        }
    }

    void failedWrite_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "file"
                                        << "Permission denied";
        QTest::newRow("unwritable directory") << "directory"
                                              << "Permission denied";
        QTest::newRow("directory missing") << "missing"
                                           << "No such file or directory";
    }
    void failedWrite()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const QByteArray old("[A]\nK=1\n");
        QString path = FilePath;
        if (how == "missing") {
            path = Dir.filePath("gone/Players.ini");
        } else {
            WriteBytes(old);
            const QString target = how == "file" ? FilePath : Dir.path();
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), how == "file" ? 0444 : 0555),
                     0);
        }
        ProfileFile ini(path);
        try {
            ini.PutText("A", "K", "2");
            QFAIL("the write was reported as done");
        } catch (const WriteError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Unable to write to %1: %2").arg(path, reason));
        }
        if (how != "missing") {
            QCOMPARE(Bytes(), old);
            QCOMPARE(DirEntries(), QStringList{"Players.ini"});
            QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
        }
    }

    void interruptedSave_data()
    {
        QTest::addColumn<SaveStep>("step");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("creating the temporary file") << SaveStep::CreateTemp << false;
        QTest::newRow("writing it") << SaveStep::WriteTemp << false;
        QTest::newRow("flushing it") << SaveStep::FlushTemp << false;
        QTest::newRow("renaming it over the file") << SaveStep::Rename << false;
        QTest::newRow("flushing the directory") << SaveStep::FlushDirectory << true;
    }
    void interruptedSave()
    {
        QFETCH(SaveStep, step);
        QFETCH(bool, replaced);
        const QByteArray old("[P]\nRound1Date=2000-05-14\n");
        WriteBytes(old);
        ProfileFile ini(FilePath);
        SetSaveFaultHook([step](SaveStep s) { return s == step; });
        bool raised = false;
        try {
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
        QCOMPARE(ini.GetText("P", "Round2Score", "none"),
                 QString::fromLatin1(replaced ? "88" : "none"));
    }

    void refusedName_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::newRow("line break in a section name") << Edits{ProfileEdit::Put("A\nB", "K", "1")};
        QTest::newRow("carriage return in a key") << Edits{ProfileEdit::Put("A", "K\r", "1")};
        QTest::newRow("NUL in a value") << Edits{ProfileEdit::Put("A", "K", QString(QChar(0)))};
        QTest::newRow("refused edit after a good one")
            << Edits{ProfileEdit::Put("A", "K", "1"), ProfileEdit::EnsureSection("x\ny")};
    }
    void refusedName()
    {
        QFETCH(Edits, edits);
        ProfileFile ini(FilePath);
        QVERIFY_THROWS_EXCEPTION(WriteError, ini.Apply(edits));
        QVERIFY(!QFile::exists(FilePath));
        QCOMPARE(DirEntries(), QStringList{});
    }

    void permissionBitsKept()
    {
        WriteBytes("[A]\n");
        QCOMPARE(::chmod(QFile::encodeName(FilePath).constData(), 0640), 0);
        ProfileFile(FilePath).PutText("A", "K", "1");
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(FilePath).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0640u);
    }

    void symbolicLinkFollowed()
    {
        QDir(Dir.path()).mkdir("real");
        const QString target = Dir.filePath("real/Players.ini");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[A]\n");
        }
        QVERIFY(QFile::link("real/Players.ini", FilePath));
        ProfileFile ini(FilePath);
        ini.PutText("A", "K", "1");
        QVERIFY(QFileInfo(FilePath).isSymLink());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[A]\nK=1\n"));
        QCOMPARE(ini.GetText("A", "K", ""), QStringLiteral("1"));
    }

    void bareNameInConfigDirectory()
    {
        // A home of its own, whose configuration directory does not exist yet.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(Dir.path()));
        QStandardPaths::setTestModeEnabled(true);
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(config.startsWith(Dir.path()));
        ProfileFile ini(QStringLiteral("Linksmere.ini"));
        QCOMPARE(ini.Path(), config + "/Linksmere.ini");
        ini.PutNumber("RoundColumn", "Date", 70);
        QVERIFY(QFile::exists(config + "/Linksmere.ini"));
        qputenv("HOME", home);
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
