// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a reader of a source hands on: before a block's first reading the facts decided for the
// whole block, then its readings one at a time, in the source's order. Whatever takes them (the
// pass, or something that orders readings of several sources before the pass) is a type the
// reader is made for at compile time, so that a reading costs no virtual call and no allocation.

#include "conversion/flow_record.h"
#include "runtime/run_error.h"

#include <concepts>
#include <cstdint>
#include <string_view>

namespace zur {

class RowsAhead;

/// Decided once per block; every text is valid until the block's next reading is handed on.
struct BlockFacts {
    std::string_view flowColumn;      // the flow column's name, where the source names one
    std::string_view parameterCode;   // the parameter the block's flows are of
    std::string_view siteName;        // for the picture: empty where the source gives none
    std::string_view station;         // the station the site's name is of
    std::string_view flowDescription; // for the picture's flow axis: likewise
    bool zoned = false;               // each reading's time says its zone (a tz_cd column)
};

/// Takes a reader's readings. `take` gets each reading that parsed whole; `takeWithoutFlow` a
/// reading whose flow has no digit at all (its station and time are read, its flow not), with
/// the error it would be: the sink says whether the reader goes on. Either may stop the reader
/// with an error. `record` is valid only during the call.
template <class T>
concept ReadingSink = requires(T& sink, const BlockFacts& facts, const FlowRecord& record,
                               std::int64_t line, RunError why) {
    { sink.beginBlock(facts) } -> std::same_as<void>;
    { sink.take(record, line) } -> std::same_as<Status>;
    { sink.takeWithoutFlow(record, line, why) } -> std::same_as<Status>;
};

/// A sink that writes the rows of the readings it takes, and can take them written ahead
/// (output_files.h): between beginRowsAhead() and endRowsAhead() each reading taken is one whose
/// rows `rows` holds, in their order.
template <class T>
concept RowsAheadSink = requires(T& sink, const T& constSink, RowsAhead& rows,
                                 const FlowRecord& record, std::int64_t line) {
    constSink.wantRows(rows);
    sink.beginRowsAhead(rows);
    { sink.endRowsAhead() } -> std::same_as<Status>;
    { sink.takeOfSameStation(record, line) } -> std::same_as<Status>;
};

} // namespace zur
