/*
 * Drives the scheme dialog through its real widgets and checks three things against each other:
 * what the form shows, what config.ini holds and what getParam() yields. A test first writes
 * schemes and the current name, then calls open(), because the dialog takes them from the stored
 * configuration when it is built. Clicks that open the name box need an answerer set up
 * beforehand. Later tests also compare the dialog with the functions that select and read a scheme
 * without it, and repeat the checks under the Chinese and English catalogues.
 */
#include "shared/AquireIntoScheme.h"
#include "DialogTestSupport.h"
#include "Dialog_AquireInto.h"
#include "Dialog_Input.h"
#include "shared/ElidedLabel.h"
#include "FakeUserPrompts.h"
#include "shared/OutputFormats.h"
#include "shared/SchemeList.h"
#include "shared/SchemeSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <ostream>
#include <vector>

namespace {

// Fixture that owns one dialog at a time. The dialog is not built in SetUp, so each test can
// prepare config.ini first; the base class has removed the config folder by then.
class SchemeDialog : public ConfigTest {
protected:
    template <class W>
    W* child(const char* name) {
        // The lookup needs both the object name and the type W to match. A renamed widget or one
        // of another class gives null and is reported with its name.
        W* found = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Calling this again replaces the dialog with a new one, which is how a test sees what a later
    // start would read from the configuration.
    void open() { dialog = std::make_unique<Dialog_AquireInto>(); }
    QStringList boxItems() {
        QStringList items;
        auto* box = child<QComboBox>("comboBox_cfgScheme");
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // Clicks the button and types the name into the input dialog it opens.
    void clickAndName(const char* button, const QString& name) {
        // The answerer has to exist before the click: the click returns only after the input
        // dialog has closed, and until then only the timer can act.
        ModalAnswerer answer = answerModal<Dialog_Input>([name](Dialog_Input* input) {
            input->setText(name);
            input->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        });
        child<QPushButton>(button)->click();
        EXPECT_TRUE(answer.done()) << "no input dialog";
    }
    // Searches the raw text for the bracketed name, so it tells an absent section from one whose
    // keys merely hold defaults.
    bool sectionExists(const QString& name) {
        return QString::fromStdString(readConfigBytes()).contains(QLatin1Char('[') + name + QLatin1Char(']'));
    }
    // Gives each scheme a folder and a prefix made from its own name, for example "/scans/a/" and
    // "a", so a test can tell whose values the form shows. The current scheme is left unset; the
    // caller chooses it after this.
    void writeSchemes(const QStringList& names) {
        for (const QString& name : names) {
            AquireIntoScheme scheme;
            scheme.aquireIntoPath = QStringLiteral("/scans/") + name + QLatin1Char('/');
            scheme.namePrefix = name;
            writeAquireIntoScheme(name, scheme);
        }
        // The list is one comma-separated value and is what makes a section a listed scheme. Its
        // order is the order of the box after the default item.
        setCfgString("aquire", "cfgNameList", names.join(QLatin1Char(',')));
    }

    // Declared before the dialog so that it is destroyed after it, as members go in reverse order.
    FakeUserPrompts prompts;
    std::unique_ptr<Dialog_AquireInto> dialog;
};

TEST_F(SchemeDialog, FirstUseShowsTheDefaultsAndOkAndScanStoresTheDefaultScheme) {
    open();
    EXPECT_EQ(boxItems(), QStringList{"default scheme"});
    // The default item can be neither renamed, deleted nor saved with the save button; its values
    // are stored through OK and scan instead.
    for (const char* name : {"pbtn_changeName", "pbtn_delete", "pushButton_save"})
        EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
    EXPECT_EQ(child<QLineEdit>("lineEdit_directory")->text(), defaultAquireIntoPath());
    EXPECT_EQ(child<QLabel>("lab_digitExp")->text(), QStringLiteral("e.g. 'VLScan001'"));
    EXPECT_TRUE(child<QPushButton>("pushButton_okAndScan")->isEnabled());

    // The spy is connected before the click because it counts only signals sent after its
    // creation.
    QSignalSpy reload(dialog.get(), &Dialog_AquireInto::reloadAcquireIntoCfg);
    child<QPushButton>("pushButton_okAndScan")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(reload.count(), 1);
    EXPECT_EQ(currentSchemeName(), QStringLiteral("default scheme"));
    EXPECT_EQ(getCfgString("default scheme", "namePrefix", QString()), QStringLiteral("VLScan"));
    // The fallback -1 differs from the expected 0, so this proves that the key was written and not
    // just defaulted.
    EXPECT_EQ(getCfgInt("default scheme", "multiCustom", -1), 0);

    // getParam() still works after the dialog was accepted, since the object and its form live on.
    // The index 1 with 3 digits gives the "001" of the example above.
    const AquireIntoParam param = dialog->getParam();
    EXPECT_EQ(param.folder, defaultAquireIntoPath());
    EXPECT_EQ(param.namePrefix, QStringLiteral("VLScan"));
    EXPECT_EQ(param.digits, 3);
    EXPECT_EQ(param.suffix, QStringLiteral("jpg"));
    EXPECT_EQ(param.saveParams.jpegQuality, 80);
}

TEST_F(SchemeDialog, ExampleFollowsPrefixIndexAndDigits) {
    open();
    child<QLineEdit>("lineEdit_fileName")->setText(QStringLiteral("doc"));
    child<QSpinBox>("spin_index")->setValue(1234);
    // The first entry asks for fewer digits than 1234 has, and the number is shown whole. The
    // fifth entry pads it to five digits, giving 01234.
    child<QComboBox>("cbox_digit")->setCurrentIndex(0);
    EXPECT_EQ(child<QLabel>("lab_digitExp")->text(), QStringLiteral("e.g. 'doc1234'"));
    child<QComboBox>("cbox_digit")->setCurrentIndex(4);
    EXPECT_EQ(child<QLabel>("lab_digitExp")->text(), QStringLiteral("e.g. 'doc01234'"));
}

TEST_F(SchemeDialog, ALongPrefixShortensTheExampleInsteadOfWideningTheDialog) {
    open();
    // The dialog must be on screen here, because its width is compared before and after the typing
    // and should come from a finished layout.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const int width = dialog->width();
    const int smallest = dialog->minimumSizeHint().width();
    auto* prefix = child<QLineEdit>("lineEdit_fileName");
    prefix->clear();
    QTest::keyClicks(prefix, QString(60, QLatin1Char('W')));
    // Lets pending layout requests run; without this the width could be read before the longer
    // text had any effect on it.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->width(), width);
    // The smallest size must stay as well. A minimum that grew with the text would force the
    // dialog wider at a later layout.
    EXPECT_EQ(dialog->minimumSizeHint().width(), smallest);
    auto* example = child<ElidedLabel>("lab_digitExp");
    EXPECT_EQ(example->text(),
              QStringLiteral("e.g. '") + QString(60, QLatin1Char('W')) + QStringLiteral("001'"));
    // text() keeps the full example while shownText() is what fits. The end must survive the
    // shortening, since the number is the part that the index and digit controls change.
    EXPECT_TRUE(example->isElided());
    EXPECT_TRUE(example->shownText().endsWith(QStringLiteral("001'"))) << example->shownText().toStdString();
    for (const char* name : {"pushButton_okAndScan", "pushButton_Cancel"}) {
        auto* button = child<QPushButton>(name);
        // Maps the button into the dialog's coordinates, because its own position is relative to
        // its parent widget, which need not be the dialog.
        const QRect at(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(at)) << name;
    }
}

TEST_F(SchemeDialog, NewOffersTheFirstFreeNameAndTakesItAsOffered) {
    // The gap at 2 is deliberate: the first round must fill it, and the second must pass over 1, 2
    // and 3 and offer 4.
    writeSchemes({"scheme 1", "scheme 3"});
    setCurrentSchemeName(QStringLiteral("scheme 1"));
    open();
    QStringList offered;
    for (int round = 0; round < 2; ++round) {
        ModalAnswerer answer = answerModal<Dialog_Input>([&offered](Dialog_Input* input) {
            offered << input->getText();
            input->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        });
        child<QPushButton>("pbtn_foundScheme")->click();
        EXPECT_TRUE(answer.done()) << "no input dialog";
    }
    EXPECT_EQ(offered, (QStringList{"scheme 2", "scheme 4"}));
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shownTexts().join('|').toStdString();
    // New schemes go to the end in the order of their creation, so "scheme 2" stands after "scheme
    // 3"; neither the box nor the stored list is sorted.
    EXPECT_EQ(boxItems(), (QStringList{"default scheme", "scheme 1", "scheme 3", "scheme 2", "scheme 4"}));
    EXPECT_EQ(getCfgString("aquire", "cfgNameList", QString()),
              QStringLiteral("scheme 1,scheme 3,scheme 2,scheme 4"));

    // The Chinese name is free and taken as well.
    Language chinese(QStringLiteral("zh_CN"));
    offered.clear();
    // The dialog was built before the Chinese catalogue was installed, so the offered name has to
    // be translated at the click. None of the stored names uses the Chinese word, so counting
    // starts again at 1.
    ModalAnswerer answer = answerModal<Dialog_Input>([&offered](Dialog_Input* input) {
        offered << input->getText();
        input->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    });
    child<QPushButton>("pbtn_foundScheme")->click();
    EXPECT_EQ(offered, QStringList{QString::fromUtf8("方案1")});
    EXPECT_TRUE(prompts.shown.empty());
}

// One row of the enabling table: the format's index in the box and which of the two multi-page
// radio buttons is chosen before the format changes.
struct EnablingCase {
    int format;
    bool custom;
};

// Found by GoogleTest through the argument type, so a failing case is printed in words instead of
// as raw bytes.
void PrintTo(const EnablingCase& c, std::ostream* os) {
    *os << "format " << c.format << (c.custom ? " custom" : " all");
}

class SchemeDialogEnabling : public SchemeDialog, public testing::WithParamInterface<EnablingCase> {};

// From TIF with the multi-page box checked, the format is changed: the controls follow what the
// format's row offers; a recognition format starts again as one file per page.
TEST_P(SchemeDialogEnabling, FollowsFormatMultiPageBoxAndRadio) {
    const EnablingCase& c = GetParam();
    const int flags = batchFormatFlags(c.format);
    const bool multiPage = flags & kFormatMultiPage;
    // The box starts checked, so it stays checked only where several pages per file are possible
    // and no recognition is involved. A recognition format that allows several pages leaves the
    // box enabled but unchecked.
    const bool multiChecked = multiPage && !(flags & kFormatOcr);
    open();
    auto* formats = child<QComboBox>("cbox_format");
    ASSERT_EQ(formats->count(), kBatchFormatCount);
    EXPECT_TRUE(formats->itemText(c.format).endsWith(QStringLiteral("(*") + batchFormatAt(c.format)->suffix +
                                                     QLatin1Char(')')))
        << formats->itemText(c.format).toStdString();
    formats->setCurrentIndex(6);
    // Order matters: the box and the radio button are set while the format still offers them, so
    // that the change of format below is what alters their state.
    child<QCheckBox>("cbtn_multiFile")->setChecked(true);
    child<QRadioButton>(c.custom ? "radio_multiCustom" : "radio_multiAll")->setChecked(true);
    formats->setCurrentIndex(c.format);
    EXPECT_EQ(child<QCheckBox>("cbtn_multiFile")->isEnabled(), multiPage);
    EXPECT_EQ(child<QCheckBox>("cbtn_multiFile")->isChecked(), multiChecked);
    EXPECT_EQ(child<QRadioButton>("radio_multiAll")->isEnabled(), multiChecked);
    EXPECT_EQ(child<QRadioButton>("radio_multiCustom")->isEnabled(), multiChecked);
    // The page count needs both conditions: a checked multi-page box and the custom radio button.
    // With "all pages" it stays disabled even for a multi-page format.
    EXPECT_EQ(child<QSpinBox>("spinBox_multiPages")->isEnabled(), multiChecked && c.custom);
    EXPECT_EQ(child<QPushButton>("btn_option")->isEnabled(), bool(flags & kFormatHasOptions));
    const AquireIntoParam param = dialog->getParam();
    EXPECT_EQ(param.multiFile, multiChecked);
    // The radio choice is reported even while its buttons are disabled. A custom case whose
    // multi-page box ends up off therefore gives multiFile false together with multiCustom 1.
    EXPECT_EQ(param.multiCustom, c.custom ? 1 : 0);
    EXPECT_EQ(param.ocr, bool(flags & kFormatOcr));
}

// Builds the full product of formats and radio choices, two cases for each format, so a format
// added to the table is covered without a change here.
std::vector<EnablingCase> everyBatchFormat() {
    std::vector<EnablingCase> cases;
    for (int format = 0; format < kBatchFormatCount; ++format)
        for (bool custom : {false, true})
            cases.push_back({format, custom});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, SchemeDialogEnabling, testing::ValuesIn(everyBatchFormat()));

TEST_F(SchemeDialog, AStoredPdfSchemeOpensWithTheOptionButtonEnabledAndAnEmptyFolderDisablesOk) {
    AquireIntoScheme scheme;
    scheme.aquireIntoPath = QStringLiteral("/scans/");
    // Only the stored value selects the format here. The option button must follow it on opening,
    // without the user touching the box.
    scheme.format = 7;
    writeAquireIntoScheme(QStringLiteral("default scheme"), scheme);
    setCurrentSchemeName(QStringLiteral("default scheme"));
    open();
    EXPECT_EQ(child<QComboBox>("cbox_format")->currentIndex(), 7);
    EXPECT_TRUE(child<QPushButton>("btn_option")->isEnabled());
    child<QLineEdit>("lineEdit_directory")->clear();
    EXPECT_FALSE(child<QPushButton>("pushButton_okAndScan")->isEnabled());
}

TEST_F(SchemeDialog, ACurrentSchemeThatIsNotListedShowsItsValuesUnderTheDefaultItem) {
    writeSchemes({"a"});
    // This scheme has a section but is not in the name list. The box therefore cannot select it
    // and stays on entry 0, while the form still shows the section's own folder.
    AquireIntoScheme hidden;
    hidden.aquireIntoPath = QStringLiteral("/hidden/");
    writeAquireIntoScheme(QStringLiteral("hidden"), hidden);
    setCurrentSchemeName(QStringLiteral("hidden"));
    open();
    EXPECT_EQ(boxItems(), (QStringList{"default scheme", "a"}));
    EXPECT_EQ(child<QComboBox>("comboBox_cfgScheme")->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>("lineEdit_directory")->text(), QStringLiteral("/hidden/"));
}

TEST_F(SchemeDialog, FoundSchemeAddsACopyOfTheFormWithoutMakingItCurrent) {
    open();
    child<QLineEdit>("lineEdit_fileName")->setText(QStringLiteral("office"));
    QSignalSpy reload(dialog.get(), &Dialog_AquireInto::reloadAcquireIntoCfg);
    clickAndName("pbtn_foundScheme", QStringLiteral("office"));
    EXPECT_EQ(boxItems(), (QStringList{"default scheme", "office"}));
    EXPECT_EQ(child<QComboBox>("comboBox_cfgScheme")->currentText(), QStringLiteral("office"));
    EXPECT_EQ(getCfgString("aquire", "cfgNameList", QString()), QStringLiteral("office"));
    EXPECT_EQ(getCfgString("office", "namePrefix", QString()), QStringLiteral("office"));
    EXPECT_EQ(getCfgInt("office", "multiPages", -1), 1);
    // "aquire" is what the function answers while no scheme has been chosen. Adding a scheme
    // selects it in the box but must leave the stored choice alone.
    EXPECT_EQ(currentSchemeName(), QStringLiteral("aquire"));
    // The signal is sent although the current scheme did not change, because the list of schemes
    // did.
    EXPECT_EQ(reload.count(), 1);
    for (const char* name : {"pbtn_changeName", "pbtn_delete", "pushButton_save"})
        EXPECT_TRUE(child<QPushButton>(name)->isEnabled()) << name;
}

TEST_F(SchemeDialog, RefusesNamesThatExistOrThatTheStorageCannotHold) {
    writeSchemes({"a"});
    // Taken before the dialog opens, so the comparison at the end also proves that opening it and
    // being refused write nothing.
    const std::string before = readConfigBytes();
    // No catalogue is installed, so "default scheme" is the default item in use and counts as
    // existing. The two translated default names are refused as unusable instead, since each names
    // the default section under its language. A comma would split the name into two list entries,
    // and a name of spaces counts as empty.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"a", "The configuration scheme already exists"},
                 {"default scheme", "The configuration scheme already exists"},
                 {"Default scheme", "This name can not be used for a configuration scheme"},
                 {"默认配置方案", "This name can not be used for a configuration scheme"},
                 {"aquire", "This name can not be used for a configuration scheme"},
                 {"saveParam", "This name can not be used for a configuration scheme"},
                 {"x,y", "This name can not be used for a configuration scheme"},
                 {"   ", "The content can not be empty"}};
    open();
    for (const auto& c : cases) {
        prompts.shown.clear();
        clickAndName("pbtn_foundScheme", QString::fromUtf8(c.name));
        EXPECT_EQ(prompts.shownTexts(), QStringList{QString::fromUtf8(c.message)}) << c.name;
    }
    // Entry 1 is "a"; renaming is disabled on the default item. The rename button then has to
    // apply the same refusal as the button for a new scheme.
    child<QComboBox>("comboBox_cfgScheme")->setCurrentIndex(1);
    prompts.shown.clear();
    clickAndName("pbtn_changeName", QStringLiteral("global"));
    EXPECT_EQ(prompts.shownTexts(), QStringList{"This name can not be used for a configuration scheme"});
    EXPECT_EQ(boxItems(), (QStringList{"default scheme", "a"}));
    EXPECT_EQ(readConfigBytes(), before);
}

TEST_F(SchemeDialog, RenameMovesListEntrySectionAndCurrentName) {
    writeSchemes({"a", "b", "c"});
    setCurrentSchemeName(QStringLiteral("b"));
    open();
    EXPECT_EQ(child<QComboBox>("comboBox_cfgScheme")->currentText(), QStringLiteral("b"));
    clickAndName("pbtn_changeName", QStringLiteral("bee"));
    // The renamed scheme keeps its place between its neighbours, in the box as in the stored list,
    // instead of moving to the end.
    EXPECT_EQ(boxItems(), (QStringList{"default scheme", "a", "bee", "c"}));
    EXPECT_EQ(getCfgString("aquire", "cfgNameList", QString()), QStringLiteral("a,bee,c"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("bee"));
    EXPECT_FALSE(sectionExists("b"));
    // Only the section's name changes. The prefix "b" is a value inside it and must arrive
    // unchanged in the new section.
    EXPECT_EQ(getCfgString("bee", "namePrefix", QString()), QStringLiteral("b"));
    EXPECT_EQ(child<QLineEdit>("lineEdit_fileName")->text(), QStringLiteral("b"));
}

TEST_F(SchemeDialog, DeleteRemovesTheSchemeAndSelectsTheDefault) {
    writeSchemes({"a", "b", "c"});
    setCurrentSchemeName(QStringLiteral("b"));
    open();
    child<QPushButton>("pbtn_delete")->click();
    EXPECT_EQ(boxItems(), (QStringList{"default scheme", "a", "c"}));
    EXPECT_EQ(getCfgString("aquire", "cfgNameList", QString()), QStringLiteral("a,c"));
    // Both the list entry and the section have to go. A section left behind would bring its old
    // values back if the name were used again.
    EXPECT_FALSE(sectionExists("b"));
    EXPECT_TRUE(sectionExists("a"));
    EXPECT_EQ(child<QComboBox>("comboBox_cfgScheme")->currentIndex(), 0);
    // The deleted scheme was the current one, so the stored choice moves to the default rather
    // than naming a scheme that is gone.
    EXPECT_EQ(currentSchemeName(), QStringLiteral("default scheme"));
}

TEST_F(SchemeDialog, DeleteAllKeepsOnlyTheDefaultSchemesSection) {
    writeSchemes({"a", "b"});
    // The default scheme gets a section of its own first; otherwise its survival below could not
    // be observed.
    writeAquireIntoScheme(QStringLiteral("default scheme"), defaultAquireIntoScheme());
    setCurrentSchemeName(QStringLiteral("a"));
    open();
    child<QPushButton>("pbtn_deleteAll")->click();
    EXPECT_EQ(boxItems(), QStringList{"default scheme"});
    // The fallback "unset" tells the two outcomes apart: the key must still be there and hold an
    // empty list.
    EXPECT_EQ(getCfgString("aquire", "cfgNameList", QStringLiteral("unset")), QString());
    EXPECT_FALSE(sectionExists("a"));
    EXPECT_FALSE(sectionExists("b"));
    EXPECT_TRUE(sectionExists("default scheme"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("default scheme"));
}

TEST_F(SchemeDialog, OkAndScanOnANamedSchemeUsesButDoesNotStoreUnsavedEdits) {
    writeSchemes({"a"});
    setCurrentSchemeName(QStringLiteral("a"));
    open();
    child<QLineEdit>("lineEdit_fileName")->setText(QStringLiteral("edited"));
    child<QPushButton>("pushButton_okAndScan")->click();
    // The scan gets the form as it stands, with "edited", while the section keeps "a". Storing
    // changes to a named scheme takes the save button.
    EXPECT_EQ(dialog->getParam().namePrefix, QStringLiteral("edited"));
    EXPECT_EQ(getCfgString("a", "namePrefix", QString()), QStringLiteral("a"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("a"));

    // The scheme button builds the dialog without showing it: it yields the current scheme.
    Dialog_AquireInto unseen;
    EXPECT_EQ(unseen.getParam().namePrefix, QStringLiteral("a"));
    EXPECT_EQ(unseen.getParam().folder, QStringLiteral("/scans/a/"));
}

TEST_F(SchemeDialog, SaveStoresTheFormAndRestoreShowsDefaultsWithoutWriting) {
    writeSchemes({"a"});
    setCurrentSchemeName(QStringLiteral("a"));
    open();
    child<QComboBox>("cbox_evenOdd")->setCurrentIndex(2);
    child<QPushButton>("pushButton_save")->click();
    // Entry 2 of the box is stored as the number 2, so the box order is part of the file format.
    EXPECT_EQ(getCfgInt("a", "evenOdd", -1), 2);
    child<QPushButton>("pbtn_restore")->click();
    EXPECT_EQ(child<QLineEdit>("lineEdit_fileName")->text(), QStringLiteral("VLScan"));
    EXPECT_EQ(child<QComboBox>("cbox_evenOdd")->currentIndex(), 0);
    // Restoring fills the form alone; the stored prefix stays "a" until the scheme is saved.
    EXPECT_EQ(getCfgString("a", "namePrefix", QString()), QStringLiteral("a"));
}

TEST_F(SchemeDialog, SetCurrentSchemeWritesAllKeysOfAListedSchemeOnly) {
    // The scheme starts with just one stored key, so any other key found below was written by
    // setCurrentScheme().
    setCfgString("aquire", "cfgNameList", QStringLiteral("a"));
    setCfgString("a", "namePrefix", QStringLiteral("pre"));
    Dialog_AquireInto unseen;
    // A name outside the list is ignored, and the current name still reads as if none had been
    // chosen.
    unseen.setCurrentScheme(QStringLiteral("missing"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("aquire"));
    unseen.setCurrentScheme(QStringLiteral("a"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("a"));
    for (const char* key :
         {"aquireIntoPath", "namePrefix", "subFolderByTime", "subFolderByBlank", "subFolderByColor",
          "startIndex", "digit", "evenOdd", "format", "multiFile", "multiAll", "multiPages", "multiCustom"})
        EXPECT_NE(getCfgString("a", key, QStringLiteral("absent")), QStringLiteral("absent")) << key;
    // Filling in the missing keys must not replace the one that was there: "pre" stays, and the
    // others get values.
    EXPECT_EQ(getCfgString("a", "namePrefix", QString()), QStringLiteral("pre"));
    EXPECT_EQ(unseen.getParam().namePrefix, QStringLiteral("pre"));
}

// The main window chooses and reads schemes without the dialog; both must store and give what the
// dialog's own form would, also for stored values the form brings into its ranges.
TEST_F(SchemeDialog, SelectionWithoutTheDialogStoresAndReadsAsTheFormDoes) {
    // The configurations are written as raw text, so they can hold values and combinations that
    // the form would alter, such as a start index of -3 or a recognition format with multiFile
    // set.
    const struct {
        const char* label;
        const char* config;
        const char* name;
    } cases[] = {
        {"values outside the boxes",
         "[aquire]\r\ncfgNameList=a\r\n[a]\r\nformat=15\r\ndigit=9\r\nevenOdd=7\r\n"
         "multiFile=1\r\nstartIndex=-3\r\nmultiPages=5000\r\n",
         "a"},
        {"multi-page recognition",
         "[aquire]\r\ncfgNameList=a,b\r\n[b]\r\nformat=10\r\nmultiFile=1\r\n"
         "multiCustom=1\r\nmultiAll=1\r\nmultiPages=4\r\n",
         "b"},
        {"multi-page without multiFile",
         "[aquire]\r\ncfgNameList=a\r\n[a]\r\nformat=1\r\nmultiFile=1\r\n"
         "multiCustom=1\r\n",
         "a"},
        {"a prefix the name box would refuse",
         "[aquire]\r\ncfgNameList=a\r\n[a]\r\nnamePrefix=x/y:z\r\n"
         "aquireIntoPath=/scans/\r\n",
         "a"},
        {"the default scheme without a section", "[aquire]\r\ncfgNameList=a\r\ncurrentKeyName=a\r\n",
         "default scheme"},
        {"a name the box does not offer", "[aquire]\r\ncfgNameList=a,,b\r\ncurrentKeyName=b\r\n", "a"},
    };
    // Compares field by field. A field added to the parameters has to be added here too, or a
    // difference in it goes unnoticed.
    auto same = [](const AquireIntoParam& a, const AquireIntoParam& b) {
        return a.folder == b.folder && a.subFolderByTime == b.subFolderByTime &&
               a.subFolderByBlank == b.subFolderByBlank && a.subFolderByColor == b.subFolderByColor &&
               a.saveParams.jpegQuality == b.saveParams.jpegQuality &&
               a.saveParams.tiffCompBW == b.saveParams.tiffCompBW &&
               a.saveParams.tiffCompClr == b.saveParams.tiffCompClr &&
               a.saveParams.tiffQuality == b.saveParams.tiffQuality && a.namePrefix == b.namePrefix &&
               a.index == b.index && a.digits == b.digits && a.evenOdd == b.evenOdd && a.suffix == b.suffix &&
               a.ocr == b.ocr && a.multiFile == b.multiFile && a.multiCustom == b.multiCustom &&
               a.multiPages == b.multiPages;
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        writeConfigBytes(c.config);
        {
            // The inner scope destroys the dialog before the file is read, so the bytes compared
            // are its final result.
            Dialog_AquireInto unseen;
            unseen.setCurrentScheme(name);
        }
        const std::string byDialog = readConfigBytes();
        // A second, fresh dialog reads the stored result back, so the parameters come from the
        // file and not from the first dialog's form.
        const AquireIntoParam dialogParam = Dialog_AquireInto().getParam();
        // Puts the same starting text back, so both ways begin from equal bytes. The comparison is
        // of the whole file, so key order and formatting count as well as values.
        writeConfigBytes(c.config);
        selectScheme(name);
        EXPECT_EQ(readConfigBytes(), byDialog) << c.label;
        EXPECT_TRUE(same(currentBatchParam(), dialogParam)) << c.label;
    }
}

TEST_F(SchemeDialog, BrowsedFolderGetsItsSeparatorAndACancelChangesNothing) {
    open();
    prompts.folderAnswer = QStringLiteral("/data//batch");
    child<QToolButton>("btn_directory")->click();
    // The doubled separator is reduced to one and a closing one is added, so "/data//batch"
    // becomes "/data/batch/".
    EXPECT_EQ(child<QLineEdit>("lineEdit_directory")->text(), QStringLiteral("/data/batch/"));
    // An empty answer stands for a cancelled folder choice, and the edit must keep the earlier
    // folder.
    prompts.folderAnswer.clear();
    child<QToolButton>("btn_directory")->click();
    EXPECT_EQ(child<QLineEdit>("lineEdit_directory")->text(), QStringLiteral("/data/batch/"));
}

} // namespace

namespace {

TEST_F(SchemeDialog, EachLanguageKeepsItsOwnDefaultSchemeSection) {
    const struct {
        const char* language;
        const char* section;
        const char* prefix;
    } cases[] = {{"zh_CN", "默认配置方案", "cn"}, {"zh_EN", "Default scheme", "en"}};
    for (const auto& c : cases) {
        // The catalogue is installed for this round only and must be in place before open(), since
        // the dialog takes the default scheme's name from the translation.
        Language language(QString::fromLatin1(c.language));
        open();
        EXPECT_EQ(boxItems(), QStringList{QString::fromUtf8(c.section)});
        child<QLineEdit>("lineEdit_fileName")->setText(QString::fromLatin1(c.prefix));
        child<QPushButton>("pushButton_okAndScan")->click();
        EXPECT_EQ(currentSchemeName(), QString::fromUtf8(c.section));
    }
    // The second pass starts in Chinese while the stored current scheme is the English default.
    // The form must still show "cn", so the default of another language leads to the default of
    // the present one.
    for (const auto& c : cases) {
        Language language(QString::fromLatin1(c.language));
        open();
        EXPECT_EQ(child<QLineEdit>("lineEdit_fileName")->text(), QString::fromLatin1(c.prefix)) << c.language;
    }
    // Read with no catalogue installed, this shows that the translated name itself is the
    // section's name in the file.
    EXPECT_EQ(getCfgString("默认配置方案", "namePrefix", QString()), QStringLiteral("cn"));
}

} // namespace

namespace {

// The name box of "New" is titled for a new scheme, that of "Rename" for renaming, in both languages.
TEST_F(SchemeDialog, TheNameBoxIsTitledForWhatTheButtonDoes) {
    const struct {
        const char* language;
        const char* newTitle;
        const char* renameTitle;
    } cases[] = {{"zh_CN", "新建配置方案", "配置方案重命名"},
                 {"zh_EN", "New configuration", "Rename configuration"}};
    for (const auto& c : cases) {
        Language language(QString::fromLatin1(c.language));
        writeSchemes({"a"});
        // A named scheme has to be current when the dialog opens, because the rename button is
        // disabled on the default item.
        setCurrentSchemeName(QStringLiteral("a"));
        open();
        for (const char* button : {"pbtn_foundScheme", "pbtn_changeName"}) {
            QString title;
            ModalAnswerer answer = answerModal<Dialog_Input>([&title](Dialog_Input* input) {
                title = input->windowTitle();
                // Rejecting closes the box without a name, so the first button adds nothing and
                // the second still finds "a" selected.
                input->reject();
            });
            child<QPushButton>(button)->click();
            EXPECT_TRUE(answer.done()) << button;
            // QByteArray compares the characters; comparing the two plain pointers would compare
            // addresses.
            EXPECT_EQ(title, QString::fromUtf8(QByteArray(button) == "pbtn_foundScheme" ? c.newTitle
                                                                                        : c.renameTitle))
                << c.language << ' ' << button;
        }
    }
}

} // namespace
