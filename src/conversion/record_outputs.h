// SPDX-License-Identifier: Apache-2.0
#pragma once
// The two outputs of a record, written as its readings arrive: the VASK input file (its header,
// then a row per reading) and the Date file (its header naming a station, then a row per
// reading). Both headers are written here and nowhere else.

#include "conversion/flow_record.h"
#include "conversion/output_files.h"
#include "runtime/byte_sink.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

/// Puts `head` in place of the first `oldHeadSize` bytes of the Date file once every row is
/// written to it (OutputCommit::replaceHead, or a string's replace in memory).
using HeadReplacer = std::function<Status(std::string_view head, std::size_t oldHeadSize)>;

class RecordOutputs {
public:
    /// Either output may be absent (nullptr). The Date file's header is written with the first
    /// reading's station, since rows follow it at once; finish() puts the last one's in its place
    /// through `replaceDateHead` where they differ.
    RecordOutputs(OutputBuffer* vask, OutputBuffer* date, HeadReplacer replaceDateHead = {});

    /// Before the first reading: the VASK header.
    Status start();

    /// One reading's row in each output. Fails with the output's error once it cannot be
    /// written.
    Status add(const FlowRecord& record) {
        if (!dateHeaderWritten_ && date_ != nullptr) {
            if (Status done = writeDateHeader(record.station); !done) {
                return done;
            }
        }
        if (ahead_ != nullptr) {
            ++aheadTaken_;
            return {};
        }
        if (vask_ != nullptr && !appendVaskRow(*vask_, record)) {
            return vask_->written();
        }
        if (dateRows_ && !dateRows_->append(record)) {
            return date_->written();
        }
        return {};
    }

    /// The rows a RowsAhead should write for the readings to come.
    void wantRows(RowsAhead& rows) const { rows.want(vask_ != nullptr, date_ != nullptr); }
    /// The readings added from here on are those `rows` were written of, in their order: add()
    /// then only counts them, and endRowsAhead() appends the rows of those counted as add()
    /// would have written them, sink call for sink call, and fails as it would have.
    void beginRowsAhead(const RowsAhead& rows) {
        ahead_ = &rows;
        aheadTaken_ = 0;
    }
    Status endRowsAhead();

    /// After the last reading: the Date file names `lastStation`, the station of the record's
    /// last reading.
    Status finish(std::string_view lastStation);

private:
    Status writeDateHeader(std::string_view station);

    OutputBuffer* vask_;
    OutputBuffer* date_;
    std::optional<DateRowWriter> dateRows_;
    HeadReplacer replaceDateHead_;
    const RowsAhead* ahead_ = nullptr;
    std::size_t aheadTaken_ = 0;
    bool dateHeaderWritten_ = false;
    std::string headerStation_; // the station the Date header was written with
};

} // namespace zur
