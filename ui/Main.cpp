#include "Main.h"

#include "About.h"
#include "Boxes.h"
#include "BusyCursor.h"
#include "Course.h"
#include "Export.h"
#include "FormLook.h"
#include "NewRound.h"
#include "Notes.h"
#include "PlayerList.h"
#include "ScoreSpinEdit.h"
#include "Shutdown.h"
#include "StringGrid.h"
#include "Trend.h"
#include "core/Numbers.h"
#include "data/CourseStore.h"
#include "data/HistoryFile.h"
#include "data/LayoutSettings.h"
#include "data/NameOrder.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "report/ShownText.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace Linksmere {

TMainForm* MainForm = nullptr;

namespace {

// The designed window; the menu bar lies above it.
constexpr QSize ClientSize(579, 438);
constexpr int GridRows = Core::SlotCount;
constexpr int GridColumns = Data::RoundColumn::Count;

const char* const MissingCourseText = QT_TRANSLATE_NOOP(
    "Linksmere::TMainForm",
    "The Current Player has a round that refers to a course that doesn't exist (%1).\n\n"
    "Delete the round, or add the course, to get valid results.");

QFont BoldFont(int pointSize)
{
    QFont font = FormFont();
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& place,
                        const QString& hint = QString())
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(place);
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

QFrame* MakePanel(QWidget* parent, const QRect& place)
{
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(place);
    return panel;
}

// A label that shows as much of its text as fits, with an ellipsis where it is cut: a long
// player name would otherwise stop short at the label's edge, in the middle of a letter.
class TElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area,
                              int(QStyle::visualAlignment(layoutDirection(), alignment())),
                              palette(), isEnabled(), shown, foregroundRole());
    }
};

// The course list's courses, none while there is no course list.
const Data::CourseList& KnownCourses()
{
    static const Data::CourseList noCourses;
    return CourseForm ? CourseForm->Courses() : noCourses;
}

std::string DecimalSeparator()
{
    return QLocale().decimalPoint().toStdString();
}

} // namespace

TMainForm::TMainForm(const QString& dataDirectory, QWidget* parent)
    : TFixedForm(parent, QStringLiteral("MainForm"), tr("Quillmoor Software's Linksmere"),
                 ClientSize),
      DataFolder(dataDirectory)
{
    // A large roster takes longer to read than the controls take to make: the file is read
    // on a core of its own meanwhile, if the program has not begun reading it already.
    RosterAhead = Data::TakeRosterRead(DataFolder + QStringLiteral("/Players.ini"));
    EnableContextMenuKey();
    CreateControls();
    Boxes::Guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    Boxes::Guarded([this] { FormDestroy(); });
}

