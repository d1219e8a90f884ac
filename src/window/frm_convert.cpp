/*
 * Builds the fixed-layout conversion window from coordinates in twips, scaled to the primary
 * screen's logical DPI. The window is also the view the handlers work through: its four buttons
 * call SpecifyInputFile, SpecifyOutputFile and ConvertFile with the window's state, the window
 * itself and a UI-services object. The handlers read the two check boxes and write the path and
 * figure boxes through its show and value methods. useDefaultWindowFont picks the application font
 * by measuring every caption against the width of its box.
 */
#include "window/frm_convert.h"

#include "runtime/qt_ui_services.h"
#include "selection/input_file_chooser.h"
#include "selection/output_file_naming.h"
#include "window/convert_file.h"
#include "zurconvert.xpm"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace zur {

namespace {

// Twips per inch: twips() turns the layout numbers below into pixels, so 1440 twips are 96 pixels
// at 96 DPI.
constexpr int kTwipsPerInch = 1440;
// Client area size and place in twips; at 96 DPI the 11832 by 6216 area becomes 789 by 414 pixels.
constexpr int kClientWidth = 11832;
constexpr int kClientHeight = 6216;
constexpr int kClientLeft = 48;
constexpr int kClientTop = 480;

// Placeholders of our own: the program names no real archive or person.
const char* const kArchiveAddress = "https://archive.example.org/zur/";
const char* const kContactAddress = "zur-help@example.org";

/// A button that Enter presses too, as Space does, when it has the focus.
class PressButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Return or Enter with no modifier clicks; any other key, or Enter with a modifier, keeps the
    // normal button handling.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// One caption and the width of its box; kind decides what margin captionsFit adds to the measured
// text width.
struct Caption {
    const char* text;
    int widthTwips;
    enum Kind { Label, CheckBox, Button } kind;
};

// Every caption with the width of its box: the font must let each of them fit.
const Caption kCaptions[] = {
    {"Program to convert Zurwick - ZUR files to Date files and VASK Input files V 1.0 May 2011",
     8892, Caption::Label},
    {kContactAddress, 2052, Caption::Label},
    {"Find ZUR files at: ", 1332, Caption::Label},
    {"Input File:", 1212, Caption::Label},
    {"Output File:", 1212, Caption::Label},
    {"Smallest Change in Flow:", 2532, Caption::Label},
    {"Largest Change in Flow:", 2532, Caption::Label},
    {"Min Flow:", 972, Caption::Label},
    {"Max Flow:", 1092, Caption::Label},
    {"Longest Skip in Record", 1812, Caption::Label},
    {"Export Date File", 2892, Caption::CheckBox},
    {"Export VASK Input File", 3012, Caption::CheckBox},
    {"1. Specify Input File", 5892, Caption::Button},
    {"2. Specify Output File", 5892, Caption::Button},
    {"3. Convert File", 2892, Caption::Button},
    {"Exit", 2052, Caption::Button},
};

// A text box shows the beginning of a text longer than itself, as after its text is set.
void setBoxText(QLineEdit* box, const std::string& text) {
    // The text is decoded from the local 8-bit encoding; moving the cursor to 0 scrolls a long
    // path back to its start.
    box->setText(QString::fromLocal8Bit(text));
    box->setCursorPosition(0);
}

// 96 DPI is used when there is no primary screen, so layout and font fitting still get a scale.
double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

// False at the first caption that is wider than its box in pixels. Check boxes also need the
// indicator and its spacing, and buttons need both margins. At 96 DPI "Exit" has 2052 twips, so
// 137 pixels of room.
bool captionsFit(const QFont& font, double dpi) {
    const QFontMetrics metrics(font);
    const QStyle* style = QApplication::style();
    const int checkExtra = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const int buttonExtra = 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
    for (const Caption& caption : kCaptions) {
        const int room = qRound(caption.widthTwips * dpi / kTwipsPerInch);
        int needed = metrics.horizontalAdvance(QString::fromUtf8(caption.text));
        needed += caption.kind == Caption::CheckBox ? checkExtra
                  : caption.kind == Caption::Button ? buttonExtra
                                                    : 0;
        if (needed > room) {
            return false;
        }
    }
    return true;
}

} // namespace

void useDefaultWindowFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    const double dpi = screenDpi();
    // Tries 8, 7.5, 7 and so on down to 5 points, keeping the first size at which every caption
    // fits; if none fits, the loop leaves 5 points set and that size is used.
    for (double points = 8.0; points >= 5.0; points -= 0.5) {
        font.setPointSizeF(points);
        if (captionsFit(font, dpi)) {
            break;
        }
    }
    QApplication::setFont(font);
}

