#pragma once

#include "data/Progress.h"

#include <QString>

#include <functional>

class QWidget;

namespace Linksmere {

// Runs a long piece of work (an export, an import) on a thread of its own while a progress
// box, window modal to the parent, shows how far it has come and offers Cancel; the windows
// go on repainting meanwhile. The work is handed the report to give its progress to (see
// Data::ProgressReport: Cancel stops it at its next report, up to the last one, after which
// it goes through and Cancel goes away). True when the work went through; an error it threw
// is thrown again here.
bool RunWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const Data::ProgressReport& report)>& work);

// Testing seam: when it says true, the work is cancelled before it starts, as a Cancel at
// its first report would.
extern std::function<bool()> CancelAtStart;

} // namespace Linksmere
