// The annotation editor: the page picture in a graphics view, drawn over with rectangles, ellipses,
// lines, arrows, pen strokes and text in one colour, with undo and zoom. The owner hands the picture
// in with setImage, runs the dialog and, when it was accepted, takes the composed picture with
// getImage.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

#include <memory>

class GraphicsScene;
namespace Ui {
class Dialog_ImageEditor;
}

class Dialog_ImageEditor : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_ImageEditor(QWidget* parent = nullptr);
    ~Dialog_ImageEditor() override;

    // Opening size for a screen with this available area: the form's width where the screen has it,
    // and the screen's height, so that a portrait page shows at a legible size.
    void fitScreen(const QRect& available);

    void setImage(const QImage& image);
    // The picture's rectangle rendered 1:1 onto a white page of the picture's size and resolution,
    // in RGB888; whatever was drawn past the edge is cut off.
    QImage getImage();

    GraphicsScene* graphicsScene() const { return scene.get(); }
    int zoomIndex() const { return zoom; }
    bool fitMode() const { return fit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_btn_rect_clicked(bool checked);
    void on_btn_ellipse_clicked(bool checked);
    void on_btn_line_clicked(bool checked);
    void on_btn_text_clicked(bool checked);
    void on_btn_arrow_clicked(bool checked);
    void on_btn_pen_clicked(bool checked);
    void on_btn_color_clicked();
    void on_comboBox_lineWidth_currentIndexChanged(int index);
    void on_comboBox_textSize_currentIndexChanged(int index);
    void on_btn_undo_clicked();
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();
    void on_btn_zoomIn_clicked();
    void on_btn_zoomOut_clicked();
    void on_btn_zoom_clicked();
    void on_btn_fit_clicked();

private:
    void wrapToolRow();
    void chooseTool(int tool, bool checked);
    void showShapeColor();
    void fitView();
    void zoomTo(int index);
    void updateZoomButtons();

    std::unique_ptr<Ui::Dialog_ImageEditor> ui;
    std::unique_ptr<GraphicsScene> scene;
    QSize pictureSize;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    int zoom = 7;
    bool fit = true;
};
