#include "Trend.h"

#include "Boxes.h"
#include "Course.h"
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
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Linksmere {

TTrendForm* TrendForm = nullptr;

namespace {

enum Column
{
    DateColumn,
    CourseColumn,
    ScoreColumn,
    DifferentialColumn,
    WhsDifferentialColumn,
    IndexColumn,
    WhsIndexColumn,
    ColumnCount
};

constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

QString OneDecimal(long double value, const std::string& separator)
{
    return QString::fromStdString(Core::FormatOneDecimal(value, separator));
}

QString Tenths(std::int64_t tenths, const std::string& separator)
{
    return QString::fromStdString(Core::FormatTenths(tenths, separator));
}

// A step line: the value holds from one round's date to the next change.
void StepTo(QList<QPointF>& line, qreal x, qreal y)
{
    if (!line.isEmpty() && line.last().y() != y)
        line.append(QPointF(x, line.last().y()));
    line.append(QPointF(x, y));
}

} // namespace

QString WhsIndexText(const std::optional<Core::WhsFigures>& index, const std::string& separator)
{
    if (!index)
        return QStringLiteral(
            "World Handicap System index: not enough rounds with a differential (3 minimum).");
    QString text = QStringLiteral("World Handicap System index: %1, ")
                       .arg(Tenths(index->IndexTenths, separator));
    if (index->Used == 1)
        text += QStringLiteral("the lowest");
    else
        text += QStringLiteral("the average of the lowest %1").arg(index->Used);
    text += QStringLiteral(" of the %1 most recent differentials").arg(index->Counted);
    if (index->AdjustmentTenths < 0)
        text += QStringLiteral(", less %1").arg(Tenths(-index->AdjustmentTenths, separator));
    if (index->Capped)
        text += QStringLiteral(", cut to the highest index, %1")
                    .arg(Tenths(Core::WhsMaximumTenths, separator));
    return text + QLatin1Char('.');
}

TTrendForm::TTrendForm(QWidget* parent) : QWidget(parent)
{
    CreateControls();
    // Every change the main window shows reaches this window through these two points.
    connect(MainForm, &TMainForm::RoundsShown, this, &TTrendForm::MainWindowChanged);
    if (CourseForm)
        connect(CourseForm, &TCourseForm::CoursesLoaded, this, &TTrendForm::MainWindowChanged);
}

void TTrendForm::CreateControls()
{
    setWindowTitle(QStringLiteral("Handicap Trend"));
    setWindowFlag(Qt::Window);
    resize(780, 640);
    setMinimumSize(420, 360);

    Chart = new TTrendChart;
    Chart->setMinimumHeight(160);
    // A painted chart says nothing to a screen reader; the table below holds the same values.
    Chart->setAccessibleName(QStringLiteral("Handicap trend chart"));
    Chart->setAccessibleDescription(
        QStringLiteral("Each round's differential by date, with the pre-2020 index and the World "
                       "Handicap System index after each round. The table below lists the same "
                       "values."));
    Chart->setFocusPolicy(Qt::NoFocus);

    TrendGrid = new QTableWidget(0, ColumnCount);
    TrendGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Course"), QStringLiteral("Score"),
         QStringLiteral("Differential\n(pre-2020)"), QStringLiteral("Differential\n(WHS)"),
         QStringLiteral("Index after\n(pre-2020)"), QStringLiteral("Index after\n(WHS)")});
    TrendGrid->setAccessibleName(QStringLiteral("Rounds and indexes"));
    TrendGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TrendGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TrendGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TrendGrid->setWordWrap(false);
    TrendGrid->setAlternatingRowColors(true);
    TrendGrid->verticalHeader()->setVisible(false);
    TrendGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TrendGrid->verticalHeader()->setDefaultSectionSize(TrendGrid->fontMetrics().height() + 6);
    QHeaderView* header = TrendGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CourseColumn, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    DeleteRoundAction = new QAction(QStringLiteral("Delete Round..."), TrendGrid);
    DeleteRoundAction->setShortcut(QKeySequence::Delete);
    DeleteRoundAction->setShortcutContext(Qt::WidgetShortcut);
    DeleteRoundAction->setEnabled(false);
    connect(DeleteRoundAction, &QAction::triggered, this, &TTrendForm::DeleteSelectedRound);
    TrendGrid->addAction(DeleteRoundAction);
    TrendGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(TrendGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        DeleteRoundAction->setEnabled(row >= 0 && row < static_cast<int>(Rows.size()));
    });

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(Chart);
    splitter->addWidget(TrendGrid);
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
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The window can be made narrower than a summary line.
        label->setWordWrap(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(WhsLabel);
    layout->addWidget(NoteLabel);
    layout->addWidget(IndexLabel);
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

void TTrendForm::Refresh()
{
    const bool playerShown = MainForm && MainForm->IsPlayerShown() && MainForm->PlayersIni;
    const QString name = playerShown ? MainForm->CurrentPlayer : QString();
    Rows.clear();
    if (playerShown) {
        const Core::CourseLookup lookup =
            CourseForm ? CourseForm->Courses.Lookup() : Core::CourseLookup();
        // The whole record: the slots' rounds and those that left them.
        const std::vector<Core::StoredRound> slots = Data::ReadRounds(*MainForm->PlayersIni, name);
        const std::vector<Core::StoredRound> left =
            MainForm->HistoryIni ? Data::RoundsThatLeft(slots, *MainForm->HistoryIni, name)
                                 : std::vector<Core::StoredRound>{};
        Rows = Core::HandicapTrend(slots, left, lookup);
    }
    setWindowTitle(playerShown ? QStringLiteral("Handicap Trend - ") + ShownText(name)
                               : QStringLiteral("Handicap Trend"));

    const std::string separator = QLocale().decimalPoint().toStdString();
    FillGrid(separator);
    FillChart();
    FillSummary(playerShown, separator);
}

void TTrendForm::DeleteSelectedRound()
{
    Boxes::Guarded([this] {
        const int row = TrendGrid->currentRow();
        if (!MainForm || !MainForm->IsPlayerShown() || row < 0 ||
            row >= static_cast<int>(Rows.size()))
            return;
        if (!Boxes::Confirm(QStringLiteral(
                "Are you sure you wish to delete the selected round?\n\nYour should not need to "
                "do this, old rounds are deleted automatically")))
            return;
        const Core::TrendRow shown = Rows[static_cast<std::size_t>(row)];
        const QString name = MainForm->CurrentPlayer;
        const Core::StoredRound round{shown.Slot, shown.Date, shown.Score, shown.Course};
        // Only the round the user sees goes: when another copy has changed it meanwhile, the
        // windows are just brought up to date.
        if (shown.Slot > 0) {
            Data::DeleteShownRound(*MainForm->PlayersIni, name, round);
        } else if (MainForm->HistoryIni) {
            for (const Data::HistoryRound& entry : Data::ReadHistory(*MainForm->HistoryIni, name)) {
                if (entry.Round.Date == round.Date && entry.Round.Score == round.Score &&
                    entry.Round.Course == round.Course) {
                    Data::DeleteHistoryRound(*MainForm->HistoryIni, name, entry);
                    break;
                }
            }
        }
        MainForm->LoadRounds(name);
        MainForm->ShowSelectedPlayer();
        Refresh();
    });
}

void TTrendForm::FillGrid(const std::string& separator)
{
    TrendGrid->setRowCount(static_cast<int>(Rows.size()));
    for (int row = 0; row < TrendGrid->rowCount(); ++row) {
        const Core::TrendRow& round = Rows[static_cast<std::size_t>(row)];
        QString texts[ColumnCount];
        texts[DateColumn] = ShownText(QString::fromStdString(round.Date));
        texts[CourseColumn] = ShownText(QString::fromStdString(round.Course));
        texts[ScoreColumn] = QString::number(round.Score);
        if (round.HasDifferential) {
            texts[DifferentialColumn] = Tenths(round.Differential, separator);
            texts[WhsDifferentialColumn] = Tenths(round.WhsDifferential, separator);
        }
        if (round.Index)
            texts[IndexColumn] = OneDecimal(round.Index->Index, separator);
        if (round.WhsIndex)
            texts[WhsIndexColumn] = Tenths(round.WhsIndex->IndexTenths, separator);
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem* item = TrendGrid->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (column >= ScoreColumn)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                TrendGrid->setItem(row, column, item);
            }
            item->setText(texts[column]);
            // The rounds that left the twenty slots, which the main window's index no longer
            // counts, read apart: in italics, and said so.
            const bool left = round.Slot == 0;
            QFont font = item->font();
            if (font.italic() != left) {
                font.setItalic(left);
                item->setFont(font);
            }
            const QString note = left ? QStringLiteral("Not in the twenty slots") : QString();
            item->setToolTip(note);
            item->setData(Qt::AccessibleDescriptionRole, note);
        }
    }
    // The newest round is the one a user looks for first.
    TrendGrid->scrollToBottom();
    const int current = TrendGrid->currentRow();
    DeleteRoundAction->setEnabled(current >= 0 && current < TrendGrid->rowCount());
}

