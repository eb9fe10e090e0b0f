#pragma once

#include <QtGlobal>

#include <functional>

namespace Linksmere::Data {

// Told how far a long piece of work has come (done of total); false asks it to stop. The
// report of done == total comes just before the work puts its files in place (an export has
// written its temporary file by then): stopped there, it changes no file and leaves no
// temporary; let go on, it can no longer be stopped.
using ProgressReport = std::function<bool(qint64 done, qint64 total)>;

} // namespace Linksmere::Data
