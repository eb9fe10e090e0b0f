/*
 * Shows one player's rounds over time as a chart, a table of rounds, a table of course handicaps
 * and summary lines. Refresh() asks the main window for the trend rows and keeps them in Rows, and
 * the four Fill methods draw from that one list, so the views agree. The main window's and the
 * course window's signals lead back to Refresh(), as do showing the window and deleting a round.
 * Rows run from oldest to newest, and table row numbers are used directly as indexes into Rows.
 * Many figures travel as whole tenths and become text only at the end, with the locale's decimal
 * separator.
 */
#include "Trend.h"

#include "Boxes.h"
#include "Course.h"
#include "FormLook.h"
#include "Main.h"
#include "TrendChart.h"
#include "core/Numbers.h"
#include "data/CourseStore.h"
#include "data/HistoryFile.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "report/ShownText.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Linksmere {

// Null until ShowTrendForm first makes the window, and null again once the main window has been
// destroyed.
TTrendForm* TrendForm = nullptr;

namespace {

// The order must match the header list in CreateControls, as the values serve as column numbers.
// Columns from ScoreColumn on are right-aligned, so a new text column belongs before it.
enum Column
{
    DateColumn,
    CourseColumn,
    ScoreColumn,
    DifferentialColumn,
    WhsDifferentialColumn,
    ReductionColumn,
    IndexColumn,
    WhsIndexColumn,
    ColumnCount
};

// Tied in the same way to the second header list. RatingColumn is the first right-aligned column
// here.
enum CourseHandicapColumn
{
    CourseNameColumn,
    RatingColumn,
    SlopeColumn,
    ParColumn,
    WhsHandicapColumn,
    UsgaHandicapColumn,
    CourseHandicapColumnCount
};

constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

// For a value in whole units, such as the pre-2020 index, while Tenths takes an integer count of
// tenths, so 12.4 arrives there as 124.
QString OneDecimal(long double value, const std::string& separator)
{
    return QString::fromStdString(Core::FormatOneDecimal(value, separator));
}

QString Tenths(std::int64_t tenths, const std::string& separator)
{
    return QString::fromStdString(Core::FormatTenths(tenths, separator));
}

// A read-only table of whole rows, its headers left and one column taking the room left.
QTableWidget* MakeTable(const QStringList& headers, int stretchColumn)
{
    // Made without a parent; the tab widget it is put into takes it over.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    // The general mode has to be set first, since it applies to all the columns and would
    // otherwise overwrite the stretching one.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return table;
}

// The cell of a read-only table, made on first use; numbers from the given column on go right.
QTableWidgetItem* CellOf(QTableWidget& table, int row, int column, int firstNumberColumn)
{
    // Items stay in place from one refresh to the next, so callers must set every property that
    // can differ between rounds, including clearing old text.
    QTableWidgetItem* item = table.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column >= firstNumberColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table.setItem(row, column, item);
    }
    return item;
}

// A step line: the value holds from one round's date to the next change.
void StepTo(QList<QPointF>& line, qreal x, qreal y)
{
    // A change first carries the old value along to the new date and then jumps. From 12.4 to 11.9
    // at x, the points (x, 12.4) and (x, 11.9) are added, which draws a level stretch and a
    // vertical one. An unchanged value adds a single point.
    if (!line.isEmpty() && line.last().y() != y)
        line.append(QPointF(x, line.last().y()));
    line.append(QPointF(x, y));
}

} // namespace

