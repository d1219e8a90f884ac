// SPDX-License-Identifier: Apache-2.0
#include "conversion/record_outputs.h"

#include <utility>

namespace zur {

RecordOutputs::RecordOutputs(OutputBuffer* vask, OutputBuffer* date, HeadReplacer replaceDateHead)
    : vask_(vask), date_(date), replaceDateHead_(std::move(replaceDateHead)) {
    if (date_ != nullptr) {
        dateRows_.emplace(*date_);
    }
}

Status RecordOutputs::start() {
    return vask_ != nullptr ? vask_->append(kVaskHeader) : Status();
}

Status RecordOutputs::writeDateHeader(std::string_view station) {
    dateHeaderWritten_ = true;
    headerStation_.assign(station);
    return date_->append(dateHeader(station));
}

Status RecordOutputs::endRowsAhead() {
    const RowsAhead* const rows = ahead_;
    ahead_ = nullptr;
    if (rows == nullptr || aheadTaken_ == 0) {
        return {};
    }
    // Never more readings than rows (the readings were those the rows were written of); were
    // there, no byte past the rows would be read.
    const std::size_t count = aheadTaken_ < rows->count() ? aheadTaken_ : rows->count();
    return appendRowsAhead(vask_, date_, *rows, count);
}

Status RecordOutputs::finish(std::string_view lastStation) {
    if (date_ == nullptr || !dateHeaderWritten_ || lastStation == headerStation_) {
        return {};
    }
    if (!replaceDateHead_) {
        return accessError("the Date file's header cannot be put right");
    }
    return replaceDateHead_(dateHeader(lastStation), dateHeader(headerStation_).size());
}

} // namespace zur
