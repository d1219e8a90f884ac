// SPDX-License-Identifier: Apache-2.0
#include "ui/output_file_naming.h"

#include "conversion/output_files.h"
#include "runtime/number_text.h"
#include "runtime/platform.h"
#include "ui/file_check.h"
#include "ui/ui_texts.h"

namespace zur {

std::string completeTxtSuffix(const std::string& name) {
    if (name.size() <= 4) {
        return name + ".txt";
    }
    const std::string last4 = name.substr(name.size() - 4);
    if (last4 == ".TXT") {
        return name.substr(0, name.size() - 4) + ".txt";
    }
    return last4 == ".txt" ? name : name + ".txt";
}

std::optional<std::string> nameOutput(const Selection& selection, UiServices& ui) {
    // Without a source there is no folder to put the output in: it would land at the root.
    if (trimBlanks(selection.fileName()).empty()) {
        tell(ui, texts::kSourceFirst);
        return std::nullopt;
    }
    for (;;) {
        const std::string answer =
            ui.inputBox(std::string(texts::kOutputName.prompt),
                        std::string(texts::kOutputName.title), outputNameFor(selection.fileName()));
        const std::string name(trimBlanks(answer));
        if (name.size() < 2) {
            if (tell(ui, texts::kInvalidName) == Answer::Yes) {
                continue;
            }
            return std::nullopt;
        }
        // A name with a folder in it is a path: an absolute one as it stands, a relative one
        // from the source's folder, as a bare name is.
        std::string candidate;
        if (!isAbsolutePath(name)) {
            candidate = selection.folder();
            if (candidate.empty() || !isPathSeparator(candidate.back())) {
                candidate += pathSeparator();
            }
        }
        candidate += completeTxtSuffix(name);
        // Both files a run may write are protected, the Date file (written by default) too.
        const bool exists = isExistingFile(ui.files(), candidate) ||
                            isExistingFile(ui.files(), datePathFor(candidate));
        // A name becomes the output only once accepted: until then the previous one stands.
        if (!exists || tell(ui, texts::kOverwrite) == Answer::Yes) {
            return candidate;
        }
    }
}

Selection specifyOutputFile(const Selection& selection, WindowView& view, UiServices& ui) {
    const std::optional<std::string> output = nameOutput(selection, ui);
    if (!output) {
        return selection;
    }
    Selection after = selection;
    after.output = *output;
    showSelection(selection, after, view);
    return after;
}

} // namespace zur
