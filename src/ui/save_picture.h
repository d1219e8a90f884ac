// SPDX-License-Identifier: Apache-2.0
#pragma once
// "Save Picture As…" on the hydrograph: which file, and the files it must never replace. The
// front only draws: it alone has the surfaces.

#include "conversion/picture_format.h"
#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <functional>
#include <string>

namespace zur {

/// The picture's file's bytes in a format; empty when it could not be drawn.
using PictureDrawing = std::function<std::string(PictureFormat format)>;

/// Asks for a file, in the source's folder, and writes the picture there as savePicture does.
/// False on Cancel, or when nothing was written (the reason shown).
bool savePictureAs(UiServices& ui, const Selection& drawn, const PictureDrawing& draw);

/// Writes the picture to `path`, put in place as the outputs of a run are (the old file stays
/// until the new one is whole). Refused with a message: a name that is no .png or .svg file,
/// and the source, the VASK input file and the Date file of the run drawn (`drawn`), through
/// links too. False with the reason shown when nothing was written.
bool savePicture(UiServices& ui, const Selection& drawn, const std::string& path,
                 const PictureDrawing& draw);

} // namespace zur
