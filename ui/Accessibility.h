#pragma once

namespace Linksmere {

// Qt on Linux names a combo box by the item it shows and leaves its label to a relation, so
// a screen reader announces the chosen item where it should say what the box is for. Once
// this has run, a combo box is named by its accessible name or its label buddy and the item
// it shows is its value; a box with neither keeps the item as its name. Run it before the
// first combo box is made: Qt keeps the accessible object it made first.
void NameComboBoxesByLabel();

} // namespace Linksmere
