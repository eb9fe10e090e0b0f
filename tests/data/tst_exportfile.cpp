// Where an export may be written, and how: never over the program's own files or anything
// but a regular file, always through a crash-safe replace that keeps the file's permissions.
#include "data/ExportFile.h"
#include "data/Profile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Linksmere::Data;
using Linksmere::Testing::ReadAll;
using Linksmere::Testing::ReasonOf;
using Linksmere::Testing::WriteAll;

class TestExportFile : public QObject
{
    Q_OBJECT

private:
    // Owns the folder that holds a row's files; the folder is removed from disk when the pointer
    // is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> Dir;
    QString Path(const char* name) const { return Dir->filePath(QLatin1String(name)); }
    // Names sorted, so that two listings can be compared. System is needed for the FIFO to be
    // listed and Hidden for the lock file, whose name starts with a dot.
    QStringList Entries() const
    {
        return QDir(Dir->path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

private Q_SLOTS:
    // Qt Test calls this before each row, so every row starts in an empty folder. Without that,
    // mkfifo or link would fail on a Rounds.csv left by the row before.
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
    }

    // The program's own files are known by identity: their names, a link to one, a second
    // name of the same file. Nothing but a regular file or a new name is written to.
    void Refused_data()
    {
        // The target text picks the branch in Refused that sets up the file; a text no branch
        // knows ends up as the missing folder.
        QTest::addColumn<QString>("target"); // what the chosen name is
        QTest::addColumn<QString>("reason");
        const QString own = QStringLiteral("it is one of Linksmere's own data files");
        QTest::newRow("the roster itself") << "roster" << own;
        QTest::newRow("a link to the roster") << "link" << own;
        QTest::newRow("a second name of the roster") << "hard link" << own;
        QTest::newRow("the settings file") << "settings" << own;
        QTest::newRow("the folder's lock file") << "lock"
                                                << "it is the lock file of Linksmere's data files";
        QTest::newRow("a FIFO") << "fifo"
                                << "Not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "Not a regular file";
        QTest::newRow("a folder that is not there") << "missing folder"
                                                    << "No such file or directory";
    }
    void Refused()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QByteArray roster("[Ann]\nRound1Score=80\n");
        QVERIFY(WriteAll(Path("Players.ini"), roster));
        const ProfileFile players(Path("Players.ini"));
        // Created before the test writes its file, while the roster's file is already there when
        // its object is created.
        const ProfileFile settings(Path("Linksmere.ini"));
        QVERIFY(WriteAll(Path("Linksmere.ini"), "[RoundColumn]\n"));
        QVERIFY(WriteAll(Path(".linksmere.lock"), ""));

        QString chosen;
        if (target == "roster") {
            chosen = Path("Players.ini");
        } else if (target == "link") {
            chosen = Path("Rounds.csv");
            // The link's target is relative and resolves against the link's own folder, so it
            // means the Players.ini beside it.
            QVERIFY(QFile::link(QStringLiteral("Players.ini"), chosen));
        } else if (target == "hard link") {
            chosen = Path("Rounds.csv");
            QCOMPARE(::link(QFile::encodeName(Path("Players.ini")).constData(),
                            QFile::encodeName(chosen).constData()),
                     0);
        } else if (target == "settings") {
            chosen = Path("Linksmere.ini");
        } else if (target == "lock") {
            chosen = Path(".linksmere.lock");
        } else if (target == "fifo") {
            chosen = Path("Rounds.csv");
            // Nothing reads from this FIFO, so a plain blocking open for writing would hang the
            // test instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        } else if (target == "folder") {
            chosen = Path("Rounds.csv");
            QVERIFY(QDir(Dir->path()).mkdir(QStringLiteral("Rounds.csv")));
        } else {
            chosen = Path("missing/Rounds.csv");
        }
        // Taken after the target is set up, so that any difference at the end comes from the two
        // export calls.
        const QStringList before = Entries();
        // A missing folder is no reason for ExportAllowed to refuse; the error appears only when
        // SaveExport tries to write.
        QCOMPARE(ReasonOf(ExportAllowed(chosen)), target == "missing folder" ? QString() : reason);
        // Called even where ExportAllowed has just refused: SaveExport has to refuse by itself,
        // and with the same reason.
        QCOMPARE(ReasonOf(SaveExport(chosen, "Player,Date\r\n")), reason);
        QCOMPARE(ReadAll(Path("Players.ini")), roster);
        QCOMPARE(players.ListSections(), QStringList{"Ann"});
        // Catches a temporary file left behind, a missing folder that got created, or a target
        // that was removed.
        QCOMPARE(Entries(), before);
    }

    // An export over an older one replaces it whole, with its permissions and group, and the
    // file at a link's end is replaced while the link stays.
    void Replaces_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file") << false;
        QTest::newRow("through a link") << true;
    }
    void Replaces()
    {
        QFETCH(bool, throughLink);
        const QString real = Path("Rounds.csv");
        // Longer than the new content, so that writing over it without truncating would leave a
        // tail that the comparison finds.
        QVERIFY(WriteAll(real, "old content that is longer"));
        // chmod ignores the umask, so the mode is exactly 0640, and a replacement left at a
        // private 0600 would be noticed.
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        const QString chosen = throughLink ? Path("Latest.csv") : real;
        if (throughLink)
            QVERIFY(QFile::link(QStringLiteral("Rounds.csv"), chosen));
        QVERIFY(SaveExport(chosen, "new"));
        QCOMPARE(ReadAll(real), QByteArray("new"));
        // Replacing the link itself would leave a regular file under the chosen name and the old
        // content in Rounds.csv.
        QCOMPARE(QFileInfo(chosen).isSymLink(), throughLink);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
        // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
        // sticky bits.
        QCOMPARE(st.st_mode & 07777, 0640u);
        QCOMPARE(Entries(), throughLink ? (QStringList{"Latest.csv", "Rounds.csv"})
                                        : QStringList{"Rounds.csv"});
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
