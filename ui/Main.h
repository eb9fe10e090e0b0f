#pragma once

#include "FormLook.h"
#include "core/Handicap.h"
#include "core/RoundTable.h"
#include "core/Trend.h"
#include "data/Roster.h"
#include "report/Report.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QPushButton;
class QTableWidget;

namespace Linksmere {
class TAboutForm;
class TPlayerListView;
namespace Data {
class ProfileFile;
struct GridLayout;
struct ProfileEdit;
} // namespace Data

// The main window: the player list, the selected player's round table and handicap summary,
// and the buttons that start every other function.
class TMainForm : public TFixedForm<QWidget>
{
    Q_OBJECT

public:
    // The data folder holds Players.ini and History.ini.
    explicit TMainForm(const QString& dataDirectory, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Shows the player selected in the list unless that player is already shown.
    void ShowSelectedPlayer();
    // The roster read again (after an import), the shown player kept where it remains.
    void ReloadRoster();
    // Enables the player and round buttons; Delete Round is judged by the round in the given
    // table row (0..19, the grid row below the header).
    void UpdateButtons(int row);
    // Rebuilds the round table of the named player from Players.ini and recomputes the index.
    void LoadRounds(const QString& name);
    // Empties the texts of every table row.
    void ClearRounds();
    // The player's whole record (the given slots and the rounds that left them) oldest first,
    // with every index as it stood after each round.
    std::vector<Core::TrendRow> RecordTrend(const QString& name,
                                            const std::vector<Core::StoredRound>& slots) const;
    // The rounds of the player's History.ini that the given slots do not hold.
    std::vector<Core::StoredRound> RoundsLeft(const QString& name,
                                              const std::vector<Core::StoredRound>& slots) const;
    // What the report prints: the player label, the last index and the table's rows.
    ReportContent CurrentReport() const;
    // The name of the player whose rounds the grid shows; empty while none is.
    QString ShownPlayer() const { return CurrentPlayer; }
    // False while no player is shown, which an empty name alone cannot tell.
    bool IsPlayerShown() const { return PlayerShown; }
    // The rows the grid shows, with the slot, score and differential of each.
    const Core::RoundTable& ShownRounds() const { return Rounds; }
    // Another window's column widths, handed over as it is destroyed: this window, destroyed
    // last, writes them with its own in one replacement of the settings file.
    void SaveWidthsWithOwn(const Data::GridLayout& layout, const std::vector<int>& widths);

    // The files this window opened; null where opening failed. Players.ini and History.ini
    // are the other windows' as well, and Linksmere.ini holds every grid's column widths.
    Data::ProfileFile* PlayersFile() const { return PlayersIni.get(); }
    Data::ProfileFile* HistoryFile() const { return HistoryIni.get(); }
    const Data::ProfileFile* SettingsFile() const { return SettingsIni.get(); }

Q_SIGNALS:
    // The grid shows other rounds: another player or none, a round added or deleted.
    void RoundsShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateCommands();
    void CreateMenuBar();
    void FormCreate();
    void FormShow() override;
    void FormDestroy();

    void FillPlayerList();
    void ShowPlayerNames(const QStringList& sortedNames);
    int SelectedPlayerRow() const;
    void ShowRounds();
    void SetSummaryText(QLabel* label, const QString& text);
    void ShowSummary(const Core::HandicapSummary& summary, const std::string& separator);
    void ShowErrorOverWindow(const QString& text);

    void PlayerListBoxClick();
    void RoundGridSelectCell(int row);
    void NewPlayerButtonClick();
    void DeletePlayerButtonClick();
    void NewRoundButtonClick();
    void DeleteRoundButtonClick();
    void CourseButtonClick();
    void PrintButtonClick();
    void NotesButtonClick();
    void ExitButtonClick();
    void AboutActionTriggered();

    // Where Players.ini and History.ini are.
    const QString DataFolder;
    std::unique_ptr<Data::ProfileFile> PlayersIni;
    // The rounds that left the slots (History.ini beside Players.ini): read when needed.
    std::unique_ptr<Data::ProfileFile> HistoryIni;
    std::unique_ptr<Data::ProfileFile> SettingsIni;
    QString CurrentPlayer;
    Core::HandicapIndex Index; // Index.Handicap is the last computed handicap index
    Core::RoundTable Rounds;

    QMenuBar* MenuBar = nullptr;
    // The designed window below the menu bar: every control has its place inside it.
    QWidget* ClientArea = nullptr;

    // The commands of the menu bar. Each runs its button's handler, or is the very entry of
    // the context menus, and is enabled exactly when that is.
    QAction* ImportAction = nullptr;
    QAction* ExportAction = nullptr;
    QAction* PrintAction = nullptr;
    QAction* ExitAction = nullptr;
    QAction* NewPlayerAction = nullptr;
    QAction* DeletePlayerAction = nullptr;
    QAction* TrendAction = nullptr;
    QAction* NewRoundAction = nullptr;
    QAction* DeleteRoundAction = nullptr;
    QAction* CoursesAction = nullptr;
    QAction* NotesAction = nullptr;
    QAction* AboutAction = nullptr;
    // Made when About Linksmere is first chosen.
    TAboutForm* AboutForm = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* PlayerLabel = nullptr;
    TPlayerListView* PlayerListBox = nullptr;
    QTableWidget* RoundGrid = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* InfoLabel1 = nullptr;
    QLabel* InfoLabel2 = nullptr;
    QLabel* HandicapLabel = nullptr;
    // The World Handicap System index of the whole record, beside the pre-2020 figure.
    QLabel* WhsIndexLabel = nullptr;
    QPushButton* NewRoundButton = nullptr;
    QPushButton* DeleteRoundButton = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* NewPlayerButton = nullptr;
    QPushButton* DeletePlayerButton = nullptr;
    QPushButton* CourseButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* NotesButton = nullptr;
    QPushButton* ExitButton = nullptr;

    // Players.ini read and its names sorted while the controls are made.
    Data::RosterRead RosterAhead;
    // The widths other windows handed over, in the order they came.
    std::vector<Data::ProfileEdit> OtherWidths;

    // CurrentPlayer alone cannot tell "nobody shown" from a player whose name is empty.
    bool PlayerShown = false;
    bool Painted = false;
    std::optional<QString> PendingError; // shown once the window has been painted
};

extern TMainForm* MainForm;

} // namespace Linksmere