// Puts the latest index into words, piece by piece: the value, how many differentials it averages,
// adjustment, reductions, then the Low Index and cap. A full record might begin "World Handicap
// System index: 12.4, the average of the lowest 8 of the 20 most recent differentials". Only the
// last row's index is described; the earlier rows serve to count reductions.
QString WhsIndexText(const std::vector<Core::TrendRow>& rows, const std::string& separator)
{
    const Core::TrendRow* latest = rows.empty() ? nullptr : &rows.back();
    if (!latest || !latest->RecordIndex)
        return TTrendForm::tr(
            "World Handicap System index: not enough rounds with a differential (3 minimum).");
    const Core::WhsDay& day = *latest->RecordIndex;
    QString text =
        TTrendForm::tr("World Handicap System index: %1, ").arg(Tenths(day.IndexTenths, separator));
    if (day.Used == 1)
        text += TTrendForm::tr("the lowest");
    else
        text += TTrendForm::tr("the average of the lowest %1").arg(day.Used);
    text += TTrendForm::tr(" of the %1 most recent differentials").arg(day.Counted);
    // The adjustment is stored as a negative number of tenths, so it is negated for the wording:
    // -20 reads as "less 2.0". A zero adjustment is not mentioned.
    if (const int adjustment = Core::WhsRuleFor(day.Counted).AdjustmentTenths; adjustment < 0)
        text += TTrendForm::tr(", less %1").arg(Tenths(-adjustment, separator));

    // The reductions the counted differentials carry: the most recent ones by the table's
    // order, which is the record's.
    int reduced = 0;
    std::int64_t least = 0;
    std::int64_t most = 0;
    int seen = 0;
    // Walks back from the newest round until as many differentials are seen as the index counted.
    // Rounds without a differential are passed over without using up a place, just as they play no
    // part in the index.
    for (auto row = rows.rbegin(); row != rows.rend() && seen < day.Counted; ++row) {
        if (!row->HasDifferential)
            continue;
        ++seen;
        if (row->WhsReductionTenths <= 0)
            continue;
        // The first reduction sets least outright, since its starting 0 would win every
        // comparison. Reductions of 1.0 and 2.0 leave least at 10 and most at 20, worded as "1.0
        // to 2.0".
        least = reduced == 0 ? row->WhsReductionTenths : std::min(least, row->WhsReductionTenths);
        most = std::max(most, row->WhsReductionTenths);
        ++reduced;
    }
    if (reduced > 0) {
        const QString amount =
            least == most
                ? Tenths(most, separator)
                : TTrendForm::tr("%1 to %2").arg(Tenths(least, separator), Tenths(most, separator));
        text +=
            reduced == 1
                ? TTrendForm::tr(", one of them reduced by %1 for exceptional scores").arg(amount)
                : TTrendForm::tr(", %1 of them reduced by %2 for exceptional scores")
                      .arg(reduced)
                      .arg(amount);
    }
    // This cap is told in the first sentence because it needs no Low Index. The switch below
    // therefore adds just a full stop for it.
    if (day.Cap == Core::WhsCap::Maximum)
        text += TTrendForm::tr(", cut to the highest index, %1")
                    .arg(Tenths(Core::WhsMaximumTenths, separator));
    text += QLatin1Char('.');

    // Soft and hard caps are measured from the Low Index, so without one the text ends here. The
    // count tells the two causes apart: too few differentials yet, or a full record with no index
    // in the year before.
    if (!day.LowTenths) {
        text += day.Counted < Core::WhsRecentRounds
                    ? TTrendForm::tr(" No Low Index before 20 differentials, so no cap.")
                    : TTrendForm::tr(" No Low Index (no index in the year before), so no cap.");
        return text;
    }
    text += TTrendForm::tr(" Low Index: %1").arg(Tenths(*day.LowTenths, separator));
    // The cases continue the sentence left open after the Low Index, so each one has to close it
    // with its own full stop.
    switch (day.Cap) {
    case Core::WhsCap::Soft:
        text += TTrendForm::tr("; the soft cap holds the computed %1 to %2.")
                    .arg(Tenths(day.ComputedTenths, separator), Tenths(day.IndexTenths, separator));
        break;
    case Core::WhsCap::Hard:
        text += TTrendForm::tr("; the hard cap holds the computed %1 to %2.")
                    .arg(Tenths(day.ComputedTenths, separator), Tenths(day.IndexTenths, separator));
        break;
    case Core::WhsCap::None:
        text += TTrendForm::tr("; no cap in force.");
        break;
    case Core::WhsCap::Maximum:
        text += QLatin1Char('.');
        break;
    }
    return text;
}

