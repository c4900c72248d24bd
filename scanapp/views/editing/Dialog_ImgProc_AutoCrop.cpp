/*
 * Edits the crop options and shows a before and after picture for the option under the pointer.
 * The controls are filled from the configuration when the dialog opens; only on_buttonBox_accepted
 * copies them into the inherited option members and back to the configuration. Pointer moves
 * arrive either at the dialog itself or through the event filter on the options. Both ways lead to
 * followPointer, which asks nextHoverState for a state and lets showExamples load the pictures
 * when it differs from the last one.
 */
#include "Dialog_ImgProc_AutoCrop.h"

#include "ui_Dialog_ImgProc_AutoCrop.h"

#include "shared/ConfigAccess.h"
#include "DialogFlags.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const char* const kSection = "autoCrop";
const QString kExampleFolder = QStringLiteral(":images/image_rsc/example/");

// Before and after pictures of each hover state.
struct ExamplePair {
    const char* before;
    const char* after;
};
// Indexed by the hover state, so the order has to follow the numbers nextHoverState returns: 0
// crop, 1 deskew, 2 the fill group as a whole, 3 and 4 the outline, 5 and 6 the colour. State 4,
// for instance, shows the concave pair.
const ExamplePair kExamples[] = {
    {"example_black_before.png", "example_crop_after.png"},
    {"example_deskew_before.png", "example_deskew_after.png"},
    {"example_black_before.png", "example_black_after.png"},
    {"example_fillblack_before.png", "example_fillblack_convex.png"},
    {"example_fillblack_before.png", "example_fillblack_concave.png"},
    {"example_fillcolor_before.png", "example_fillcolor_auto.png"},
    {"example_fillcolor_before.png", "example_fillcolor_default.png"},
};

} // namespace

// The pictures live in this static library; registering them here keeps the linker from dropping
// them. Outside any namespace, as the resource macro requires.
static void initExampleResources() {
    // Only the first dialog registers the pictures; later ones return at once.
    static bool registered = false;
    if (registered) return;
    Q_INIT_RESOURCE(crop_examples);
    registered = true;
}

Dialog_ImgProc_AutoCrop::Dialog_ImgProc_AutoCrop(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_ImgProc_AutoCrop>()) {
    initExampleResources();
    ui->setupUi(this);
    setWindowTitle(tr("Image crop"));
    setWindowFlags(kCloseOnlyDialogFlags);
    // Set before the stored value is loaded, so that a stored 0 or 1 is raised to 2 by the spin
    // box.
    ui->spin_noise->setMinimum(2);

    // Radio buttons under one parent exclude each other. Two groups make them two independent
    // pairs, so an outline and a colour can be ticked at the same time.
    outlineGroup = new QButtonGroup(this);
    outlineGroup->addButton(ui->rbtn_convex);
    outlineGroup->addButton(ui->rbtn_concave);
    colorGroup = new QButtonGroup(this);
    colorGroup->addButton(ui->rbtn_autoColor);
    colorGroup->addButton(ui->rbtn_defaultColor);

    // The stored values go into the controls only; the inherited members keep their defaults until
    // OK.
    ui->cbtn_crop->setChecked(getCfgBool(kSection, "crop", false));
    ui->cbtn_corrSkew->setChecked(getCfgBool(kSection, "deskew", false));
    ui->gbox_fillBlank->setChecked(getCfgBool(kSection, "fillBlank", false));
    (getCfgBool(kSection, "convex", true) ? ui->rbtn_convex : ui->rbtn_concave)->setChecked(true);
    (getCfgBool(kSection, "autoColor", true) ? ui->rbtn_autoColor : ui->rbtn_defaultColor)->setChecked(true);
    ui->gbox_param->setChecked(getCfgBool(kSection, "useAdvancedParam", false));
    ui->spin_threshold->setValue(getCfgInt(kSection, "threshold", 40));
    ui->spin_noise->setValue(getCfgInt(kSection, "noise", 8));
    ui->spin_indent->setValue(getCfgInt(kSection, "indent", 5));

    // The three labels stay empty until the pointer first reaches an option.
    ui->lab_imgBefore->clear();
    ui->lab_arrow->clear();
    ui->lab_imgAfter->clear();

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
    ui->buttonBox->button(QDialogButtonBox::RestoreDefaults)->setText(tr("restore default"));

    // Without tracking, a widget gets move events only while a mouse button is held down.
    setMouseTracking(true);
    ui->gbox_fillBlank->setMouseTracking(true);
    // The group takes the moves over it, and a disabled button passes none on: both are watched.
    for (QWidget* option : optionControls()) {
        option->setMouseTracking(true);
        option->installEventFilter(this);
    }
}

std::vector<QWidget*> Dialog_ImgProc_AutoCrop::optionControls() const {
    return {ui->cbtn_crop,    ui->cbtn_corrSkew,  ui->gbox_fillBlank,   ui->rbtn_convex,
            ui->rbtn_concave, ui->rbtn_autoColor, ui->rbtn_defaultColor};
}

