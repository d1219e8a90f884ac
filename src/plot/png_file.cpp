// SPDX-License-Identifier: Apache-2.0
#include "plot/png_file.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>
#include <zlib.h>

namespace zur {

namespace {

void bigEndian(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void chunk(std::string& out, const char (&type)[5], const std::string& data) {
    bigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    bigEndian(out,
              static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// One stretch of rows filtered and deflated on its own: a raw deflate stream that ends on a
// byte boundary (a sync flush), so that stretches joined in order make one stream. Run-length
// deflate looks back one byte only, so a stretch loses nothing by not seeing the one before.
struct Stretch {
    std::string deflated;
    uLong adler = 1;
    std::size_t bytes = 0; // filtered bytes fed
    bool failed = false;
};

void deflateRows(std::span<const std::uint32_t> pixels, std::size_t stride, std::size_t width,
                 std::size_t from, std::size_t to, bool last, Stretch& out) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
        out.failed = true;
        return;
    }
    unsigned char buffer[64 * 1024];
    std::vector<unsigned char> row(1 + 3 * width);
    const auto rgb = [&](std::size_t y, std::size_t x, int shift) {
        return static_cast<unsigned char>(pixels[y * stride + x] >> shift);
    };
    int status = Z_OK;
    for (std::size_t y = from; y <= to && status == Z_OK; ++y) {
        const bool end = y == to;
        if (!end) {
            // Each row filtered by the row above it ("Up"): a ground and lines that run on from
            // row to row become runs of zeros.
            row[0] = 2;
            for (std::size_t x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int shift = 16 - 8 * c;
                    const unsigned char up = y == 0 ? 0 : rgb(y - 1, x, shift);
                    row[1 + 3 * x + static_cast<std::size_t>(c)] =
                        static_cast<unsigned char>(rgb(y, x, shift) - up);
                }
            }
            out.adler = adler32(out.adler, row.data(), static_cast<uInt>(row.size()));
            out.bytes += row.size();
        }
        stream.next_in = row.data();
        stream.avail_in = end ? 0 : static_cast<uInt>(row.size());
        const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            out.deflated.append(reinterpret_cast<const char*>(buffer),
                                sizeof buffer - stream.avail_out);
        } while (status == Z_OK && stream.avail_out == 0);
        if (end && !last && status == Z_OK) {
            status = Z_STREAM_END; // flushed: this stretch is done
        }
    }
    deflateEnd(&stream);
    out.failed = status != Z_STREAM_END;
}

} // namespace

std::string pngFile(int width, int height, std::span<const std::uint32_t> pixels,
                    std::size_t stride) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || pixels.size() < (h - 1) * stride + w) {
        return {};
    }
    // In stretches of rows on threads of their own, each row by row, so that no copy of the
    // whole picture is held beside it: the encoding takes a fraction of the drawing's time.
    const std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<Stretch> stretches(std::min(parts, h));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const std::size_t from = h * i / stretches.size();
        const std::size_t to = h * (i + 1) / stretches.size();
        const bool last = i + 1 == stretches.size();
        if (last) {
            deflateRows(pixels, stride, w, from, to, true, stretches[i]);
        } else {
            threads.emplace_back(deflateRows, pixels, stride, w, from, to, false,
                                 std::ref(stretches[i]));
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::string compressed("\x78\x01", 2); // deflate, a 32 KiB window, no dictionary
    uLong adler = 1;
    for (const Stretch& stretch : stretches) {
        if (stretch.failed) {
            return {};
        }
        compressed += stretch.deflated;
        adler = adler32_combine(adler, stretch.adler, static_cast<z_off_t>(stretch.bytes));
    }
    bigEndian(compressed, static_cast<std::uint32_t>(adler));

    std::string header;
    bigEndian(header, static_cast<std::uint32_t>(width));
    bigEndian(header, static_cast<std::uint32_t>(height));
    header += '\x08';       // 8 bits a sample
    header += '\x02';       // RGB
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", compressed);
    chunk(file, "IEND", {});
    return file;
}

} // namespace zur
