#pragma once

#include <QFont>
#include <QString>

namespace kivo {

// `text` wrapped at `width` in `font`, cut after `maxLines` lines with an
// ellipsis at the end of the last one; unchanged when it fits.
QString elideToLines(const QString& text, const QFont& font, int width, int maxLines);

// `text` in at most `maxLines` lines of `width` in `font`, the lines joined
// by '\n'. A quoted name (“…”, a file's) is shortened in its middle,
// never wider than a line, and only as far as needed for the first one to
// be shown whole; what still does not fit is cut at the end with an
// ellipsis. Meant for a message that names a file in a place of fixed
// lines: the whole text goes in the tooltip and accessible description.
QString fitToLinesNamingFiles(const QString& text, const QFont& font, int width, int maxLines);

} // namespace kivo
