#pragma once

// Inside the profile service (Profile*.cpp) only: how a transaction's edits become the new
// version of the file.

#include "Profile.h"
#include "ProfileCache.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <map>
#include <vector>

namespace Linksmere::Data {

// Applies edits to pieces of the parsed file and puts the new text together once: a section an
// edit touches is worked on as a copy of its own lines, each new section as a text of its own,
// and the rest goes from the version read straight into the new text. So a write costs one
// pass over the file however many edits it holds (an import holds thousands), and the file is
// held at most twice while it is written.
class ProfileEditor
{
public:
    using Cache = Detail::ProfileCache;
    using Change = Cache::Change;

    explicit ProfileEditor(const Cache& base);

    void Apply(const ProfileEdit& edit);

    bool Changed = false;

    // The new text as the version read's unchanged stretches and the edited pieces between
    // them, in file order: written from where they are, without a copy of the whole.
    std::vector<QByteArrayView> Parts() const;

    // Makes the version read into the new one in place: each unchanged stretch of its text
    // moves by what the pieces before it grew or shrank (those moving left in file order,
    // then those moving right in reverse, so that none overwrites one still to move), and the
    // pieces are copied into the gaps. The text's memory is reused, not taken afresh: a large
    // file's fresh pages cost more than the move. Everything that can fail is done before the
    // text changes. The target is the version read, or a copy of it.
    void Commit(Cache& target) const;

    // Whether the file's bytes are its working text as it is, which Commit can then change in
    // place after the parts were written.
    bool WrittenAsWorking() const;

private:
    // A section's text as edited, with that one section at its start.
    struct Piece
    {
        Cache Text;
        bool Removed = false;
    };

    QByteArray Encode(QStringView text) const;
    QByteArray Line(const QString& key, const QString& value) const;
    // The first section of the name in the version read, unless the edits removed it.
    int BaseSection(const QString& folded) const;
    // The piece that holds the section of the name now, or nothing when there is none.
    Cache* Find(const QString& folded);
    Cache& Touch(std::size_t s);
    void Splice(Cache& piece, std::vector<Change> changes);
    // Text is about to follow the file's last line: that line gets its line break first. A
    // section that is not the last, and every new one, ends with its break already.
    void EndLastLine();
    void Put(Cache& piece, const QString& key, const QString& value);
    // The line break of the line before a position: a new line there ends the same way, so
    // that in a file of mixed breaks its CR cannot join the next line's LF into one break.
    QByteArray BreakBefore(const QByteArray& text, qsizetype at) const;
    void RemoveKey(Cache& piece, const QString& key);
    void RemoveSection(const QString& section, const QString& folded);
    void AppendSection(const QString& section, const QString& folded, const QByteArray& firstLine);

    const Cache& Base;
    Encoding FileEncoding;
    QByteArray Break;
    // By the number of the section in the version read, in file order.
    std::map<std::size_t, Piece> Touched;
    std::vector<Piece> Added;
    // Folded name to the first new section of it that is still there.
    QHash<QString, std::size_t> AddedByName;
    // A file of no sections whose last line has no break gets one before a new section.
    bool BreakAfterBase = false;
};

} // namespace Linksmere::Data
