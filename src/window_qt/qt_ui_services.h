// SPDX-License-Identifier: Apache-2.0
#pragma once
// The UI services on Qt: QMessageBox, QInputDialog, QFileDialog and the override cursor.

#include "ui/ui_services.h"

#include <QStringList>
#include <memory>

class QWidget;
class QFileDialog;

namespace zur {

/// Qt's name filters for a "description|pattern|..." list. Each entry shows its description as
/// given; "*.*" lists every file, names without a dot included.
QStringList qtNameFilters(const std::string& filter);

class QtUiServices final : public UiServices {
public:
    explicit QtUiServices(QWidget* parent);
    ~QtUiServices() override;
    Answer showMessage(const std::string& prompt, MessageStyle style, const std::string& title,
                       Answer defaultButton) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    std::optional<std::string> openFileName(const OpenFileRequest& request) override;
    std::vector<std::string> openFileNames(const OpenFileRequest& request) override;
    std::string saveFileName(const std::string& title, const std::string& filter,
                             const std::string& proposedName) override;
    void setBusy(bool busy) override;
    FileSystem& files() override { return systemFileSystem(); }

private:
    QWidget* parent_;
    // One for the window's life: it opens where it was left when no folder is given.
    std::unique_ptr<QFileDialog> openDialog_;
    bool busy_ = false;
};

} // namespace zur
