/*
 * Drives the automatic crop and the colour adjustment dialogs through their own controls, found by
 * object name, and compares what is shown, what the dialog's members hold and what the
 * configuration stores. A test stores settings first if it needs them, since a dialog takes them
 * up when it is constructed, then changes controls and clicks a standard button. The recurring
 * rule is that only OK carries values into the configuration. The adjustment tests share a small
 * white page with a black marker, whose paper grey shows what was done to the picture.
 */
#include "shared/ConfigAccess.h"
#include "Dialog_ImgProc_Adjust.h"
#include "Dialog_ImgProc_AutoCrop.h"
#include "EditingTestSupport.h"
#include "VLImageQt.h"
#include "Widget_Imgproc_Base.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <private_user_folders.h>

namespace {

// Searches the whole tree below parent, so nested controls are found too. Both the object name and
// the type T must match; a miss is reported with the name before null is returned.
template <class T>
T* child(QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Goes through the button box and not the button's text, so the tests do not depend on the
// language of the labels.
QPushButton* standardButton(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    return child<QDialogButtonBox>(dialog, "buttonBox")->button(which);
}

// ---- automatic crop ----

// The dialogs read and store their settings in the configuration file of the test's private folders.
class Dialog_ImgProc_AutoCropTest : public PrivateFoldersTest {};

// Nothing is stored beforehand, so the missing configuration file at the end shows that neither
// opening, nor changing controls, nor Cancel writes settings.
TEST_F(Dialog_ImgProc_AutoCropTest, CancelAfterChangingEverythingKeepsOptionsAndSettings) {
    Dialog_ImgProc_AutoCrop dialog;
    child<QCheckBox>(dialog, "cbtn_crop")->setChecked(true);
    child<QCheckBox>(dialog, "cbtn_corrSkew")->setChecked(true);
    child<QGroupBox>(dialog, "gbox_fillBlank")->setChecked(true);
    child<QRadioButton>(dialog, "rbtn_concave")->setChecked(true);
    child<QRadioButton>(dialog, "rbtn_defaultColor")->setChecked(true);
    child<QGroupBox>(dialog, "gbox_param")->setChecked(true);
    child<QSpinBox>(dialog, "spin_threshold")->setValue(99);
    child<QSpinBox>(dialog, "spin_noise")->setValue(9);
    child<QSpinBox>(dialog, "spin_indent")->setValue(9);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), 0);
    // Default-constructed options are the yardstick: the dialog's members must still equal them
    // although the controls show other values by now.
    const AutoCropOptions initial;
    EXPECT_EQ(dialog.crop, initial.crop);
    EXPECT_EQ(dialog.fillBlank, initial.fillBlank);
    EXPECT_EQ(dialog.convex, initial.convex);
    EXPECT_EQ(dialog.threshold, initial.threshold);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(configFilePath())));
}

TEST_F(Dialog_ImgProc_AutoCropTest, StoredValuesAreClampedAndOkStoresWhatIsShown) {
    // Both numbers lie outside the accepted range, one below and one above: noise 1 is raised to
    // 2, and threshold 300 is lowered to 255.
    setCfgInt("autoCrop", "noise", 1);
    setCfgInt("autoCrop", "threshold", 300);
    setCfgBool("autoCrop", "convex", false);
    setCfgBool("autoCrop", "deskew", true);
    Dialog_ImgProc_AutoCrop dialog;
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_noise")->value(), 2);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_threshold")->value(), 255);
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbtn_concave")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "cbtn_corrSkew")->isChecked());
    EXPECT_FALSE(dialog.deskew); // members change only on OK

    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.noise, 2);
    EXPECT_EQ(dialog.threshold, 255);
    EXPECT_FALSE(dialog.convex);
    EXPECT_TRUE(dialog.deskew);
    // The fallback passed to each of these reads differs from the expected value, so a key that
    // was not written fails the check. Noise and threshold are stored as clamped, not as first
    // read.
    EXPECT_EQ(getCfgInt("autoCrop", "noise", -1), 2);
    EXPECT_EQ(getCfgInt("autoCrop", "threshold", -1), 255);
    // The indent was not set above, so this 5 is the dialog's default, written by OK along with
    // the rest.
    EXPECT_EQ(getCfgInt("autoCrop", "indent", -1), 5);
    EXPECT_FALSE(getCfgBool("autoCrop", "convex", true));
    EXPECT_TRUE(getCfgBool("autoCrop", "autoColor", false));
}

