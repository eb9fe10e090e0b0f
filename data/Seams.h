#pragma once

// The testing seams of the data layer: faults injected into saves and reads, and the clock
// and file status the freshness check sees. The program never sets them.

#include <functional>

#include <sys/stat.h>
#include <time.h>

namespace Linksmere::Data {

// The steps of a crash-safe save, for the testing seam below.
enum class SaveStep
{
    Lock,
    CreateTemp,
    WriteTemp,
    FlushTemp,
    Rename,
    FlushDirectory,
};

// Testing seam: when set, the hook runs before each step of every save and a true result
// makes that step fail as if the system had refused it. Pass nullptr to remove it.
void SetSaveFaultHook(std::function<bool(SaveStep)> hook);

// The steps of reading a file whole, for the testing seam below.
enum class ReadStep
{
    Open,
    Read, // before each read() call
};
// A hook result that makes the coming read() return fewer bytes than asked and stop there.
inline constexpr int ShortRead = -1;

// Testing seam: when set, the hook runs before each step of every read. It returns 0 to let
// the step go on, an errno value to make the step fail with it, or ShortRead.
void SetReadFaultHook(std::function<int(ReadStep)> hook);

// When set, the clock gives the time a read starts and the stat hook may change what the
// system says of the file, for the freshness check. Pass nullptr to remove them.
void SetFreshnessSeams(std::function<timespec()> clock, std::function<void(struct stat&)> stat);

} // namespace Linksmere::Data