// The main window must exist by now, since its signal is connected here. Both file pointers are
// kept as given and not deleted by this class; without a history file, rounds outside the slots
// cannot be deleted.
TTrendForm::TTrendForm(Data::ProfileFile* players, Data::ProfileFile* history, QWidget* parent)
    : QWidget(parent), PlayersIni(players), HistoryIni(history)
{
    CreateControls();
    // Every change the main window shows reaches this window through these two points.
    connect(MainForm, &TMainForm::RoundsShown, this, &TTrendForm::MainWindowChanged);
    // This is the one place where the connection is made. A course window created after this one
    // would not bring it up to date by itself.
    if (CourseForm)
        connect(CourseForm, &TCourseForm::CoursesLoaded, this, &TTrendForm::MainWindowChanged);
}

void TTrendForm::CreateControls()
{
    setWindowTitle(tr("Handicap Trend"));
    setWindowFlag(Qt::Window);
    resize(780, 640);
    setMinimumSize(420, 360);

    Chart = new TTrendChart;
    Chart->setMinimumHeight(160);
    // A painted chart says nothing to a screen reader; the table below holds the same values.
    Chart->setAccessibleName(tr("Handicap trend chart"));
    Chart->setAccessibleDescription(
        tr("Each round's differential by date, with the pre-2020 index and the World "
           "Handicap System index after each round. The table below lists the same "
           "values."));
    Chart->setFocusPolicy(Qt::NoFocus);

    TrendGrid = MakeTable({tr("Date"), tr("Course"), tr("Score"), tr("Differential\n(pre-2020)"),
                           tr("Differential\n(WHS)"), tr("Reduction\n(WHS)"),
                           tr("Index after\n(pre-2020)"), tr("Index after\n(WHS)")},
                          CourseColumn);
    TrendGrid->setAccessibleName(tr("Rounds and indexes"));

    DeleteRoundAction = new QAction(tr("Delete Round..."), TrendGrid);
    DeleteRoundAction->setShortcut(QKeySequence::Delete);
    // Limits the Delete key to the time the table has the focus, so pressing it in the other table
    // or a label removes no round.
    DeleteRoundAction->setShortcutContext(Qt::WidgetShortcut);
    DeleteRoundAction->setEnabled(false);
    connect(DeleteRoundAction, &QAction::triggered, this, &TTrendForm::DeleteSelectedRound);
    TrendGrid->addAction(DeleteRoundAction);
    // Makes the table's own actions its context menu, so the one action serves both the key and
    // the menu, and enabling it governs both.
    TrendGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(TrendGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when no cell is current. Comparing with Rows as well keeps the action off
        // when the table still has rows that the list no longer has.
        DeleteRoundAction->setEnabled(row >= 0 && row < static_cast<int>(Rows.size()));
    });

    CourseHandicapGrid =
        MakeTable({tr("Course"), tr("Rating"), tr("Slope"), tr("Par"), tr("Course Handicap\n(WHS)"),
                   tr("Course Handicap\n(pre-2020)")},
                  CourseNameColumn);
    CourseHandicapGrid->setAccessibleName(tr("Course handicaps"));
    CourseHandicapGrid->setAccessibleDescription(
        tr("The shown player's course handicap on every course: by the World "
           "Handicap System (index x slope / 113 + rating - par; none without a par) "
           "and by the pre-2020 formula (index x slope / 113)."));

    Tables = new QTabWidget;
    Tables->addTab(TrendGrid, tr("&Rounds"));
    Tables->addTab(CourseHandicapGrid, tr("&Course Handicaps"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(Chart);
    splitter->addWidget(Tables);
    // Extra height is shared 3 to 2 between chart and tables, the same proportion as the starting
    // sizes of 360 and 240.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({360, 240});
    splitter->setChildrenCollapsible(false);

    WhsLabel = new QLabel;
    QFont bold = WhsLabel->font();
    bold.setBold(true);
    WhsLabel->setFont(bold);
    IndexLabel = new QLabel;
    NoteLabel = new QLabel;
    for (QLabel* label : {WhsLabel, IndexLabel, NoteLabel}) {
        // Left to itself a label guesses whether its text is markup; plain text shows every
        // character as it stands.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The window can be made narrower than a summary line.
        label->setWordWrap(true);
    }

    // The layout, splitter and tab widget take over the parentless widgets made above, so these
    // are deleted along with the window.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(WhsLabel);
    layout->addWidget(NoteLabel);
    layout->addWidget(IndexLabel);

    NameControls({{Chart, "Chart"},
                  {Tables, "Tables"},
                  {TrendGrid, "TrendGrid"},
                  {CourseHandicapGrid, "CourseHandicapGrid"},
                  {WhsLabel, "WhsLabel"},
                  {IndexLabel, "IndexLabel"},
                  {NoteLabel, "NoteLabel"},
                  {DeleteRoundAction, "DeleteRoundAction"}});
}

void TTrendForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        Refresh();
}

