// SPDX-License-Identifier: Apache-2.0
#include "ui/save_picture.h"

#include "conversion/conversion_run.h"
#include "conversion/output_files.h"
#include "runtime/output_commit.h"
#include "ui/ui_texts.h"

namespace zur {

// An empty name is Cancel: nothing is written and no message is shown.
bool savePictureAs(UiServices& ui, const Selection& drawn, const PictureDrawing& draw) {
    // The source's folder, where its outputs went, rather than wherever the process started.
    const std::string path =
        ui.saveFileName(std::string(texts::kSavePictureTitle), std::string(texts::kPictureFilter),
                        drawn.folder() + std::string(texts::kPictureProposedName));
    return !path.empty() && savePicture(ui, drawn, path, draw);
}

bool savePicture(UiServices& ui, const Selection& drawn, const std::string& path,
                 const PictureDrawing& draw) {
    const std::string& output = drawn.output;
    Status apart;
    // Each check runs only while every earlier one passed, so the message shown is that of the
    // first file the path would replace.
    for (const std::string& source : drawn.sources) {
        if (apart) {
            apart = sameFileRefused(ui.files(), path, {{"the source", source}});
        }
    }
    // The Date file is named only when an output is set.
    if (apart) {
        apart = sameFileRefused(ui.files(), path,
                                {{"the VASK input file", output},
                                 {"the Date file", output.empty() ? "" : datePathFor(output)}});
    }
    if (!apart) {
        tell(ui, texts::kPictureFailed, {apart.error().message()});
        return false;
    }
    // The format comes from the path's name; a name matching neither format is refused before
    // anything is drawn.
    const std::optional<PictureFormat> format = pictureFormatOf(path);
    if (!format) {
        tell(ui, texts::kPictureKind);
        return false;
    }
    const std::string bytes = draw(*format);
    // An empty drawing is reported as a file-access error on the path, in the same message box as
    // a failed write.
    const Status written = bytes.empty() ? Status(fileAccessError(path, "cannot be drawn"))
                                         : writeWholeFile(path, bytes, ui.files());
    if (!written) {
        tell(ui, texts::kPictureFailed, {written.error().message()});
        return false;
    }
    return true;
}

} // namespace zur
