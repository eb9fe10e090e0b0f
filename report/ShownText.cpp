/*
 * Shortens text for display, counting in UTF-16 code units.
 */
#include "ShownText.h"

namespace Linksmere {

QString ShownText(const QString& text)
{
    if (text.size() <= ShownTextLimit)
        return text;
    qsizetype cut = ShownTextLimit;
    // The unit at cut exists, since the text is longer than the limit.
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.first(cut) + QChar(0x2026);
}

} // namespace Linksmere