void TTrendForm::MainWindowChanged()
{
    // A closed window catches up when it is shown again.
    if (isVisible())
        Refresh();
}

// Rebuilds everything from the files and the main window rather than patching what has changed.
// Rows has to be filled before the Fill calls, which all read it. With no player shown it stays
// empty: the round table and chart are emptied, and the courses stay listed without handicaps.
void TTrendForm::Refresh()
{
    const bool playerShown = MainForm && MainForm->IsPlayerShown() && PlayersIni;
    const QString name = playerShown ? MainForm->ShownPlayer() : QString();
    Rows.clear();
    if (playerShown)
        Rows = MainForm->RecordTrend(name, Data::ReadRounds(*PlayersIni, name));
    setWindowTitle(playerShown ? tr("Handicap Trend - %1").arg(ShownText(name))
                               : tr("Handicap Trend"));

    // Fetched once per refresh and handed down, so all the numbers in the window use the same
    // separator.
    const std::string separator = QLocale().decimalPoint().toStdString();
    FillGrid(separator);
    FillCourseHandicaps(separator);
    FillChart();
    FillSummary(playerShown, separator);
}

// Lists every course with the handicap the latest round's indexes give on it. Both columns can be
// blank independently, because the two systems need different numbers of rounds before they yield
// an index.
void TTrendForm::FillCourseHandicaps(const std::string& separator)
{
    const Data::CourseList* courses = CourseForm ? &CourseForm->Courses() : nullptr;
    const int count = courses ? courses->Count() : 0;
    CourseHandicapGrid->setRowCount(count);
    const Core::TrendRow* latest = Rows.empty() ? nullptr : &Rows.back();
    // The WHS one from the record's index; the pre-2020 one from the index the main window shows.
    const Core::WhsDay* whs = latest && latest->RecordIndex ? &*latest->RecordIndex : nullptr;
    const Core::UsgaFigures* usga = latest && latest->Index ? &*latest->Index : nullptr;
    for (int row = 0; row < count; ++row) {
        const Data::CourseEntry& course = courses->At(row);
        // The texts start out empty and all of them are written below, so a cell reused from
        // another player or course loses its old number.
        QString texts[CourseHandicapColumnCount];
        texts[CourseNameColumn] = ShownText(course.Name);
        texts[RatingColumn] = Tenths(course.RatingTenths(), separator);
        texts[SlopeColumn] = QString::number(course.Slope());
        if (course.Par > 0)
            texts[ParColumn] = QString::number(course.Par);
        // The formula subtracts par, so a course stored without one gets no WHS handicap rather
        // than a wrong one. Index and rating go in as tenths: 12.4 and 71.2 are passed as 124 and
        // 712.
        if (whs && course.Par > 0)
            texts[WhsHandicapColumn] = QString::number(Core::WhsCourseHandicap(
                whs->IndexTenths, course.Slope(), course.RatingTenths(), course.Par));
        // The pre-2020 index is a floating value, and 12.4 times 10 may come out a hair below 124.
        // Rounding to the nearest integer recovers the tenth where cutting off would give 123.
        if (usga)
            texts[UsgaHandicapColumn] = QString::number(
                Core::UsgaCourseHandicap(std::llround(usga->Index * 10), course.Slope()));
        for (int column = 0; column < CourseHandicapColumnCount; ++column)
            CellOf(*CourseHandicapGrid, row, column, RatingColumn)->setText(texts[column]);
    }
}

