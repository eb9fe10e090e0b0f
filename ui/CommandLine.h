#pragma once

#include <optional>

namespace Linksmere {

// The command line, read before the application object exists: --help and --version are
// answered without a display or a window, and an option neither the program nor Qt knows is
// refused. The exit code when the program is to end at once (0, or 2 for a refused option);
// nothing when the program starts as usual.
std::optional<int> AnswerCommandLine(int argc, char** argv);

} // namespace Linksmere
