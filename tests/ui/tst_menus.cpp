// The main window's menu bar: each item runs what its button runs and is enabled when that
// is; the context menus' entries are the menu bar's own; the keys that reach commands from the
// keyboard.

#include "WindowFixture.h"

#include "report/Report.h"
#include "ui/About.h"
#include "ui/Course.h"
#include "ui/NewCourse.h"
#include "ui/NewRound.h"
#include "ui/Notes.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Linksmere;
using namespace Linksmere::Testing;

namespace {

// The letter after the access key's ampersand, upper case; none without one.
QChar AccessKey(const QString& text)
{
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
}

QMenu* MenuTitled(const QString& title)
{
    for (QAction* action : Child<QMenuBar>(MainForm, "MenuBar")->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

QAction* Item(const QString& title, const QString& item)
{
    QMenu* menu = MenuTitled(title);
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == item)
            return action;
    return nullptr;
}

// What a command did: the windows it opened, the boxes it asked, and the state it left.
QStringList Outcome(const QStringList& windows, const Boxes::Recorder& boxes)
{
    QStringList outcome = windows;
    for (const Boxes::Shown& box : boxes.Boxes)
        outcome << QStringLiteral("box %1").arg(box.Text);
    QFile players(Data::DataDirectory() + QStringLiteral("/Players.ini"));
    QByteArray content;
    if (players.open(QIODevice::ReadOnly))
        content = players.readAll();
    outcome << QStringLiteral("Players.ini %1")
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()))
            << QStringLiteral("list %1").arg(ListEntries().join(u'|'))
            << QStringLiteral("shown %1 %2")
                   .arg(Child<QLabel>(MainForm, "PlayerLabel")->text(), GridDates().join(u'|'))
            << (MainForm->isVisible() ? QStringLiteral("main window open")
                                      : QStringLiteral("main window closed"));
    return outcome;
}

// Closes each window a command opens, as soon as the event loop it runs in turns, and
// keeps its caption.
class WindowCloser
{
public:
    WindowCloser()
    {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window == MainForm || !window->isVisible())
                    continue;
                auto* dialog = qobject_cast<QDialog*>(window);
                if (!dialog)
                    continue;
                Closed << QStringLiteral("window %1").arg(dialog->windowTitle());
                dialog->reject();
            }
        });
        Timer.start();
    }

    QStringList Closed;

private:
    QTimer Timer;
};

