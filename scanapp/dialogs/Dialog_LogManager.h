// The administrator's log manager: lists the application's daily log files, exports chosen ones,
// opens one, and deletes them all with the logger paused.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class Dialog_LogManager : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_LogManager(QWidget* parent = nullptr);

    QLineEdit* lineEdit_directory = nullptr;
    QComboBox* cbox_fileType = nullptr;
    QListWidget* listWidget = nullptr;
    QPushButton* btn_directory = nullptr;
    QPushButton* btn_clear = nullptr;
    QPushButton* btn_export = nullptr;
    QPushButton* btn_cancel = nullptr;

private slots:
    void on_btn_export_clicked();
    void on_btn_cancel_clicked();
    void on_btn_clear_clicked();
    void on_listWidget_itemDoubleClicked(QListWidgetItem* item);

private:
    QStringList logFileNames() const;

    QString logFolder;
    const QString suffix = QStringLiteral("log");
};
