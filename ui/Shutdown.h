#pragma once

#include <memory>
#include <utility>

namespace Linksmere {

// The program entry calls this once the message loop has ended: the windows destroyed after
// it are the program's exit.
void BeginShutdown();
bool ShuttingDown();

namespace Detail {
void KeepToProcessEnd(std::shared_ptr<void> object);
}

// An object that holds only memory (a file's parsed copy, a long list), let go of as its
// owner goes: at shutdown it is kept to the process's end, whose pages the system takes back
// at once, instead of being freed piece by piece; otherwise it is destroyed now.
template <typename T> void LetGo(std::unique_ptr<T>& object)
{
    if (ShuttingDown() && object)
        Detail::KeepToProcessEnd(std::shared_ptr<T>(std::move(object)));
    object.reset();
}

// The same for an object held by value: at shutdown its contents move to the kept memory.
template <typename T> void LetGoOf(T& value)
{
    if (ShuttingDown())
        Detail::KeepToProcessEnd(std::make_shared<T>(std::move(value)));
}

} // namespace Linksmere
