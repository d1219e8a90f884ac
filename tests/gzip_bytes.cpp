// SPDX-License-Identifier: Apache-2.0
#include "gzip_bytes.h"

#include <stdexcept>
#include <zlib.h>

namespace zur::testing {

// Deflates the whole text in one call into a buffer sized up front, so a single Z_FINISH must end
// the stream, or this throws.
std::string gzipMember(std::string_view text, bool headerCrc) {
    z_stream stream{};
    // 16 + the largest window: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    gz_header header{};
    char name[] = "station.rdb";
    if (headerCrc) {
        header.name = reinterpret_cast<Bytef*>(name);
        header.hcrc = 1;
        // zlib keeps a pointer to header, so header and name must outlive the deflate call below;
        // as locals here they do.
        deflateSetHeader(&stream, &header);
    }
    // 64 spare bytes over the bound leave room for the header's name and CRC.
    std::string member(deflateBound(&stream, text.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(member.data());
    stream.avail_out = static_cast<uInt>(member.size());
    const int status = deflate(&stream, Z_FINISH);
    // total_out counts the bytes written, so this trims the unused tail of the buffer.
    member.resize(stream.total_out);
    // Frees zlib's state before any throw, so a failed deflate leaks nothing.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return member;
}

// An empty list gives an empty string; each member has the plain header, without a CRC.
std::string gzipMembers(const std::vector<std::string_view>& texts) {
    std::string out;
    for (const std::string_view text : texts) {
        out += gzipMember(text);
    }
    return out;
}

} // namespace zur::testing
