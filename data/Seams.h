#pragma once

// The testing seams of the data layer: faults injected into saves and reads, and the clock
// and file status the freshness check sees. The program never sets them.

#include <chrono>
#include <functional>
#include <optional>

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
// A hook result that makes the coming read() return fewer bytes than asked, as a read() may;
// the read goes on.
inline constexpr int PartRead = -2;

// Testing seam: when set, the hook runs before each step of every read. It returns 0 to let
// the step go on, an errno value to make the step fail with it, ShortRead or PartRead.
void SetReadFaultHook(std::function<int(ReadStep)> hook);

// When set, the clock gives the time a read starts and the stat hook may change what the
// system says of the file, for the freshness check. Pass nullptr to remove them.
void SetFreshnessSeams(std::function<timespec()> clock, std::function<void(struct stat&)> stat);

// When set, a read ahead waits through wait for the moment its file's stamp can tell the
// version (a time of the clock above), instead of the system's timed wait: wait returns once
// that moment has come or wanted() holds (the roster is asked for). Pass nullptr to restore
// the system's wait.
void SetReadAheadWait(std::function<void(std::chrono::system_clock::time_point moment,
                                         const std::function<bool()>& wanted)>
                          wait);

// When set, every wait of a write (for the folder lock, for a file another program changed to
// settle) goes through sleep instead of the system's, and such a file counts as settled once
// settle has passed since its last change (a second without it). Pass nullptr and nothing to
// restore both.
void SetWaitSeams(std::function<void(std::chrono::nanoseconds)> sleep,
                  std::optional<std::chrono::nanoseconds> settle = std::nullopt);

} // namespace Linksmere::Data
