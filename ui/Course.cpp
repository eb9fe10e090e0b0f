#include "Course.h"

#include "Boxes.h"
#include "BusyCursor.h"
#include "FormLook.h"
#include "Main.h"
#include "NewCourse.h"
#include "Shutdown.h"
#include "StringGrid.h"
#include "core/Numbers.h"
#include "data/LayoutSettings.h"
#include "data/Profile.h"
#include "report/ShownText.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <exception>
#include <string>

namespace Linksmere {

TCourseForm* CourseForm = nullptr;

namespace {

constexpr int NameColumn = Data::CourseColumn::Name;
constexpr int RatingColumn = Data::CourseColumn::Rating;
constexpr int SlopeColumn = Data::CourseColumn::Slope;
constexpr int ParColumn = Data::CourseColumn::Par;

void SetCell(QTableWidget& grid, int row, int column, const QString& text)
{
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, column, item);
    }
    item->setText(text);
}

void WriteHeaders(QTableWidget& grid)
{
    grid.setHorizontalHeaderItem(NameColumn, new QTableWidgetItem(TCourseForm::tr("Name")));
    grid.setHorizontalHeaderItem(SlopeColumn, new QTableWidgetItem(TCourseForm::tr("Slope")));
    grid.setHorizontalHeaderItem(RatingColumn, new QTableWidgetItem(TCourseForm::tr("Rating")));
    grid.setHorizontalHeaderItem(ParColumn, new QTableWidgetItem(TCourseForm::tr("Par")));
}

} // namespace

// ---- TCourseGrid ----

TCourseGrid::TCourseGrid(QWidget* parent) : QTableWidget(parent)
{
    SetUpStringGrid(*this);
    // While the header row is not fixed it is a row like the others: pressing it makes it
    // the current row, which is "no course".
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] {
        if (!IsHeaderFixed)
            SetGridRow(0);
    });
}

void TCourseGrid::SetGridRowCount(int rows)
{
    rows = std::max(rows, 1);
    int current = GridRow();
    if (rows <= (IsHeaderFixed ? 1 : 0))
        IsHeaderFixed = false;
    setRowCount(rows - 1);
    // The current row stays where it is unless it is cut off.
    SetGridRow(std::min(current, rows - 1));
}

