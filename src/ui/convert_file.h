#pragma once
// "3. Convert File": the conversion run on the window's variables and check boxes, its figures
// shown in the seven boxes. An error is shown and the window stays as it was.

#include "ui/ui_services.h"
#include "ui/window_state.h"

namespace zur {

/// The Click of cmdConvertFile.
void ConvertFile(WindowState& state, WindowView& view, UiServices& ui);

} // namespace zur