void TMainForm::CreateControls()
{
    ClientArea = new QWidget(this);
    ClientArea->setGeometry(QRect(QPoint(0, 0), ClientSize));
    Label1 = MakeLabel(ClientArea, tr("Players"), 19, 24);

    PlayerLabel = new TElidedLabel(tr("<No Player>"), ClientArea);
    PlayerLabel->setTextFormat(Qt::PlainText);
    PlayerLabel->setFont(BoldFont(12));
    PlayerLabel->setGeometry(201, 16, 345, 20);

    PlayerListBox = new TPlayerListView(ClientArea);
    PlayerListBox->setGeometry(16, 40, 152, 297);
    PlayerListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    PlayerListBox->setItemDelegate(new TFixedRowHeightDelegate(13, PlayerListBox));
    Label1->setBuddy(PlayerListBox);
    // A list takes no name from its buddy.
    PlayerListBox->setAccessibleName(Label1->text());

    RoundGrid = new QTableWidget(ClientArea);
    RoundGrid->setGeometry(201, 40, 361, 257);
    SetUpStringGrid(*RoundGrid);
    RoundGrid->setColumnCount(GridColumns);
    RoundGrid->setRowCount(GridRows);
    // A tab stop after the player list, so that any round can be chosen and deleted from the
    // keyboard; Tab then goes on to the buttons rather than from cell to cell.
    RoundGrid->setFocusPolicy(Qt::StrongFocus);
    RoundGrid->setTabKeyNavigation(false);
    RoundGrid->setAccessibleName(tr("Rounds"));

    Panel1 = MakePanel(ClientArea, QRect(201, 298, 360, 81));
    InfoLabel1 = MakeLabel(Panel1, QStringLiteral("InfoLabel1"), 8, 8);
    InfoLabel2 = MakeLabel(Panel1, QStringLiteral("InfoLabel2"), 8, 24);
    HandicapLabel = MakeLabel(Panel1, tr("Handicap"), 7, 55);
    HandicapLabel->setFont(BoldFont(12));
    HandicapLabel->adjustSize();
    // Below the round buttons, at the panel's right edge, clear of the longest pre-2020 text.
    WhsIndexLabel = new QLabel(Panel1);
    WhsIndexLabel->setGeometry(176, 38, 176, 18);
    WhsIndexLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WhsIndexLabel->setTextFormat(Qt::PlainText);
    WhsIndexLabel->setFont(BoldFont(10));

    // Created after Panel1, so they lie over its top right corner.
    NewRoundButton =
        MakeButton(ClientArea, tr("Ne&w..."), QRect(415, 304, 65, 25), tr("New Round"));
    DeleteRoundButton =
        MakeButton(ClientArea, tr("De&lete..."), QRect(490, 304, 65, 25), tr("Delete Round"));

    Panel2 = MakePanel(ClientArea, QRect(16, 338, 152, 41));
    NewPlayerButton = MakeButton(Panel2, tr("&New..."), QRect(6, 9, 65, 25), tr("New Player"));
    DeletePlayerButton =
        MakeButton(Panel2, tr("&Delete..."), QRect(81, 8, 65, 25), tr("Delete Player"));

    CourseButton = MakeButton(ClientArea, tr("&Courses..."), QRect(17, 395, 153, 33));
    PrintButton = MakeButton(ClientArea, tr("&Print"), QRect(207, 394, 89, 33));
    NotesButton = MakeButton(ClientArea, tr("&Notes"), QRect(335, 394, 89, 33));
    ExitButton = MakeButton(ClientArea, tr("E&xit"), QRect(471, 394, 89, 33));

    NameControls({{ClientArea, "ClientArea"},
                  {Label1, "Label1"},
                  {PlayerLabel, "PlayerLabel"},
                  {PlayerListBox, "PlayerListBox"},
                  {RoundGrid, "RoundGrid"},
                  {Panel1, "Panel1"},
                  {InfoLabel1, "InfoLabel1"},
                  {InfoLabel2, "InfoLabel2"},
                  {HandicapLabel, "HandicapLabel"},
                  {WhsIndexLabel, "WhsIndexLabel"},
                  {NewRoundButton, "NewRoundButton"},
                  {DeleteRoundButton, "DeleteRoundButton"},
                  {Panel2, "Panel2"},
                  {NewPlayerButton, "NewPlayerButton"},
                  {DeletePlayerButton, "DeletePlayerButton"},
                  {CourseButton, "CourseButton"},
                  {PrintButton, "PrintButton"},
                  {NotesButton, "NotesButton"},
                  {ExitButton, "ExitButton"}});

    setTabOrder(PlayerListBox, RoundGrid);
    setTabOrder(RoundGrid, NewRoundButton);
    setTabOrder(NewRoundButton, ExitButton);
    setTabOrder(ExitButton, NotesButton);
    setTabOrder(NotesButton, DeleteRoundButton);
    setTabOrder(DeleteRoundButton, NewPlayerButton);
    setTabOrder(NewPlayerButton, DeletePlayerButton);
    setTabOrder(DeletePlayerButton, PrintButton);
    setTabOrder(PrintButton, CourseButton);
    PlayerListBox->setFocus();

    PlayerListBox->installEventFilter(this);
    AddColumnChooser(*RoundGrid, Data::RoundGridLayout().Columns);
    connect(PlayerListBox, &TPlayerListView::ItemSelectionChanged, this,
            &TMainForm::PlayerListBoxClick);
    connect(PlayerListBox, &TPlayerListView::clicked, this, &TMainForm::PlayerListBoxClick);
    connect(RoundGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { RoundGridSelectCell(row); });
    // A click on the current row selects it again and so re-judges the buttons as well.
    connect(RoundGrid, &QTableWidget::cellPressed, this,
            [this](int row, int) { RoundGridSelectCell(row); });
    connect(NewPlayerButton, &QPushButton::clicked, this, &TMainForm::NewPlayerButtonClick);
    connect(DeletePlayerButton, &QPushButton::clicked, this, &TMainForm::DeletePlayerButtonClick);
    connect(NewRoundButton, &QPushButton::clicked, this, &TMainForm::NewRoundButtonClick);
    connect(DeleteRoundButton, &QPushButton::clicked, this, &TMainForm::DeleteRoundButtonClick);
    connect(CourseButton, &QPushButton::clicked, this, &TMainForm::CourseButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TMainForm::PrintButtonClick);
    connect(NotesButton, &QPushButton::clicked, this, &TMainForm::NotesButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &TMainForm::ExitButtonClick);
    CreateCommands();
}