TEST_F(Dialog_ImgProc_AutoCropTest, RestoreDefaultsResetsControlsWithoutStoring) {
    setCfgBool("autoCrop", "crop", true);
    setCfgInt("autoCrop", "indent", 17);
    Dialog_ImgProc_AutoCrop dialog;
    child<QRadioButton>(dialog, "rbtn_defaultColor")->setChecked(true);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::RestoreDefaults), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>(dialog, "cbtn_crop")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_indent")->value(), 5);
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbtn_autoColor")->isChecked());
    // A dialog that is still open also has the result 0; the check is that restoring defaults does
    // not accept the dialog.
    EXPECT_EQ(dialog.result(), 0);
    // The control shows 5 by now, but the stored 17 has to stay until OK.
    EXPECT_EQ(getCfgInt("autoCrop", "indent", -1), 17);
}

// Sends the move to the dialog itself with the position of the child's centre, so the child gets
// no event and the dialog has to work out from the position what lies there. The result depends on
// the layout, so the dialog is shown first.
void hover(QDialog& dialog, QWidget* over) {
    const QPoint pos = over->mapTo(&dialog, over->rect().center());
    QMouseEvent move(QEvent::MouseMove, pos, dialog.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &move);
}

TEST_F(Dialog_ImgProc_AutoCropTest, ExamplePicturesFollowTheOptionUnderThePointer) {
    Dialog_ImgProc_AutoCrop dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLabel* before = child<QLabel>(dialog, "lab_imgBefore");
    QLabel* arrow = child<QLabel>(dialog, "lab_arrow");
    // Before the first move there is no example: state -1 and an empty picture.
    EXPECT_EQ(dialog.hoverState(), -1);
    EXPECT_TRUE(before->pixmap(Qt::ReturnByValue).isNull());

    // The steps run on one dialog and build on each other. The last two, over gbox_param and
    // buttonBox, have no example of their own and expect the 1 left by cbtn_corrSkew, so changing
    // the order changes the expected states.
    auto* fill = child<QGroupBox>(dialog, "gbox_fillBlank");
    const struct {
        const char* over;
        bool fillTicked;
        int state;
    } steps[] = {{"cbtn_crop", false, 0},        {"rbtn_convex", false, 2},  {"rbtn_defaultColor", false, 2},
                 {"rbtn_convex", true, 3},       {"rbtn_concave", true, 4},  {"rbtn_autoColor", true, 5},
                 {"rbtn_defaultColor", true, 6}, {"cbtn_corrSkew", true, 1}, {"gbox_param", true, 1},
                 {"buttonBox", true, 1}};
    for (const auto& step : steps) {
        // Ticked before the move, because the same radio button leads to different examples:
        // rbtn_convex gives 2 while filling is off and 3 while it is on.
        fill->setChecked(step.fillTicked);
        hover(dialog, child<QWidget>(dialog, step.over));
        EXPECT_EQ(dialog.hoverState(), step.state) << step.over;
        EXPECT_FALSE(before->pixmap(Qt::ReturnByValue).isNull()) << step.over;
        EXPECT_LE(before->pixmap(Qt::ReturnByValue).width(), 100);
        EXPECT_FALSE(arrow->pixmap(Qt::ReturnByValue).isNull());
    }
}

