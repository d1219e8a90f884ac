/*
 * Rewrites a string's line breaks as CR LF, whether they were CR LF, lone CR or lone LF, building
 * a new buffer that replaces the input at the end.
 */
#include "ui/unix2pc.h"

namespace zur {

void Unix2PC(std::string& strInstr) {
    std::string out;
    // Room for one added CR per 16 characters before the buffer has to grow.
    out.reserve(strInstr.size() + strInstr.size() / 16);
    for (std::size_t i = 0; i < strInstr.size(); ++i) {
        const char c = strInstr[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < strInstr.size() && strInstr[i + 1] == '\n') {
                ++i; // the pair is one break
            }
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    strInstr = std::move(out);
}

} // namespace zur
