#pragma once
// "Tamaño": asks for a hole size in pixels. The fields keep their last values
// from one opening to the next.
#include <QDialog>

class QPushButton;
class QSpinBox;

namespace lv {

class TFormTam : public QDialog {
    Q_OBJECT

public:
    explicit TFormTam(QWidget* parent = nullptr);

    QSpinBox* SpinAncho = nullptr;
    QSpinBox* SpinAlto = nullptr;
    QPushButton* BitBtn1 = nullptr;

signals:
    // Both sides are positive; anything else closes the dialog without a size.
    void sizeChosen(int width, int height);

public slots:
    void BitBtn1Click();
};

} // namespace lv