using Way = std::function<void()>;

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT

    WindowFixture F;

    // The players and courses of the main fixtures, every window the commands open, Alice
    // shown, in a window that has the keyboard; then the state a row names.
    void Open(const QString& state)
    {
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        if (state == QLatin1String("empty row")) {
            ClickGridRow(10);
        } else if (state == QLatin1String("no player")) {
            F.Boxes->ConfirmAnswers = {true};
            QTest::mouseClick(Child<QPushButton>(MainForm, "DeletePlayerButton"), Qt::LeftButton);
            QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->SelectedRow(), -1);
        }
        Child<TPlayerListView>(MainForm, "PlayerListBox")->setFocus();
        F.Boxes->Clear();
        F.Boxes->ConfirmAnswers = {true};
        F.Boxes->InputAnswers = {QStringLiteral("Zed")};
    }

    void Close()
    {
        F.Cleanup();
        F.Init();
    }

    // Where the keyboard is: the round grid or the player list.
    static void FocusRows()
    {
        QTest::addColumn<bool>("inGrid");
        QTest::newRow("the grid") << true;
        QTest::newRow("the player list") << false;
    }

    static QWidget* FocusIn(bool inGrid)
    {
        QWidget* focus =
            inGrid ? static_cast<QWidget*>(Child<QTableWidget>(MainForm, "RoundGrid"))
                   : static_cast<QWidget*>(Child<TPlayerListView>(MainForm, "PlayerListBox"));
        focus->setFocus();
        return focus;
    }

    // Opens the window afresh in the state, runs the command one way, and says what it did.
    QStringList Run(const QString& state, const Way& way)
    {
        Open(state);
        if (QTest::currentTestFailed())
            return {};
        QStringList outcome;
        {
            WindowCloser closer;
            way();
            if (auto* popup = QApplication::activePopupWidget())
                popup->close();
            outcome = Outcome(closer.Closed, *F.Boxes);
        }
        Close();
        return outcome;
    }

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup() { F.Cleanup(); }

    // Each command run from its button, from the menu bar by its access keys, and by its
    // shortcut, does the same; the item is enabled exactly when the button is.
    void ItemsRunTheirButtons_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("button"); // empty: the command has none
        QTest::addColumn<QString>("state");  // "round" (Alice's newest), "empty row", "no player"
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("effect"); // a part of what it does; empty: nothing happens

        const QString confirmRound = QStringLiteral(
            "box Are you sure you wish to delete the selected round?\n\nYour should not need "
            "to do this, old rounds are deleted automatically");
        QTest::newRow("Print") << "&File"
                               << "&Print..." << QKeySequence(Qt::CTRL | Qt::Key_P) << "PrintButton"
                               << "round" << true << "window Linksmere Report";
        QTest::newRow("Exit") << "&File"
                              << "E&xit" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "ExitButton"
                              << "round" << true << "main window closed";
        QTest::newRow("New Player")
            << "Pl&ayer"
            << "&New Player..." << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)
            << "NewPlayerButton"
            << "round" << true << "box Player Name";
        QTest::newRow("Delete Player")
            << "Pl&ayer"
            << "&Delete Player..." << QKeySequence() << "DeletePlayerButton"
            << "round" << true << "box Deleting is permanent, continue?";
        QTest::newRow("Delete Player, nobody selected")
            << "Pl&ayer"
            << "&Delete Player..." << QKeySequence() << "DeletePlayerButton"
            << "no player" << false << "";
        QTest::newRow("New Round")
            << "&Round"
            << "&New Round..." << QKeySequence(Qt::CTRL | Qt::Key_N) << "NewRoundButton"
            << "round" << true << "window New Round";
        QTest::newRow("New Round, nobody selected")
            << "&Round"
            << "&New Round..." << QKeySequence(Qt::CTRL | Qt::Key_N) << "NewRoundButton"
            << "no player" << false << "";
        QTest::newRow("Delete Round")
            << "&Round"
            << "&Delete Round..." << QKeySequence(Qt::Key_Delete) << "DeleteRoundButton"
            << "round" << true << confirmRound;
        QTest::newRow("Delete Round, an empty row")
            << "&Round"
            << "&Delete Round..." << QKeySequence(Qt::Key_Delete) << "DeleteRoundButton"
            << "empty row" << false << "";
        QTest::newRow("Courses") << "Co&urses"
                                 << "&Courses..." << QKeySequence() << "CourseButton"
                                 << "round" << true << "window Golf Courses";
        QTest::newRow("Notes") << "&Help"
                               << "&Notes" << QKeySequence(Qt::Key_F1) << "NotesButton"
                               << "round" << true << "window USGA Handicap Notes";
        QTest::newRow("About") << "&Help"
                               << "&About Linksmere" << QKeySequence() << ""
                               << "round" << true << "window About Linksmere";
    }

    void ItemsRunTheirButtons()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, button);
        QFETCH(QString, state);
        QFETCH(bool, enabled);
        QFETCH(QString, effect);

        // The item, its shortcut and its state beside the button's.
        Open(state);
        if (QTest::currentTestFailed())
            return;
        QAction* action = Item(menu, item);
        QVERIFY2(action, qPrintable(menu + QStringLiteral(" > ") + item));
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        if (!button.isEmpty())
            QCOMPARE(action->isEnabled(), MainForm->findChild<QPushButton*>(button)->isEnabled());
        Close();

        const Way byButton = [button] {
            QTest::mouseClick(MainForm->findChild<QPushButton*>(button), Qt::LeftButton);
        };
        // Alt and the menu's letter open it, the item's letter picks the item.
        const Way byMenu = [menu, item] {
            QTest::keyClick(MainForm, Qt::Key(AccessKey(menu).unicode()), Qt::AltModifier);
            QWidget* popup = QApplication::activePopupWidget();
            QVERIFY(popup == MenuTitled(menu));
            QTest::keyClick(popup, Qt::Key(AccessKey(item).unicode()));
        };
        // Delete works in the grid alone; every other shortcut wherever the focus is.
        const Way byShortcut = [shortcut] {
            if (shortcut == QKeySequence(Qt::Key_Delete))
                Child<QTableWidget>(MainForm, "RoundGrid")->setFocus();
            QTest::keySequence(QApplication::focusWidget(), shortcut);
        };

        const QStringList expected = Run(state, button.isEmpty() ? byMenu : byButton);
        if (enabled)
            QVERIFY2(expected.contains(effect), qPrintable(expected.join(u'\n')));
        else
            QCOMPARE(expected, Run(state, [] {}));
        QCOMPARE(Run(state, byMenu), expected);
        if (!shortcut.isEmpty())
            QCOMPARE(Run(state, byShortcut), expected);
    }

    // The context menus' entries are the menu bar's items themselves, with their shortcuts.
    void ContextEntriesAreTheItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Handicap Trend")
            << "Pl&ayer"
            << "Handicap &Trend..." << QKeySequence(Qt::CTRL | Qt::Key_T);
        QTest::newRow("Export") << "&File"
                                << "&Export Rounds as CSV..." << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("Import") << "&File"
                                << "&Import Rounds from CSV..."
                                << QKeySequence(Qt::CTRL | Qt::Key_I);
    }

    void ContextEntriesAreTheItems()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        F.Open();
        QAction* action = Item(menu, item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        QVERIFY(action->isEnabled());
        QVERIFY(Child<TPlayerListView>(MainForm, "PlayerListBox")->actions().contains(action));
        QVERIFY(Child<QTableWidget>(MainForm, "RoundGrid")->actions().contains(action));
    }

    // Delete in the player list must not delete the round the grid has selected.
    void DeleteKeyOnlyInTheGrid_data() { FocusRows(); }

    void DeleteKeyOnlyInTheGrid()
    {
        QFETCH(bool, inGrid);
        Open(QStringLiteral("round"));
        const QByteArray before = ReadAll(F.PlayersPath());
        QWidget* focus = FocusIn(inGrid);
        QTest::keyClick(focus, Qt::Key_Delete);
        QCOMPARE(F.Boxes->Count(Boxes::Kind::Confirm), inGrid ? 1 : 0);
        QCOMPARE(ReadAll(F.PlayersPath()) != before, inGrid);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Alice"));
    }

    // From the keyboard alone: Tab from the player list reaches the grid, the arrows choose a
    // round, Delete deletes that one.
    void KeyboardChoosesAndDeletesARound()
    {
        Open(QStringLiteral("round"));
        QCOMPARE(QApplication::focusWidget(), Child<TPlayerListView>(MainForm, "PlayerListBox"));
        QTest::keyClick(Child<TPlayerListView>(MainForm, "PlayerListBox"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Child<QTableWidget>(MainForm, "RoundGrid"));
        const QStringList dates = GridDates();
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_Down);
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_Down);
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->currentRow(), 2);
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_Delete);
        QCOMPARE(F.Boxes->Count(Boxes::Kind::Confirm), 1);
        QStringList left = dates;
        left.removeAt(2);
        QCOMPARE(GridDates(), left);
        // Tab goes on to the buttons, not from cell to cell.
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Child<QPushButton>(MainForm, "NewRoundButton"));
    }

    // Shift+F10 opens the focused control's context menu, as the Menu key does.
    void ShiftF10OpensTheContextMenu_data() { FocusRows(); }

    void ShiftF10OpensTheContextMenu()
    {
        QFETCH(bool, inGrid);
        Open(QStringLiteral("round"));
        QWidget* focus = FocusIn(inGrid);
        QList<QAction*> shown;
        QTimer::singleShot(0, MainForm, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menu->actions();
                menu->close();
            }
        });
        QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(shown, focus->actions());
        QCOMPARE(shown.size(), 3);
    }

    // Every button has an access key, and no two controls of a window share one; the main
    // window's "&New..." and "&Notes" have shared theirs from the first.
    void AccessKeysDoNotClash_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "MainForm";
        QTest::newRow("course list") << "CourseForm";
        QTest::newRow("new course") << "NewCourseForm";
        QTest::newRow("new round") << "NewRoundForm";
        QTest::newRow("about") << "AboutForm";
    }

    void AccessKeysDoNotClash()
    {
        QFETCH(QString, window);
        F.Open();
        TNewCourseForm newCourse;
        TAboutForm about;
        QList<QWidget*> windows{MainForm, CourseForm, &newCourse, NewRoundForm, &about};
        QWidget* form = nullptr;
        for (QWidget* w : windows)
            if (w->objectName() == window)
                form = w;
        QVERIFY(form);
        // The dialogs make their controls when first shown.
        form->show();

        QMap<QChar, QStringList> owners;
        for (const QPushButton* button : form->findChildren<QPushButton*>()) {
            QVERIFY2(!AccessKey(button->text()).isNull(), qPrintable(button->text()));
            owners[AccessKey(button->text())] << button->text();
        }
        for (const QLabel* label : form->findChildren<QLabel*>())
            if (label->buddy() && !AccessKey(label->text()).isNull())
                owners[AccessKey(label->text())] << label->text();
        if (const auto* bar = form->findChild<QMenuBar*>())
            for (const QAction* action : bar->actions())
                owners[AccessKey(action->text())] << action->text();
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            if (it.value() == QStringList{"&New...", "&Notes"})
                continue;
            QVERIFY2(it.value().size() == 1, qPrintable(it.value().join(QStringLiteral(", "))));
        }
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