// The pointer moved by the window system over each child, as a user moves it: a child that is
// disabled, or a group that takes the move itself, still lets the examples follow the pointer.
TEST_F(Dialog_ImgProc_AutoCropTest, ExamplePicturesFollowRealPointerMovesOverTheChildren) {
    Dialog_ImgProc_AutoCrop dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Moves are given to the native window here, so Qt picks the receiving child itself, unlike in
    // hover().
    QWindow* window = dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    auto* fill = child<QGroupBox>(dialog, "gbox_fillBlank");
    // The frame of gbox_fillBlank appears twice while ticked, with different results: coming from
    // rbtn_defaultColor the state stays 6, coming from cbtn_crop it becomes 2. The state therefore
    // depends on the step before as well as on the place.
    const struct {
        const char* over;
        bool fillTicked;
        int state;
    } steps[] = {{"cbtn_crop", false, 0},         {"rbtn_convex", false, 2},   {"cbtn_corrSkew", false, 1},
                 {"rbtn_defaultColor", false, 2}, {"gbox_param", false, 2},    {"rbtn_convex", true, 3},
                 {"rbtn_concave", true, 4},       {"rbtn_autoColor", true, 5}, {"rbtn_defaultColor", true, 6},
                 {"gbox_fillBlank", true, 6},     {"cbtn_crop", true, 0},      {"gbox_fillBlank", true, 2},
                 {"rbtn_concave", false, 2}};
    for (const auto& step : steps) {
        fill->setChecked(step.fillTicked);
        QWidget* over = child<QWidget>(dialog, step.over);
        // Makes sure the case is the intended one: rfind at position 0 matches only a leading
        // "rbtn_", so radio buttons must be enabled exactly when the group is ticked, and other
        // children in either case. For rbtn_convex with filling off, both sides are false.
        ASSERT_EQ(over->isEnabled(), std::string(step.over).rfind("rbtn_", 0) != 0 || step.fillTicked)
            << step.over;
        // A corner of a group box is its frame; its children lie around its centre.
        const QPoint at = over == fill ? over->mapTo(&dialog, QPoint(over->width() - 3, over->height() - 3))
                                       : over->mapTo(&dialog, over->rect().center());
        QTest::mouseMove(window, at);
        EXPECT_EQ(dialog.hoverState(), step.state) << step.over << (step.fillTicked ? " (ticked)" : "");
    }
}

TEST_F(Dialog_ImgProc_AutoCropTest, AllTwelveExamplePicturesAreBuiltIn) {
    Dialog_ImgProc_AutoCrop dialog; // registers the pictures
    for (const char* name : {"arrow", "black_before", "crop_after", "black_after", "deskew_before",
                             "deskew_after", "fillblack_before", "fillblack_convex", "fillblack_concave",
                             "fillcolor_before", "fillcolor_auto", "fillcolor_default"}) {
        const QImage picture(
            QStringLiteral(":images/image_rsc/example/example_%1.png").arg(QLatin1String(name)));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_LE(picture.width(), 100) << name;
        EXPECT_LE(picture.height(), 100) << name;
    }
    // The fill examples differ: the "after" pictures are really processed.
    EXPECT_NE(QImage(":images/image_rsc/example/example_black_before.png"),
              QImage(":images/image_rsc/example/example_black_after.png"));
    // These two differ only in the automatic colour. Had the processing given nothing,
    // make_crop_examples.cpp would have saved the same unprocessed page under both names.
    EXPECT_NE(QImage(":images/image_rsc/example/example_fillcolor_auto.png"),
              QImage(":images/image_rsc/example/example_fillcolor_default.png"));
}

// ---- colour adjustment ----

class AdjustDialog : public PrivateFoldersTest {
protected:
    void SetUp() override {
        page = markedPage(VLBASE_IMGTYPE_RGB, 40, 30, 300, 300);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use page
        // without checking it again.
        ASSERT_TRUE(page);
    }

    // A grey value in the middle of the page's paper (the marker is at the top-left corner).
    static int paperGrey(VLImage image) { return qGray(copyVLImage(image).pixel(30, 20)); }

    // Owned by the fixture, while the dialogs get the bare handle. They are locals of the test
    // bodies and so end before the page does.
    vl::ImagePtr page;
};

// With no settings stored the dialog opens at 0, 0 and 1.0. The handles must differ from the
// page's while the pixels are equal.
TEST_F(AdjustDialog, StoredNeutralValuesLeaveTheAfterPreviewUnchanged) {
    Dialog_ImgProc_Adjust dialog(page.get());
    EXPECT_EQ(dialog.brightness(), 0);
    EXPECT_EQ(dialog.contrast(), 0);
    EXPECT_DOUBLE_EQ(dialog.gamma(), 1.0);
    EXPECT_NE(dialog.getAdjustedImage(), page.get()); // the previews hold copies
    EXPECT_EQ(copyVLImage(dialog.getAdjustedImage()), copyVLImage(page.get()));
    EXPECT_EQ(copyVLImage(dialog.getOriginalImage()), copyVLImage(page.get()));
}

