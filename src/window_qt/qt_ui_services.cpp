// SPDX-License-Identifier: Apache-2.0
#include "window_qt/qt_ui_services.h"

#include "runtime/run_error.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace zur {

namespace {

QString fromBytes(const std::string& text) {
    return QString::fromUtf8(text);
}
std::string toBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// The extension of a Qt name filter's first pattern, "png" of "PNG Picture (*.png)"; none for
// a filter of every name.
QString extensionOf(const QString& nameFilter) {
    static const QRegularExpression pattern(R"(\(\*\.(\w+)[^()]*\)$)");
    const QRegularExpressionMatch match = pattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QStringList qtNameFilters(const std::string& filter) {
    // Qt takes a filter's patterns from its last parentheses and, with HideNameFilterDetails,
    // shows only what stands before them: so each entry carries its own text, then the patterns.
    const QStringList parts = fromBytes(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern == "*.*") {
            pattern = "*";
        }
        pattern.replace(';', ' '); // Qt separates an entry's patterns by blanks
        filters << parts[i] + " (" + pattern + ")";
    }
    return filters;
}

QtUiServices::QtUiServices(QWidget* parent)
    : parent_(parent), openDialog_(std::make_unique<QFileDialog>(parent)) {
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    // Several files may be chosen at once, to be read as one record; a typed name that does
    // not exist is refused by the dialog itself.
    openDialog_->setFileMode(QFileDialog::ExistingFiles);
    openDialog_->setOption(QFileDialog::HideNameFilterDetails, true);
    openDialog_->setOption(QFileDialog::DontConfirmOverwrite, true);
}

QtUiServices::~QtUiServices() = default;

std::optional<std::string> QtUiServices::openFileName(const OpenFileRequest& request) {
    std::vector<std::string> chosen = openFileNames(request);
    if (chosen.empty()) {
        return std::nullopt;
    }
    return std::move(chosen.front());
}

std::vector<std::string> QtUiServices::openFileNames(const OpenFileRequest& request) {
    QFileDialog& dialog = *openDialog_;
    dialog.setWindowTitle(fromBytes(request.title));
    const QStringList filters = qtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.constFirst());
    }
    if (!request.folder.empty()) {
        dialog.setDirectory(fromBytes(request.folder));
    }
    dialog.selectFile(fromBytes(request.proposedName));
    const int shown = dialog.exec();
    // Enter on a typed path can close the dialog while its name completer's list is still up;
    // left open, that list would swallow the window's next click.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    std::vector<std::string> chosen;
    if (shown == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) {
            chosen.push_back(toBytes(file));
        }
    }
    return chosen;
}

Answer QtUiServices::showMessage(const std::string& prompt, MessageStyle style,
                                 const std::string& title, Answer defaultButton) {
    QMessageBox box(parent_);
    box.setWindowTitle(fromBytes(title));
    box.setText(fromBytes(prompt));
    if (style == MessageStyle::YesNo) {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultButton == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setIcon(style == MessageStyle::Critical  ? QMessageBox::Critical
                    : style == MessageStyle::Warning ? QMessageBox::Warning
                                                     : QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int pressed = box.exec();
    if (pressed == QMessageBox::Yes) {
        return Answer::Yes;
    }
    return pressed == QMessageBox::No ? Answer::No : Answer::Ok;
}

std::string QtUiServices::inputBox(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
    QInputDialog box(parent_);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(fromBytes(title));
    box.setLabelText(fromBytes(prompt));
    box.setTextValue(fromBytes(defaultText));
    if (box.exec() != QDialog::Accepted) {
        return {};
    }
    return toBytes(box.textValue());
}

std::string QtUiServices::saveFileName(const std::string& title, const std::string& filter,
                                       const std::string& proposedName) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowTitle(fromBytes(title));
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(qtNameFilters(filter));
    // A name typed without an extension gets the selected filter's, before the dialog asks
    // whether to replace a file of that name.
    dialog.setDefaultSuffix(extensionOf(dialog.selectedNameFilter()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& chosen) { dialog.setDefaultSuffix(extensionOf(chosen)); });
    dialog.selectFile(fromBytes(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return toBytes(dialog.selectedFiles().constFirst());
}

void QtUiServices::setBusy(bool busy) {
    if (busy && !busy_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!busy && busy_) {
        QApplication::restoreOverrideCursor();
    }
    busy_ = busy;
    if (busy) {
        // The run does not return to the event loop; let the pointer change show first.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace zur
