#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Linksmere {

// Export Rounds as CSV: asks where to save, then writes every player's stored rounds there.
// A failure is shown in the error box with the system's reason.
void ExportRounds(QWidget* parent);

// Import Rounds from CSV: asks for the file, says what it would do and asks whether to go on,
// then adds its rounds to the players' records (creating players that are missing).
void ImportRounds(QWidget* parent);

// Testing seam: asks for the file to import, starting at the suggested path; empty when the
// user cancels. The open dialog by default.
extern std::function<QString(QWidget* parent, const QString& suggested)> ChooseImportFile;

// Testing seam: asks for the file to save to, starting at the suggested path; empty when the
// user cancels. The save dialog by default.
extern std::function<QString(QWidget* parent, const QString& suggested)> ChooseExportFile;

} // namespace Linksmere
