// SPDX-License-Identifier: Apache-2.0
#include "window_qt/convert_window.h"

#include "ui/convert_file.h"
#include "ui/input_file_chooser.h"
#include "ui/output_file_naming.h"
#include "ui/window_controls.h"
#include "window_qt/hydrograph_view.h"
#include "window_qt/qt_ui_services.h"
#include "zurconvert.xpm"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace zur {

namespace {

/// A button that Enter presses too, as Space does, when it has the focus.
class PressButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QString fromText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text box shows the beginning of a text longer than itself, as after its text is set.
void setBoxText(QLineEdit* box, const std::string& text) {
    box->setText(QString::fromUtf8(text));
    box->setCursorPosition(0);
}

double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

bool captionsFit(const QFont& font, double dpi) {
    const QFontMetrics metrics(font);
    const QStyle* style = QApplication::style();
    const int checkExtra = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const int buttonExtra = 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
    for (const ControlSpec& control : kControls) {
        if (control.kind == ControlSpec::TextBox || control.kind == ControlSpec::LockedTextBox ||
            control.kind == ControlSpec::DropDown) {
            continue; // a box's text may be longer than the box; a drop-down's items are shorter
        }
        const int room = qRound(control.width * dpi / kTwipsPerInch);
        int needed = metrics.horizontalAdvance(fromText(control.caption));
        needed += control.kind == ControlSpec::CheckBox ? checkExtra
                  : control.kind == ControlSpec::Button ? buttonExtra
                                                        : 0;
        if (needed > room) {
            return false;
        }
    }
    return true;
}

// One control of the table, named and at its place on `parent`.
QWidget* makeControl(QWidget* parent, const ConvertWindow& window, const ControlSpec& spec) {
    const QString caption = fromText(spec.caption);
    QWidget* control = nullptr;
    switch (spec.kind) {
    case ControlSpec::Label: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control = label;
        break;
    }
    case ControlSpec::TextBox:
    case ControlSpec::LockedTextBox: {
        auto* box = new QLineEdit(parent);
        box->setReadOnly(spec.kind == ControlSpec::LockedTextBox); // still selectable, focusable
        setBoxText(box, std::string(spec.caption));
        control = box;
        break;
    }
    case ControlSpec::CheckBox:
        control = new QCheckBox(caption, parent);
        break;
    case ControlSpec::DropDown: {
        // The one drop-down: its items are the times choices, in their table's order.
        auto* list = new QComboBox(parent);
        for (const ShownTimesChoice& choice : shownTimesChoices()) {
            list->addItem(QString::fromUtf8(choice.label.data(), qsizetype(choice.label.size())));
        }
        control = list;
        break;
    }
    case ControlSpec::Button: {
        auto* button = new PressButton(caption, parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        control = button;
        break;
    }
    }
    control->setObjectName(spec.name);
    control->setToolTip(fromText(spec.tip));
    control->setGeometry(window.twips(spec.left), window.twips(spec.top), window.twips(spec.width),
                         window.twips(spec.height));
    return control;
}

} // namespace

void useDefaultWindowFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    const double dpi = screenDpi();
    for (double points = 8.0; points >= 5.0; points -= 0.5) {
        font.setPointSizeF(points);
        if (captionsFit(font, dpi)) {
            break;
        }
    }
    QApplication::setFont(font);
}

ConvertWindow::ConvertWindow() : ownUi_(std::make_unique<QtUiServices>(this)), ui_(*ownUi_) {
    build();
}

ConvertWindow::ConvertWindow(UiServices& ui) : ui_(ui) {
    build();
}

ConvertWindow::~ConvertWindow() = default;

int ConvertWindow::twips(int value) const {
    return qRound(value * dpi_ / kTwipsPerInch);
}

void ConvertWindow::build() {
    dpi_ = screenDpi();
    setObjectName("frmConvert");
    setWindowTitle("Convert Zurwick files");
    setWindowIcon(QIcon(QPixmap(zurconvert_icon)));
    setGeometry(twips(kClientLeft), twips(kClientTop), twips(kClientWidth), twips(kClientHeight));
    // The controls lie on a page of their own with no layout, so that resizing or maximising
    // moves and stretches none of them. The page fills the window and scrolls only where the
    // screen is too small to show the whole of it.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab walks the controls alone
    scroll->setWidgetResizable(true);
    content_ = new QWidget;
    content_->installEventFilter(this);
    scroll->setWidget(content_);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    fitMinimumHeight(twips(kClientHeight));

    for (const ControlSpec& spec : kControls) {
        QWidget* const control = makeControl(content_, *this, spec);
        if (spec.figure) {
            figureBoxes_[figureIndex(*spec.figure)] = static_cast<QLineEdit*>(control);
        }
    }
    inputBox_ = findChild<QLineEdit*>("tbInputFile");
    inputTip_ = inputBox_->toolTip();
    outputBox_ = findChild<QLineEdit*>("tbOutputFile");
    dateCheck_ = findChild<QCheckBox*>("cbDateFile");
    vaskCheck_ = findChild<QCheckBox*>("cbVaskFile");
    convertButton_ = findChild<QPushButton*>("cmdConvertFile");
    timesList_ = findChild<QComboBox*>("cbTimes");
    dateCheck_->setChecked(true);
    for (const FigureSpec& figure : kFigures) {
        showFigure(figure.id, "");
    }
    convertButton_->setEnabled(false);

    for (std::size_t i = 0; i + 1 < std::size(kFocusOrder); ++i) {
        setTabOrder(findChild<QWidget*>(kFocusOrder[i]), findChild<QWidget*>(kFocusOrder[i + 1]));
    }
    inputBox_->setFocus();

    hydrograph_ = new HydrographView(ui_, content_);
    hydrograph_->hide();
    setAcceptDrops(true);

    const auto onClick = [this](const char* name, void (ConvertWindow::*handler)()) {
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this,
                [this, handler] { (this->*handler)(); });
    };
    onClick("cmdSpecifyInput", &ConvertWindow::specifyInputClicked);
    onClick("cmdSpecifyOutput", &ConvertWindow::specifyOutputClicked);
    onClick("cmdConvertFile", &ConvertWindow::convertClicked);
    onClick("cmdExit", &ConvertWindow::exitClicked);
    connect(timesList_, &QComboBox::currentIndexChanged, this, [this] { timesChosen(*this); });
}

