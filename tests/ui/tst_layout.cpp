#include "WindowFixture.h"
#include "data/Profile.h"
#include "ui/StringGrid.h"

#include <QHeaderView>
#include <QtTest>

using namespace Linksmere;
using Linksmere::Testing::ReadAll;
using Linksmere::Testing::WriteAll;

namespace {

// The keys of one section of the settings file, in file order, as "key=value" without blanks.
QStringList SectionLines(const QString& section)
{
    QStringList lines;
    bool inside = false;
    for (const QString& raw : QString::fromUtf8(ReadAll(Testing::WindowFixture::SettingsPath()))
                                  .split(QLatin1Char('\n'))) {
        const QString line = QString(raw).remove(QLatin1Char(' '));
        if (line.startsWith(QLatin1Char('[')))
            inside = line.compare(QLatin1Char('[') + section + QLatin1Char(']'),
                                  Qt::CaseInsensitive) == 0;
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

QList<int> CourseWidths()
{
    QList<int> widths;
    for (int column = 0; column < 3; ++column)
        widths << ColumnWidth(*CourseForm->CourseGrid, column);
    return widths;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fixture.InitTestCase(); }
    void init() { Fixture.Init(); }
    void cleanup();

    void DefaultsWithoutSettingsFile();
    void StoredWidths_data();
    void StoredWidths();
    void ResizedWidthIsSaved();
    void FailedSaveSkipsTheRest();
    void UnwritableFileGivesOneBoxPerWindow();

private:
    static void Open();
    Testing::WindowFixture Fixture;
};

void TestLayout::cleanup()
{
    Data::SetSaveFaultHook(nullptr);
    Fixture.Cleanup();
}

void TestLayout::Open()
{
    MainForm = new TMainForm;
    CourseForm = new TCourseForm;
}

void TestLayout::DefaultsWithoutSettingsFile()
{
    QVERIFY(!QFile::exists(Fixture.SettingsPath()));
    Open();
    QCOMPARE(CourseWidths(), QList<int>({242, 64, 64}));

    // At exit the course list dialog goes first, then the main window.
    delete CourseForm;
    CourseForm = nullptr;
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")),
             QStringList({QStringLiteral("Name=242"), QStringLiteral("Slope=64"),
                          QStringLiteral("Rating=64")}));
    delete MainForm;
    MainForm = nullptr;

    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")).size(), 3);
    QStringList roundKeys;
    for (const QString& line : SectionLines(QStringLiteral("RoundColumn")))
        roundKeys << line.section(QLatin1Char('='), 0, 0);
    QCOMPARE(roundKeys, QStringList({QStringLiteral("Date"), QStringLiteral("Score"),
                                     QStringLiteral("Slope"), QStringLiteral("Rating"),
                                     QStringLiteral("Course"), QStringLiteral("HandDif")}));
    QCOMPARE(Fixture.Boxes->Boxes.size(), 0);
}

void TestLayout::StoredWidths_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QList<int>>("widths"); // Name, Rating, Slope; 0 is hidden
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("stored widths")
        << QByteArray("Name=200\nRating=50\nSlope=70\n") << QList<int>{200, 50, 70}
        << QStringList{"Name=200", "Rating=50", "Slope=70"};
    QTest::newRow("zero hides its column") << QByteArray("Rating=0\n") << QList<int>{242, 0, 64}
                                           << QStringList{"Rating=0", "Name=242", "Slope=64"};
    QTest::newRow("zero hides the name column") << QByteArray("Name=0\n") << QList<int>{0, 64, 64}
                                                << QStringList{"Name=0", "Slope=64", "Rating=64"};
    QTest::newRow("non-numbers fall back to the defaults")
        << QByteArray("Name=wide\nSlope=72.5\nRating=\n") << QList<int>{242, 64, 64}
        << QStringList{"Name=242", "Slope=64", "Rating=64"};
    QTest::newRow("integer rule") << QByteArray("Name=  $F0\nSlope=+70\n")
                                  << QList<int>{240, 64, 70}
                                  << QStringList{"Name=240", "Slope=70", "Rating=64"};
}

void TestLayout::StoredWidths()
{
    QFETCH(QByteArray, section);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, saved);

    QVERIFY(WriteAll(Fixture.SettingsPath(), "[CourseColumn]\n" + section));
    Open();

    QCOMPARE(CourseWidths(), widths);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(CourseForm->CourseGrid->isColumnHidden(column), widths[column] == 0);

    delete CourseForm;
    CourseForm = nullptr;
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")), saved);
}

void TestLayout::ResizedWidthIsSaved()
{
    Open();
    // What dragging a column border does.
    CourseForm->CourseGrid->horizontalHeader()->resizeSection(1, 90);
    delete CourseForm;
    CourseForm = nullptr;

    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")),
             QStringList({QStringLiteral("Name=242"), QStringLiteral("Slope=64"),
                          QStringLiteral("Rating=90")}));
}

void TestLayout::FailedSaveSkipsTheRest()
{
    Open();
    // The first key is written; the second write fails.
    int saves = 0;
    Data::SetSaveFaultHook([&saves](Data::SaveStep step) {
        return step == Data::SaveStep::CreateTemp && ++saves == 2;
    });

    delete CourseForm;
    CourseForm = nullptr;

    QCOMPARE(saves, 2);
    QCOMPARE(Fixture.Boxes->Boxes.size(), 1);
    QCOMPARE(Fixture.Boxes->Boxes[0].What, Boxes::Kind::TopLevelError);
    QCOMPARE(Fixture.Boxes->Boxes[0].Text, QStringLiteral("Unable to write to Linksmere.ini."));
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")), QStringList{QStringLiteral("Name=242")});
}

void TestLayout::UnwritableFileGivesOneBoxPerWindow()
{
    Open();
    Data::SetSaveFaultHook([](Data::SaveStep) { return true; });

    delete CourseForm;
    CourseForm = nullptr;
    delete MainForm;
    MainForm = nullptr;

    QCOMPARE(Fixture.Boxes->Boxes.size(), 2);
    for (const Boxes::Shown& box : Fixture.Boxes->Boxes) {
        QCOMPARE(box.What, Boxes::Kind::TopLevelError);
        QCOMPARE(box.Text, QStringLiteral("Unable to write to Linksmere.ini."));
    }
    QVERIFY(!QFile::exists(Fixture.SettingsPath()));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
