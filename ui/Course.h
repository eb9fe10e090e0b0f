#pragma once

#include "FormLook.h"
#include "data/CourseStore.h"
#include "data/LayoutSettings.h"

#include <QDialog>
#include <QString>
#include <QTableWidget>

#include <memory>
#include <vector>

class QPushButton;

namespace Linksmere {
namespace Data {
class ProfileFile;
}

// The course grid counts rows the way a string grid does: grid row 0 is the header row and
// grid row r is table row r - 1. The header row starts fixed; once the grid is given no more
// rows than it has fixed rows it stops being fixed, and then it can be the current row itself
// (no course row current), until FixHeader makes it fixed again.
class TCourseGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit TCourseGrid(QWidget* parent = nullptr);

    void SetGridRowCount(int rows);
    // The current grid row: 0 while no course row is current.
    int GridRow() const;
    void SetGridRow(int row);
    // Makes the header row fixed again; grid row 1 becomes current.
    void FixHeader();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsHeaderFixed = true;
};

// The course list dialog. It also owns the course store for the whole run: the Courses.ini
// profile object and the in-memory course list that the other windows use.
class TCourseForm : public TFixedForm<QDialog>
{
    Q_OBJECT

public:
    // Works on the course file at coursesPath; the grid's column widths are read from the
    // settings file, where one is given, and handed to the main window as this one goes.
    TCourseForm(const QString& coursesPath, const Data::ProfileFile* settings,
                QWidget* parent = nullptr);
    ~TCourseForm() override;

    // Rebuilds the course list from the file and shows it in the grid.
    void LoadCourses();
    // Cuts the grid back to its header row and one empty row, the header fixed again.
    void ResetGrid();

    // The course file the other windows read and write; null where it could not be opened.
    Data::ProfileFile* CoursesFile() const { return CoursesIni.get(); }
    // The courses as last read, in the grid's order.
    const Data::CourseList& Courses() const { return CourseEntries; }
    // The whole name of the course chosen with OK; empty when OK found no course row.
    QString SelectedCourse() const { return Chosen; }
    // What SelectedCourse gives until OK or Delete chooses another.
    void SetSelectedCourse(const QString& name) { Chosen = name; }

    void OKButtonClick();
    void CourseGridDblClick();
    void NewButtonClick();
    void DeleteButtonClick();

Q_SIGNALS:
    // The course list has been read again: a course may have come or gone.
    void CoursesLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls() override;
    void FormCreate();
    void FormDestroy();
    void FillGrid();
    // The whole name of the course in a grid row (1..), empty for none.
    QString CourseAtRow(int row) const;

    const QString CoursesPath;
    const Data::ProfileFile* const Settings;
    std::unique_ptr<Data::ProfileFile> CoursesIni;
    Data::CourseList CourseEntries;
    QString Chosen;

    TCourseGrid* CourseGrid = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* OKButton = nullptr;

    // Linksmere.ini's widths for the grid, read with the course list.
    std::vector<Data::ColumnWidth> StoredWidths;
    bool GridFilled = false;
};

extern TCourseForm* CourseForm;

} // namespace Linksmere
