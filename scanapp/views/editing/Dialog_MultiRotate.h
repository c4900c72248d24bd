// Choice of the multiple rotation: which turn (0 a quarter turn clockwise, 1 a half turn, 2 a quarter
// turn anticlockwise) and which pages (0 current, 1 selected, 2 odd, 3 even, 4 all). Both results stay
// 0 until a radio button is clicked, matching the buttons the form ticks.
#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
namespace Ui {
class Dialog_MultiRotate;
}

class Dialog_MultiRotate : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_MultiRotate(QWidget* parent = nullptr);
    ~Dialog_MultiRotate() override;

    int rotateType = 0;
    int pageType = 0;

private:
    // Connected by hand (not slots, so the form's connection by name does not look for them).
    void on_rotation_rbtn_clicked(int id);
    void on_page_rbtn_clicked(int id);

    std::unique_ptr<Ui::Dialog_MultiRotate> ui;
    QButtonGroup* rotationGroup = nullptr;
    QButtonGroup* pageGroup = nullptr;
};
