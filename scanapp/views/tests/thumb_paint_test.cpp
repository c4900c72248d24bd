// Painting of the page list and the nine-patch drawing of look pictures.
#include "shared/ConfigAccess.h"
#include "DragPicture.h"
#include "ThumbTestSupport.h"

#include <VLImgFmt.h>

#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(NinePatchTest, CornersKeepSizeAndCentreStretches) {
    // 9 × 9 picture: red corners of 3 × 3, blue elsewhere; stretch part is the centre 3 × 3.
    QImage picture(9, 9, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QPainter corners(&picture);
    for (QPoint at : {QPoint(0, 0), QPoint(6, 0), QPoint(0, 6), QPoint(6, 6)})
        corners.fillRect(QRect(at, QSize(3, 3)), Qt::red);
    corners.end();
    QImage target(30, 20, QImage::Format_ARGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    PageScrollBars::drawNinePatch(painter, QRect(0, 0, 30, 20), picture, QRect(3, 3, 3, 3));
    painter.end();
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(27, 17), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(3, 2), QColor(Qt::blue)); // corner did not grow
    EXPECT_EQ(target.pixelColor(26, 17), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(15, 10), QColor(Qt::blue));
}

TEST(NinePatchTest, TooSmallTargetGetsWholePictureScaled) {
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QImage target(4, 4, QImage::Format_ARGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    PageScrollBars::drawNinePatch(painter, QRect(0, 0, 4, 4), picture, QRect(2, 2, 2, 2));
    painter.end();
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::green));
}

class ThumbPaintTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list.resize(400, 300);
        ASSERT_EQ(list.setItemTextHeight(0), 0);
        ASSERT_EQ(list.setLayoutType(ThumbLayoutType::Row), 0);
    }

    QImage render() {
        QImage image(list.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        list.render(&image);
        return image;
    }

    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
};

TEST_F(ThumbPaintTest, EmptyListPaintsBackgroundOnly) {
    const QImage image = render();
    EXPECT_EQ(image.pixel(200, 150), 0xFFFAFAFAu);
}

TEST_F(ThumbPaintTest, SelectionDarkensCellAndThumbnailIsDrawnCentred) {
    // A wide white page: thumbnail 120 × 60 centred vertically in its square.
    VLImage white = nullptr;
    ASSERT_EQ(VLBase_CreateImage(240, 120, 4, 1, &white), 0);
    uint8_t* data = nullptr;
    VLImageInfo info{};
    VLBase_GetImageData(white, &data);
    VLBase_GetImageInfo(white, &info);
    std::fill(data, data + size_t(info.widthStep) * info.height, uint8_t(255));
    const QString page = dir.filePath("white.png");
    ASSERT_EQ(VLImgFmt_SaveImage(white, 0, nullptr, page.toUtf8().constData()), 0);
    VLBase_DestroyImage(white);
    ASSERT_EQ(list.addItem(page, false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return list.itemImageInfo(0, &w, &h, &size) && size.isValid(); }));
    ASSERT_EQ(list.setCurrItem(0), 0);
    const QPoint cell = list.itemPos(0) + QPoint(int(list.contentRect().left), int(list.contentRect().top));
    // Selected: white thumbnail under a black overlay of alpha 128 is mid grey.
    QImage image = render();
    const QColor inside = image.pixelColor(cell + QPoint(10, 60));
    EXPECT_NEAR(inside.red(), 127, 3);
    // Above the 60-high thumbnail only the background shows, darkened.
    const QColor above = image.pixelColor(cell + QPoint(10, 20));
    EXPECT_NEAR(above.red(), 250 / 2, 3);
}

TEST_F(ThumbPaintTest, PageInTheCacheFolderIsMarkedUnsavedAtItsCellsTopLeft) {
    ASSERT_EQ(list.addItem(writePage(dir, "page.png"), false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return list.itemImageInfo(0, &w, &h, &size) && size.isValid(); }));
    const QPoint cell = list.itemPos(0) + QPoint(int(list.contentRect().left), int(list.contentRect().top));
    const QRect markBox(cell, QSize(20, 20));

    // The widget is given the cache folder: it reads no configuration when it paints.
    list.setCacheFolder(dir.path() + "/");
    const QImage cached = render();
    QTemporaryDir elsewhere;
    list.setCacheFolder(elsewhere.path() + "/");
    const QImage saved = render();
    list.setCacheFolder(QString());
    EXPECT_EQ(render(), saved) << "no cache folder: no mark";

    int changedInBox = 0;
    int changedOutside = 0;
    for (int y = 0; y < cached.height(); ++y)
        for (int x = 0; x < cached.width(); ++x)
            if (cached.pixel(x, y) != saved.pixel(x, y))
                ++(markBox.contains(x, y) ? changedInBox : changedOutside);
    EXPECT_GT(changedInBox, 0) << "the mark is drawn";
    EXPECT_EQ(changedOutside, 0) << "nothing else changes";
}

TEST_F(ThumbPaintTest, LongRowPaintsHorizontalBarWithFlatColours) {
    ASSERT_EQ(list.addItems(writePages(dir, 10), false), 0);
    ASSERT_TRUE(list.hBarShown());
    const QImage image = render();
    const QRect slider = list.hSliderRect();
    EXPECT_EQ(image.pixel(slider.center()), 0xFFB4B4B4u);
    EXPECT_EQ(image.pixel(list.leftButtonRect().center()), 0xFFDCDCDCu);
}

TEST_F(ThumbPaintTest, StretchRectOutsidePictureStretchesWhole) {
    QImage track(4, 4, QImage::Format_ARGB32);
    track.fill(Qt::red);
    QPainter painter(&track);
    painter.fillRect(QRect(0, 0, 1, 4), Qt::green); // a left edge that would stay 1 wide in a nine-patch
    painter.end();
    const StretchRect beyond{0, 0, 5, 4};
    ASSERT_EQ(list.setHScrollImage(&track, &beyond), 0);
    ASSERT_EQ(list.addItems(writePages(dir, 10), false), 0);
    const QImage image = render();
    const QRect bar = list.hBarRect();
    // Stretched whole, the green quarter covers the bar's first quarter (the list is scrolled to its
    // last item, so the slider stands at the other end).
    EXPECT_EQ(image.pixelColor(bar.width() / 8, bar.center().y()), QColor(Qt::green));
}

} // namespace

namespace {

TEST(DragPictureTest, CountInCentreAndHotSpotLow) {
    QImage thumbnail(84, 120, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QPoint hotSpot;
    const QImage picture = makeDragPicture(thumbnail, 3, &hotSpot).toImage();
    ASSERT_EQ(picture.size(), thumbnail.size());
    EXPECT_EQ(hotSpot, QPoint(42, 96));
    // The digit is drawn over the middle: some pixel of the central band is dark.
    int darkest = 255;
    for (int x = 20; x < 64; ++x)
        darkest = std::min(darkest, qGray(picture.pixel(x, 60)));
    EXPECT_LT(darkest, 128);
    EXPECT_EQ(qGray(picture.pixel(2, 2)), 255);
}

TEST(DragPictureTest, NoThumbnailGivesNoPicture) {
    QPoint hotSpot(-1, -1);
    EXPECT_TRUE(makeDragPicture(QImage(), 2, &hotSpot).isNull());
    EXPECT_EQ(hotSpot, QPoint(-1, -1));
}

} // namespace