// ui_ binds to *ownUi_, which is valid only if ownUi_ is declared before ui_ in the class, since
// members are initialised in declaration order.
frmConvert::frmConvert() : ownUi_(std::make_unique<QtUiServices>(this)), ui_(*ownUi_) {
    build();
}

// The given services are used without being owned, so they must outlive the window.
frmConvert::frmConvert(UiServices& ui) : ui_(ui) {
    build();
}

frmConvert::~frmConvert() = default;

// Rounds value × DPI / 1440, so at 120 DPI 492 twips become 41 pixels.
int frmConvert::twips(int value) const {
    return qRound(value * dpi_ / kTwipsPerInch);
}

// Names the control and sets its pixel geometry, returning it with its own type so callers can
// keep configuring it.
template <class Control>
Control* frmConvert::place(Control* control, const char* name, int left, int top, int width,
                           int height) {
    control->setObjectName(name);
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
    return control;
}

QLabel* frmConvert::label(const char* name, const QString& text, int left, int top, int width,
                          int height) {
    // Plain text keeps a caption from being read as rich text.
    auto* control = place(new QLabel(text, this), name, left, top, width, height);
    control->setTextFormat(Qt::PlainText);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return control;
}

QLineEdit* frmConvert::textBox(const char* name, bool locked, int left, int top, int width,
                               int height) {
    auto* control = place(new QLineEdit(this), name, left, top, width, height);
    control->setReadOnly(locked); // still selectable and focusable
    return control;
}

QPushButton* frmConvert::button(const char* name, const QString& text, int left, int top, int width,
                                int height) {
    // Created as PressButton, so Enter clicks the button while it has the focus.
    QPushButton* control = place(new PressButton(text, this), name, left, top, width, height);
    control->setAutoDefault(false);
    control->setDefault(false);
    return control;
}

QCheckBox* frmConvert::checkBox(const char* name, const QString& text, int left, int top, int width,
                                int height) {
    return place(new QCheckBox(text, this), name, left, top, width, height);
}

