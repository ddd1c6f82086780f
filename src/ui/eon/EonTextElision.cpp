/*
 * Fits text into a set number of wrapped lines. elideToLines lays the text out, stops at the first
 * line past the limit and elides everything from the last kept line's start. fitToLinesNamingFiles
 * works on messages with curly-quoted names. On each pass it shortens every name in its middle to
 * a cap that drops by about a letter's width, then rewraps the text. It stops once the text fits,
 * the first name shows whole, or the cap reaches its floor.
 */
#include "ui/eon/EonTextElision.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

QString elideToLines(const QString& text, const QFont& font, int width, int maxLines)
{
    // A non-positive width or line count gives an empty string.
    if (width <= 0 || maxLines <= 0) {
        return {};
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    int lines = 0;
    bool overflows = false;
    // The loop creates one line beyond the limit, only to learn that more text remains. lastStart
    // ends as the start of the last allowed line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines == maxLines) {
            overflows = true;
            break;
        }
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (!overflows) {
        return text;
    }
    // The last shown line takes the rest of the text, cut with an ellipsis.
    const QString rest = text.mid(lastStart).simplified();
    // The kept lines keep their text unchanged; only the tail is elided, to the full width.
    return text.left(lastStart) + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

namespace {

// The lines `text` wraps to at `width`, each without its trailing spaces.
QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString shown = text.mid(line.textStart(), line.textLength());
        // Trailing spaces are dropped because wrapping leaves the breaking space on the line, and
        // cutToLines rejoins lines with a single space.
        while (!shown.isEmpty() && shown.back().isSpace()) {
            shown.chop(1);
        }
        lines << shown;
    }
    layout.endLayout();
    return lines;
}

// The first `maxLines` lines, the last one taking the rest of the text, cut.
QStringList cutToLines(const QStringList& lines, const QFont& font, int width, int maxLines)
{
    if (lines.size() <= maxLines) {
        return lines;
    }
    QStringList kept = lines.first(maxLines - 1);
    const QString rest = lines.sliced(maxLines - 1).join(u' ').simplified();
    kept << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return kept;
}

const QRegularExpression& quotedName()
{
    // Group 1 is the text between a left and a right curly double quote, so the quotes stay
    // outside what gets shortened.
    static const QRegularExpression name(u"\u201C([^\u201D]+)\u201D"_s);
    return name;
}

QString withNamesNoWiderThan(const QString& text, const QFontMetrics& metrics, int cap)
{
    QString shortened;
    qsizetype from = 0;
    for (auto match = quotedName().globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch name = match.next();
        // Copies everything from the previous name's end up to this name, including its opening
        // quote.
        shortened += text.mid(from, name.capturedStart(1) - from);
        shortened += metrics.elidedText(name.captured(1), Qt::ElideMiddle, cap);
        from = name.capturedEnd(1);
    }
    // The tail after the last name, including its closing quote, is appended.
    return shortened + text.mid(from);
}

} // namespace

QString fitToLinesNamingFiles(const QString& text, const QFont& font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0) {
        return {};
    }
    const QFontMetrics metrics(font);
    int widestName = 0;
    for (auto match = quotedName().globalMatch(text); match.hasNext();) {
        widestName = std::max(widestName, metrics.horizontalAdvance(match.next().captured(1)));
    }
    // Names from as wide as a line allows down to a few letters each side.
    const int narrowest = std::min(width, metrics.horizontalAdvance(u"MMMMM"_s));
    const int step = std::max(1, metrics.averageCharWidth());
    QStringList shown;
    // First only names wider than a line are shortened; then all of them, a
    // letter's width at a time.
    for (int cap = width, next = std::min(widestName, width) - step;; cap = next, next -= step) {
        // The cap never goes below the floor, so the last pass runs at the floor and then the loop
        // stops.
        cap = std::max(cap, narrowest);
        const QString candidate = withNamesNoWiderThan(text, metrics, cap);
        const QStringList lines = wrappedLines(candidate, font, width);
        shown = cutToLines(lines, font, width, maxLines);
        if (lines.size() <= maxLines) {
            break;
        }
        const QRegularExpressionMatch first = quotedName().match(candidate);
        // The loop stops when there is no name, or when the first name, quotes included, already
        // appears in the shown lines. It also stops when the floor has been tried. So names are
        // shortened only as far as the first one needs.
        if (!first.hasMatch() || shown.join(u' ').contains(first.captured(0)) || cap <= narrowest) {
            break;
        }
    }
    return shown.join(u'\n');
}

} // namespace kivo
