// The administrator's cache folder dialog: the folder with its size and file count, clearing it,
// and choosing another one.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class Dialog_ClrCache : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_ClrCache(QWidget* parent = nullptr);

    // Widgets by their object names, for the tests.
    QLineEdit* lineEdit = nullptr;
    QPushButton* btn_directory = nullptr;
    QLabel* lab_size = nullptr;
    QLabel* lab_unit = nullptr;
    QLabel* lab_sizeByB = nullptr;
    QLabel* lab_num = nullptr;
    QPushButton* btn_clr = nullptr;
    QPushButton* pbtn_ok = nullptr;
    QPushButton* pbtn_cancel = nullptr;

signals:
    void clearCache();

private slots:
    void on_btn_clr_clicked();
    void on_btn_directory_clicked();
    void on_pbtn_ok_clicked();
    void on_pbtn_cancel_clicked();

private:
    void buildForm();
    void retranslate();
    void showFigures();

    // The folder read at construction; clearing and the figures always use it.
    QString cachePath;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
};