void TMainForm::CreateCommands()
{
    const auto command = [this](const QString& text, const QKeySequence& shortcut = {}) {
        auto* action = new QAction(text, this);
        action->setShortcut(shortcut);
        return action;
    };
    // A handler run from a menu runs as its button's click runs it.
    const auto runs = [this](QAction* action, void (TMainForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    const auto guarded = [this](QAction* action, const std::function<void()>& body) {
        connect(action, &QAction::triggered, this, [body] { Boxes::Guarded(body); });
    };

    // No button of the designed layout: entries of the context menus of the player list and
    // the grid, and of the menu bar.
    TrendAction = command(tr("Handicap &Trend..."), QKeySequence(Qt::CTRL | Qt::Key_T));
    guarded(TrendAction, ShowTrendForm);
    ExportAction = command(tr("&Export Rounds as CSV..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    guarded(ExportAction, [this] {
        if (PlayersIni)
            ExportRounds(this, *PlayersIni, HistoryIni.get(), KnownCourses());
    });
    ImportAction = command(tr("&Import Rounds from CSV..."), QKeySequence(Qt::CTRL | Qt::Key_I));
    guarded(ImportAction, [this] {
        if (PlayersIni && HistoryIni &&
            ImportRounds(this, *PlayersIni, *HistoryIni, KnownCourses()))
            ReloadRoster();
    });
    for (QWidget* widget : {static_cast<QWidget*>(PlayerListBox), static_cast<QWidget*>(RoundGrid)})
        widget->addActions({TrendAction, ExportAction, ImportAction});
    PlayerListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    RoundGrid->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The buttons' commands.
    PrintAction = command(tr("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    runs(PrintAction, &TMainForm::PrintButtonClick);
    ExitAction = command(tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    runs(ExitAction, &TMainForm::ExitButtonClick);
    NewPlayerAction = command(tr("&New Player..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    runs(NewPlayerAction, &TMainForm::NewPlayerButtonClick);
    DeletePlayerAction = command(tr("&Delete Player..."));
    runs(DeletePlayerAction, &TMainForm::DeletePlayerButtonClick);
    NewRoundAction = command(tr("&New Round..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    runs(NewRoundAction, &TMainForm::NewRoundButtonClick);
    // Delete deletes a round only from the grid: in the player list it must never delete a
    // round the user is not looking at. The menu names the key; the grid's shortcut runs it.
    DeleteRoundAction = command(tr("&Delete Round..."), QKeySequence(Qt::Key_Delete));
    DeleteRoundAction->setShortcutContext(Qt::WidgetShortcut);
    runs(DeleteRoundAction, &TMainForm::DeleteRoundButtonClick);
    auto* deleteInGrid = new QShortcut(QKeySequence(Qt::Key_Delete), RoundGrid, nullptr, nullptr,
                                       Qt::WidgetShortcut);
    connect(deleteInGrid, &QShortcut::activated, DeleteRoundAction, &QAction::trigger);
    CoursesAction = command(tr("&Courses..."));
    runs(CoursesAction, &TMainForm::CourseButtonClick);
    NotesAction = command(tr("&Notes"), QKeySequence(Qt::Key_F1));
    runs(NotesAction, &TMainForm::NotesButtonClick);
    AboutAction = command(tr("&About Linksmere"));
    guarded(AboutAction, [this] { AboutActionTriggered(); });

    CreateMenuBar();
    // Shortcuts work wherever the focus is in the window, the grid's Delete aside.
    addActions({ImportAction, ExportAction, PrintAction, ExitAction, NewPlayerAction,
                DeletePlayerAction, TrendAction, NewRoundAction, CoursesAction, NotesAction,
                AboutAction});
}

void TMainForm::CreateMenuBar()
{
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // In the window, above the client area, on every desktop: the window grows by its height.
    MenuBar->setNativeMenuBar(false);
    QMenu* file = MenuBar->addMenu(tr("&File"));
    file->addActions({ImportAction, ExportAction});
    file->addSeparator();
    file->addAction(PrintAction);
    file->addSeparator();
    file->addAction(ExitAction);
    QMenu* player = MenuBar->addMenu(tr("Pl&ayer"));
    player->addActions({NewPlayerAction, DeletePlayerAction});
    player->addSeparator();
    player->addAction(TrendAction);
    MenuBar->addMenu(tr("&Round"))->addActions({NewRoundAction, DeleteRoundAction});
    MenuBar->addMenu(tr("Co&urses"))->addAction(CoursesAction);
    MenuBar->addMenu(tr("&Help"))->addActions({NotesAction, AboutAction});

    const int barHeight = MenuBar->sizeHint().height();
    MenuBar->setGeometry(0, 0, ClientSize.width(), barHeight);
    ClientArea->move(0, barHeight);
    setFixedSize(ClientSize + QSize(0, barHeight));
}

void TMainForm::FormCreate()
{
    Data::Roster roster = RosterAhead.Take();
    PlayersIni = std::move(roster.File);
    HistoryIni = std::move(roster.History);
    SettingsIni = std::make_unique<Data::ProfileFile>(QStringLiteral("Linksmere.ini"));

    RoundGrid->setHorizontalHeaderLabels(
        {tr("Date (YMD)"), tr("Course"), tr("Score"), tr("Rating"), tr("Slope"), tr("Diff.")});
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            RoundGrid->setItem(row, column, item);
        }
    }
    ApplyColumnWidths(*RoundGrid, Data::ReadColumnWidths(*SettingsIni, Data::RoundGridLayout()));

    ShowPlayerNames(roster.SortedNames);
    // An existing file that cannot be read would otherwise show as an empty roster.
    if (const Data::Outcome<> read = PlayersIni->Readable(); !read)
        Boxes::ShowTopLevelError(read.Reason());
}

void TMainForm::FormShow()
{
    if (PlayerListBox->Count() > 0) {
        const QSignalBlocker blocker(PlayerListBox);
        PlayerListBox->SetCurrentRow(0);
    }
    ShowSelectedPlayer();
}

void TMainForm::FormDestroy()
{
    if (SettingsIni) {
        // The course list's keys first, as they have always reached the file first.
        std::vector<Data::ProfileEdit> edits = std::exchange(OtherWidths, {});
        for (Data::ProfileEdit& edit :
             Data::ColumnWidthEdits(Data::RoundGridLayout(), ColumnWidths(*RoundGrid)))
            edits.push_back(std::move(edit));
        SettingsIni->Apply(edits);
    }
    LetGo(PlayersIni);
    LetGo(HistoryIni);
    LetGo(SettingsIni);
}

void TMainForm::SaveWidthsWithOwn(const Data::GridLayout& layout, const std::vector<int>& widths)
{
    // A window made and destroyed again hands over its latest widths only.
    std::erase_if(OtherWidths,
                  [&](const Data::ProfileEdit& edit) { return edit.Section == layout.Section; });
    for (Data::ProfileEdit& edit : Data::ColumnWidthEdits(layout, widths))
        OtherWidths.push_back(std::move(edit));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // With no player selected the list alone would only move its cursor, and not at all when
    // the cursor is already where the key leads: the first key selects a player.
    if (watched == PlayerListBox && event->type() == QEvent::KeyPress && SelectedPlayerRow() < 0 &&
        PlayerListBox->Count() > 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int row = -1;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            row = 0;
            break;
        case Qt::Key_End:
            row = PlayerListBox->Count() - 1;
            break;
        default:
            break;
        }
        if (row >= 0 && key->modifiers() == Qt::NoModifier) {
            PlayerListBox->SetCurrentRow(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (Painted)
        return;
    Painted = true;
    // After this paint has reached the screen.
    if (PendingError)
        QTimer::singleShot(0, this, [this] {
            const std::optional<QString> text = std::exchange(PendingError, std::nullopt);
            if (text)
                Boxes::ShowError(*text);
        });
}

void TMainForm::ShowErrorOverWindow(const QString& text)
{
    // The first round table is built while the window is being shown: its box waits until
    // the window has been painted, so that it comes up over the window, not before it.
    if (isVisible() && !Painted) {
        PendingError = text;
        return;
    }
    Boxes::ShowError(text);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closing the main window ends the program even while a report preview is open.
    QCoreApplication::quit();
}

void TMainForm::FillPlayerList()
{
    ShowPlayerNames(Data::SortedPlayerNames(*PlayersIni));
}

void TMainForm::ReloadRoster()
{
    const QString shown = ShownPlayer();
    {
        const QSignalBlocker blocker(PlayerListBox);
        PlayerListBox->Clear();
        FillPlayerList();
        int row = 0;
        for (int i = 0; i < PlayerListBox->Count(); ++i) {
            if (PlayerListBox->Name(i) == shown) {
                row = i;
                break;
            }
        }
        if (PlayerListBox->Count() > 0)
            PlayerListBox->SetCurrentRow(row);
    }
    ClearRounds();
    ShowSelectedPlayer();
}

void TMainForm::ShowPlayerNames(const QStringList& sortedNames)
{
    const QSignalBlocker blocker(PlayerListBox);
    PlayerListBox->SetNames(sortedNames);
}

int TMainForm::SelectedPlayerRow() const
{
    return PlayerListBox->SelectedRow();
}

void TMainForm::SetSummaryText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

void TMainForm::ShowSummary(const Core::HandicapSummary& summary, const std::string& separator)
{
    // The core's texts are English; the same from its figures, in the user's language.
    const auto oneDecimal = [&](double value) {
        return QString::fromStdString(Core::FormatOneDecimal(value, separator));
    };
    if (!summary.Computed) {
        SetSummaryText(InfoLabel1, QString());
        SetSummaryText(InfoLabel2, QString());
        SetSummaryText(HandicapLabel, tr("Not enough rounds (5 minimum)"));
        return;
    }
    SetSummaryText(InfoLabel1, tr("Number of Scores Used: %1").arg(summary.Used));
    SetSummaryText(InfoLabel2, tr("Average: %1").arg(oneDecimal(summary.Average)));
    SetSummaryText(HandicapLabel, tr("USGA Handicap: %1").arg(oneDecimal(summary.Index)));
}

void TMainForm::ShowSelectedPlayer()
{
    const int column = std::max(RoundGrid->currentColumn(), 0);
    const int selected = SelectedPlayerRow();
    if (selected < 0) {
        ClearRounds();
        PlayerLabel->clear();
        CurrentPlayer.clear();
        PlayerShown = false;
        SetSummaryText(InfoLabel1, QString());
        SetSummaryText(InfoLabel2, QString());
        SetSummaryText(HandicapLabel, QString());
        WhsIndexLabel->clear();
        RoundGrid->setCurrentCell(0, column);
        UpdateButtons(RoundGrid->currentRow());
        Q_EMIT RoundsShown();
        return;
    }
    const QString name = PlayerListBox->Name(selected);
    if (PlayerShown && name == ShownPlayer())
        return;
    CurrentPlayer = name;
    PlayerShown = true;
    PlayerLabel->setText(ShownText(name));
    ClearRounds();
    LoadRounds(name);
    RoundGrid->setCurrentCell(0, column);
    UpdateButtons(RoundGrid->currentRow());
}

void TMainForm::UpdateButtons(int row)
{
    const bool playerSelected = SelectedPlayerRow() >= 0;
    // A player button disabled while it has the focus (after Delete Player) hands the focus
    // to the player list, where the keyboard selects the next player, not on to a button.
    if (!playerSelected && (DeletePlayerButton->hasFocus() || NewRoundButton->hasFocus()))
        PlayerListBox->setFocus(Qt::OtherFocusReason);
    DeletePlayerButton->setEnabled(playerSelected);
    NewRoundButton->setEnabled(playerSelected);
    DeleteRoundButton->setEnabled(row >= 0 && row < GridRows && Rounds.Row(row).HasRound());
    // The menu bar's commands follow their buttons.
    DeletePlayerAction->setEnabled(DeletePlayerButton->isEnabled());
    NewRoundAction->setEnabled(NewRoundButton->isEnabled());
    DeleteRoundAction->setEnabled(DeleteRoundButton->isEnabled());
}

void TMainForm::ClearRounds()
{
    Rounds.ClearRounds();
    ShowRounds();
}

void TMainForm::ShowRounds()
{
    for (int row = 0; row < GridRows; ++row) {
        const Core::RoundRow& round = Rounds.Row(row);
        const std::string* texts[GridColumns] = {&round.DateText,  &round.CourseName,
                                                 &round.ScoreText, &round.RatingText,
                                                 &round.SlopeText, &round.DiffText};
        for (int column = 0; column < GridColumns; ++column) {
            // An item that holds no text yet takes an empty one as a change to tell the view.
            QTableWidgetItem* item = RoundGrid->item(row, column);
            const QString text = ShownText(QString::fromStdString(*texts[column]));
            if (item->text() != text)
                item->setText(text);
        }
    }
}

void TMainForm::LoadRounds(const QString& name)
{
    const std::string separator = DecimalSeparator();
    const Core::CourseLookup lookup =
        CourseForm ? CourseForm->Courses().Lookup()
                   : Core::CourseLookup([](const std::string&) { return std::nullopt; });
    const std::vector<Core::StoredRound> slots = Data::ReadRounds(*PlayersIni, name);
    const Core::BuildResult built = Rounds.Build(slots, lookup, separator);
    ShowRounds();
    if (!built.MissingCourses.empty())
        ShowErrorOverWindow(
            tr(MissingCourseText)
                .arg(ShownText(QString::fromStdString(built.MissingCourses.front()))));

    const Core::HandicapSummary summary = Index.ComputeHandicap(Rounds, separator);
    ShowSummary(summary, separator);
    // The label needs the record's index only, not every date's indexes of the trend.
    std::vector<Core::TrendRow> record = Core::TrendRounds(slots, RoundsLeft(name, slots), lookup);
    Core::SetRecordIndex(record);
    if (!record.empty() && record.back().RecordIndex)
        WhsIndexLabel->setText(tr("WHS Index: %1")
                                   .arg(QString::fromStdString(Core::FormatTenths(
                                       record.back().RecordIndex->IndexTenths, separator))));
    else
        WhsIndexLabel->clear();
    Q_EMIT RoundsShown();
}

std::vector<Core::TrendRow>
TMainForm::RecordTrend(const QString& name, const std::vector<Core::StoredRound>& slots) const
{
    const Core::CourseLookup lookup =
        CourseForm ? CourseForm->Courses().Lookup() : Core::CourseLookup();
    return Core::HandicapTrend(slots, RoundsLeft(name, slots), lookup);
}

std::vector<Core::StoredRound>
TMainForm::RoundsLeft(const QString& name, const std::vector<Core::StoredRound>& slots) const
{
    return HistoryIni ? Data::RoundsThatLeft(slots, *HistoryIni, name)
                      : std::vector<Core::StoredRound>{};
}

ReportContent TMainForm::CurrentReport() const
{
    ReportContent content;
    content.PlayerName = ShownPlayer();
    content.Handicap = Index.Handicap;
    for (const Core::RoundRow& round : Rounds.AllRows()) {
        auto text = [](const std::string& value) { return QString::fromStdString(value); };
        content.Rows.append(ReportRow{text(round.DateText), text(round.ScoreText),
                                      text(round.CourseName), text(round.RatingText),
                                      text(round.SlopeText)});
    }
    return content;
}

void TMainForm::PlayerListBoxClick()
{
    ShowSelectedPlayer();
}

void TMainForm::RoundGridSelectCell(int row)
{
    UpdateButtons(row);
}

void TMainForm::NewPlayerButtonClick()
{
    bool chosen = false;
    const bool done = Boxes::Guarded([&] {
        const QString name = Boxes::InputBox(tr("Enter New Player"), tr("Player Name"), QString());
        if (name.isEmpty())
            return;
        const TBusyCursor busy;
        // A name the file takes for a listed player's section would add nothing to the file,
        // only a second entry for that one section: that player is selected instead. The
        // whole list is looked through only when the file holds the section.
        int listed = PlayerListBox->RowOfSection(name, false);
        if (listed < 0 && PlayersIni->HasSection(name))
            listed = PlayerListBox->RowOfSection(name, true);
        if (listed >= 0) {
            const QSignalBlocker blocker(PlayerListBox);
            PlayerListBox->SetCurrentRow(listed);
            chosen = true;
            return;
        }
        Data::AddPlayer(*PlayersIni, name);

        const int place = PlayerListBox->PlaceFor(name);
        const QSignalBlocker blocker(PlayerListBox);
        PlayerListBox->InsertName(place, name);
        PlayerListBox->SetCurrentRow(place);
        chosen = true;
    });
    if (done && chosen)
        ShowSelectedPlayer();
}

void TMainForm::DeletePlayerButtonClick()
{
    Boxes::Guarded([&] {
        if (!Boxes::Confirm(tr("Deleting is permanent, continue?")))
            return;
        const TBusyCursor busy;
        Data::ErasePlayer(*PlayersIni, *HistoryIni, ShownPlayer());
        {
            const QSignalBlocker blocker(PlayerListBox);
            PlayerListBox->Clear();
        }
        ClearRounds();
        FillPlayerList();
        ShowSelectedPlayer();
    });
}

void TMainForm::NewRoundButtonClick()
{
    Boxes::Guarded([&] {
        const Core::RoundTable::Defaults defaults = Rounds.NewestDefaults();
        NewRoundForm->SetScore(defaults.Score);
        NewRoundForm->SetPreferredCourse(QString::fromStdString(defaults.Course));
        if (NewRoundForm->exec() != QDialog::Accepted)
            return;

        const QString name = ShownPlayer();
        const TBusyCursor busy;
        // The slot is chosen from the file as it is when written, not as it was shown, so
        // that a round another copy of the program has stored meanwhile is not overwritten.
        // The round the new one replaces goes to the history first.
        Data::AddRound(*PlayersIni, *HistoryIni, name, NewRoundForm->RoundDateText(),
                       NewRoundForm->Score(), NewRoundForm->SelectedCourse());
        LoadRounds(name);
    });
}

void TMainForm::DeleteRoundButtonClick()
{
    Boxes::Guarded([&] {
        if (!Boxes::Confirm(
                tr("Are you sure you wish to delete the selected round?\n\nYour should not need to "
                   "do this, old rounds are deleted automatically")))
            return;
        const int row = RoundGrid->currentRow();
        if (row < 0 || row >= GridRows || !Rounds.Row(row).HasRound())
            return;
        const QString name = ShownPlayer();
        const TBusyCursor busy;
        const Core::RoundRow& shown = Rounds.Row(row);
        // Only the round the user sees is deleted: when the slot has been rewritten since the
        // table was built (by another copy of the program), the table is just brought up to date.
        Data::DeleteShownRound(
            *PlayersIni, name,
            Core::StoredRound{shown.Slot, shown.DateText, shown.Score, shown.CourseName});
        LoadRounds(name);
        ShowSelectedPlayer();
        UpdateButtons(RoundGrid->currentRow());
    });
}

void TMainForm::CourseButtonClick()
{
    if (CourseForm)
        CourseForm->exec();
}

void TMainForm::PrintButtonClick()
{
    if (ReportForm)
        ReportForm->Preview();
}

void TMainForm::NotesButtonClick()
{
    if (NotesForm)
        NotesForm->exec();
}

void TMainForm::ExitButtonClick()
{
    close();
}

void TMainForm::AboutActionTriggered()
{
    if (!AboutForm)
        AboutForm = new TAboutForm(this);
    AboutForm->exec();
}

} // namespace Linksmere