Dialog_ImgProc_AutoCrop::~Dialog_ImgProc_AutoCrop() = default;

// Works in dialog coordinates, so each control's rectangle is mapped to the dialog first. The
// group is tested before the buttons inside it, and a pointer away from all options keeps the
// current state, so the last pictures stay.
int Dialog_ImgProc_AutoCrop::nextHoverState(const QPoint& pos) const {
    auto inside = [&](const QWidget* widget) {
        return QRect(widget->mapTo(this, QPoint(0, 0)), widget->size()).contains(pos);
    };
    if (inside(ui->cbtn_crop)) return 0;
    if (inside(ui->cbtn_corrSkew)) return 1;
    if (!inside(ui->gbox_fillBlank)) return hover;
    // With the fill group unticked its buttons have no effect, so the whole area counts as state
    // 2.
    if (!ui->gbox_fillBlank->isChecked()) return 2;
    if (inside(ui->rbtn_convex)) return 3;
    if (inside(ui->rbtn_concave)) return 4;
    if (inside(ui->rbtn_autoColor)) return 5;
    if (inside(ui->rbtn_defaultColor)) return 6;
    // Between the buttons of the ticked group the last group state stays, which avoids a flicker
    // on the way from one button to the next: 5 remains 5. Coming from 1 or from -1 the result is
    // 2.
    return hover >= 2 && hover <= 6 ? hover : 2;
}

// The state indexes kExamples and has to be 0 to 6. The arrow is the same for all pairs, so it is
// loaded only on the first call, while hover is still -1.
void Dialog_ImgProc_AutoCrop::showExamples(int state) {
    if (hover == -1) ui->lab_arrow->setPixmap(QPixmap(kExampleFolder + QStringLiteral("example_arrow.png")));
    hover = state;
    ui->lab_imgBefore->setPixmap(QPixmap(kExampleFolder + QLatin1String(kExamples[state].before)));
    ui->lab_imgAfter->setPixmap(QPixmap(kExampleFolder + QLatin1String(kExamples[state].after)));
}

void Dialog_ImgProc_AutoCrop::followPointer(const QPoint& pos) {
    const int state = nextHoverState(pos);
    // A move within the same option loads nothing again, and the -1 from before the first option
    // never reaches the table.
    if (state != hover && state >= 0) showExamples(state);
}

void Dialog_ImgProc_AutoCrop::mouseMoveEvent(QMouseEvent* event) {
    followPointer(event->pos());
    QDialog::mouseMoveEvent(event);
}

// Only watches: the event goes on to the base class, so the options still react to the mouse as
// usual. The position comes in the option's own coordinates and is mapped to the dialog's.
bool Dialog_ImgProc_AutoCrop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* option = static_cast<QWidget*>(watched);
        followPointer(option->mapTo(this, static_cast<QMouseEvent*>(event)->pos()));
    }
    return QDialog::eventFilter(watched, event);
}

// Resets the controls only; the members and the configuration stay unchanged until OK.
void Dialog_ImgProc_AutoCrop::on_buttonBox_clicked(QAbstractButton* button) {
    if (ui->buttonBox->standardButton(button) != QDialogButtonBox::RestoreDefaults) return;
    const AutoCropOptions defaults;
    ui->cbtn_crop->setChecked(defaults.crop);
    ui->cbtn_corrSkew->setChecked(defaults.deskew);
    ui->gbox_fillBlank->setChecked(defaults.fillBlank);
    // In an exclusive group a button is unticked by ticking its partner, so the default button of
    // each pair is ticked directly.
    ui->rbtn_convex->setChecked(true);
    ui->rbtn_autoColor->setChecked(true);
    ui->gbox_param->setChecked(defaults.useAdvancedParam);
    ui->spin_threshold->setValue(defaults.threshold);
    ui->spin_noise->setValue(defaults.noise);
    ui->spin_indent->setValue(defaults.indent);
}

// Every value is stored, even one whose group is switched off, so that it is there again when the
// group is switched on; autoCropParam decides which of them count.
void Dialog_ImgProc_AutoCrop::on_buttonBox_accepted() {
    crop = ui->cbtn_crop->isChecked();
    setCfgBool(kSection, "crop", crop);
    deskew = ui->cbtn_corrSkew->isChecked();
    setCfgBool(kSection, "deskew", deskew);
    fillBlank = ui->gbox_fillBlank->isChecked();
    setCfgBool(kSection, "fillBlank", fillBlank);
    convex = ui->rbtn_convex->isChecked();
    setCfgBool(kSection, "convex", convex);
    autoColor = ui->rbtn_autoColor->isChecked();
    setCfgBool(kSection, "autoColor", autoColor);
    useAdvancedParam = ui->gbox_param->isChecked();
    setCfgBool(kSection, "useAdvancedParam", useAdvancedParam);
    threshold = ui->spin_threshold->value();
    setCfgInt(kSection, "threshold", threshold);
    noise = ui->spin_noise->value();
    setCfgInt(kSection, "noise", noise);
    indent = ui->spin_indent->value();
    setCfgInt(kSection, "indent", indent);
}
