#pragma once

namespace Linksmere {

// The busy cursor over every window while it lives: for a command that can take a while on a
// large file (a write of Players.ini), begun before the work, since the window does not
// repaint or take input meanwhile. A box shown while it lives shows the normal cursor.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // The same cursor for a wait a save tells of (Data::SetWaitIndicator): true sets it, false
    // takes it back. Only on the thread of the windows.
    static void Show(bool busy);
};

} // namespace Linksmere
