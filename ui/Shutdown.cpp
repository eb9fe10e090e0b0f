#include "Shutdown.h"

#include <vector>

namespace Linksmere {

namespace {

bool Ending = false;

} // namespace

void BeginShutdown()
{
    Ending = true;
}

bool ShuttingDown()
{
    return Ending;
}

namespace Detail {

void KeepToProcessEnd(std::shared_ptr<void> object)
{
    // Never destroyed, not even by the exit's own clean-up; reachable, so no leak checker
    // takes it for one.
    static auto* const kept = new std::vector<std::shared_ptr<void>>;
    kept->push_back(std::move(object));
}

} // namespace Detail

} // namespace Linksmere