// Deletes the current row's round from the file it lives in. A slot above 0 means one of the
// player's numbered slots; slot 0 means the round is to be found in the history file.
void TTrendForm::DeleteSelectedRound()
{
    Boxes::Guarded([this] {
        const int row = TrendGrid->currentRow();
        // The action being enabled is not taken as proof: the player and the row are tested again
        // before the row is used as an index.
        if (!MainForm || !MainForm->IsPlayerShown() || row < 0 ||
            row >= static_cast<int>(Rows.size()))
            return;
        if (!Boxes::Confirm(
                tr("Are you sure you wish to delete the selected round?\n\nYour should not need to "
                   "do this, old rounds are deleted automatically")))
            return;
        const Core::TrendRow shown = Rows[static_cast<std::size_t>(row)];
        const QString name = MainForm->ShownPlayer();
        const Core::StoredRound round{shown.Slot, shown.Date, shown.Score, shown.Course};
        // Only the round the user sees goes: when another copy has changed it meanwhile, the
        // windows are just brought up to date.
        if (shown.Slot > 0) {
            Data::DeleteShownRound(*PlayersIni, name, round);
        } else if (HistoryIni) {
            // History rounds have no slot number to go by, so date, score and course together
            // identify the entry. The search ends at the first match, which means that of two
            // identical rounds just one is deleted.
            for (const Data::HistoryRound& entry : Data::ReadHistory(*HistoryIni, name)) {
                if (entry.Round.Date == round.Date && entry.Round.Score == round.Score &&
                    entry.Round.Course == round.Course) {
                    Data::DeleteHistoryRound(*HistoryIni, name, entry);
                    break;
                }
            }
        }
        // The main window reads the rounds again first, because Refresh takes the trend from it.
        // This also runs when no matching round was found, which replaces the outdated row on
        // screen.
        MainForm->LoadRounds(name);
        MainForm->ShowSelectedPlayer();
        Refresh();
    });
}

// Writes the rounds into the table, one row for each entry of Rows and in the same order.
// DeleteSelectedRound depends on this to get from the current row to its round, so sorting or
// filtering the table alone would make it delete the wrong one.
void TTrendForm::FillGrid(const std::string& separator)
{
    TrendGrid->setRowCount(static_cast<int>(Rows.size()));
    for (int row = 0; row < TrendGrid->rowCount(); ++row) {
        const Core::TrendRow& round = Rows[static_cast<std::size_t>(row)];
        QString texts[ColumnCount];
        texts[DateColumn] = ShownText(QString::fromStdString(round.Date));
        texts[CourseColumn] = ShownText(QString::fromStdString(round.Course));
        texts[ScoreColumn] = QString::number(round.Score);
        // A missing differential stays blank instead of showing 0.0, which would be a real result.
        if (round.HasDifferential) {
            texts[DifferentialColumn] = Tenths(round.Differential, separator);
            texts[WhsDifferentialColumn] = Tenths(round.WhsDifferential, separator);
        }
        if (round.Index)
            texts[IndexColumn] = OneDecimal(round.Index->Index, separator);
        QString notes[ColumnCount];
        // The reduction is what comes off this round's differential, whichever rounds caused it.
        // The exceptional amount below is what this round itself causes, so a row can show a
        // reduction without being marked exceptional.
        if (round.WhsReductionTenths > 0)
            texts[ReductionColumn] = Tenths(round.WhsReductionTenths, separator);
        if (round.WhsExceptionalTenths > 0) {
            texts[ReductionColumn] += tr(", exceptional");
            notes[ReductionColumn] =
                tr("An exceptional score: %1 or more below the index before its day, "
                   "so %2 comes off it and the 19 differentials before it")
                    .arg(Tenths(round.WhsExceptionalTenths > 10 ? Core::VeryExceptionalFromTenths
                                                                : Core::ExceptionalFromTenths,
                                separator),
                         Tenths(round.WhsExceptionalTenths, separator));
        }
        if (round.RecordIndex) {
            const Core::WhsDay& day = *round.RecordIndex;
            texts[WhsIndexColumn] = Tenths(day.IndexTenths, separator);
            const QString computed = Tenths(day.ComputedTenths, separator);
            const QString low = day.LowTenths ? Tenths(*day.LowTenths, separator) : QString();
            // Each cap adds a word to the cell and the arithmetic to its note. With a Low Index of
            // 10.0, a computed 15.0 is 2.0 beyond the 3.0 allowed, half of that counts and the
            // soft cap gives 14.0. A computed 18.0 would come to 16.0 that way, so the hard cap
            // holds it at 15.0.
            switch (day.Cap) {
            case Core::WhsCap::Soft:
                texts[WhsIndexColumn] += tr(" (soft cap)");
                notes[WhsIndexColumn] =
                    tr("Computed %1; more than 3.0 above the Low Index %2, so half "
                       "the excess counts")
                        .arg(computed, low);
                break;
            case Core::WhsCap::Hard:
                texts[WhsIndexColumn] += tr(" (hard cap)");
                notes[WhsIndexColumn] =
                    tr("Computed %1; held at 5.0 above the Low Index %2").arg(computed, low);
                break;
            case Core::WhsCap::Maximum:
                texts[WhsIndexColumn] += tr(" (highest)");
                notes[WhsIndexColumn] =
                    tr("Computed %1; no index is higher than %2")
                        .arg(computed, Tenths(Core::WhsMaximumTenths, separator));
                break;
            case Core::WhsCap::None:
                break;
            }
        }
        // The rounds that left the twenty slots, which the main window's index no longer
        // counts, read apart: in italics, and said so.
        const bool left = round.Slot == 0;
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem* item = CellOf(*TrendGrid, row, column, ScoreColumn);
            item->setText(texts[column]);
            QFont font = item->font();
            // Compared in both directions because the cell is reused: it may have been italic for
            // another round and must then go upright. The font is set only where it differs.
            if (font.italic() != left) {
                font.setItalic(left);
                item->setFont(font);
            }
            QStringList note;
            if (left)
                note << tr("Not in the twenty slots");
            if (!notes[column].isEmpty())
                note << notes[column];
            item->setToolTip(note.join(QStringLiteral(". ")));
            // Gives assistive tools the same note that the mouse shows as a tooltip. Without notes
            // both are empty, which also removes those of an earlier round.
            item->setData(Qt::AccessibleDescriptionRole, item->toolTip());
        }
    }
    // The newest round is the one a user looks for first; once more after the layout has
    // given the table its height, which the first showing does only later.
    TrendGrid->scrollToBottom();
    QTimer::singleShot(0, TrendGrid, &QTableWidget::scrollToBottom);
    // Set here as well as in the cell signal, because a refresh can change the rounds while the
    // current row number stays the same, and then no signal comes.
    const int current = TrendGrid->currentRow();
    DeleteRoundAction->setEnabled(current >= 0 && current < TrendGrid->rowCount());
}