void TTrendForm::FillChart()
{
    QList<QPointF> differentials;
    QList<QPointF> index;
    QList<QPointF> whsIndex;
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
        if (round.WhsIndex) {
            StepTo(whsIndex, x, static_cast<qreal>(round.WhsIndex->IndexTenths) / 10.0);
            include(whsIndex.last().y());
        }
        first = std::min(first, ms);
        last = std::max(last, ms);
    }

    if (first > last) {
        const qint64 today = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
        first = last = today;
    }
    // A little room either side, and at least a month in view.
    const qint64 margin = std::max<qint64>(3 * DayMs, (30 * DayMs - (last - first)) / 2);
    first -= margin;
    last += margin;
    // The latest index holds to the right edge.
    for (QList<QPointF>* line : {&index, &whsIndex}) {
        if (!line->isEmpty())
            line->append(QPointF(static_cast<qreal>(last), line->last().y()));
    }

    if (low > high) {
        low = 0;
        high = 10;
    }
    Chart->SetData(std::move(differentials), std::move(index), std::move(whsIndex), first, last,
                   std::floor(low) - 1, std::ceil(high) + 1);
}

void TTrendForm::FillSummary(bool playerShown, const std::string& separator)
{
    if (!playerShown) {
        WhsLabel->setText(QStringLiteral("No player is shown."));
        IndexLabel->clear();
        NoteLabel->clear();
        return;
    }
    const Core::TrendRow* latest = Rows.empty() ? nullptr : &Rows.back();
    WhsLabel->setText(WhsIndexText(latest ? latest->WhsIndex : std::nullopt, separator));

    QString note = QStringLiteral("The WHS index is an estimate from the scores as entered, "
                                  "without playing conditions, caps or exceptional-score "
                                  "reductions.");
    const auto leftOut = std::count_if(
        Rows.begin(), Rows.end(), [](const Core::TrendRow& row) { return !row.HasDifferential; });
    if (leftOut == 1)
        note += QStringLiteral(" One round has no differential (its course is missing or has "
                               "slope 0) and is left out.");
    else if (leftOut > 1)
        note += QStringLiteral(" %1 rounds have no differential (their course is missing or has "
                               "slope 0) and are left out.")
                    .arg(leftOut);
    NoteLabel->setText(note);

    if (latest && latest->Index)
        IndexLabel->setText(QStringLiteral("Pre-2020 USGA index, as in the main window: %1.")
                                .arg(OneDecimal(latest->Index->Index, separator)));
    else
        IndexLabel->setText(
            QStringLiteral("Pre-2020 USGA index: not enough rounds with a differential "
                           "(5 minimum)."));
}

void ShowTrendForm()
{
    if (!MainForm)
        return;
    if (!TrendForm) {
        TrendForm = new TTrendForm;
        // No parent, so that it is a window of its own; it goes when the main window goes.
        QObject::connect(MainForm, &QObject::destroyed, [] {
            delete TrendForm;
            TrendForm = nullptr;
        });
    }
    if (TrendForm->isVisible())
        TrendForm->Refresh();
    else
        TrendForm->show();
    TrendForm->raise();
    TrendForm->activateWindow();
}

} // namespace Linksmere
