#pragma once
// The UI services on Qt: QMessageBox, QInputDialog, QFileDialog and the override cursor.

#include "ui/ui_services.h"

#include <QStringList>
#include <memory>

class QWidget;
class QFileDialog;

namespace zur {

class QtFileOpenDialog final : public FileOpenDialog {
public:
    explicit QtFileOpenDialog(QWidget* parent);
    ~QtFileOpenDialog() override;
    int showOpen() override;

private:
    std::unique_ptr<QFileDialog> dialog_;
};

/// Qt's name filters for a "description|pattern|..." list. Each entry shows its description as
/// given; "*.*" lists every file, names without a dot included.
QStringList qtNameFilters(const std::string& filter);

class QtUiServices final : public UiServices {
public:
    explicit QtUiServices(QWidget* parent);
    Answer showMessage(const std::string& prompt, MessageStyle style, const std::string& title,
                       Answer defaultButton) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    FileOpenDialog& fileDialog() override { return dialog_; }
    std::string saveFileName(const std::string& title, const std::string& filter,
                             const std::string& proposedName) override;
    void setBusy(bool busy) override;

private:
    QWidget* parent_;
    QtFileOpenDialog dialog_;
    bool busy_ = false;
};

} // namespace zur
