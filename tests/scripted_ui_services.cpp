#include "scripted_ui_services.h"

#include "runtime/run_error.h"

namespace zur {

DialogAnswer DialogAnswer::cancel() {
    return {kDialogCancelled, {}};
}

int ScriptedFileDialog::showOpen() {
    shown.push_back(settings);
    if (answers.empty()) {
        throw ScriptExhausted("the file dialog was shown once more than scripted");
    }
    const DialogAnswer answer = answers.front();
    answers.pop_front();
    if (answer.errorNumber != 0) {
        return answer.errorNumber;
    }
    settings.fileName = answer.fullPath;
    const std::size_t slash = answer.fullPath.rfind('/');
    fileTitle = slash == std::string::npos ? answer.fullPath : answer.fullPath.substr(slash + 1);
    return 0;
}

Answer ScriptedUiServices::showMessage(const std::string& prompt, MessageStyle style,
                                       const std::string& title, Answer defaultButton) {
    messages.push_back({prompt, style, title, defaultButton});
    if (style != MessageStyle::YesNo) {
        return Answer::Ok;
    }
    if (messageAnswers.empty()) {
        throw ScriptExhausted("unscripted question: " + prompt);
    }
    const Answer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::string ScriptedUiServices::inputBox(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
    inputs.push_back({prompt, title, defaultText});
    if (inputAnswers.empty()) {
        throw ScriptExhausted("unscripted input box: " + prompt);
    }
    std::string answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

std::string ScriptedUiServices::saveFileName(const std::string& title, const std::string& filter,
                                             const std::string& proposedName) {
    saves.push_back({title, filter, proposedName});
    if (saveAnswers.empty()) {
        throw ScriptExhausted("unscripted save dialog: " + title);
    }
    std::string answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

} // namespace zur
