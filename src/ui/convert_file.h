// SPDX-License-Identifier: Apache-2.0
#pragma once
// "3. Convert File": the conversion run on the selection and the window's check boxes, its
// figures shown in the seven boxes. An error is shown and the window stays as it was.

#include "ui/ui_services.h"
#include "ui/window_state.h"

namespace zur {

/// The button.
void convertFile(const Selection& selection, WindowView& view, UiServices& ui);

} // namespace zur
