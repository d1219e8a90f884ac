#include "conversion/source_form.h"

namespace zur {

Result<SourceForm> sourceFormOf(std::string_view) {
    return SourceForm::Tab;
}

} // namespace zur
