// The Handicap Trend window and the rounds export: how they are opened, what the trend window
// shows for a player, and how it follows the main window.

#include "TrendChartProbe.h"
#include "WindowFixture.h"

#include "ui/Boxes.h"
#include "ui/Course.h"
#include "ui/Export.h"
#include "ui/Main.h"
#include "ui/NewRound.h"
#include "ui/Progress.h"
#include "ui/Trend.h"
#include "ui/TrendChart.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Linksmere;
using namespace Linksmere::Testing;

namespace {

const QString Morgan = QStringLiteral("Morgan Ellis"); // twenty rounds
const QString Zoe = QStringLiteral("Zoë Brontë");      // three rounds

// Right-clicks the view and picks the menu entry of that text; the entries the menu showed.
QStringList PickFromContextMenu(QAbstractScrollArea* view, const QString& entry)
{
    QStringList shown;
    QTimer::singleShot(0, view, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            // As the entry reads, its access key aside.
            const QString text = QString(action->text()).remove(u'&');
            shown << text;
            if (text == entry)
                picked = action;
        }
        if (picked)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(picked).center());
        else
            menu->close();
    });
    const QPoint at(10, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return shown;
}

QList<QStringList> TableTexts(const QTableWidget* grid)
{
    QList<QStringList> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts << grid->item(row, column)->text();
        rows << texts;
    }
    return rows;
}

QList<QStringList> TrendTable()
{
    return TableTexts(Child<QTableWidget>(TrendForm, "TrendGrid"));
}

int PlayerRow(const QString& name)
{
    return static_cast<int>(ListEntries().indexOf(name));
}

} // namespace

class TestTrend : public QObject
{
    Q_OBJECT

    WindowFixture F;

