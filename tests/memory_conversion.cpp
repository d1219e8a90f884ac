#include "memory_conversion.h"

#include "conversion/output_files.h"
#include "runtime/byte_sink.h"
#include "runtime/byte_source.h"
#include "runtime/line_reader.h"
#include "runtime/source_text.h"

namespace zur {

Result<MemoryConversion> convertBytes(std::string_view source, const PassOptions& options) {
    MemoryByteSource bytes(source);
    SourceText text(bytes, "the source");
    LineReader reader(text);
    StringSink vaskSink;
    StringSink dateSink;
    OutputBuffer vask(vaskSink);
    OutputBuffer date(dateSink);
    vask.append(kVaskHeader);
    auto pass = convertLines(reader, PassOutputs{&vask, &date}, options);
    if (!pass) {
        return pass.error();
    }
    vask.flush();
    date.flush();
    MemoryConversion conversion{std::move(pass.value()), std::move(vaskSink.bytes),
                                std::move(dateSink.bytes)};
    if (conversion.pass.lastStation != conversion.pass.firstStation) {
        conversion.date.replace(0, dateHeader(conversion.pass.firstStation).size(),
                                dateHeader(conversion.pass.lastStation));
    }
    return conversion;
}

} // namespace zur
