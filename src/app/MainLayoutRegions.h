#pragma once

#include <QWidget>
#include <functional>

namespace kivo {

// The thin accent outline around the whole window; clicks pass through it.
class WindowOutline : public QWidget {
public:
    explicit WindowOutline(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-pixel hairline.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A region of the layout that has the overlays placed again when it
// changes size: the content column (the reveal tabs on its edges) and the
// recovery banner's row above it.
class PlacingRegion : public QWidget {
public:
    PlacingRegion(const QString& name, QWidget* parent, std::function<void()> onResize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> m_onResize;
};

} // namespace kivo
