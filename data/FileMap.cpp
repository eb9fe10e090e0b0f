#include "FileMap.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace Linksmere::Data::Detail {
namespace {

// The live mappings, where the fault handler can find them without taking a lock.
struct MappedRange
{
    std::atomic<std::uintptr_t> Begin{0};
    std::atomic<std::size_t> Length{0};
};
std::array<MappedRange, 64> Ranges;

std::uintptr_t PageSize = 4096;
struct sigaction Previous = {};

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const MappedRange& range : Ranges) {
        const std::uintptr_t begin = range.Begin.load();
        const std::size_t length = range.Length.load();
        if (begin == 0 || address < begin || address >= begin + length)
            continue;
        // The file ends before this page now: zeros from here to the mapping's end.
        const std::uintptr_t page = address & ~(PageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), begin + length - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            return;
    }
    // Not a mapping of ours: what would have happened without this handler.
    if ((Previous.sa_flags & SA_SIGINFO) && Previous.sa_sigaction) {
        Previous.sa_sigaction(signal, info, context);
        return;
    }
    if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
        Previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &Previous);
    });
}

int TakeSlot(void* address, std::size_t length)
{
    for (std::size_t i = 0; i < Ranges.size(); ++i) {
        std::uintptr_t free = 0;
        if (Ranges[i].Begin.compare_exchange_strong(free,
                                                    reinterpret_cast<std::uintptr_t>(address))) {
            Ranges[i].Length.store(length);
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

std::shared_ptr<const FileMapping> FileMapping::Map(int fd, std::size_t size)
{
    if (size == 0)
        return {};
    InstallHandler();
    // Pages come in as the parse reaches them. Populating the whole mapping at once costs
    // the same, but holds up the program's other threads' own mappings meanwhile (the
    // start-up read runs beside the application's loading of its libraries).
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED)
        return {};
    const int slot = TakeSlot(address, size);
    if (slot < 0) {
        ::munmap(address, size);
        return {};
    }
    return std::shared_ptr<const FileMapping>(new FileMapping(address, size, slot));
}

FileMapping::FileMapping(void* address, std::size_t size, int slot)
    : Address(address), Size(size), Slot(slot)
{}

FileMapping::~FileMapping()
{
    MappedRange& range = Ranges[static_cast<std::size_t>(Slot)];
    range.Length.store(0);
    range.Begin.store(0);
    ::munmap(Address, Size);
}

QByteArray FileMapping::Bytes() const
{
    return QByteArray::fromRawData(static_cast<const char*>(Address), static_cast<qsizetype>(Size));
}

} // namespace Linksmere::Data::Detail
