#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Linksmere {
namespace Data {
class CourseList;
class ProfileFile;
} // namespace Data

// Export Rounds as CSV: asks where to save, then writes every player's stored rounds there,
// with the rounds of the history where one is given. A failure is shown in the error box with
// the system's reason.
void ExportRounds(QWidget* parent, const Data::ProfileFile& players,
                  const Data::ProfileFile* history, const Data::CourseList& courses);

// Import Rounds from CSV: asks for the file, says what it would do and asks whether to go on,
// then adds its rounds to the players' records (creating players that are missing). True when
// rounds were imported: the roster the windows show is then out of date.
bool ImportRounds(QWidget* parent, Data::ProfileFile& players, Data::ProfileFile& history,
                  const Data::CourseList& courses);

// Testing seam: asks for the file to import, starting at the suggested path; empty when the
// user cancels. The open dialog by default.
extern std::function<QString(QWidget* parent, const QString& suggested)> ChooseImportFile;

// Testing seam: asks for the file to save to, starting at the suggested path; empty when the
// user cancels. The save dialog by default.
extern std::function<QString(QWidget* parent, const QString& suggested)> ChooseExportFile;

} // namespace Linksmere