TEST_F(AdjustDialog, StoredValuesAreClampedAndAppliedAtOnce) {
    setCfgInt("adjust", "brightness", -300);
    // Text that is no number ends up as 0.01 and not as the neutral 1.0.
    setCfgString("adjust", "gamma", QStringLiteral("not a number"));
    Dialog_ImgProc_Adjust dialog(page.get());
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_brightness")->value(), -255);
    EXPECT_EQ(dialog.brightness(), -255);
    EXPECT_DOUBLE_EQ(dialog.gamma(), 0.01);
    // No control was touched: the white paper is already darkened when the dialog has been
    // constructed, while the original preview keeps its 255.
    EXPECT_LT(paperGrey(dialog.getAdjustedImage()), 60);
    EXPECT_EQ(paperGrey(dialog.getOriginalImage()), 255);
}

TEST_F(AdjustDialog, StoredGammaIsReadWithADecimalPoint) {
    // Chosen because 0.29 * 100 falls just below 29 in a double: a slider position that was cut
    // off and not rounded would be 28.
    setCfgString("adjust", "gamma", QStringLiteral("0.29"));
    Dialog_ImgProc_Adjust dialog(page.get());
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "dspin_gamma")->value(), 0.29);
    EXPECT_EQ(child<QSlider>(dialog, "slider_gamma")->value(), 29);
}

TEST_F(AdjustDialog, GammaControlsStayInStepAndEmitOnce) {
    Dialog_ImgProc_Adjust dialog(page.get());
    QSignalSpy gammaChanges(dialog.controls(), &Widget_Imgproc_Base::gamma_change);
    auto* spin = child<QDoubleSpinBox>(dialog, "dspin_gamma");
    auto* slider = child<QSlider>(dialog, "slider_gamma");
    spin->setValue(0.29);
    EXPECT_EQ(slider->value(), 29);
    EXPECT_DOUBLE_EQ(spin->value(), 0.29);
    slider->setValue(250);
    EXPECT_DOUBLE_EQ(spin->value(), 2.5);
    // One emission for each of the two settings, 0.29 by the spin box and 2.5 by the slider. A
    // third would mean that the value passed back between the two controls was reported again.
    ASSERT_EQ(gammaChanges.size(), 2);
    EXPECT_DOUBLE_EQ(gammaChanges[1][0].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(dialog.gamma(), 2.5);

    QSignalSpy brightnessChanges(dialog.controls(), &Widget_Imgproc_Base::brightness_change);
    child<QSlider>(dialog, "slider_brightness")->setValue(40);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_brightness")->value(), 40);
    EXPECT_EQ(brightnessChanges.size(), 1);
    dialog.controls()->setBrightness(40); // unchanged: nothing
    EXPECT_EQ(brightnessChanges.size(), 1);
}

// Types over the spin box's text key by key, as a user does.
void typeOver(QAbstractSpinBox* spin, const QString& text) {
    // Selecting all first lets the first typed key replace the old text, where it would otherwise
    // be inserted into it.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, text);
}

TEST_F(AdjustDialog, TypedGammaIsKeptAsTypedAndStoredOnOk) {
    Dialog_ImgProc_Adjust dialog(page.get());
    QSignalSpy gammaChanges(dialog.controls(), &Widget_Imgproc_Base::gamma_change);
    auto* spin = child<QDoubleSpinBox>(dialog, "dspin_gamma");
    const struct {
        const char* typed;
        double value;
        int slider;
    } cases[] = {{"0.29", 0.29, 29}, {"2.5", 2.5, 250}, {"4.07", 4.07, 407}};
    for (const auto& c : cases) {
        // The value changes while the text is still incomplete: "0.29" passes through 0.2, which
        // moves the slider to 20. If that wrote "0.20" back, the 9 would no longer fit, so the
        // text is compared as well as the value.
        typeOver(spin, QString::fromLatin1(c.typed));
        EXPECT_EQ(spin->text(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(spin->value(), c.value) << c.typed;
        EXPECT_EQ(child<QSlider>(dialog, "slider_gamma")->value(), c.slider) << c.typed;
        EXPECT_DOUBLE_EQ(dialog.gamma(), c.value) << c.typed;
        ASSERT_FALSE(gammaChanges.isEmpty());
        // Only the last signal is compared, since the half-typed values may emit too and their
        // number does not matter here.
        EXPECT_DOUBLE_EQ(gammaChanges.back()[0].toDouble(), c.value) << c.typed;
    }
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // The last case typed, 4.07, is what OK stores, as text with six decimals.
    EXPECT_EQ(getCfgString("adjust", "gamma", QString()), QStringLiteral("4.070000"));
}

TEST_F(AdjustDialog, ApplyToImageSendsTheAdjustedOrTheOriginalPicture) {
    Dialog_ImgProc_Adjust dialog(page.get());
    std::vector<std::pair<VLImage, int>> sent; // handle and paper grey at the time of the emission
    QObject::connect(&dialog, &Dialog_ImgProc_Adjust::applyToImage,
                     [&](VLImage image) { sent.emplace_back(image, paperGrey(image)); });
    auto* apply = child<QCheckBox>(dialog, "cbtn_applyImg");
    child<QSpinBox>(dialog, "spin_brightness")->setValue(-100);
    EXPECT_TRUE(sent.empty()); // not ticked: nothing handed over

    apply->setChecked(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, dialog.getAdjustedImage());
    // Brightness is added to the paper: 255 - 100 = 155. Ticking the box sends the picture as
    // adjusted so far, without a further change of a control.
    EXPECT_EQ(sent[0].second, 155);

    child<QSpinBox>(dialog, "spin_contrast")->setValue(10);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, dialog.getAdjustedImage());

    // Unticking hands over the original, so the receiver gets the unadjusted picture back, with
    // its paper at 255.
    apply->setChecked(false);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].first, dialog.getOriginalImage());
    EXPECT_EQ(sent[2].second, 255);
}

