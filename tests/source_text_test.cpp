// SPDX-License-Identifier: Apache-2.0
#include "gzip_bytes.h"
#include "runtime/byte_source.h"
#include "runtime/source_text.h"

#include <cstring>
#include <gtest/gtest.h>

namespace zur {
namespace {

using testing::gzipMember;
using testing::gzipMembers;

// Lines that do not repeat, so that the deflate data runs over many blocks of its own.
std::string lines(int count, unsigned seed) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Each line advances the seed by this multiply-and-add, which wraps modulo 2^32 because it
        // is unsigned, so the number after the tab keeps changing and no line repeats its
        // neighbours.
        seed = seed * 1103515245u + 12345u;
        text += "USGS\t01646500\t2011-05-24 13:15\t" + std::to_string(seed % 100000) + ".2\tA\n";
    }
    return text;
}

// Built during static initialisation from 30000 lines, so every case below that uses it can share
// the same text and its gzip bytes.
const std::string kLong = lines(30000, 1); // about 1.3 MB: beyond one block of any reading
const std::string kShort = lines(40, 2);

// Takes the bytes by value, so the caller's string stays whole; XOR with 0x20 toggles one bit of
// the byte `fromEnd` places from the end, where 1 is the last byte, and `fromEnd` must lie between
// 1 and the size.
std::string flipped(std::string bytes, std::size_t fromEnd) {
    char& byte = bytes[bytes.size() - fromEnd];
    byte = static_cast<char>(byte ^ 0x20);
    return bytes;
}