void frmConvert::build() {
    // dpi_ must be set before the first twips() call below, since every geometry depends on it.
    dpi_ = screenDpi();
    setObjectName("frmConvert");
    setWindowTitle("Convert Zurwick files");
    setWindowIcon(QIcon(QPixmap(zurconvert_icon)));
    // No layout: resizing or maximising moves and stretches nothing.
    setGeometry(twips(kClientLeft), twips(kClientTop), twips(kClientWidth), twips(kClientHeight));

    label("Label1",
          "Program to convert Zurwick - ZUR files to Date files and VASK Input files V 1.0 May "
          "2011",
          240, 120, 8892, 372);
    label("Label2", kContactAddress, 240, 600, 2052, 372);
    label("Label7", "Find ZUR files at: ", 2760, 600, 1332, 372);
    // The archive address box is read-only but still focusable, so its text can be selected; its
    // cursor at 0 shows the address from the start.
    QLineEdit* Text1 = textBox("Text1", true, 4200, 600, 5052, 372);
    Text1->setText(kArchiveAddress);
    Text1->setCursorPosition(0);
    label("Label3", "Input File:", 120, 1080, 1212, 372);
    QPushButton* cmdSpecifyInput =
        button("cmdSpecifyInput", "1. Specify Input File", 3480, 1080, 5892, 492);
    tbInputFile_ = textBox("tbInputFile", true, 120, 1680, 11532, 612);
    QPushButton* cmdSpecifyOutput =
        button("cmdSpecifyOutput", "2. Specify Output File", 3480, 2520, 5892, 492);
    label("Label4", "Output File:", 120, 2640, 1212, 372);
    tbOutputFile_ = textBox("tbOutputFile", true, 120, 3120, 11532, 612);
    cbDateFile_ = checkBox("cbDateFile", "Export Date File", 5400, 3960, 2892, 252);
    // Only the Date file is ticked at start, so Convert writes just that unless the VASK box is
    // ticked.
    cbDateFile_->setChecked(true);
    cbDateFile_->setToolTip("Export date-flow data file");
    cmdConvertFile_ = button("cmdConvertFile", "3. Convert File", 8760, 3960, 2892, 612);
    // Convert starts disabled; in this file only enableConvert turns it on.
    cmdConvertFile_->setEnabled(false);
    label("Label6", "Smallest Change in Flow:", 120, 4080, 2532, 492);
    QLineEdit* tbSmallQChange = textBox("tbSmallQChange", false, 2880, 4080, 1332, 492);
    cbVaskFile_ = checkBox("cbVaskFile", "Export VASK Input File", 5400, 4320, 3012, 372);
    label("Label10", "Largest Change in Flow:", 120, 4800, 2532, 492);
    QLineEdit* tbLargestQChange = textBox("tbLargestQChange", false, 2880, 4800, 1332, 492);
    label("Label8", "Min Flow:", 4440, 4800, 972, 372);
    QLineEdit* tbMinFlow = textBox("tbMinFlow", false, 5520, 4800, 1212, 492);
    label("Label9", "Max Flow:", 6960, 4800, 1092, 492);
    QLineEdit* tbMaxFlow = textBox("tbMaxFlow", false, 8160, 4800, 1212, 492);
    label("Label5", "Longest Skip in Record", 120, 5400, 1812, 492);
    QLineEdit* tbSkip = textBox("tbSkip", false, 2160, 5520, 1812, 492);
    QLineEdit* tbStart = textBox("tbStart", false, 4320, 5520, 1932, 492);
    QLineEdit* tbEnd = textBox("tbEnd", false, 6480, 5520, 1932, 492);
    QPushButton* cmdExit = button("cmdExit", "Exit", 9600, 5520, 2052, 492);

    // Boxes are stored by FigureBox value, so showFigure finds a box from the enum. Every value
    // ConvertFile passes has a box here.
    figureBoxes_[static_cast<int>(FigureBox::Skip)] = tbSkip;
    figureBoxes_[static_cast<int>(FigureBox::Start)] = tbStart;
    figureBoxes_[static_cast<int>(FigureBox::End)] = tbEnd;
    figureBoxes_[static_cast<int>(FigureBox::SmallQChange)] = tbSmallQChange;
    figureBoxes_[static_cast<int>(FigureBox::LargestQChange)] = tbLargestQChange;
    figureBoxes_[static_cast<int>(FigureBox::MinFlow)] = tbMinFlow;
    figureBoxes_[static_cast<int>(FigureBox::MaxFlow)] = tbMaxFlow;

    QWidget* const focusOrder[] = {tbInputFile_,   cmdSpecifyInput,  cmdSpecifyOutput,
                                   tbOutputFile_,  cmdConvertFile_,  cmdExit,
                                   tbSkip,         tbStart,          tbEnd,
                                   tbSmallQChange, cbDateFile_,      tbMinFlow,
                                   tbMaxFlow,      tbLargestQChange, Text1,
                                   cbVaskFile_};
    // Each pair links one control to the next, so Tab follows the list from the input box to the
    // VASK check box.
    for (std::size_t i = 0; i + 1 < std::size(focusOrder); ++i) {
        setTabOrder(focusOrder[i], focusOrder[i + 1]);
    }
    tbInputFile_->setFocus();

    // The window is the context object, so these connections end with it.
    connect(cmdSpecifyInput, &QPushButton::clicked, this, [this] { cmdSpecifyInput_Click(); });
    connect(cmdSpecifyOutput, &QPushButton::clicked, this, [this] { cmdSpecifyOutput_Click(); });
    connect(cmdConvertFile_, &QPushButton::clicked, this, [this] { cmdConvertFile_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmConvert::cmdSpecifyInput_Click() {
    SpecifyInputFile(state_, *this, ui_);
}

void frmConvert::cmdSpecifyOutput_Click() {
    SpecifyOutputFile(state_, *this, ui_);
}

void frmConvert::cmdConvertFile_Click() {
    ConvertFile(state_, *this, ui_);
}

void frmConvert::cmdExit_Click() {
    QApplication::exit(0);
}

// Closing the window, like Exit, ends the event loop with code 0 rather than just hiding the
// window.
void frmConvert::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::exit(0);
}

void frmConvert::showInputFile(const std::string& path) {
    setBoxText(tbInputFile_, path);
}

void frmConvert::showOutputFile(const std::string& path) {
    setBoxText(tbOutputFile_, path);
}

void frmConvert::enableConvert() {
    cmdConvertFile_->setEnabled(true);
}

// Check states are reported as 1 or 0, the values ConvertFile compares with 1.
int frmConvert::vaskFileValue() const {
    return cbVaskFile_->isChecked() ? 1 : 0;
}

int frmConvert::dateFileValue() const {
    return cbDateFile_->isChecked() ? 1 : 0;
}

// Finds the box stored in build() for this enum value and shows the text from its first character.
void frmConvert::showFigure(FigureBox box, const std::string& text) {
    setBoxText(figureBoxes_[static_cast<int>(box)], text);
}

} // namespace zur
