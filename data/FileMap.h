#pragma once

#include <QByteArray>

#include <cstddef>
#include <memory>

namespace Linksmere::Data::Detail {

// A read-only private mapping of a file's content: a large file is read without copying its
// bytes into memory of the program's own. Another program that truncates the file while it
// is mapped would make the lost pages fault; the handler installed with the first mapping
// puts zero-filled pages in their place instead, so such a read sees blanks rather than
// ending the program, and the file's new stamp makes the next read take its new content.
class FileMapping
{
public:
    // Empty when the file cannot be mapped; the caller reads it instead.
    static std::shared_ptr<const FileMapping> Map(int fd, std::size_t size);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // The content, without a copy; valid while this mapping lives.
    QByteArray Bytes() const;

private:
    FileMapping(void* address, std::size_t size, int slot);

    void* Address;
    std::size_t Size;
    int Slot;
};

} // namespace Linksmere::Data::Detail
