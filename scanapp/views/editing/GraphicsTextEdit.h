// The text box of the annotation editor: grows with its text (never shrinks) and keeps its colour
// when all text is deleted.
#pragma once

#include <QColor>
#include <QTextEdit>

class GraphicsTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit GraphicsTextEdit(QWidget* parent = nullptr);
    ~GraphicsTextEdit() override;

    QColor color;

public slots:
    void on_textChanged();
};
