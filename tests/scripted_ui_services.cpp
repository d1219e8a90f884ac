#include "scripted_ui_services.h"

#include "runtime/run_error.h"

namespace zur {

namespace {

// The next scripted answer, or the script's end told plainly.
template <class T> T nextAnswer(std::deque<T>& answers, const std::string& what) {
    if (answers.empty()) {
        throw ScriptExhausted("unscripted " + what);
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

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
    return nextAnswer(messageAnswers, "question: " + prompt);
}

std::string ScriptedUiServices::inputBox(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
    inputs.push_back({prompt, title, defaultText});
    return nextAnswer(inputAnswers, "input box: " + prompt);
}

std::string ScriptedUiServices::saveFileName(const std::string& title, const std::string& filter,
                                             const std::string& proposedName) {
    saves.push_back({title, filter, proposedName});
    return nextAnswer(saveAnswers, "save dialog: " + title);
}

} // namespace zur