    void OpenWith(const QString& player)
    {
        QVERIFY(F.UsePlayers(QStringLiteral("../trend/players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("../trend/courses.ini")));
        F.Open();
        ClickPlayer(PlayerRow(player));
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), player);
    }

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup()
    {
        F.Cleanup();
        QVERIFY(!TrendForm); // it goes with the main window
        ChooseExportFile = nullptr;
        ChooseImportFile = nullptr;
    }

    void OpensFromContextMenu_data()
    {
        QTest::addColumn<bool>("onGrid");
        QTest::newRow("player list") << false;
        QTest::newRow("round grid") << true;
    }
    void OpensFromContextMenu()
    {
        QFETCH(bool, onGrid);
        OpenWith(Zoe);
        QAbstractScrollArea* view =
            onGrid ? static_cast<QAbstractScrollArea*>(Child<QTableWidget>(MainForm, "RoundGrid"))
                   : Child<TPlayerListView>(MainForm, "PlayerListBox");
        const QStringList shown = PickFromContextMenu(view, QStringLiteral("Handicap Trend..."));
        QCOMPARE(shown, (QStringList{QStringLiteral("Handicap Trend..."),
                                     QStringLiteral("Export Rounds as CSV..."),
                                     QStringLiteral("Import Rounds from CSV...")}));
        QVERIFY(TrendForm && TrendForm->isVisible());
        QCOMPARE(TrendForm->windowTitle(), QStringLiteral("Handicap Trend - ") + Zoe);
        QVERIFY(TrendForm->isWindow());
        // A normal window the user can size.
        QVERIFY(TrendForm->minimumSize() != TrendForm->maximumSize());
    }

    void OpensWithCtrlTOnce()
    {
        OpenWith(Morgan);
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(Child<TPlayerListView>(MainForm, "PlayerListBox"), Qt::Key_T,
                        Qt::ControlModifier);
        QVERIFY(TrendForm && TrendForm->isVisible());
        QCOMPARE(TrendForm->windowTitle(), QStringLiteral("Handicap Trend - ") + Morgan);

        TTrendForm* first = TrendForm;
        TrendForm->close();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(Child<TPlayerListView>(MainForm, "PlayerListBox"), Qt::Key_T,
                        Qt::ControlModifier);
        QCOMPARE(TrendForm, first);
        QVERIFY(TrendForm->isVisible());
        // The test screen (800 x 800) is narrower than the window's usual width.
        const QSize available = MainForm->screen()->availableGeometry().size();
        QVERIFY2(available.width() * 9 / 10 < 780, "a screen too large to show the fit");
        QVERIFY(TrendForm->width() <= available.width() * 9 / 10);
        QVERIFY(TrendForm->height() <= available.height() * 9 / 10);
    }

    // Worked by hand: WHS differentials are 113 x (score - rating) / slope rounded half up;
    // the pre-2020 ones round the same here. Pre-2020 index after a round: the lowest
    // (n - 3) / 2 (up to 16 rounds) or n - 10 differentials averaged, x 0.96, cut to tenths.
    // WHS index: from the table of the lowest 1 less 2.0 at three rounds up to the lowest 8
    // at twenty, the average rounded half up.
    void Series_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("whs");
        QTest::addColumn<QString>("mainWhs");

        QTest::newRow("twenty rounds")
            << Morgan
            << QList<QStringList>{
                   {"2024-04-06", "Pine Hollow", "96", "21.8", "21.8", "", "", ""},
                   {"2024-04-20", "Riverside Links", "94", "24.2", "24.2", "", "", ""},
                   // 21.3 less 2.0
                   {"2024-05-04", "Château Vert", "99", "21.3", "21.3", "", "", "19.3"},
                   // 20.2 less 1.0
                   {"2024-05-18", "Heron Marsh", "92", "20.2", "20.2", "", "", "19.2"},
                   // 20.2 x 0.96 = 19.392; 20.2
                   {"2024-06-01", "Pine Hollow", "95", "20.9", "20.9", "", "19.3", "20.2"},
                   // (20.2 + 20.4) / 2 = 20.3, less 1.0
                   {"2024-06-15", "Riverside Links", "90", "20.4", "20.4", "", "19.3", "19.3"},
                   {"2024-06-29", "Château Vert", "97", "19.7", "19.7", "", "19.1", "20.0"},
                   {"2024-07-13", "Heron Marsh", "91", "19.3", "19.3", "", "18.7", "19.5"},
                   {"2024-07-27", "Pine Hollow", "93", "19.2", "19.2", "", "18.6", "19.4"},
                   {"2024-08-10", "Riverside Links", "88", "18.4", "18.4", "", "18.2", "19.0"},
                   {"2024-08-24", "Château Vert", "94", "17.2", "17.2", "", "17.7", "18.3"},
                   {"2024-09-07", "Heron Marsh", "89", "17.4", "17.4", "", "17.3", "18.1"},
                   {"2024-09-21", "Pine Hollow", "90", "16.5", "16.5", "", "17.0", "17.4"},
                   {"2024-10-05", "Riverside Links", "87", "17.5", "17.5", "", "16.7", "17.2"},
                   {"2024-10-19", "Château Vert", "95", "18.0", "18.0", "", "16.8", "17.3"},
                   {"2025-03-29", "Heron Marsh", "91", "19.3", "19.3", "", "16.8", "17.3"},
                   {"2025-04-12", "Pine Hollow", "86", "13.0", "13.0", "", "16.1", "16.6"},
                   {"2025-04-26", "Riverside Links", "85", "15.5", "15.5", "", "16.0", "16.2"},
                   {"2025-05-10", "Château Vert", "90", "13.8", "13.8", "", "15.7", "15.8"},
                   // The lowest ten: 158.5 / 10 x 0.96 = 15.216; the lowest eight:
                   // 122.1 / 8 = 15.2625.
                   {"2025-05-24", "Pine Hollow", "84", "11.2", "11.2", "", "15.2", "15.3"},
               }
            // The Low Index: the lowest index of the year before 2025-05-24 (15.8 after
            // 2025-05-10) and of the one in effect when it began (19.2 from 2024-05-18).
            << QStringLiteral("World Handicap System index: 15.3, the average of the lowest 8 "
                              "of the 20 most recent differentials. Low Index: 15.8; no cap in "
                              "force.")
            << QStringLiteral("WHS Index: 15.3");
        QTest::newRow("three rounds")
            << Zoe
            << QList<QStringList>{
                   {"2025-05-03", "Heron Marsh", "102", "29.5", "29.5", "", "", ""},
                   {"2025-05-17", "Pine Hollow", "98", "23.6", "23.6", "", "", ""},
                   {"2025-05-31", "Château Vert", "100", "22.2", "22.2", "", "", "20.2"},
               }
            << QStringLiteral("World Handicap System index: 20.2, the lowest of the 3 most "
                              "recent differentials, less 2.0. No Low Index before 20 "
                              "differentials, so no cap.")
            << QStringLiteral("WHS Index: 20.2");
    }
    void Series()
    {
        QFETCH(QString, player);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, whs);
        QFETCH(QString, mainWhs);
        OpenWith(player);
        QCOMPARE(Child<QLabel>(MainForm, "WhsIndexLabel")->text(), mainWhs);
        ShowTrendForm();
        QCOMPARE(TrendTable(), rows);
        QCOMPARE(Child<QLabel>(TrendForm, "WhsLabel")->text(), whs);
        QVERIFY(Child<QLabel>(TrendForm, "NoteLabel")
                    ->text()
                    .contains(QStringLiteral("only playing conditions are left out")));
        // Every round is a point; each index line steps at most twice per round and runs on
        // to the right edge.
        const TrendChartProbe chart(*Child<TTrendChart>(TrendForm, "Chart"));
        QCOMPARE(chart.Differentials().size(), rows.size());
        QVERIFY(chart.WhsIndexLine().size() >= 2);
        QCOMPARE(chart.WhsIndexLine().last().y(), rows.last().last().toDouble());
        for (const QList<QPointF>* series :
             {&chart.Differentials(), &chart.IndexLine(), &chart.WhsIndexLine()}) {
            for (const QPointF& point : *series) {
                QVERIFY(point.x() >= chart.FirstMs() && point.x() <= chart.LastMs());
                QVERIFY(point.y() >= chart.ValueScale().Min && point.y() <= chart.ValueScale().Max);
            }
        }
    }

    // The date labels keep apart at the window's first size and at its smallest.
    void DateLabelsApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first size") << QSize(780, 640);
        QTest::newRow("smallest") << QSize(420, 360);
    }
    void DateLabelsApart()
    {
        QFETCH(QSize, size);
        OpenWith(Morgan); // a year and more of rounds
        ShowTrendForm();
        TrendForm->resize(size);
        const TrendChartProbe chart(*Child<TTrendChart>(TrendForm, "Chart"));
        const QList<qint64> ticks = chart.DateTicks();
        QVERIFY(ticks.size() >= 2 && ticks.size() <= 6);
        QVERIFY(ticks.first() >= chart.FirstMs() && ticks.last() <= chart.LastMs());
        const qreal pixelsPerMs =
            chart.PlotArea().width() / static_cast<qreal>(chart.LastMs() - chart.FirstMs());
        const qreal labelWidth =
            chart.Chart.fontMetrics().horizontalAdvance(QStringLiteral("2024-12-28"));
        for (qsizetype i = 1; i < ticks.size(); ++i)
            QVERIFY2(static_cast<qreal>(ticks[i] - ticks[i - 1]) * pixelsPerMs > labelWidth,
                     qPrintable(QStringLiteral("labels %1 and %2").arg(i - 1).arg(i)));
    }

    void FollowsTheMainWindow()
    {
        OpenWith(Morgan);
        ShowTrendForm();
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 20);

        ClickPlayer(PlayerRow(Zoe));
        QCOMPARE(TrendForm->windowTitle(), QStringLiteral("Handicap Trend - ") + Zoe);
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 3);

        // Today, 100 at Château Vert as the newest round: four differentials, the lowest
        // 22.2 less 1.0.
        QVERIFY(RunNewRound([](TNewRoundForm&) { return true; }));
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 4);
        const QStringList newest = TrendTable().last();
        QCOMPARE(newest.first(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(newest.last(), QStringLiteral("21.2"));

        // Pine Hollow deleted: its round keeps its row but loses its differentials.
        F.Boxes->ConfirmAnswers = {true};
        CourseForm->show();
        Child<TCourseGrid>(CourseForm, "CourseGrid")
            ->SetGridRow(CourseForm->Courses().FindCourse("Pine Hollow") + 1);
        CourseForm->DeleteButtonClick();
        CourseForm->hide();
        QCOMPARE(TrendTable()[1],
                 (QStringList{"2025-05-17", "Pine Hollow", "98", "", "", "", "", ""}));
        // Three differentials left: the lowest, 22.2, less 2.0.
        QCOMPARE(TrendTable().last().last(), QStringLiteral("20.2"));
        QVERIFY(
            Child<QLabel>(TrendForm, "NoteLabel")->text().contains(QStringLiteral("One round")));

        // Two left: no WHS index; the main window, which computes its figures when it shows a
        // player's rounds, leaves its WHS label blank.
        F.Boxes->ConfirmAnswers = {true};
        CourseForm->show();
        Child<TCourseGrid>(CourseForm, "CourseGrid")
            ->SetGridRow(CourseForm->Courses().FindCourse("Heron Marsh") + 1);
        CourseForm->DeleteButtonClick();
        CourseForm->hide();
        QCOMPARE(TrendTable().last().last(), QString());
        ClickPlayer(PlayerRow(Morgan));
        ClickPlayer(PlayerRow(Zoe));
        QCOMPARE(Child<QLabel>(MainForm, "WhsIndexLabel")->text(), QString());

        // The player deleted: no player is shown.
        F.Boxes->ConfirmAnswers = {true};
        QTest::mouseClick(Child<QPushButton>(MainForm, "DeletePlayerButton"), Qt::LeftButton);
        QCOMPARE(TrendForm->windowTitle(), QStringLiteral("Handicap Trend"));
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 0);
        QCOMPARE(Child<QLabel>(TrendForm, "WhsLabel")->text(),
                 QStringLiteral("No player is shown."));
    }

    // A player of twenty rounds plays two more: the main window keeps the newest twenty, the
    // trend window the whole record, the two that left the slots set apart.
    void WholeRecordShown()
    {
        OpenWith(Morgan);
        ShowTrendForm();
        const QList<QStringList> before = TrendTable();
        QCOMPARE(before.size(), 20);
        QVERIFY(RunNewRound([](TNewRoundForm&) { return true; }));
        QVERIFY(RunNewRound([](TNewRoundForm&) { return true; }));
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 22);
        int inGrid = 0;
        for (int row = 0; row < Child<QTableWidget>(MainForm, "RoundGrid")->rowCount(); ++row)
            inGrid +=
                Child<QTableWidget>(MainForm, "RoundGrid")->item(row, 0)->text().isEmpty() ? 0 : 1;
        QCOMPARE(inGrid, 20);
        // Morgan's two oldest rounds left the slots; every round of before is still listed.
        const QList<QStringList> after = TrendTable();
        for (const QStringList& row : before) {
            const auto same = [&](const QStringList& other) {
                return other.mid(0, 3) == row.mid(0, 3);
            };
            QVERIFY2(std::any_of(after.cbegin(), after.cend(), same), qPrintable(row.join(u' ')));
        }
        int apart = 0;
        for (int row = 0; row < Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(); ++row) {
            const QTableWidgetItem* item =
                Child<QTableWidget>(TrendForm, "TrendGrid")->item(row, 0);
            const bool left = item->font().italic();
            QCOMPARE(item->data(Qt::AccessibleDescriptionRole).toString(),
                     left ? QStringLiteral("Not in the twenty slots") : QString());
            apart += left ? 1 : 0;
        }
        QCOMPARE(apart, 2);
        QVERIFY(QFile::exists(F.Data->filePath(QStringLiteral("History.ini"))));

        // The oldest round, from the history, deleted through the table's own command after
        // the main window's confirmation box; declined first, which deletes nothing.
        Child<QTableWidget>(TrendForm, "TrendGrid")->setCurrentCell(0, 0);
        QVERIFY(Child<QAction>(TrendForm, "DeleteRoundAction")->isEnabled());
        F.Boxes->ConfirmAnswers = {false};
        Child<QAction>(TrendForm, "DeleteRoundAction")->trigger();
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 22);
        F.Boxes->ConfirmAnswers = {true};
        Child<QTableWidget>(TrendForm, "TrendGrid")->setCurrentCell(0, 0);
        Child<QAction>(TrendForm, "DeleteRoundAction")->trigger();
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 21);
        // The rest as they were, their indexes taken again without it.
        const auto rounds = [](const QList<QStringList>& table) {
            QList<QStringList> firstColumns;
            for (const QStringList& row : table)
                firstColumns << row.mid(0, 3);
            return firstColumns;
        };
        QCOMPARE(rounds(TrendTable()), rounds(after.mid(1)));
        // The newest, from a slot: gone from the main window too.
        Child<QTableWidget>(TrendForm, "TrendGrid")->setCurrentCell(20, 0);
        F.Boxes->ConfirmAnswers = {true};
        Child<QAction>(TrendForm, "DeleteRoundAction")->trigger();
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 20);
        inGrid = 0;
        for (int row = 0; row < Child<QTableWidget>(MainForm, "RoundGrid")->rowCount(); ++row)
            inGrid +=
                Child<QTableWidget>(MainForm, "RoundGrid")->item(row, 0)->text().isEmpty() ? 0 : 1;
        QCOMPARE(inGrid, 19);
    }

    // Ctrl+I: the summary box says what the file would do before anything is written; No
    // writes nothing, Yes adds the rounds, a new player among them.
    void ImportWithCtrlI()
    {
        OpenWith(Zoe);
        const QString path = F.Data->filePath(QStringLiteral("In.csv"));
        QVERIFY(WriteAll(path, "Player,Date,Course,Score\r\nNewcomer,2025-06-01,Pine Hollow,"
                               "95\r\nNewcomer,2025-06-02,Nowhere,96\r\nZoe,1999-13-01,Pine "
                               "Hollow,90\r\n"));
        ChooseImportFile = [&](QWidget*, const QString&) { return path; };
        const QByteArray players = ReadAll(F.PlayersPath());
        F.Boxes->ConfirmAnswers = {false};
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(F.Boxes->Boxes.size(), 1);
        const QString text = F.Boxes->Boxes.first().Text;
        QVERIFY2(text.contains(QStringLiteral("Players to create: 1")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Rounds to add: 2 (1 on a course not in the course "
                                             "list)")));
        QVERIFY(text.contains(
            QStringLiteral("line 4: the date 1999-13-01 is no date of the form yyyy-mm-dd")));
        QCOMPARE(ReadAll(F.PlayersPath()), players);

        F.Boxes->Clear();
        F.Boxes->ConfirmAnswers = {true};
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(ListEntries().contains(QStringLiteral("Newcomer")));
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), Zoe); // the shown player stays
        ClickPlayer(PlayerRow(QStringLiteral("Newcomer")));
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->item(0, 0)->text(),
                 QStringLiteral("2025-06-02"));
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->item(1, 0)->text(),
                 QStringLiteral("2025-06-01"));
    }

    // Two seasons worked by hand at Oak Park (72.0, slope 113, par 72), where a score's
    // differential is score - 72 by both formulas. 2025, in the history: twenty rounds of
    // 10.0; the first index, after three, is 10.0 less 2.0 = 8.0, the Low Index for the
    // year after. 2026, in the slots: nineteen of 40.0, then a 3.0.
    void TwoSeasonsByHand()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("../seasons/players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("../seasons/courses.ini")));
        QVERIFY(Testing::CopyFixture(QStringLiteral("seasons/history.ini"),
                                     F.Data->filePath(QStringLiteral("History.ini"))));
        F.Open();
        ClickPlayer(0);
        // The slots alone: the lowest ten of twenty, 3.0 + 9 x 40.0 = 363.0, / 10 x 0.96.
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(),
                 QStringLiteral("USGA Handicap: 34.8"));
        QCOMPARE(Child<QLabel>(MainForm, "WhsIndexLabel")->text(),
                 QStringLiteral("WHS Index: 13.0"));
        ShowTrendForm();

        const QList<QStringList> table = TrendTable();
        QCOMPARE(table.size(), 40);
        const QList<std::pair<int, QStringList>> expected{
            {2, {"2025-05-03", "Oak Park", "82", "10.0", "10.0", "", "", "8.0"}},
            // Five: the lowest one, x 0.96 = 9.6; the WHS index is the lowest one as it is.
            {4, {"2025-05-05", "Oak Park", "82", "10.0", "10.0", "", "9.6", "10.0"}},
            {19, {"2025-05-20", "Oak Park", "82", "10.0", "10.0", "", "9.6", "10.0"}},
            // 2026: the reduction column shows what the last round later took off them.
            {20, {"2026-04-01", "Oak Park", "112", "40.0", "40.0", "2.0", "9.6", "10.0"}},
            // Twelve of 40.0 in: the pre-2020 lowest ten hold two of them, 160.0 / 10 x 0.96 =
            // 15.36; the WHS lowest eight are still eight 10.0s.
            {31, {"2026-04-12", "Oak Park", "112", "40.0", "40.0", "2.0", "15.3", "10.0"}},
            // (7 x 10.0 + 40.0) / 8 = 13.75, 13.8: more than 3.0 above 8.0, so 11.0 + 2.8 / 2.
            {32,
             {"2026-04-13", "Oak Park", "112", "40.0", "40.0", "2.0", "18.2", "12.4 (soft cap)"}},
            // (6 x 10.0 + 2 x 40.0) / 8 = 17.5, soft 11.0 + 3.25 = 14.3, held at 8.0 + 5.0.
            {33,
             {"2026-04-14", "Oak Park", "112", "40.0", "40.0", "2.0", "21.1", "13.0 (hard cap)"}},
            // 13.0 - 3.0 = 10.0 below: 2.0 off it and the 19 before it, all of 2026. Computed
            // (1.0 + 7 x 38.0) / 8 = 33.375, 33.4; the hard cap holds it.
            {39,
             {"2026-04-20", "Oak Park", "75", "3.0", "3.0", "2.0, exceptional", "34.8",
              "13.0 (hard cap)"}},
        };
        for (const auto& [row, texts] : expected)
            QCOMPARE(table[row], texts);
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->item(32, 7)->toolTip(),
                 QStringLiteral("Computed 13.8; more than 3.0 above the Low Index 8.0, so half "
                                "the excess counts"));
        QCOMPARE(Child<QLabel>(TrendForm, "WhsLabel")->text(),
                 QStringLiteral("World Handicap System index: 13.0, the average of the lowest 8 "
                                "of the 20 most recent differentials, 20 of them reduced by 2.0 "
                                "for exceptional scores. Low Index: 8.0; the hard cap holds the "
                                "computed 33.4 to 13.0."));
        QCOMPARE(TrendChartProbe(*Child<TTrendChart>(TrendForm, "Chart")).WhsIndexLine().last().y(),
                 13.0);

        // Every course, sorted: WHS 13.0 x slope / 113 + rating - par, none without a par;
        // pre-2020 34.8 x slope / 113. Elm Ridge: 13.0 x 131 / 113 = 15.07, + 3.5 = 18.57,
        // 19; 34.8 x 131 / 113 = 40.34, 40.
        QCOMPARE(TableTexts(Child<QTableWidget>(TrendForm, "CourseHandicapGrid")),
                 (QList<QStringList>{
                     {"Elm Ridge", "74.5", "131", "71", "19", "40"},
                     {"No Par Links", "70.1", "120", "", "", "37"},
                     {"Oak Park", "72.0", "113", "72", "13", "35"},
                 }));
    }

    // Cancel in the progress box: the export leaves no file and no temporary, the import
    // both files as they were; neither says anything.
    void CancelLeavesFilesAlone_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("export") << false;
        QTest::newRow("import") << true;
    }
    void CancelLeavesFilesAlone()
    {
        QFETCH(bool, import);
        OpenWith(Zoe);
        const QString path = F.Data->filePath(QStringLiteral("Rounds.csv"));
        QVERIFY(!import || WriteAll(path, "Player,Date,Course,Score\r\nNewcomer,2025-06-01,Pine "
                                          "Hollow,95\r\nZoë Brontë,2025-06-02,Nowhere,96\r\n"));
        ChooseImportFile = [&](QWidget*, const QString&) { return path; };
        ChooseExportFile = ChooseImportFile;
        F.Boxes->ConfirmAnswers = {true};
        // The folder's lock file aside, which a write may leave for the next.
        const auto files = [&] {
            QStringList names = QDir(F.Data->path()).entryList(QDir::Files | QDir::Hidden);
            names.removeAll(QStringLiteral(".linksmere.lock"));
            return names;
        };
        const QStringList before = files();
        const QByteArray players = ReadAll(F.PlayersPath());
        CancelAtStart = [] { return true; };
        const auto restore = qScopeGuard([] { CancelAtStart = nullptr; });
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), import ? Qt::Key_I : Qt::Key_E,
                        Qt::ControlModifier);
        QCOMPARE(F.Boxes->Boxes.size(), import ? 1 : 0); // the import's summary only
        QCOMPARE(files(), before);
        QCOMPARE(ReadAll(F.PlayersPath()), players);
        QVERIFY(!ListEntries().contains(QStringLiteral("Newcomer")));
    }

    void ClosedWindowCatchesUp()
    {
        OpenWith(Morgan);
        ShowTrendForm();
        TrendForm->close();
        ClickPlayer(PlayerRow(Zoe));
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(),
                 20); // closed: not kept up to date
        ShowTrendForm();
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->rowCount(), 3);
    }

    void ExportWithCtrlE()
    {
        OpenWith(Zoe);
        QString suggested;
        const QString path = F.Data->filePath(QStringLiteral("out.csv"));
        ChooseExportFile = [&](QWidget*, const QString& offered) {
            suggested = offered;
            return path;
        };
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(suggested.endsWith(QStringLiteral("/Rounds.csv")));

        const QByteArray bytes = ReadAll(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 1 + 20 + 3 + 1); // header, rounds, the empty text after the last
        QCOMPARE(lines.first(), QStringLiteral("Player,Date,Course,Score,Rating,Slope,"
                                               "Differential,WHS Differential,WHS Index After"));
        QCOMPARE(lines[21], QStringLiteral("Zoë Brontë,2025-05-03,Heron Marsh,102,70.2,122,29.5,"
                                           "29.5,"));
        QCOMPARE(F.Boxes->Boxes.size(), 0);
        // The next export of the run starts where this one went.
        PickFromContextMenu(Child<TPlayerListView>(MainForm, "PlayerListBox"),
                            QStringLiteral("Export Rounds as CSV..."));
        QCOMPARE(suggested, path);
    }

    // An export that cannot be written says why; one aimed at the program's own roster (the
    // save dialog has asked whether to replace it) is refused and the roster kept.
    void ExportFailureShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason"); // empty: the system's, whatever it says
        QTest::newRow("a folder that is not there") << "missing/out.csv" << QString();
        QTest::newRow("the roster itself") << "Players.ini"
                                           << "it is one of Linksmere's own data files";
    }
    void ExportFailureShown()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        OpenWith(Zoe);
        const QByteArray roster = ReadAll(F.PlayersPath());
        const QString path = F.Data->filePath(name);
        ChooseExportFile = [&](QWidget*, const QString&) { return path; };
        PickFromContextMenu(Child<QTableWidget>(MainForm, "RoundGrid"),
                            QStringLiteral("Export Rounds as CSV..."));
        QCOMPARE(F.Boxes->Boxes.size(), 1);
        const Boxes::Shown& box = F.Boxes->Boxes.first();
        QCOMPARE(box.What, Boxes::Kind::Error);
        const QString start = QStringLiteral("Unable to write to %1: ").arg(path);
        QVERIFY2(box.Text.startsWith(start) && box.Text.size() > start.size(),
                 qPrintable(box.Text));
        if (!reason.isEmpty())
            QCOMPARE(box.Text, start + reason);
        QCOMPARE(ReadAll(F.PlayersPath()), roster);

        // Cancelling the save dialog writes nothing and says nothing.
        F.Boxes->Clear();
        ChooseExportFile = [](QWidget*, const QString&) { return QString(); };
        PickFromContextMenu(Child<QTableWidget>(MainForm, "RoundGrid"),
                            QStringLiteral("Export Rounds as CSV..."));
        QCOMPARE(F.Boxes->Boxes.size(), 0);
    }
};

QTEST_MAIN(TestTrend)
#include "tst_trend.moc"
