// SPDX-License-Identifier: Apache-2.0
#include "conversion/json_input_stream.h"

#include "runtime/byte_scan.h"

#include <bit>

namespace zur {

// Each read of the source into a block of the stream's own.
class JsonInputStream::SourceBlocks final : public JsonBlocks {
public:
    // The buffer is zero-filled and holds kPadding bytes past the largest read, so 32-byte loads
    // near a block's end stay inside it.
    explicit SourceBlocks(ByteSource& source)
        : source_(source), buffer_(new char[kReadBytes + kPadding]()) {}
    // Every call reads into the same buffer, so the previous block's bytes are overwritten. A read
    // of zero bytes marks the end.
    Result<Block> next() override {
        auto got = source_.read(buffer_.get(), kReadBytes);
        if (!got) {
            return got.error();
        }
        return Block{buffer_.get(), got.value()};
    }

private:
    ByteSource& source_;
    std::unique_ptr<char[]> buffer_; // a block and the padding a 32-byte step may read beyond it
};

class JsonInputStream::SpanBlocks final : public JsonBlocks {
public:
    explicit SpanBlocks(std::string_view bytes) : bytes_(bytes) {}
    // The whole span is given as one block; the next call gives an empty block, which ends the
    // stream.
    Result<Block> next() override {
        const Block block{bytes_.data(), bytes_.size()};
        bytes_ = {};
        return block;
    }

private:
    std::string_view bytes_;
};

// Each constructor loads the first block at once, so current_ and last_ are set before any scan.
JsonInputStream::JsonInputStream(ByteSource& source)
    : source_(std::make_unique<SourceBlocks>(source)), blocks_(*source_) {
    nextBlock();
}

// Blocks passed in from outside are not owned and must outlive the stream.
JsonInputStream::JsonInputStream(JsonBlocks& blocks) : blocks_(blocks) {
    nextBlock();
}

JsonInputStream::JsonInputStream(std::string_view bytes)
    : span_(std::make_unique<SpanBlocks>(bytes)), blocks_(*span_) {
    nextBlock();
}

JsonInputStream::~JsonInputStream() = default;

void JsonInputStream::nextBlock() {
    if (atEnd_) {
        return;
    }
    // start_ stays the stream offset of block_'s first byte, because the finished block's length
    // is added before the next is fetched.
    start_ += length_;
    length_ = 0;
    while (!atEnd_ && length_ == 0) {
        auto got = blocks_.next();
        // A failed read is kept in failure_ and otherwise treated as the end of the stream.
        if (!got) {
            failure_ = got.error();
            atEnd_ = true;
        } else if (got.value().size == 0) {
            atEnd_ = true;
        } else {
            block_ = got.value().bytes;
            length_ = got.value().size;
        }
    }
    if (atEnd_) {
        block_ = end_;
        current_ = block_;
        last_ = current_;
    } else {
        current_ = block_;
        last_ = current_ + length_ - 1;
        // Whether the block's last byte is a CR or LF is kept for use after the block is replaced.
        endsWithBreak_ = *last_ == '\n' || *last_ == '\r';
    }
}

// `offset` counts from the start of the stream. For example, with start_ 4096 and length_ 4096,
// offset 9000 moves to the block at 8192 and points at its byte 808.
void JsonInputStream::jumpTo(std::size_t offset, std::int64_t lineEnds) {
    breaks_ += lineEnds;
    while (!atEnd_ && offset >= start_ + length_) {
        nextBlock();
    }
    if (!atEnd_) {
        current_ = block_ + (offset - start_);
    }
}

// A line ends at CR LF, a lone CR or a lone LF; a CR LF may straddle two chunks or two blocks.
void JsonInputStream::skipBlankRun() {
    // afterCr lives outside the block loop, so a CR that ends one step or block is still known
    // when its LF opens the next.
    bool afterCr = false;
    while (!atEnd_) {
        const char* p = current_;
        const char* const end = last_ + 1;
#if defined(ZUR_BYTE_SCAN_SSE2)
        while (p < end) {
            // Thirty-two bytes a step, the length of most runs of indentation and its line end.
            // The padding makes the loads safe; bytes beyond the block stop the run.
            std::uint32_t lf = 0;
            std::uint32_t cr = 0;
            std::uint32_t spaces = 0;
            for (int half = 0; half < 2; ++half) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + half);
                const int shift = 16 * half;
                lf |= static_cast<std::uint32_t>(
                          _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))))
                      << shift;
                cr |= static_cast<std::uint32_t>(
                          _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))))
                      << shift;
                spaces |= static_cast<std::uint32_t>(_mm_movemask_epi8(
                              _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                           _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')))))
                          << shift;
            }
            // A stop bit marks every byte that is neither a line end, a space nor a tab.
            std::uint32_t stop = ~(lf | cr | spaces);
            const auto left = static_cast<std::size_t>(end - p);
            // Bytes past the block's end are marked as stops. For example, with 5 bytes left, bits
            // 5 to 31 are set, so the run can never go beyond the block.
            if (left < 32) {
                stop |= ~std::uint32_t{0} << left;
            }
            const int run = stop != 0 ? std::countr_zero(stop) : 32;
            const std::uint32_t inRun =
                run == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << run) - 1;
            const std::uint32_t lfs = lf & inRun;
            const std::uint32_t crs = cr & inRun;
            for (std::uint32_t bits = lfs; bits != 0; bits &= bits - 1) {
                ++breaks_;
            }
            if (crs != 0 || afterCr) {
                // Each CR ends a line, less those an LF follows (whose LF was counted).
                const std::uint32_t crBeforeLf = (crs & (lfs >> 1)) | (afterCr ? lfs & 1u : 0u);
                for (std::uint32_t bits = crs; bits != 0; bits &= bits - 1) {
                    ++breaks_;
                }
                for (std::uint32_t bits = crBeforeLf; bits != 0; bits &= bits - 1) {
                    --breaks_;
                }
            }
            if (run == 0) {
                current_ = p;
                return;
            }
            // The step's last blank byte being a CR is carried into the next step or block.
            afterCr = ((crs >> (run - 1)) & 1u) != 0;
            p += run;
            // A run cut short inside the block stops at its first non-blank byte. A run that
            // reached the block's end goes on into the next block.
            if (run < 32 && p < end) {
                current_ = p;
                return;
            }
        }
#else
        // The scalar path counts line ends the same way: an LF right after a CR adds nothing.
        for (; p < end; ++p) {
            if (*p == '\n') {
                breaks_ += afterCr ? 0 : 1;
                afterCr = false;
            } else if (*p == '\r') {
                ++breaks_;
                afterCr = true;
            } else if (*p == ' ' || *p == '\t') {
                afterCr = false;
            } else {
                current_ = p;
                return;
            }
        }
#endif
        // The whole rest of the block was blank, so the scan moves on to the next block.
        current_ = last_;
        nextBlock();
    }
}

} // namespace zur
