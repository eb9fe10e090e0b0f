#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace Linksmere::Data {

// Why something the data layer was asked to do did not happen, in the words a user is shown:
// the system's reason ("No space left on device"), or a sentence of the program's own.
struct Failure
{
    QString Reason;
};

// What the data layer gives back where the caller handles a failure: the value, or the Failure
// that kept it from one, in the shape of std::expected (which C++20 lacks). The one exception
// is a failed write of a data file, which throws WriteError for the windows' handlers to show.
template <typename T = void> class [[nodiscard]] Outcome
{
public:
    template <typename U = T>
    requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, Outcome>) Outcome(U&& value)
        : State(std::in_place_index<0>, std::forward<U>(value))
    {}
    Outcome(Failure failure) : State(std::in_place_index<1>, std::move(failure)) {}

    explicit operator bool() const { return State.index() == 0; }
    T& operator*() { return std::get<0>(State); }
    const T& operator*() const { return std::get<0>(State); }
    T* operator->() { return &std::get<0>(State); }
    const T* operator->() const { return &std::get<0>(State); }
    // Only of an outcome that failed.
    const QString& Reason() const { return std::get<1>(State).Reason; }

private:
    std::variant<T, Failure> State;
};

template <> class [[nodiscard]] Outcome<void>
{
public:
    Outcome() = default;
    Outcome(Failure failure) : Failed(std::move(failure)) {}

    explicit operator bool() const { return !Failed; }
    // Only of an outcome that failed.
    const QString& Reason() const { return Failed.value().Reason; }

private:
    std::optional<Failure> Failed;
};

// The words of every failed write, a data file's and an export's alike: "Unable to write to"
// and the file's name, then ": " and the reason when there is one.
QString UnableToWrite(const QString& file, const QString& reason = {});
// The words of every failed read: "Unable to read", the file's name, ": " and the reason.
QString UnableToRead(const QString& file, const QString& reason);

} // namespace Linksmere::Data
