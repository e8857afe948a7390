#pragma once
// The background of the toolbar strip (`ImgSoloParaMoverVentana`): paints the
// strip and reports the mouse so that the main window can be dragged by it.
#include <QWidget>

namespace lv {

class TMoveStrip : public QWidget {
    Q_OBJECT

public:
    explicit TMoveStrip(QWidget* parent = nullptr);

signals:
    void pressed(Qt::MouseButton button, const QPoint& globalPos);
    void moved(const QPoint& globalPos);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace lv
