// SPDX-License-Identifier: Apache-2.0
#include "scripted_ui_services.h"

namespace zur {

namespace {

// The next scripted answer, or the script's end told plainly.
template <class T> T nextAnswer(std::deque<T>& answers, const std::string& what) {
    // An empty queue throws rather than returning a default, so a test that asks more than it
    // scripted fails with the kind of dialog named.
    if (answers.empty()) {
        throw ScriptExhausted("unscripted " + what);
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

// The one-file dialog uses the many-file script: an empty answer is a cancel, otherwise the first
// path is chosen.
std::optional<std::string> ScriptedUiServices::openFileName(const OpenFileRequest& request) {
    std::vector<std::string> chosen = openFileNames(request);
    if (chosen.empty()) {
        return std::nullopt;
    }
    return chosen.front();
}

std::vector<std::string> ScriptedUiServices::openFileNames(const OpenFileRequest& request) {
    // The request is kept before the answer is taken, so it is recorded even when the script has
    // run out.
    dialog.shown.push_back(request);
    return nextAnswer(dialog.answers, "file dialog: " + request.title).fullPaths;
}

Answer ScriptedUiServices::showMessage(const std::string& prompt, MessageStyle style,
                                       const std::string& title, Answer defaultButton) {
    messages.push_back({prompt, style, title, defaultButton});
    // Only a Yes/No question consumes a scripted answer; any other style returns Ok.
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
