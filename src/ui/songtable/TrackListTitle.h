#pragma once

#include <QLabel>
#include <QStringList>

namespace kivo {

// The song list's title. When the header is narrow it gives way first, but
// by wrapping onto a few lines rather than shrinking to a couple of letters;
// only a title that still does not fit is cut with an ellipsis, and then its
// whole text is in its tooltip (the accessible name always holds it).
class TrackListTitle : public QLabel {
public:
    static constexpr int maxLines = 3;

    explicit TrackListTitle(QWidget* parent = nullptr);

    // Its text, accessible name and (when cut) tooltip.
    void setTitle(const QString& title);

    // The lines as they are drawn at the label's width.
    QStringList shownLines() const { return linesFor(width()); }
    // cut: whether the last line lost some of the title to its ellipsis.
    QStringList linesFor(int width, bool* cut = nullptr) const;
    bool isCut() const { return !toolTip().isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};

} // namespace kivo
