// SPDX-License-Identifier: Apache-2.0
#pragma once
// Errors as values: a classic error number, and a description that says where it came from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zur {

enum ErrorNumber : int {
    kSubscriptOutOfRange = 9,
    kTypeMismatch = 13,
    kFileNotFound = 53,
    kPathFileAccess = 75,
    kDialogCancelled = 32755,
};

/// What a front may offer besides showing the error.
enum class ErrorCause {
    Other,
    ReadingWithoutFlow, // converting again with such readings left out would get further
    TimesNeedZones,     // times shown otherwise than as written need a zone column
    TooFewFields,       // a line of fewer fields than a reading has
    NotInOrder,         // a record streamed as read was not in order: convert it again, keeping
                        // its readings (never shown: the run that gets it converts again)
};

struct RunError {
    int number = 0;
    std::string description;
    ErrorCause cause = ErrorCause::Other;

    /// "Error <number>: <description>", the one way every front shows an error.
    std::string message() const;
};

/// The text of a field, quoted for a message: bounded in length, control bytes shown as '?'.
std::string quoteForMessage(std::string_view text, std::size_t maxShown = 60);

RunError fileNotFound(std::string_view path);
/// Error 53 where there is no path to name: "File not found: <what>".
RunError noFile(std::string_view what);
RunError fileAccessError(std::string_view path, std::string_view what);
/// Error 75 where there is no path to name (standard output, an output of a pass).
RunError accessError(std::string_view what);
/// Error 75 for a target refused before anything was written: "'<path>' <why>; nothing written".
RunError fileRefused(std::string_view path, std::string_view why);
RunError typeMismatch(std::int64_t line, std::string_view what);
/// Error 13 for a source whose bytes are not what they claim to be: "'<path>' is damaged: <what>".
RunError damagedFile(std::string_view path, std::string_view what);
RunError subscriptOutOfRange(std::int64_t line, std::string_view what);
/// `error` naming the source `name` before the line it names ("Type mismatch: b.csv: line 12:
/// ..."), for a record of several sources; an error that names no line is given back as it is.
RunError inSource(RunError error, std::string_view name);

/// Either a value or the error that stopped it: the one shape every fallible call returns.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(RunError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const RunError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, RunError> state_;
};

/// A step with nothing to give back: done, or the error that stopped it.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(RunError error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const RunError& error() const { return *error_; }

private:
    std::optional<RunError> error_;
};
using Status = Result<void>;

} // namespace zur
