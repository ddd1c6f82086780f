#pragma once

#include <QIcon>
#include <QStyle>

// The Eon style's standard icons: every picture a stock dialog or control
// asks the style for, drawn as an Eon symbol in the kit's colours.
namespace kivo::eonstyle {

// The symbol that stands for `icon`, or nothing for a picture no control
// shows.
QString standardIconSymbol(QStyle::StandardPixmap icon);

// `icon` as its symbol: secondary text, the notices in their own colours, and
// on a selected row the selected text's colour, so that it stays readable on
// the accent. A null icon for a picture the symbols do not stand for.
QIcon standardSymbolIcon(QStyle::StandardPixmap icon);

} // namespace kivo::eonstyle
