#pragma once

// Shared set-up of the window tests: a temporary data directory, a private configuration
// directory for Linksmere.ini, and the windows created and destroyed as the program does.

#include "data/Seams.h"
#include "report/Report.h"
#include "support/TestSupport.h"
#include "ui/Boxes.h"
#include "ui/Course.h"
#include "ui/Forms.h"
#include "ui/Main.h"
#include "ui/NewCourse.h"
#include "ui/NewRound.h"
#include "ui/Notes.h"
#include "ui/PlayerList.h"
#include "ui/ScoreSpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace Linksmere::Testing {

// The main window's fixture files.
inline QString Fixture(const QString& name)
{
    return FixturePath(QStringLiteral("main/") + name);
}

class WindowFixture
{
public:
    // Once per test program: Linksmere.ini goes to a configuration directory of its own, so
    // that test programs running side by side do not share it.
    void InitTestCase()
    {
        Home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", Home->path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    // Before each test: a fresh data directory and no settings file.
    void Init()
    {
        Data = std::make_unique<QTemporaryDir>();
        QFile::remove(SettingsPath());
        Data::SetDataDirectory(Data->path());
        Boxes = std::make_unique<Linksmere::Boxes::Recorder>();
        // The fixture files a test copies in just before are whole at once.
        Linksmere::Data::SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
    }

    void Cleanup()
    {
        Close();
        Boxes.reset();
        Data::SetDataDirectory(QString());
        Data.reset();
        Linksmere::Data::SetWaitSeams(nullptr);
    }

    QString PlayersPath() const { return Data->filePath(QStringLiteral("Players.ini")); }
    QString CoursesPath() const { return Data->filePath(QStringLiteral("Courses.ini")); }
    static QString SettingsPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Linksmere.ini");
    }

    bool UsePlayers(const QString& fixture)
    {
        return CopyFixture(QStringLiteral("main/") + fixture, PlayersPath());
    }
    bool UseCourses(const QString& fixture)
    {
        return CopyFixture(QStringLiteral("main/") + fixture, CoursesPath());
    }

    // Creates the windows as the program does, none of them shown.
    void Create() { QVERIFY(CreateForms()); }

    // Creates them and shows the main window.
    void Open()
    {
        Create();
        MainForm->show();
    }

    // Destroys them in reverse order, as at exit.
    void Close() { DestroyForms(); }

    std::unique_ptr<QTemporaryDir> Home;
    std::unique_ptr<QTemporaryDir> Data;
    std::unique_ptr<Linksmere::Boxes::Recorder> Boxes;
};

// A window's control by its object name. A name the window lacks ends the test program, as
// a null control would, but saying which.
template <typename Control> Control* Child(const QObject* form, const char* name)
{
    auto* control = form->findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        qFatal("%s has no %s", qPrintable(form->objectName()), name);
    return control;
}

inline QStringList ListEntries()
{
    const TPlayerListView* list = Child<TPlayerListView>(MainForm, "PlayerListBox");
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names << list->Name(i);
    return names;
}

inline QString Cell(int row, int column)
{
    return Child<QTableWidget>(MainForm, "RoundGrid")->item(row, column)->text();
}

// The dates of the grid's rows that hold a round, top to bottom.
inline QStringList GridDates()
{
    const int rows = Child<QTableWidget>(MainForm, "RoundGrid")->rowCount();
    QStringList dates;
    for (int row = 0; row < rows && !Cell(row, 0).isEmpty(); ++row)
        dates << Cell(row, 0);
    return dates;
}

inline void ClickPlayer(int index)
{
    TPlayerListView* list = Child<TPlayerListView>(MainForm, "PlayerListBox");
    const QRect place = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

inline void ClickGridRow(int row)
{
    QTableWidget* grid = Child<QTableWidget>(MainForm, "RoundGrid");
    const QRect place = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, place.center());
}

// Presses the main window's New Round button; while the dialog is open, act sees it and
// returns whether to press OK (otherwise the dialog is cancelled). False when no dialog ran.
inline bool RunNewRound(const std::function<bool(TNewRoundForm&)>& act)
{
    if (!Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled())
        return false;
    bool ran = false;
    QTimer::singleShot(0, NewRoundForm, [&] {
        ran = NewRoundForm->isVisible();
        if (act(*NewRoundForm))
            QTest::mouseClick(Child<QPushButton>(NewRoundForm, "OKButton"), Qt::LeftButton);
        // A disabled OK button leaves the dialog open; never leave the test waiting on it.
        if (NewRoundForm->isVisible())
            NewRoundForm->reject();
    });
    QTest::mouseClick(Child<QPushButton>(MainForm, "NewRoundButton"), Qt::LeftButton);
    return ran;
}

} // namespace Linksmere::Testing
