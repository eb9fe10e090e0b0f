#pragma once

#include <QtGlobal>

#include <functional>

namespace Linksmere::Data {

// Told how far a long piece of work has come (done of total); false asks it to stop. The
// report of done == total comes just before the work writes its files: stopped there, it
// writes nothing; let go on, it can no longer be stopped.
using ProgressReport = std::function<bool(qint64 done, qint64 total)>;

} // namespace Linksmere::Data
