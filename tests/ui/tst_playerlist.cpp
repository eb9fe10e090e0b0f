// The player list's rows: names set and inserted keep the model's rules (checked by Qt's model
// tester at every change), the rows read back in order, and a screen reader reads every name.

#include "data/NameOrder.h"
#include "ui/PlayerList.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLocale>
#include <QTest>

using namespace Linksmere;

class TestPlayerList : public QObject
{
    Q_OBJECT

    // The names as the list shows them, from the top: each row found at its own place.
    static QStringList Rows(const TPlayerListView& list)
    {
        QStringList rows;
        for (int i = 0; i < list.Count(); ++i) {
            const QModelIndex index = list.model()->index(i, 0);
            const QRect place = list.visualRect(index);
            if (place.isEmpty() || list.indexAt(place.center()) != index)
                return {QStringLiteral("row %1 not shown at its place").arg(i)};
            rows << list.Name(i);
        }
        return rows;
    }

private Q_SLOTS:
    // The names' order is the locale's.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void PlaceForNewName_data()
    {
        QTest::addColumn<QStringList>("names"); // in the list's order
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("place");

        QTest::newRow("between") << QStringList{"Ann", "Cy"} << "bea" << 1;
        QTest::newRow("first") << QStringList{"Bob", "Cy"} << "al" << 0;
        QTest::newRow("last") << QStringList{"Bob", "Cy"} << "Dee" << 2;
        QTest::newRow("none") << QStringList{} << "Ann" << 0;
        // Names equal but for letter case: the new one goes after all of them.
        QTest::newRow("after its equals in case")
            << QStringList{"alice", "Alice", "ALICE", "bob"} << "aLiCe" << 3;
        QTest::newRow("after its only equal") << QStringList{"Alice", "bob"} << "ALICE" << 1;
        // An accent is a difference where case is not: the plain name goes before the accented.
        QTest::newRow("plain before accented")
            << QStringList{"Emile", "Émile", "Erik"} << "emile" << 1;
        QTest::newRow("accented after its equal")
            << QStringList{"Emile", "Émile", "Erik"} << "ÉMILE" << 2;
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many << QStringLiteral("Player %1").arg(i, 4, 10, QLatin1Char('0'));
        many.insert(501, QStringLiteral("PLAYER 0500"));
        QTest::newRow("in a thousand names, after its two equals") << many << "player 0500" << 502;
    }

    void PlaceForNewName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, name);
        QFETCH(int, place);

        // The rows are in the order the program sorts them.
        QStringList sorted = names;
        Data::SortNames(sorted);
        QCOMPARE(sorted, names);
        TPlayerListView list;
        list.SetNames(names);
        QCOMPARE(list.PlaceFor(name), place);
    }

    void Changes_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row"); // where a name is inserted; -1: none
        QTest::addColumn<QStringList>("rows");

        const QStringList three{"Ann Abel", "Bea Brook", "Cy Cole"};
        QTest::newRow("names set") << three << -1 << three;
        QTest::newRow("none") << QStringList{} << -1 << QStringList{};
        QTest::newRow("inserted first")
            << three << 0 << QStringList{"Zoë New", "Ann Abel", "Bea Brook", "Cy Cole"};
        QTest::newRow("inserted between")
            << three << 2 << QStringList{"Ann Abel", "Bea Brook", "Zoë New", "Cy Cole"};
        QTest::newRow("inserted last")
            << three << 3 << QStringList{"Ann Abel", "Bea Brook", "Cy Cole", "Zoë New"};
        QTest::newRow("inserted into none") << QStringList{} << 0 << QStringList{"Zoë New"};
    }

    void Changes()
    {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(QStringList, rows);

        TPlayerListView list;
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.resize(150, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetNames(names);
        QCOMPARE(Rows(list), names);
        if (row >= 0) {
            list.InsertName(row, QStringLiteral("Zoë New"));
            list.SetCurrentRow(row);
            QCOMPARE(list.CurrentRow(), row);
        }
        QCOMPARE(Rows(list), rows);
        QCOMPARE(list.Count(), int(rows.size()));
        // Rows beyond the list, and any child of a row, do not exist.
        QVERIFY(!list.model()->index(int(rows.size()), 0).isValid());
        QVERIFY(!list.model()->index(-1, 0).isValid());
        QVERIFY(!list.model()->index(0, 1).isValid());
        if (!rows.isEmpty()) {
            QVERIFY(!list.model()->index(0, 0, list.model()->index(0, 0)).isValid());
            QCOMPARE(list.model()->rowCount(list.model()->index(0, 0)), 0);
        }

        list.Clear();
        QCOMPARE(list.Count(), 0);
    }

    void ScreenReaderReadsEveryName()
    {
        TPlayerListView list;
        list.setAccessibleName(QStringLiteral("Players"));
        const QStringList names{"Ann Abel", "Bea Brook", "Cy Cole", "Dee Dunn"};
        list.SetNames(names);
        list.resize(150, 40); // fewer rows fit than there are names
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::List);
        QCOMPARE(accessible->childCount(), int(names.size()));
        QStringList read;
        for (int i = 0; i < accessible->childCount(); ++i)
            read << accessible->child(i)->text(QAccessible::Name);
        QCOMPARE(read, names);
    }
};

QTEST_MAIN(TestPlayerList)
#include "tst_playerlist.moc"
