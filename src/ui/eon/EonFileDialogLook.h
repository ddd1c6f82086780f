#pragma once

class QFileDialog;

namespace kivo {

// Where Qt's own chooser would speak, ask, lay out or show the focus
// otherwise than the rest of the program, the program's way instead. Called
// once the chooser has its mode (at its first show), and idempotent.
//
// - Its labels and lists use the program's words ("Where:", folders, not
//   directories, "Recent Folders"); no type picker while there is nothing
//   to pick.
// - Its accept and cancel buttons stand side by side on a row of their own,
//   under the fields; each label stands next to its field.
// - Its lists (places and files) show the focus ring round themselves when
//   the keys put the focus there, never a ring round one cell; the row the
//   keys are on is marked while the list has the focus.
// - Delete (its key and its menu item) asks in the Eon alert and tells of a
//   failure in one: Qt's stock boxes would sit in event loops of their own.
// - The path completer's list closes when the folder it completed opens.
void useEonChooserLook(QFileDialog& dialog);

// The words of Qt's chooser that no label reaches, once for the program.
// Before the first chooser is made: installing them makes every window
// translate itself again, which would undo a chooser's own labels.
void installEonChooserWords();

} // namespace kivo
