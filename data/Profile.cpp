#include "Profile.h"

#include "SafeSave.h"
#include "TextCodec.h"
#include "core/Numbers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Linksmere::Data {

WriteError::WriteError(const QString& message)
    : std::runtime_error(message.toStdString()), Text(message)
{}

ProfileEdit ProfileEdit::Put(QString section, QString key, QString value)
{
    return {Kind::Put, std::move(section), std::move(key), std::move(value)};
}

ProfileEdit ProfileEdit::RemoveKey(QString section, QString key)
{
    return {Kind::RemoveKey, std::move(section), std::move(key), {}};
}

ProfileEdit ProfileEdit::RemoveSection(QString section)
{
    return {Kind::RemoveSection, std::move(section), {}, {}};
}

ProfileEdit ProfileEdit::EnsureSection(QString section)
{
    return {Kind::EnsureSection, std::move(section), {}, {}};
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks are spaces and tabs, around names and values alike.
QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

QString Fold(QStringView name)
{
    return TrimBlanks(name).toString().toCaseFolded();
}

struct Span
{
    qsizetype Begin = 0;
    qsizetype End = 0;
};

Span TrimSpan(const char* data, Span s)
{
    while (s.Begin < s.End && IsBlank(data[s.Begin]))
        ++s.Begin;
    while (s.End > s.Begin && IsBlank(data[s.End - 1]))
        --s.End;
    return s;
}

struct Line
{
    qsizetype Start = 0;
    qsizetype End = 0;  // before the line break
    qsizetype Next = 0; // start of the next line
};

// Lines end at LF, CRLF or a lone CR.
Line LineAt(const char* data, qsizetype size, qsizetype start, bool hasCr)
{
    Line line{start, size, size};
    if (!hasCr) {
        const void* nl = std::memchr(data + start, '\n', static_cast<size_t>(size - start));
        if (nl) {
            line.End = static_cast<const char*>(nl) - data;
            line.Next = line.End + 1;
        }
        return line;
    }
    for (qsizetype i = start; i < size; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            line.End = i;
            line.Next = (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ? i + 2 : i + 1;
            return line;
        }
    }
    return line;
}

// The name of a section header line, or nothing when the line is not a header. A header
// ends at the last ']' on its line.
std::optional<Span> HeaderName(const char* data, const Line& line)
{
    qsizetype p = line.Start;
    while (p < line.End && IsBlank(data[p]))
        ++p;
    if (p >= line.End || data[p] != '[')
        return std::nullopt;
    const void* close = ::memrchr(data + p + 1, ']', static_cast<size_t>(line.End - p - 1));
    if (!close)
        return std::nullopt;
    return TrimSpan(data, Span{p + 1, static_cast<const char*>(close) - data});
}

QByteArray LineBreak(const QByteArray& work)
{
    const qsizetype i = work.indexOf('\n');
    const qsizetype r = work.indexOf('\r');
    if (r >= 0 && (i < 0 || r < i))
        return (r + 1 < work.size() && work[r + 1] == '\n') ? QByteArrayLiteral("\r\n")
                                                            : QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

bool EndsWithBreak(const QByteArray& work)
{
    return work.isEmpty() || work.back() == '\n' || work.back() == '\r';
}

bool Refused(const QString& text)
{
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return true;
    }
    return false;
}

QString ResolveName(const QString& fileName)
{
    if (fileName.contains(u'/'))
        return QFileInfo(fileName).absoluteFilePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           fileName;
}

struct FileStamp
{
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    static FileStamp Of(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileStamp& o) const
    {
        return Dev == o.Dev && Ino == o.Ino && Size == o.Size &&
               Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
               Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

// A file modified within this many seconds may still change without its stamp changing.
constexpr time_t FreshWindowSeconds = 2;

bool OlderThanWindow(const timespec& modified)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long double age = static_cast<long double>(now.tv_sec - modified.tv_sec) +
                            static_cast<long double>(now.tv_nsec - modified.tv_nsec) / 1e9L;
    return age > FreshWindowSeconds;
}

struct ReadResult
{
    bool Exists = false;
    FileStamp Stamp;
    QByteArray Bytes;
};

ReadResult ReadFile(const QString& path, const FileStamp* known, const QByteArray* knownBytes,
                    bool& unchanged)
{
    unchanged = false;
    ReadResult result;
    const QByteArray native = QFile::encodeName(path);
    if (known) {
        // The common case needs no open: an unchanged stamp outside the freshness window.
        struct stat st
        {
        };
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            *known == FileStamp::Of(st) && OlderThanWindow(st.st_mtim)) {
            result.Exists = true;
            result.Stamp = *known;
            unchanged = true;
            return result;
        }
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return result;
    }
    result.Exists = true;
    result.Stamp = FileStamp::Of(st);
    if (known && *known == result.Stamp && OlderThanWindow(st.st_mtim)) {
        ::close(fd);
        unchanged = true;
        return result;
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.resize(got);
    if (knownBytes && bytes == *knownBytes)
        unchanged = true;
    result.Bytes = std::move(bytes);
    return result;
}

} // namespace

// The parsed copy of the file: the working bytes and where each section lies in them.
struct ProfileFile::Cache
{
    struct Entry
    {
        QString FoldedKey;
        Line Where;
        Span Value;
    };
    struct Section
    {
        QString Name;
        QString Folded;
        qsizetype Start = 0; // the header line
        qsizetype Body = 0;  // the line after the header
        qsizetype End = 0;   // the next header, or the end of the text
        // Parsed on first use; offsets are into Work, so a change of the text ahead of them
        // drops them.
        mutable std::optional<std::vector<Entry>> Entries;
    };

    bool Exists = false;
    FileStamp Stamp;
    QByteArray FileBytes;
    Encoding Enc = Encoding::Utf8;
    QByteArray Work;
    bool HasCr = false;
    std::vector<Section> Sections;
    QHash<QString, int> FirstByName;

    void Parse();
    int Find(const QString& folded) const
    {
        const auto it = FirstByName.constFind(folded);
        return it == FirstByName.constEnd() ? -1 : it.value();
    }
    const std::vector<Entry>& EntriesOf(const Section& s) const;
    const Entry* FindEntry(const Section& s, const QString& foldedKey) const;
    QString Decode(Span s) const
    {
        return DecodeWorking(Work.constData() + s.Begin, s.End - s.Begin, Enc);
    }
};

void ProfileFile::Cache::Parse()
{
    Sections.clear();
    FirstByName.clear();
    const char* data = Work.constData();
    const qsizetype size = Work.size();
    HasCr = std::memchr(data, '\r', static_cast<size_t>(size)) != nullptr;
    qsizetype pos = 0;
    while (pos < size) {
        const Line line = LineAt(data, size, pos, HasCr);
        if (const std::optional<Span> name = HeaderName(data, line)) {
            if (!Sections.empty())
                Sections.back().End = line.Start;
            Section s;
            s.Name = Decode(*name);
            s.Folded = s.Name.toCaseFolded();
            s.Start = line.Start;
            s.Body = line.Next;
            s.End = size;
            Sections.push_back(std::move(s));
        }
        pos = line.Next;
    }
    // The first section of a name is the one lookups use.
    FirstByName.clear();
    for (int i = static_cast<int>(Sections.size()) - 1; i >= 0; --i)
        FirstByName.insert(Sections[static_cast<std::size_t>(i)].Folded, i);
}

const std::vector<ProfileFile::Cache::Entry>& ProfileFile::Cache::EntriesOf(const Section& s) const
{
    if (s.Entries)
        return *s.Entries;
    std::vector<Entry> entries;
    const char* data = Work.constData();
    qsizetype pos = s.Body;
    while (pos < s.End) {
        const Line line = LineAt(data, s.End, pos, HasCr);
        qsizetype p = line.Start;
        while (p < line.End && IsBlank(data[p]))
            ++p;
        if (p < line.End && data[p] != ';') {
            const void* eq = std::memchr(data + p, '=', static_cast<size_t>(line.End - p));
            if (eq) {
                const qsizetype at = static_cast<const char*>(eq) - data;
                Entry e;
                e.FoldedKey = Decode(TrimSpan(data, Span{p, at})).toCaseFolded();
                e.Where = line;
                e.Value = TrimSpan(data, Span{at + 1, line.End});
                entries.push_back(std::move(e));
            }
        }
        pos = line.Next;
    }
    s.Entries = std::move(entries);
    return *s.Entries;
}

const ProfileFile::Cache::Entry* ProfileFile::Cache::FindEntry(const Section& s,
                                                               const QString& foldedKey) const
{
    for (const Entry& e : EntriesOf(s)) {
        if (e.FoldedKey == foldedKey)
            return &e;
    }
    return nullptr;
}

ProfileFile::ProfileFile(QString fileName)
    : GivenName(std::move(fileName)), ResolvedPath(ResolveName(GivenName)),
      State(std::make_unique<Cache>())
{}

ProfileFile::~ProfileFile() = default;

const ProfileFile::Cache& ProfileFile::Current() const
{
    const QString path = Detail::FollowLinks(ResolvedPath);
    bool unchanged = false;
    ReadResult read = ReadFile(path, State->Exists ? &State->Stamp : nullptr,
                               State->Exists ? &State->FileBytes : nullptr, unchanged);
    if (!read.Exists) {
        if (State->Exists || !State->Work.isEmpty())
            *State = Cache{};
        return *State;
    }
    if (unchanged) {
        State->Stamp = read.Stamp;
        return *State;
    }
    auto fresh = std::make_unique<Cache>();
    fresh->Exists = true;
    fresh->Stamp = read.Stamp;
    fresh->Work = ToWorking(read.Bytes, fresh->Enc);
    fresh->FileBytes = std::move(read.Bytes);
    fresh->Parse();
    State = std::move(fresh);
    return *State;
}

QStringList ProfileFile::ListSections() const
{
    const Cache& c = Current();
    QStringList names;
    names.reserve(static_cast<qsizetype>(c.Sections.size()));
    for (const Cache::Section& s : c.Sections)
        names.append(s.Name);
    return names;
}

bool ProfileFile::SectionExists(const QString& section) const
{
    return Current().Find(Fold(section)) >= 0;
}

QString ProfileFile::GetText(const QString& section, const QString& key,
                             const QString& defaultText) const
{
    const Cache& c = Current();
    const int s = c.Find(Fold(section));
    if (s < 0)
        return defaultText;
    const Cache::Entry* e = c.FindEntry(c.Sections[static_cast<std::size_t>(s)], Fold(key));
    return e ? c.Decode(e->Value) : defaultText;
}

int ProfileFile::GetNumber(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = GetText(section, key, QString());
    const std::optional<std::int32_t> value = Core::ParseInteger(text.toStdString());
    return value ? *value : defaultValue;
}

void ProfileFile::PutText(const QString& section, const QString& key, const QString& value)
{
    Apply({ProfileEdit::Put(section, key, value)});
}

void ProfileFile::PutNumber(const QString& section, const QString& key, int value)
{
    PutText(section, key, QString::number(value));
}

void ProfileFile::RemoveKey(const QString& section, const QString& key)
{
    Apply({ProfileEdit::RemoveKey(section, key)});
}

void ProfileFile::RemoveSection(const QString& section)
{
    Apply({ProfileEdit::RemoveSection(section)});
}

// Applies edits to a copy of the parsed file. Offsets of the sections after an edited one
// are shifted rather than parsed again, so a record costs little even in a large file.
class ProfileEditor
{
public:
    using Cache = ProfileFile::Cache;

    explicit ProfileEditor(Cache& c) : C(c), Break(LineBreak(c.Work)) {}

    void Apply(const ProfileEdit& edit)
    {
        Fit(edit.Section);
        Fit(edit.Key);
        Fit(edit.Value);
        const QString folded = Fold(edit.Section);
        switch (edit.What) {
        case ProfileEdit::Kind::Put:
            Put(folded, edit.Section, edit.Key, edit.Value);
            break;
        case ProfileEdit::Kind::RemoveKey:
            RemoveKey(folded, edit.Key);
            break;
        case ProfileEdit::Kind::RemoveSection:
            RemoveSection(folded);
            break;
        case ProfileEdit::Kind::EnsureSection:
            if (C.Find(folded) < 0)
                AppendSection(edit.Section, {});
            break;
        }
    }

    bool Changed = false;

private:
    // When the file's encoding cannot hold the text, the whole file becomes UTF-8.
    void Fit(const QString& text)
    {
        if (C.Enc != Encoding::Windows1252 || EncodeWorking(text, C.Enc))
            return;
        C.Work = Windows1252ToUtf8(C.Work);
        C.Enc = Encoding::Utf8;
        C.Parse();
    }

    QByteArray Encode(QStringView text) const
    {
        return EncodeWorking(text, C.Enc).value_or(QByteArray());
    }

    // Replaces [begin, end) of the text, which lies inside section s, and shifts the rest.
    void Splice(int s, qsizetype begin, qsizetype end, const QByteArray& with)
    {
        C.Work.replace(begin, end - begin, with);
        const qsizetype delta = with.size() - (end - begin);
        auto& sections = C.Sections;
        sections[static_cast<std::size_t>(s)].End += delta;
        sections[static_cast<std::size_t>(s)].Entries.reset();
        for (std::size_t i = static_cast<std::size_t>(s) + 1; i < sections.size(); ++i) {
            sections[i].Start += delta;
            sections[i].Body += delta;
            sections[i].End += delta;
            sections[i].Entries.reset();
        }
        C.HasCr = C.HasCr || with.contains('\r');
        Changed = true;
    }

    void Put(const QString& folded, const QString& section, const QString& key,
             const QString& value)
    {
        const QByteArray keyBytes = Encode(TrimBlanks(key));
        const QByteArray valueBytes = Encode(value);
        const int s = C.Find(folded);
        if (s < 0) {
            AppendSection(section, keyBytes + '=' + valueBytes);
            return;
        }
        const Cache::Section& sec = C.Sections[static_cast<std::size_t>(s)];
        const std::vector<Cache::Entry>& entries = C.EntriesOf(sec);
        const QString foldedKey = Fold(key);
        for (const Cache::Entry& e : entries) {
            if (e.FoldedKey == foldedKey) {
                if (C.Work.mid(e.Value.Begin, e.Value.End - e.Value.Begin) != valueBytes)
                    Splice(s, e.Value.Begin, e.Value.End, valueBytes);
                return;
            }
        }
        // A new key follows the last key of its section.
        const qsizetype at = entries.empty() ? sec.Body : entries.back().Where.Next;
        QByteArray line = keyBytes + '=' + valueBytes + Break;
        if (at == C.Work.size() && !EndsWithBreak(C.Work))
            line.prepend(Break);
        Splice(s, at, at, line);
    }

    void RemoveKey(const QString& folded, const QString& key)
    {
        const int s = C.Find(folded);
        if (s < 0)
            return;
        const QString foldedKey = Fold(key);
        // Every entry of the key in the section goes, so no older duplicate shows up.
        for (;;) {
            const Cache::Section& sec = C.Sections[static_cast<std::size_t>(s)];
            const Cache::Entry* e = C.FindEntry(sec, foldedKey);
            if (!e)
                return;
            Splice(s, e->Where.Start, e->Where.Next, {});
        }
    }

    void RemoveSection(const QString& folded)
    {
        bool removed = false;
        // Every section of the name goes, so the name is really gone from the file.
        for (std::size_t i = C.Sections.size(); i-- > 0;) {
            const Cache::Section& sec = C.Sections[i];
            if (sec.Folded == folded) {
                C.Work.remove(sec.Start, sec.End - sec.Start);
                removed = true;
            }
        }
        if (removed) {
            C.Parse();
            Changed = true;
        }
    }

    void AppendSection(const QString& section, const QByteArray& firstLine)
    {
        if (!EndsWithBreak(C.Work))
            C.Work += Break;
        const qsizetype start = C.Work.size();
        const QByteArray header = '[' + Encode(TrimBlanks(section)) + ']' + Break;
        C.Work += header;
        if (!firstLine.isEmpty())
            C.Work += firstLine + Break;
        if (!C.Sections.empty())
            C.Sections.back().End = start;
        Cache::Section s;
        s.Name = TrimBlanks(section).toString();
        s.Folded = s.Name.toCaseFolded();
        s.Start = start;
        s.Body = start + header.size();
        s.End = C.Work.size();
        if (C.Find(s.Folded) < 0)
            C.FirstByName.insert(s.Folded, static_cast<int>(C.Sections.size()));
        C.Sections.push_back(std::move(s));
        C.HasCr = C.HasCr || Break.contains('\r');
        Changed = true;
    }

    Cache& C;
    QByteArray Break;
};

void ProfileFile::Apply(const std::vector<ProfileEdit>& edits)
{
    const QString unableToWrite = QStringLiteral("Unable to write to %1").arg(GivenName);
    for (const ProfileEdit& e : edits) {
        if (Refused(e.Section) || Refused(e.Key) || Refused(e.Value))
            throw WriteError(unableToWrite +
                             QStringLiteral(": a name or value holds a line break"));
    }

    if (!GivenName.contains(u'/'))
        QDir().mkpath(QFileInfo(ResolvedPath).absolutePath());
    const QString path = Detail::FollowLinks(ResolvedPath);
    Detail::DirectoryLock lock(path);

    // Work on a copy so that a failed write leaves the parsed state as the file is.
    Current();
    Cache next = *State;

    ProfileEditor editor(next);
    for (const ProfileEdit& e : edits)
        editor.Apply(e);
    if (!editor.Changed)
        return;

    next.FileBytes = FromWorking(next.Work, next.Enc);
    if (!Detail::SaveReplacing(path, next.FileBytes))
        throw WriteError(unableToWrite);

    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        next.Exists = true;
        next.Stamp = FileStamp::Of(st);
        *State = std::move(next);
    } else {
        *State = Cache{};
    }
}

} // namespace Linksmere::Data
