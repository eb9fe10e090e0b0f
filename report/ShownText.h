#pragma once

#include <QString>

namespace Linksmere {

// The most of one name or value that a window, a box or the report lays out, in UTF-16 code
// units: a name of megabytes would otherwise take seconds to measure, or never finish.
inline constexpr qsizetype ShownTextLimit = 1000;

// What is shown of a stored name or value: the text itself up to ShownTextLimit code units,
// a longer one cut there (one unit earlier where the cut would split a surrogate pair) with
// an ellipsis added. Only for showing: lookups and writes keep the whole text.
QString ShownText(const QString& text);

} // namespace Linksmere
