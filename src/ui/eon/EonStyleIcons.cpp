/*
 * Maps Qt's standard pixmaps onto named symbols and turns a name into a multi-size, multi-mode
 * QIcon. standardIconSymbol is the lookup and standardSymbolIcon builds the icon from it, picking
 * the colour by kind of notice. A pixmap without a symbol gives an empty name and then a null
 * QIcon.
 */
#include "ui/eon/EonStyleIcons.h"

#include "ui/eon/EonPalette.h"
#include "ui/eon/EonStyleCommon.h"
#include "ui/eon/Symbols.h"

using namespace Qt::Literals::StringLiterals;

namespace kivo::eonstyle {

// Many unrelated pixmaps share one name: minimise, unshade, the vertical toolbar extension and the
// down arrow all give chevron.down.
QString standardIconSymbol(QStyle::StandardPixmap icon)
{
    switch (icon) {
    case QStyle::SP_TitleBarMenuButton:
        return u"line.3.horizontal"_s;
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_ToolBarVerticalExtensionButton:
    case QStyle::SP_ArrowDown:
        return u"chevron.down"_s;
    // Maximise and shade take the up chevron that the file dialog's parent button also uses, the
    // mirror of minimise's down chevron.
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_FileDialogToParent:
    case QStyle::SP_ArrowUp:
        return u"chevron.up"_s;
    case QStyle::SP_TitleBarNormalButton:
        return u"square.stack"_s;
    // Every close, cancel, reject, abort, ignore and stop pixmap draws the same cross, for
    // dialogs, tabs, dock widgets and the browser alike.
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_DockWidgetCloseButton:
    case QStyle::SP_TabCloseButton:
    case QStyle::SP_DialogCancelButton:
    case QStyle::SP_DialogCloseButton:
    case QStyle::SP_DialogNoButton:
    case QStyle::SP_DialogNoToAllButton:
    case QStyle::SP_DialogAbortButton:
    case QStyle::SP_DialogIgnoreButton:
    case QStyle::SP_BrowserStop:
        return u"xmark"_s;
    // The help buttons and the question notice share one symbol.
    case QStyle::SP_TitleBarContextHelpButton:
    case QStyle::SP_DialogHelpButton:
    case QStyle::SP_MessageBoxQuestion:
        return u"questionmark.circle"_s;
    case QStyle::SP_MessageBoxInformation:
    case QStyle::SP_FileDialogInfoView:
        return u"info.circle"_s;
    // The warning and critical notices use filled symbols; their colour is chosen in
    // standardSymbolIcon, not here.
    case QStyle::SP_MessageBoxWarning:
        return u"exclamationmark.triangle.fill"_s;
    case QStyle::SP_MessageBoxCritical:
        return u"xmark.octagon.fill"_s;
    case QStyle::SP_DesktopIcon:
    case QStyle::SP_ComputerIcon:
        return u"desktopcomputer"_s;
    case QStyle::SP_TrashIcon:
    case QStyle::SP_DialogDiscardButton:
        return u"trash"_s;
    case QStyle::SP_DriveFDIcon:
    case QStyle::SP_DriveHDIcon:
        return u"internaldrive"_s;
    case QStyle::SP_DriveCDIcon:
    case QStyle::SP_DriveDVDIcon:
        return u"opticaldiscdrive"_s;
    case QStyle::SP_DriveNetIcon:
        return u"globe"_s;
    // All five directory pixmaps and the dialog's open button give one folder, so open, closed and
    // linked directories look the same.
    case QStyle::SP_DirIcon:
    case QStyle::SP_DirOpenIcon:
    case QStyle::SP_DirClosedIcon:
    case QStyle::SP_DirLinkIcon:
    case QStyle::SP_DirLinkOpenIcon:
    case QStyle::SP_DialogOpenButton:
        return u"folder"_s;
    case QStyle::SP_DirHomeIcon:
        return u"house"_s;
    case QStyle::SP_FileIcon:
    case QStyle::SP_FileLinkIcon:
        return u"doc"_s;
    case QStyle::SP_FileDialogNewFolder:
        return u"folder.badge.plus"_s;
    case QStyle::SP_FileDialogDetailedView:
        return u"list.bullet"_s;
    case QStyle::SP_FileDialogListView:
    case QStyle::SP_FileDialogContentsView:
        return u"square.grid.2x2"_s;
    // Back, left and the file dialog's start point left; forward, right, end, the horizontal
    // toolbar extension and the command link point right.
    case QStyle::SP_ArrowBack:
    case QStyle::SP_ArrowLeft:
    case QStyle::SP_FileDialogBack:
    case QStyle::SP_FileDialogStart:
        return u"chevron.left"_s;
    case QStyle::SP_ArrowForward:
    case QStyle::SP_ArrowRight:
    case QStyle::SP_FileDialogEnd:
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_CommandLink:
        return u"chevron.right"_s;
    // Every accepting button (OK, Apply, Yes, Yes to All) shows a checkmark.
    case QStyle::SP_DialogOkButton:
    case QStyle::SP_DialogApplyButton:
    case QStyle::SP_DialogYesButton:
    case QStyle::SP_DialogYesToAllButton:
        return u"checkmark"_s;
    case QStyle::SP_DialogSaveButton:
    case QStyle::SP_DialogSaveAllButton:
        return u"square.and.arrow.down"_s;
    // Reset and restore-defaults turn counter-clockwise, while retry and reload share a filled
    // clockwise circle.
    case QStyle::SP_DialogResetButton:
    case QStyle::SP_RestoreDefaultsButton:
        return u"arrow.counterclockwise"_s;
    case QStyle::SP_DialogRetryButton:
    case QStyle::SP_BrowserReload:
        return u"arrow.clockwise.circle.fill"_s;
    case QStyle::SP_VistaShield:
        return u"lock.fill"_s;
    case QStyle::SP_MediaPlay:
        return u"play.fill"_s;
    case QStyle::SP_MediaStop:
        return u"stop.fill"_s;
    case QStyle::SP_MediaPause:
        return u"pause.fill"_s;
    case QStyle::SP_MediaSkipForward:
    case QStyle::SP_MediaSeekForward:
        return u"forward.fill"_s;
    case QStyle::SP_MediaSkipBackward:
    case QStyle::SP_MediaSeekBackward:
        return u"backward.fill"_s;
    case QStyle::SP_MediaVolume:
        return u"speaker.wave.2.fill"_s;
    case QStyle::SP_MediaVolumeMuted:
        return u"speaker.slash.fill"_s;
    case QStyle::SP_LineEditClearButton:
        return u"xmark.circle.fill"_s;
    // Any pixmap not named above, including the other media and toolbar pixmaps, gets an empty
    // name.
    default:
        return {};
    }
}

// Returns a null QIcon when standardIconSymbol has no name for `icon`.
QIcon standardSymbolIcon(QStyle::StandardPixmap icon)
{
    const QString symbol = standardIconSymbol(icon);
    if (symbol.isEmpty()) {
        return {};
    }
    // A notice's mark in the colour our own alerts give it; a failure in the
    // error red.
    QColor colour = eonTextSecondary();
    // Warning, question and information notices take the accent and a critical one the error
    // colour; every other symbol is secondary text.
    if (icon == QStyle::SP_MessageBoxWarning || icon == QStyle::SP_MessageBoxQuestion
        || icon == QStyle::SP_MessageBoxInformation) {
        colour = eonAccent();
    } else if (icon == QStyle::SP_MessageBoxCritical) {
        colour = eonError();
    }
    QIcon result;
    // Each of the five sides gets three pixmaps, normal, disabled and selected, fifteen in all.
    // The size passed is 0.8 of the side, e.g. 16 gives 12.8 and 64 gives 51.2.
    for (const int side : { 16, 24, 32, 48, 64 }) {
        const double size = side * 0.8;
        result.addPixmap(Symbols::pixmap(symbol, colour, size, side));
        // The disabled pixmap fades the colour by disabledOpacity, the same factor painted
        // controls use when disabled.
        result.addPixmap(
            Symbols::pixmap(symbol, eonWithOpacity(colour, disabledOpacity), size, side),
            QIcon::Disabled);
        // A selected row fills with the accent: the symbol takes the row's
        // dark text colour there.
        result.addPixmap(Symbols::pixmap(symbol, eonCanvas(), size, side), QIcon::Selected);
    }
    return result;
}

} // namespace kivo::eonstyle
