// Which version runs and where its data lives: the command line's answers, About Linksmere
// and the release the AppStream metainfo names.

#include "WindowFixture.h"

#include "ui/About.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

using namespace Linksmere;
using namespace Linksmere::Testing;

// Starts the built program as a child process for its command-line answers, and drives the About
// window inside the test process; both are held to ProgramVersion(), as is the release read from
// the metainfo XML. F gives each test a fresh data directory and a recorder that takes the place
// of the message boxes, so an error about a folder that will not open is counted instead of shown.
// The _data slots supply the rows, and the slot of the same name runs once for each.
class TestAbout : public QObject
{
    Q_OBJECT

    WindowFixture F;

private Q_SLOTS:
    // InitTestCase also points HOME at a temporary directory. CommandLine copies this process's
    // environment, so the program it starts gets that HOME too.
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup() { F.Cleanup(); }

    // The program runs with no display to reach: an answer that needed one would fail.
    void CommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // what stdout holds (a part of it for the help)
        QTest::addColumn<QString>("err"); // a part of what stderr holds

        const QString version = QStringLiteral("Linksmere %1\n").arg(ProgramVersion());
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "-v, --version" << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "-h, --help" << QString();
        // Qt's options come ahead of --version: they must neither be refused as unknown nor keep
        // the version from being printed.
        QTest::newRow("Qt's own options are left to Qt")
            << QStringList{"-style=fusion", "-platform", "xcb", "--version"} << 0 << version
            << QString();
        QTest::newRow("an unknown option")
            << QStringList{"--frobnicate"} << 2 << QString() << "Unknown option 'frobnicate'.";
        // A valid --version does not win over a bad option: the exit code is 2 and stdout stays
        // empty.
        QTest::newRow("an unknown option beside --version")
            << QStringList{"--version", "-x"} << 2 << QString() << "Unknown option 'x'.";
        QTest::newRow("an argument the program does not take")
            << QStringList{"Players.ini"} << 2 << QString() << "Unexpected argument 'Players.ini'.";
    }

    void CommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The xcb platform needs an X server, so an answer that first built a GUI application
        // would fail here. Setting it outright also overrides a platform inherited from the test
        // run, such as offscreen, which would hide that need.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(LINKSMERE_PROGRAM), arguments);
        // False as well when the program could not be started, so the output below comes from a
        // process that ran to its end.
        QVERIFY(program.waitForFinished(60000));
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());

        // Checked first because the exit code means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, qPrintable(stdErr));
        if (exitCode == 0) {
            // An expected text ending in a line break is the whole output, as in the version rows;
            // one without, such as "-h, --help", need only occur somewhere in it.
            QVERIFY2(out.endsWith(u'\n') ? stdOut == out : stdOut.contains(out),
                     qPrintable(stdOut));
            QCOMPARE(stdErr, QString());
        } else {
            QCOMPARE(stdOut, QString());
            QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
            // Every refusal has to point the user to the help.
            QVERIFY2(stdErr.contains(QStringLiteral("--help")), qPrintable(stdErr));
        }
    }

    // The newest release the metainfo lists (AppStream lists newest first) is the version
    // the program names.
    void MetainfoNamesTheVersion()
    {
        QFile file(QStringLiteral(LINKSMERE_METAINFO));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString newest;
        // Stops at the first release element that carries a version, so the order in the metainfo
        // file decides which one counts.
        while (!xml.atEnd() && newest.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"release")
                newest = xml.attributes().value(QStringLiteral("version")).toString();
        }
        // A malformed file also ends the loop, since atEnd() is true after an error; this tells it
        // apart from a file that lists no release.
        QVERIFY(!xml.hasError());
        QCOMPARE(newest, ProgramVersion());
    }

    // A folder name holding what a label would read as markup shows as it is, and the link
    // opens that very folder.
    void AboutNamesVersionAndFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain folder") << QStringLiteral("data") << true;
        QTest::newRow("markup in the name") << QStringLiteral("a&b <i>c</i> \"d\"") << true;
        QTest::newRow("the folder cannot be opened") << QStringLiteral("data") << false;
    }

    void AboutNamesVersionAndFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, opens);
        const QString path = F.Data->filePath(folder);
        QVERIFY(QDir().mkpath(path));
        // Set before the form is built, so that it can name this folder. The folder lies inside
        // the fixture's temporary directory and goes away with it.
        Data::SetDataDirectory(path);

        TAboutForm about;
        QList<QUrl> opened;
        // Stands in for the desktop's handler: it records the link and reports the success or
        // failure the row asks for.
        about.OpenUrl = [&](const QUrl& url) {
            opened << url;
            return opens;
        };
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Linksmere"));
        QCOMPARE(about.VersionLabel->text(), QStringLiteral("Version ") + ProgramVersion());
        for (const char* file : {"Players.ini", "Courses.ini"})
            QVERIFY(about.FilesLabel->text().contains(QLatin1String(file)));
        // No text runs out of the window.
        for (const QWidget* control : about.findChildren<QWidget*>())
            QVERIFY2(about.rect().contains(control->geometry()), qPrintable(control->objectName()));
        // What a reader sees of the link: the folder's path, whole.
        QTextDocument shown;
        // Reads the label's markup back as plain text. Unescaped, the name a&b <i>c</i> "d" would
        // lose its tags and come out as a&b c "d".
        shown.setHtml(about.FolderLabel->text());
        QCOMPARE(shown.toPlainText(), path);

        // Near the left edge there is link text even for a short path; the middle of a wide label
        // could lie beyond its end.
        QTest::mouseClick(about.FolderLabel, Qt::LeftButton, {},
                          QPoint(8, about.FolderLabel->height() / 2));
        // The folder is asked for exactly once, whether or not it opens; only a refusal adds an
        // error box.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(F.Boxes->Count(Boxes::Kind::Error), opens ? 0 : 1);
        QTest::mouseClick(about.OKButton, Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