TEST_F(AdjustDialog, RestoreDefaultsEmitsPerChangedControlAndOnceMore) {
    setCfgBool("adjust", "applyImg", true);
    setCfgInt("adjust", "brightness", 50);
    setCfgString("adjust", "gamma", QStringLiteral("1.5"));
    Dialog_ImgProc_Adjust dialog(page.get());
    int sent = 0;
    // Connected after construction, so the count starts with the click and leaves out anything
    // sent while the dialog opened.
    QObject::connect(&dialog, &Dialog_ImgProc_Adjust::applyToImage, [&](VLImage) { ++sent; });
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::RestoreDefaults), Qt::LeftButton);
    // Contrast was at 0 already, so resetting it changes nothing and adds no emission.
    EXPECT_EQ(sent, 3); // brightness, gamma, and the final recomputation
    EXPECT_EQ(dialog.brightness(), 0);
    EXPECT_DOUBLE_EQ(dialog.gamma(), 1.0);
    EXPECT_EQ(copyVLImage(dialog.getAdjustedImage()), copyVLImage(page.get()));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(getCfgInt("adjust", "brightness", -1), 50);
}

TEST_F(AdjustDialog, OkStoresTheValuesAndCancelNothing) {
    // Stored with one decimal on purpose: "1.000000" at the end shows that OK wrote the value anew
    // although gamma was not changed.
    setCfgString("adjust", "gamma", QStringLiteral("1.0"));
    {
        Dialog_ImgProc_Adjust dialog(page.get());
        child<QSpinBox>(dialog, "spin_contrast")->setValue(20);
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        // Getting the fallback -1 back means the key does not exist, so Cancel wrote nothing. The
        // braces end this dialog before the next one opens and reads the settings.
        EXPECT_EQ(getCfgInt("adjust", "contrast", -1), -1);
    }
    Dialog_ImgProc_Adjust dialog(page.get());
    child<QSpinBox>(dialog, "spin_contrast")->setValue(20);
    child<QCheckBox>(dialog, "cbtn_preview")->setChecked(true);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(getCfgInt("adjust", "contrast", -1), 20);
    // Brightness was not touched, yet it is stored: OK writes the unchanged controls as well.
    EXPECT_EQ(getCfgInt("adjust", "brightness", -1), 0);
    EXPECT_EQ(getCfgString("adjust", "gamma", QString()), QStringLiteral("1.000000"));
    EXPECT_TRUE(getCfgBool("adjust", "preview", false));
    EXPECT_FALSE(getCfgBool("adjust", "applyImg", true));
}

TEST_F(AdjustDialog, PreviewTickShowsOrHidesThePreviews) {
    setCfgBool("adjust", "preview", true);
    Dialog_ImgProc_Adjust dialog(page.get());
    // isVisible() is true only when the parents are shown too, so without show() the first check
    // would fail whatever the tick says.
    dialog.show();
    EXPECT_TRUE(child<QGroupBox>(dialog, "gbox_before")->isVisible());
    child<QCheckBox>(dialog, "cbtn_preview")->setChecked(false);
    EXPECT_FALSE(child<QGroupBox>(dialog, "gbox_before")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(dialog, "gbox_after")->isVisible());
}

} // namespace
