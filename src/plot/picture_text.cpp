// SPDX-License-Identifier: Apache-2.0
#include "plot/picture_text.h"

namespace zur {

namespace {

// A continuation byte has the form 10xxxxxx, which neither an ASCII byte nor a lead byte has, so a
// cut made before any other byte falls between letters.
bool isContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// Whether `bytes` is well-formed UTF-8: no stray continuation, no overlong or surrogate form.
bool validUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        unsigned long point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            point = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            point = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            point = lead & 0x07;
        } else {
            // A stray continuation byte lands here, as do 0xc0 and 0xc1 (which only begin overlong
            // two-byte forms) and leads above 0xf4 (which begin points past 0x10ffff).
            return false;
        }
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuation(next)) {
                return false;
            }
            point = (point << 6) | (next & 0x3f);
        }
        // The decoded point must need its length: E0 80 80 decodes to 0, under 0x800, so it is
        // refused as overlong.
        if ((length == 3 && (point < 0x800 || (point >= 0xd800 && point <= 0xdfff))) ||
            (length == 4 && (point < 0x10000 || point > 0x10ffff))) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::string pictureText(std::string_view bytes) {
    if (validUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    // Each byte becomes at most two, so one reservation covers the whole copy.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Latin-1 byte 0xE9 becomes C3 A9: 0xc0|(0xE9>>6) and 0x80|(0xE9&0x3f).
            out += static_cast<char>(0xc0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return out;
}

std::string shortenedInTheMiddle(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return std::string(text);
    }
    constexpr std::string_view kEllipsis = "\u2026";
    // `room` is what is left for text beside the three-byte mark; the head takes the odd byte. For
    // `most` 10, `room` is 7, so 4 bytes lead and 3 end.
    const std::size_t room = most > kEllipsis.size() ? most - kEllipsis.size() : 0;
    std::size_t head = (room + 1) / 2;
    std::size_t tail = text.size() - room / 2;
    // Moving the head back and the tail forward to lead bytes only drops bytes, so the result
    // never grows past `most`.
    while (head > 0 && isContinuation(static_cast<unsigned char>(text[head]))) {
        --head;
    }
    while (tail < text.size() && isContinuation(static_cast<unsigned char>(text[tail]))) {
        ++tail;
    }
    std::string out(text.substr(0, head));
    // No blank beside the mark: "LONG RIVER…TOWN" reads as one shortened name.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    std::string_view end = text.substr(tail);
    while (!end.empty() && end.front() == ' ') {
        end.remove_prefix(1);
    }
    return out.append(kEllipsis).append(end);
}

} // namespace zur
