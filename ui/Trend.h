#pragma once

#include "core/Trend.h"

#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace Linksmere {
namespace Data {
class ProfileFile;
}

class TTrendChart;

// The shown player's rounds over time: each differential, and the pre-2020 and WHS indexes as
// they stood after each round, as a chart and as a table. It follows the main window while
// it is open: another player, a round added or deleted, a course added or deleted.
class TTrendForm : public QWidget
{
    Q_OBJECT

public:
    // Follows MainForm and CourseForm, which must outlive it, as do the files: the shown
    // player's rounds are read from players, and rounds that left the slots from history.
    TTrendForm(Data::ProfileFile* players, Data::ProfileFile* history, QWidget* parent = nullptr);

    // Shows the main window's player from the files as they are now.
    void Refresh();

    // Delete Round... on the table: removes the selected round for good, from its slot or
    // from the history, after the main window's confirmation.
    void DeleteSelectedRound();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void MainWindowChanged();
    void FillGrid(const std::string& separator);
    void FillCourseHandicaps(const std::string& separator);
    void FillChart();
    void FillSummary(bool playerShown, const std::string& separator);

    Data::ProfileFile* const PlayersIni;
    Data::ProfileFile* const HistoryIni;
    std::vector<Core::TrendRow> Rows; // oldest first, as the table shows them

    TTrendChart* Chart = nullptr;
    QTabWidget* Tables = nullptr; // the rounds, and the course handicaps
    QTableWidget* TrendGrid = nullptr;
    // Every course of the list with the shown player's course handicap by both formulas.
    QTableWidget* CourseHandicapGrid = nullptr;
    QLabel* WhsLabel = nullptr;
    QLabel* IndexLabel = nullptr;
    QLabel* NoteLabel = nullptr;
    QAction* DeleteRoundAction = nullptr;
};

// Created on first use; deleted with the main window.
extern TTrendForm* TrendForm;

// Opens the trend window for the player the main window shows, or brings it to the front.
void ShowTrendForm();

// The record's WHS index after the last of the rows in words, as the window says it: how it
// is made, the reductions it carries, the Low Index and any cap.
QString WhsIndexText(const std::vector<Core::TrendRow>& rows, const std::string& separator);

} // namespace Linksmere