int TCourseGrid::GridRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void TCourseGrid::SetGridRow(int row)
{
    QItemSelectionModel* selection = selectionModel();
    if (IsHeaderFixed && row < 1)
        row = 1;
    if (row < 1 || row > rowCount()) {
        selection->clearCurrentIndex();
        selection->clearSelection();
        return;
    }
    const int column = std::max(currentColumn(), 0);
    selection->setCurrentIndex(model()->index(row - 1, column),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TCourseGrid::FixHeader()
{
    IsHeaderFixed = true;
    SetGridRow(GridRow());
}

void TCourseGrid::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first row current on focus; here "no current row" means the header row
    // is current, and that must survive the focus.
    const bool hadCurrent = currentIndex().isValid();
    QTableWidget::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

void TCourseGrid::keyPressEvent(QKeyEvent* event)
{
    if (!IsHeaderFixed) {
        // Keys that move up can reach the header row while it is not fixed.
        switch (event->key()) {
        case Qt::Key_Up:
            if (GridRow() <= 1) {
                SetGridRow(0);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) {
                SetGridRow(0);
                event->accept();
                return;
            }
            break;
        case Qt::Key_PageUp:
            if (GridRow() <= 1) {
                SetGridRow(0);
                event->accept();
                return;
            }
            QTableWidget::keyPressEvent(event);
            if (GridRow() == 1)
                SetGridRow(0);
            return;
        default:
            break;
        }
    }
    QTableWidget::keyPressEvent(event);
}

// ---- TCourseForm ----

TCourseForm::TCourseForm(const QString& coursesPath, const Data::ProfileFile* settings,
                         QWidget* parent)
    : TFixedForm(parent, QStringLiteral("CourseForm"), tr("Golf Courses"), QSize(461, 311)),
      CoursesPath(coursesPath), Settings(settings)
{
    Boxes::Guarded([&] { FormCreate(); });
}

void TCourseForm::MakeControls()
{
    CourseGrid = new TCourseGrid(this);
    // Wider by the par column, so that the first three keep their widths in view.
    CourseGrid->setGeometry(16, 16, 429, 209);
    CourseGrid->setAccessibleName(tr("Courses"));
    CourseGrid->setColumnCount(Data::CourseColumn::Count);
    WriteHeaders(*CourseGrid);
    AddColumnChooser(*CourseGrid, Data::CourseGridLayout().Columns);
    // The design state: the header row and one empty row, which is current.
    CourseGrid->SetGridRowCount(2);
    CourseGrid->SetGridRow(1);

    NewButton = new QPushButton(tr("&New..."), this);
    NewButton->setGeometry(45, 255, 89, 33);

    DeleteButton = new QPushButton(tr("&Del..."), this);
    DeleteButton->setGeometry(164, 255, 89, 33);

    OKButton = new QPushButton(tr("&OK"), this);
    OKButton->setGeometry(322, 256, 89, 33);
    OKButton->setDefault(true);

    NameControls({{CourseGrid, "CourseGrid"},
                  {NewButton, "NewButton"},
                  {DeleteButton, "DeleteButton"},
                  {OKButton, "OKButton"}});

    setTabOrder(CourseGrid, NewButton);
    setTabOrder(NewButton, DeleteButton);
    setTabOrder(DeleteButton, OKButton);

    connect(OKButton, &QPushButton::clicked, this, &TCourseForm::OKButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &TCourseForm::NewButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TCourseForm::DeleteButtonClick);
    // A double-click anywhere on the grid counts, as on the string grid.
    CourseGrid->viewport()->installEventFilter(this);
    connect(CourseGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &TCourseForm::CourseGridDblClick);
    ApplyColumnWidths(*CourseGrid, StoredWidths);
}

TCourseForm::~TCourseForm()
{
    // This runs at exit; no exception may leave it, not even one from the error box.
    try {
        Boxes::Guarded([this] { FormDestroy(); });
    } catch (...) {
    }
    if (CourseForm == this)
        CourseForm = nullptr;
}

void TCourseForm::FormCreate()
{
    CoursesIni = std::make_unique<Data::ProfileFile>(CoursesPath);
    // The grid that shows them is made when the dialog is first shown.
    if (Settings)
        StoredWidths = Data::ReadColumnWidths(*Settings, Data::CourseGridLayout());
    LoadCourses();
    // An existing file that cannot be read would otherwise show as an empty course list.
    if (const Data::Outcome<> read = CoursesIni->Readable(); !read)
        Boxes::ShowTopLevelError(read.Reason());
}

void TCourseForm::FormDestroy()
{
    // The main window is destroyed after this one and writes the widths with its own.
    if (MainForm && Settings) {
        // A dialog never shown saves what its grid would have shown: the grid decides how a
        // stored width reads back.
        EnsureControls();
        MainForm->SaveWidthsWithOwn(Data::CourseGridLayout(), ColumnWidths(*CourseGrid));
    }
    LetGo(CoursesIni);
    LetGoOf(CourseEntries);
}

void TCourseForm::LoadCourses()
{
    if (!CoursesIni)
        return;
    Data::LoadCourseList(*CoursesIni, CourseEntries);
    // The grid is filled when the dialog shows: a long list costs start-up nothing.
    GridFilled = false;
    if (isVisible())
        FillGrid();
    Q_EMIT CoursesLoaded();
}

void TCourseForm::FillGrid()
{
    GridFilled = true;
    const int count = CourseEntries.Count();
    CourseGrid->SetGridRowCount(count + 1);
    const std::string separator = QLocale().decimalPoint().toStdString();
    for (int i = 0; i < count; ++i) {
        const Data::CourseEntry& course = CourseEntries.At(i);
        SetCell(*CourseGrid, i, NameColumn, ShownText(course.Name));
        SetCell(*CourseGrid, i, SlopeColumn, QString::number(course.Slope()));
        SetCell(*CourseGrid, i, RatingColumn,
                QString::fromStdString(Core::FormatTenths(course.RatingTenths(), separator)));
        SetCell(*CourseGrid, i, ParColumn,
                course.Par > 0 ? QString::number(course.Par) : QString());
    }
    WriteHeaders(*CourseGrid);
    if (count > 1)
        CourseGrid->SetGridRow(1);
}

QString TCourseForm::CourseAtRow(int row) const
{
    // The grid shows a long name cut; the list holds it whole, in the grid's order.
    const int index = row - 1;
    return GridFilled && index >= 0 && index < CourseEntries.Count() ? CourseEntries.At(index).Name
                                                                     : QString();
}

void TCourseForm::ResetGrid()
{
    CourseGrid->SetGridRowCount(1);
    CourseGrid->SetGridRowCount(2);
    CourseGrid->FixHeader();
}

void TCourseForm::OKButtonClick()
{
    const int row = CourseGrid->GridRow();
    if (row <= 0) {
        Chosen.clear();
        Boxes::Beep();
        return;
    }
    Chosen = CourseAtRow(row);
    accept();
}

void TCourseForm::CourseGridDblClick()
{
    OKButtonClick();
}

void TCourseForm::NewButtonClick()
{
    Boxes::Guarded([this] {
        if (NewCourseForm && NewCourseForm->exec() == QDialog::Accepted) {
            const TBusyCursor busy;
            LoadCourses();
        }
    });
}

void TCourseForm::DeleteButtonClick()
{
    Boxes::Guarded([&] {
        if (!Boxes::Confirm(tr("Deleting is permanent, continue?\n\nNote: Any rounds "
                               "using this course will become invalid!")))
            return;
        const int row = CourseGrid->GridRow();
        if (row <= 0)
            return;
        Chosen = CourseAtRow(row);
        const TBusyCursor busy;
        Data::EraseCourse(*CoursesIni, Chosen);
        ResetGrid();
        LoadCourses();
    });
}

void TCourseForm::showEvent(QShowEvent* event)
{
    if (!GridFilled)
        FillGrid();
    TFixedForm::showEvent(event);
}

bool TCourseForm::eventFilter(QObject* watched, QEvent* event)
{
    if (CourseGrid && watched == CourseGrid->viewport() &&
        event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        CourseGridDblClick();
    return TFixedForm::eventFilter(watched, event);
}

} // namespace Linksmere
