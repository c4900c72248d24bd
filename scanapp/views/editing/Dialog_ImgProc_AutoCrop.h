// Options of the automatic crop, kept in config.ini [autoCrop]. The dialog processes nothing: after an
// accepted run the main window reads the AutoCropOptions members, which change only on OK. Pairs of
// example pictures explain the option under the pointer.
#pragma once

#include "AutoCropOptions.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
namespace Ui {
class Dialog_ImgProc_AutoCrop;
}

class Dialog_ImgProc_AutoCrop : public QDialog, public AutoCropOptions {
    Q_OBJECT
public:
    explicit Dialog_ImgProc_AutoCrop(QWidget* parent = nullptr);
    ~Dialog_ImgProc_AutoCrop() override;

    // -1 until the pointer first rests on an option, then the option's example pair (0..6).
    int hoverState() const { return hover; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    // Moves over the option controls: the fill group takes those over it and a disabled button passes
    // none on, so they would never reach mouseMoveEvent.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_buttonBox_accepted();

private:
    int nextHoverState(const QPoint& pos) const;
    // The seven controls whose examples the pointer chooses.
    std::vector<QWidget*> optionControls() const;
    // Chooses the example pictures for the pointer at pos (dialog coordinates).
    void followPointer(const QPoint& pos);
    void showExamples(int state);

    std::unique_ptr<Ui::Dialog_ImgProc_AutoCrop> ui;
    QButtonGroup* outlineGroup = nullptr;
    QButtonGroup* colorGroup = nullptr;
    int hover = -1;
};
