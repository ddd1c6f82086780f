#pragma once

#include <QWidget>

class QLabel;

namespace kivo {

class EonSymbolButton;

// One playback or saving problem as a floating card with a dismiss button.
// It does not hide itself: the owner clears what it was built from. A file's
// name too long for its two lines is shortened in its middle; the whole
// message is its tooltip and accessible description.
class PlayerIssueBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumCardWidth = 520;

    explicit PlayerIssueBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    // The message as the card shows it, its lines joined by '\n'.
    QString shownText() const;
    // Whether the card shows less than the whole message (a name shortened,
    // the end cut).
    bool isCut() const;
    // The card's size when given at most `available` pixels across (never
    // more than its maximum): the message in two lines of that width.
    QSize fitTo(int available);
    EonSymbolButton& dismissButton() const { return *m_dismiss; }

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    int m_available = maximumCardWidth;
    QWidget* m_symbol;
    QLabel* m_text;
    EonSymbolButton* m_dismiss;
};

// Stands in for the song block while nothing is loaded.
class PlayerEmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerEmptyStateView(QWidget* parent = nullptr);
};

} // namespace kivo
