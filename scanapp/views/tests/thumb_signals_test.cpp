// Signals of the page list across its operations, its destruction, and a list deleted while one of
// its questions is open.
#include "FakeUserPrompts.h"
#include "ThumbTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records the list's signals in the order they come, as "count 3", "current 1", "selection".
class SignalLog {
public:
    explicit SignalLog(VLImgThumb& list) {
        QObject::connect(&list, &VLImgThumb::itemCountChanged,
                         [this](int n) { log << QString("count %1").arg(n); });
        QObject::connect(&list, &VLImgThumb::currItemChanged,
                         [this](int i) { log << QString("current %1").arg(i); });
        QObject::connect(&list, &VLImgThumb::itemSelectingChanged,
                         [this] { log << QStringLiteral("selection"); });
    }
    QStringList take() {
        QStringList taken = log;
        log.clear();
        return taken;
    }
    QStringList log;
};

class ThumbSignalsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list.resize(400, 300);
    }

    FakeUserPrompts prompts;
    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
};

TEST_F(ThumbSignalsTest, OneOperationEmitsCountThenCurrentThenSelection) {
    const QStringList pages = writePages(dir, 4);
    SignalLog log(list);
    ASSERT_EQ(list.addItems(pages.mid(0, 3), true), 0);
    EXPECT_EQ(log.take(), (QStringList{"count 3", "current 2", "selection"}));
    ASSERT_EQ(list.removeItem(2), 0);
    EXPECT_EQ(log.take(), (QStringList{"count 2", "current -1", "selection"}));
    ASSERT_EQ(list.setCurrItem(0), 0);
    EXPECT_EQ(log.take(), (QStringList{"current 0", "selection"}));
    ASSERT_EQ(list.removeAllItems(), 0);
    EXPECT_EQ(log.take(), (QStringList{"count 0", "current -1", "selection"}));
    ASSERT_EQ(list.removeAllItems(), 0);
    EXPECT_TRUE(log.take().isEmpty()) << "an empty list emits nothing";
}

TEST_F(ThumbSignalsTest, InsertionWithoutMakingCurrentStillChangesTheSelection) {
    const QStringList pages = writePages(dir, 3);
    ASSERT_EQ(list.addItem(pages[0], false), 0);
    ASSERT_EQ(list.setCurrItem(0), 0);
    SignalLog log(list);
    // The new page goes to the end, selected alone; the current page stays where it is.
    ASSERT_EQ(list.addItem(pages[1], false), 0);
    EXPECT_EQ(log.take(), (QStringList{"count 2", "selection"}));
    EXPECT_EQ(selectedOf(list), std::vector<int>{1});
    EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(ThumbSignalsTest, CurrentIndexHoldingAnotherFileAfterInsertionIsAnnounced) {
    const QStringList pages = writePages(dir, 2);
    ASSERT_EQ(list.addItem(pages[0], false), 0);
    ASSERT_EQ(list.setCurrItem(0), 0);
    SignalLog log(list);
    ASSERT_EQ(list.insertItem(pages[1], 0, false), 0);
    ASSERT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(pageList.fileName(0), pages[1]);
    // The selected indexes are {0} before and after, so no selection signal.
    EXPECT_EQ(log.take(), (QStringList{"count 2", "current 0"}));
}

// The widget goes and emits nothing; the list it showed stays as it was.
TEST_F(ThumbSignalsTest, DestructionEmitsNothing) {
    PageList shown;
    auto owned = std::make_unique<VLImgThumb>(shown);
    const QStringList pages = writePages(dir, 3);
    ASSERT_EQ(owned->addItems(pages, true), 0);
    SignalLog log(*owned);
    owned.reset();
    EXPECT_TRUE(log.log.isEmpty()) << log.log.join(", ").toStdString();
    EXPECT_EQ(shown.fileNames(), pages);
}

TEST_F(ThumbSignalsTest, ZoomIsRefusedWhileADragIsOver) {
    ASSERT_EQ(list.addItems(writePages(dir, 2), false), 0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("p0.png"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    ASSERT_TRUE(list.isBusy());
    EXPECT_EQ(list.zoomInItems(), 1);
    EXPECT_EQ(list.zoomOutItems(), 1);
    EXPECT_EQ(list.itemSize(), 120);
}

// A question whose event loop deletes the list that asked it, widget and model.
class DeletingPrompts : public FakeUserPrompts {
public:
    bool askYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  YesEffect effect) override {
        delete victim;
        victim = nullptr;
        delete victimPages;
        victimPages = nullptr;
        return FakeUserPrompts::askYesNo(parent, icon, title, text, effect);
    }
    VLImgThumb* victim = nullptr;
    PageList* victimPages = nullptr;
};

TEST(ThumbDeletedDuringQuestion, InsertionStopsWithoutTouchingTheList) {
    QTemporaryDir dir;
    DeletingPrompts prompts;
    auto* pageList = new PageList;
    auto* list = new VLImgThumb(*pageList);
    prompts.victim = list;
    prompts.victimPages = pageList;
    const QStringList pages = writePages(dir, 3);
    ASSERT_EQ(list->addItems(pages, false), 0);
    EXPECT_EQ(list->addItem(pages[0], false), 1) << "refused: the list is gone";
    EXPECT_EQ(prompts.victim, nullptr);
    EXPECT_EQ(prompts.questions.size(), 1u);
}

} // namespace