void ConvertWindow::openFiles(const std::vector<std::string>& paths) {
    selection_ = openGivenFiles(selection_, *this, ui_, paths);
}

void ConvertWindow::specifyInputClicked() {
    selection_ = specifyInputFile(selection_, *this, ui_);
}

void ConvertWindow::specifyOutputClicked() {
    selection_ = specifyOutputFile(selection_, *this, ui_);
}

void ConvertWindow::convertClicked() {
    convertFile(selection_, *this, ui_);
}

void ConvertWindow::select(const Selection& selection) {
    showSelection(selection_, selection, *this);
    selection_ = selection;
}

void ConvertWindow::exitClicked() {
    QApplication::exit(0);
}

void ConvertWindow::showHydrograph(const HydrographLines& lines) {
    hydrograph_->showLines(lines);
    hydrograph_->keepFiles(selection_);
    if (hydrograph_->isHidden()) {
        // The window grows downward by the panel; the controls above keep their places. On a
        // screen too short for the whole panel it grows only as far as the screen allows, and
        // the panel takes what is left, down to its minimum.
        fitMinimumHeight(twips(kClientHeight) + twips(kHydrographMinimumHeight));
        const int wanted =
            std::min(twips(kClientHeight) + twips(kHydrographHeight), screenRoom().height());
        resize(width(), std::max({height(), wanted, minimumHeight()}));
        hydrograph_->show();
    }
    placeHydrograph();
}

void ConvertWindow::clearHydrograph() {
    if (!hydrograph_->isHidden()) {
        hydrograph_->hide();
        fitMinimumHeight(twips(kClientHeight));
        resize(width(), twips(kClientHeight));
    }
}

QSize ConvertWindow::screenRoom() const {
    const QScreen* const shownOn = screen();
    if (shownOn == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    return shownOn->availableGeometry().size() - frame;
}

void ConvertWindow::fitMinimumHeight(int pageHeight) {
    // The page never gets smaller than what keeps every control (and a readable picture) in
    // view; the window does so only on a screen too small for the page, which then scrolls.
    content_->setMinimumSize(twips(kClientWidth), pageHeight);
    setMinimumSize(content_->minimumSize().boundedTo(screenRoom()));
}

void ConvertWindow::placeHydrograph() {
    if (hydrograph_ != nullptr && !hydrograph_->isHidden()) {
        hydrograph_->setGeometry(0, twips(kClientHeight), content_->width(),
                                 content_->height() - twips(kClientHeight));
    }
}

void ConvertWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitMinimumHeight(content_->minimumHeight()); // its frame and screen are known by now
}

bool ConvertWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        placeHydrograph();
    }
    return QWidget::eventFilter(watched, event);
}

void ConvertWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ConvertWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    bool onlyLocal = true;
    for (const QUrl& url : event->mimeData()->urls()) {
        onlyLocal = onlyLocal && url.isLocalFile();
        files.push_back(url.toLocalFile().toUtf8().toStdString());
    }
    event->acceptProposedAction();
    // A message box inside the drop would hold the file manager until it is answered: the drop
    // is taken once it has returned.
    QTimer::singleShot(0, this, [this, files, onlyLocal] {
        selection_ = dropFiles(selection_, *this, ui_, files, onlyLocal && !files.empty());
    });
}

void ConvertWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::exit(0);
}

void ConvertWindow::showInputFile(const std::string& paths) {
    setBoxText(inputBox_, paths);
    // Several paths seldom fit the box: its tip shows them whole, one a line.
    QString whole = QString::fromUtf8(paths);
    whole.replace("; ", "\n");
    inputBox_->setToolTip(paths.empty() ? inputTip_ : whole);
}

void ConvertWindow::showOutputFile(const std::string& path) {
    setBoxText(outputBox_, path);
}

void ConvertWindow::enableConvert() {
    convertButton_->setEnabled(true);
}

void ConvertWindow::disableConvert() {
    convertButton_->setEnabled(false);
}

bool ConvertWindow::vaskFileChecked() const {
    return vaskCheck_->isChecked();
}

bool ConvertWindow::dateFileChecked() const {
    return dateCheck_->isChecked();
}

ShownTimes ConvertWindow::shownTimes() const {
    const auto choices = shownTimesChoices();
    const int chosen = timesList_->currentIndex();
    return chosen >= 0 && static_cast<std::size_t>(chosen) < choices.size() ? choices[chosen].times
                                                                            : ShownTimes::AsGiven;
}

void ConvertWindow::showFigure(Figure shown, const std::string& text) {
    QLineEdit* const figure = figureBoxes_[figureIndex(shown)];
    setBoxText(figure, text);
    // The boxes keep their sizes; a figure cut off would read as another number, so the whole
    // of it leads the tooltip, before what the figure means.
    const QString base = fromText(figureSpec(shown).windowTip);
    const QMargins margins = figure->textMargins();
    const int room = figure->width() - margins.left() - margins.right() -
                     2 * figure->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
    const bool fits = figure->fontMetrics().horizontalAdvance(figure->text()) <= room;
    figure->setToolTip(fits ? base : figure->text() + "\n" + base);
}

} // namespace zur
