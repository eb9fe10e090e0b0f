#pragma once

namespace Linksmere {

// Creates the program's windows in their one order (the main window, the course list, New
// Course, New Round, the notes, the report), each given the files it works on; a window whose
// creation fails is reported, and the next is created all the same. False without a main
// window, which the others cannot do without.
bool CreateForms();

// Destroys them in reverse order, as at exit: each writes what it keeps before the window
// that writes it for it (the main window, last) goes.
void DestroyForms();

} // namespace Linksmere