// Drops the last `dropped` bytes of a copy; `dropped` must not exceed the size.
std::string cut(std::string bytes, std::size_t dropped) {
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

struct Outcome {
    std::string text; // handed on before the end or the failure
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// Reads the source through SourceText until a read returns zero or fails, and keeps the text
// handed on before either; an odd buffer size keeps read boundaries off the power-of-two input and
// block sizes used below.
Outcome readAll(const std::string& source, const Inflating& inflating) {
    MemoryByteSource bytes(source);
    SourceText text(bytes, "the source", inflating);
    Outcome outcome;
    std::string buffer(7919, '\0');
    for (;;) {
        const Result<std::size_t> count = text.read(buffer.data(), buffer.size());
        // A failed read ends the outcome at once, without asking about the rest.
        if (!count) {
            outcome.error = count.error().description;
            return outcome;
        }
        // A count of zero is the end of the text.
        if (count.value() == 0) {
            break;
        }
        outcome.text.append(buffer.data(), count.value());
    }
    // After a clean end, a failure still found in the rest of the source is reported with its own
    // prefix, so it cannot be mistaken for a read's failure.
    if (const Status rest = text.failureInRest(); !rest) {
        outcome.error = "in the rest: " + rest.error().description;
    }
    return outcome;
}

// An expected error is this prefix followed by the case's own ending, such as kWrongCrc.
const std::string kDamaged = "Type mismatch: 'the source' is damaged: its gzip stream ";

struct CheckCase {
    const char* name;
    std::string source;
    std::string text;  // what it reads as, where whole
    std::string error; // else how it fails, after "its gzip stream "
};

// Lets gtest print only the case's name in place of its megabytes of source.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class MemberCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Each member checked aside reads as zlib's own check reads it: the same text handed on before
// the same failure, whatever the sizes of the reads and of the blocks, and wherever the trailer
// falls among the reads.
TEST_P(MemberCheckTest, ReadsAsZlibsOwnCheckReads) {
    const CheckCase& c = GetParam();
    // A case with no error expects none and its own text; otherwise the prefixed message.
    const Outcome whole{c.text, c.error.empty() ? "" : kDamaged + c.error};
    // Each case is read with four pairs of input and block sizes; the last field of the reading
    // chooses between the two ways compared, false for zlib's check and true for the check aside.
    for (const auto& [inputBytes, blockBytes] : std::vector<std::pair<std::size_t, std::size_t>>{
             {std::size_t{128} << 10, std::size_t{1} << 20}, // as every source is read
             {4096, 65536},
             {5, 4096},
             {1, 1000}}) {
        SCOPED_TRACE(::testing::Message() << "input " << inputBytes << ", blocks " << blockBytes);
        const Outcome byZlib = readAll(c.source, {inputBytes, blockBytes, false});
        const Outcome aside = readAll(c.source, {inputBytes, blockBytes, true});
        EXPECT_EQ(aside.error, byZlib.error);
        // Compared with EXPECT_TRUE so that a mismatch prints the two sizes rather than both
        // texts.
        EXPECT_TRUE(aside.text == byZlib.text)
            << aside.text.size() << " bytes handed on, not " << byZlib.text.size();
        EXPECT_EQ(aside.error, whole.error);
        // The text is held to the expected one only for whole cases; on failure it need only match
        // what zlib's check hands on.
        if (c.error.empty()) {
            EXPECT_TRUE(aside.text == whole.text) << aside.text.size() << " bytes handed on";
        }
    }
}

// kTwoGz holds a short member and then a long one, so a byte counted from its end falls in the
// second member's trailer.
const std::string kLongGz = gzipMembers({kLong});
const std::string kShortGz = gzipMembers({kShort});
const std::string kTwoGz = gzipMembers({kShort, kLong});
// The trailer: its CRC 8 to 5 bytes before the end, its length the last 4.
constexpr std::size_t kCrcByte = 7;
// Flipping kCrcByte changes the CRC's second byte, 8 its first, and kLengthByte the length's
// third.
constexpr std::size_t kLengthByte = 2;
// The two messages a wrong trailer check ends with, after kDamaged.
const char* const kWrongCrc = "is invalid (incorrect data check)";
const char* const kWrongLength = "is invalid (incorrect length check)";

// Cutting 6 bytes leaves only two CRC bytes, so the stream is cut short even where one was
// flipped; cutting 4 or 1 keeps the whole CRC, so a flipped one shows as wrong. Zeros after the
// last member read as the end, while junk fails as a header.
INSTANTIATE_TEST_SUITE_P(
    Trailers, MemberCheckTest,
    ::testing::Values(
        CheckCase{"OneMember", kLongGz, kLong, ""}, CheckCase{"ASmallMember", kShortGz, kShort, ""},
        CheckCase{"MembersOneEmpty", gzipMembers({kShort, "", kLong, kShort}),
                  kShort + kLong + kShort, ""},
        CheckCase{"ManySmallMembersInABlock",
                  [] {
                      // 300 copies of the small member, read back as 300 copies of its text.
                      std::string many;
                      for (int i = 0; i < 300; ++i) {
                          many += kShortGz;
                      }
                      return many;
                  }(),
                  [] {
                      std::string many;
                      for (int i = 0; i < 300; ++i) {
                          many += kShort;
                      }
                      return many;
                  }(),
                  ""},
        CheckCase{"AWrongCrc", flipped(kLongGz, kCrcByte), "", kWrongCrc},
        CheckCase{"AWrongCrcFirstByte", flipped(kLongGz, 8), "", kWrongCrc},
        CheckCase{"AWrongLength", flipped(kLongGz, kLengthByte), "", kWrongLength},
        CheckCase{"WrongCrcAndLength", flipped(flipped(kLongGz, kCrcByte), kLengthByte), "",
                  kWrongCrc},
        CheckCase{"ASmallMembersWrongCrc", flipped(kShortGz, kCrcByte), "", kWrongCrc},
        CheckCase{"TheSecondMembersWrongCrc", flipped(kTwoGz, kCrcByte), "", kWrongCrc},
        CheckCase{"TheFirstMembersWrongLength", flipped(kShortGz, kLengthByte) + kLongGz, "",
                  kWrongLength},
        CheckCase{"TheFirstOfTwoLongMembersWrongCrc", flipped(kLongGz, kCrcByte) + kLongGz, "",
                  kWrongCrc},
        CheckCase{"AHeaderCrc", gzipMember(kLong, true) + gzipMember(kShort, true), kLong + kShort,
                  ""},
        CheckCase{"AWrongHeaderCrc",
                  kShortGz +
                      [] {
                          std::string member = gzipMember(kLong, true);
                          member[12] ^= 1; // in the name
                          return member;
                      }(),
                  "", "is invalid (header crc mismatch)"},
        CheckCase{"AHeaderCrcAndAWrongCrc", flipped(gzipMember(kLong, true), kCrcByte), "",
                  kWrongCrc},
        // Cut inside the trailer: zlib knows a wrong CRC once it has its four bytes.
        CheckCase{"CutAfterTheCrc", cut(kLongGz, 4), "", "is cut short"},
        CheckCase{"CutInsideTheLength", cut(kLongGz, 1), "", "is cut short"},
        CheckCase{"CutInsideTheCrc", cut(flipped(kLongGz, kCrcByte), 6), "", "is cut short"},
        CheckCase{"AWrongCrcCutAfterIt", cut(flipped(kLongGz, kCrcByte), 4), "", kWrongCrc},
        CheckCase{"AWrongCrcCutInsideTheLength", cut(flipped(kLongGz, kCrcByte), 1), "", kWrongCrc},
        CheckCase{"ASecondMemberWithAWrongCrcCut", kShortGz + cut(flipped(kLongGz, 5), 2), "",
                  kWrongCrc},
        CheckCase{"CutInsideTheData", kLongGz.substr(0, kLongGz.size() / 2), "", "is cut short"},
        CheckCase{"JunkAfterAMember", kLongGz + "junk", "", "is invalid (incorrect header check)"},
        CheckCase{"ZerosAfterTheLastMember", kTwoGz + std::string(100, '\0'), kShort + kLong, ""},
        CheckCase{"AWrongCrcBeforeZeros", flipped(kLongGz, kCrcByte) + std::string(100, '\0'), "",
                  kWrongCrc}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zur
