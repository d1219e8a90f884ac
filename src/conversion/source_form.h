#pragma once
// Which form a source is written in, decided once from its first bytes (after any gzip
// inflation and a UTF-8 byte-order mark): GeoJSON when the first byte that is not a blank
// (space, TAB, CR, LF) is "{"; CSV when the first line, split as a CSV line, has a field that
// is exactly "time" and one that is exactly "value"; else the tab-separated layouts.

#include "runtime/byte_source.h"
#include "runtime/run_error.h"

#include <optional>
#include <string>
#include <string_view>

namespace zur {

enum class SourceForm { TabSeparated, Csv, GeoJson };

/// The form of a source that begins with `start`, as much of it as holds its first line and
/// its first byte that is not a blank (or all of it, when shorter).
SourceForm sourceFormOf(std::string_view start);

/// A source whose first bytes are looked at to decide its form, then handed on, untouched,
/// before the rest.
class FormDecidingSource final : public ByteSource {
public:
    /// `source` must outlive this and be read only through it from now on.
    explicit FormDecidingSource(ByteSource& source) : source_(source) {}

    /// Reads what the decision needs (at most a little over 1 MiB); a source that cannot be read
    /// is tab-separated here and fails when read.
    SourceForm decide();

    Result<std::size_t> read(char* buffer, std::size_t size) override;
    Status failureInRest() override { return source_.failureInRest(); }

private:
    ByteSource& source_;
    std::string start_;
    std::size_t handedOn_ = 0;
    std::optional<RunError> failure_;
    std::optional<SourceForm> form_;
};

} // namespace zur