// Turns the rows into three point series and the axis limits. Horizontally it uses milliseconds
// since the epoch, vertically whole strokes, so values held in tenths are divided by 10 while the
// pre-2020 index goes in as it is.
void TTrendForm::FillChart()
{
    QList<QPointF> differentials;
    QList<QPointF> index;
    QList<QPointF> whsIndex;
    // The limits start at the wrong extremes, so the first value replaces both. If nothing is
    // added they stay crossed, and the tests for first > last and low > high below recognise that.
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    qreal low = std::numeric_limits<qreal>::max();
    qreal high = std::numeric_limits<qreal>::lowest();
    const auto include = [&](qreal value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };

    for (const Core::TrendRow& round : Rows) {
        // A hand-edited date that is no date has no place on the axis; the table still lists it.
        const QDate date = QDate::fromString(QString::fromStdString(round.Date), Qt::ISODate);
        if (!date.isValid())
            continue;
        // Noon places the point in the middle of its day. Local midnight does not exist on some
        // days when the clocks change.
        const qint64 ms = QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch();
        const auto x = static_cast<qreal>(ms);
        if (round.HasDifferential) {
            differentials.append(QPointF(x, static_cast<qreal>(round.Differential) / 10.0));
            include(differentials.last().y());
        }
        if (round.Index) {
            StepTo(index, x, round.Index->Index);
            include(round.Index->Index);
        }
        if (round.RecordIndex) {
            StepTo(whsIndex, x, static_cast<qreal>(round.RecordIndex->IndexTenths) / 10.0);
            include(whsIndex.last().y());
        }
        // A valid date widens the time axis even if the round has neither differential nor index,
        // so the chart spans the dated rounds in the table.
        first = std::min(first, ms);
        last = std::max(last, ms);
    }

    // Without a single dated round, the axis is centred on today.
    if (first > last) {
        const qint64 today = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
        first = last = today;
    }
    // A little room either side, and at least a month in view.
    const qint64 margin = std::max<qint64>(3 * DayMs, (30 * DayMs - (last - first)) / 2);
    // The margin is three days, or half of what the span lacks to 30 days if that is more. A
    // single date gets 15 days on either side, a span of 20 days gets 5, and a span of 26 days
    // gets 3 rather than 2.
    first -= margin;
    last += margin;
    // The latest index holds to the right edge.
    for (QList<QPointF>* line : {&index, &whsIndex}) {
        if (!line->isEmpty())
            line->append(QPointF(static_cast<qreal>(last), line->last().y()));
    }

    // There are dates but no values, or no rounds at all, so an arbitrary scale of 0 to 10 is
    // used.
    if (low > high) {
        low = 0;
        high = 10;
    }
    // The vertical limits are whole numbers with at least one stroke to spare: values from 9.4 to
    // 15.2 give an axis from 8 to 17. The lists are moved out and must not be used after this
    // call.
    Chart->SetData(std::move(differentials), std::move(index), std::move(whsIndex), first, last,
                   std::floor(low) - 1, std::ceil(high) + 1);
}

