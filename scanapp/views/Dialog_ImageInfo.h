#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class Dialog_ImageInfo;
}

// Shows the properties of the current page as a tree: "File" with the file's properties under it,
// "Image" with the picture's. The owner gathers names and values; a missing value shows "None",
// values beyond the names are dropped.
class Dialog_ImageInfo : public QDialog {
    Q_OBJECT

public:
    Dialog_ImageInfo(const QStringList& fileNames, const QStringList& fileValues,
                     const QStringList& imageNames, const QStringList& imageValues,
                     QWidget* parent = nullptr);
    ~Dialog_ImageInfo() override;

private:
    void addRows(const QString& title, const QStringList& names, QStringList values);

    std::unique_ptr<Ui::Dialog_ImageInfo> ui;
    QStringList fileNames_;
    QStringList fileValues_;
    QStringList imageNames_;
    QStringList imageValues_;
};
