#pragma once
// The UI services on Qt: QMessageBox, QInputDialog, QFileDialog and the override cursor.

#include "runtime/ui_services.h"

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
    int messageBox(const std::string& prompt, int style, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    FileOpenDialog& fileDialog() override { return dialog_; }
    void setMousePointer(int pointer) override;

private:
    QWidget* parent_;
    QtFileOpenDialog dialog_;
    bool hourglass_ = false;
};

} // namespace zur