// Writes the lines under the tables. All three labels are set or cleared on either path, so
// nothing of the previous player remains.
void TTrendForm::FillSummary(bool playerShown, const std::string& separator)
{
    if (!playerShown) {
        WhsLabel->setText(tr("No player is shown."));
        IndexLabel->clear();
        NoteLabel->clear();
        return;
    }
    const Core::TrendRow* latest = Rows.empty() ? nullptr : &Rows.back();
    WhsLabel->setText(WhsIndexText(Rows, separator));

    QString note = tr("The WHS index follows the scores as entered with the "
                      "exceptional-score reductions, the Low Index and the soft and "
                      "hard caps; only playing conditions are left out.");
    // Counts over all the rows, not just the most recent ones the index looks at, so the number
    // agrees with the blank differentials in the table.
    const auto leftOut = std::count_if(
        Rows.begin(), Rows.end(), [](const Core::TrendRow& row) { return !row.HasDifferential; });
    if (leftOut == 1)
        note += tr(" One round has no differential (its course is missing or has "
                   "slope 0) and is left out.");
    else if (leftOut > 1)
        note += tr(" %1 rounds have no differential (their course is missing or has "
                   "slope 0) and are left out.")
                    .arg(leftOut);
    NoteLabel->setText(note);

    // The index may be missing although rounds are listed, since it takes five with a
    // differential. An empty list ends in the same message.
    if (latest && latest->Index)
        IndexLabel->setText(tr("Pre-2020 USGA index, as in the main window: %1.")
                                .arg(OneDecimal(latest->Index->Index, separator)));
    else
        IndexLabel->setText(tr("Pre-2020 USGA index: not enough rounds with a differential "
                               "(5 minimum)."));
}

// Opens the one trend window, making it on first use and reusing it later with its size and
// position. Nothing happens before the main window exists, as the files and signals come from
// there.
void ShowTrendForm()
{
    if (!MainForm)
        return;
    if (!TrendForm) {
        TrendForm = new TTrendForm(MainForm->PlayersFile(), MainForm->HistoryFile());
        // A screen smaller than its usual size gets a window that fits it, frame and panels
        // included.
        if (const QScreen* screen = MainForm->screen())
            TrendForm->resize(
                TrendForm->size().boundedTo(screen->availableGeometry().size() * 9 / 10));
        // No parent, so that it is a window of its own; it goes when the main window goes.
        QObject::connect(MainForm, &QObject::destroyed, [] {
            // Having no parent, the window would not be deleted by Qt together with the main
            // window. Clearing the pointer keeps later code from reaching a deleted window.
            delete TrendForm;
            TrendForm = nullptr;
        });
    }
    // A visible window gets no new show event and has to be refreshed directly. A hidden one
    // refreshes itself in showEvent, so calling both would do the work twice.
    if (TrendForm->isVisible())
        TrendForm->Refresh();
    else
        TrendForm->show();
    // Showing alone may leave the window behind others, or without the keyboard focus when it was
    // already open.
    TrendForm->raise();
    TrendForm->activateWindow();
}

} // namespace Linksmere
