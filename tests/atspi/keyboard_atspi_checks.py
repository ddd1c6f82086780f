"""The keyboard alone from the start, through sheets and choosers, and the
names every focusable control carries: checks that window_atspi_test.py runs."""

import os
import re
import subprocess
import time

import pyatspi

from atspi_support import (
    CheckFailed,
    do_action,
    find,
    find_all,
    focused_node,
    give_window_the_keys,
    main_frame,
    program_display,
    program_home,
    sheet_holding,
    states,
    tab_to,
    type_keys,
    wait_for,
    wait_for_node,
    walk,
    write_tone,
)


def check_window_takes_the_keys_at_start(app):
    # Run first, before anything hands the window the X focus: a program
    # that starts takes the keyboard as a window manager would give it.
    frame = wait_for("the main window", lambda: main_frame(app))
    wait_for("the main window to be active", lambda: states(frame).contains(pyatspi.STATE_ACTIVE), 10)
    wait_for("a focused control in it", lambda: focused_node(frame), 10)


SYMBOL_ID = re.compile(r"^[a-z0-9]+(\.[a-z0-9]+)+$")


def unnamed_focusable(root):
    """Focusable controls a screen reader would hear by their role alone, or
    by a symbol's id such as "music.note.list" (a table's cells are named by
    their text, which may be empty)."""
    return [
        f"{node.getRoleName()} {node.name!r}"
        for node in find_all(root)
        if states(node).contains(pyatspi.STATE_FOCUSABLE)
        and (not node.name.strip() or SYMBOL_ID.match(node.name))
        and node.getRole() != pyatspi.ROLE_TABLE_CELL
    ]


def check_focusable_controls_have_names(app):
    # The songs screen, Settings, a playlist's screen and its Add Songs sheet
    # (the playlist "Road" is the one the keys made).
    unnamed = unnamed_focusable(main_frame(app))
    do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Settings"), "Press")
    close = "Close Settings"
    sheet = wait_for("the settings sheet", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, close))
    unnamed += ["settings " + role for role in unnamed_focusable(sheet)]
    do_action(find(sheet, pyatspi.ROLE_PUSH_BUTTON, close), "Press")
    wait_for("the settings sheet to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, close))
    do_action(wait_for_node(app, pyatspi.ROLE_LIST_ITEM, "Road"))
    add = wait_for("the playlist's Add Songs button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Add songs from library")
                   or find(app, pyatspi.ROLE_PUSH_BUTTON, "music.note.list"))
    unnamed += ["playlist " + role for role in unnamed_focusable(main_frame(app))]
    do_action(add, "Press")
    sheet = wait_for("the Add Songs sheet", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    unnamed += ["add songs " + role for role in unnamed_focusable(sheet)]
    do_action(find(sheet, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Press")
    wait_for("the sheet to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    do_action(wait_for_node(app, pyatspi.ROLE_LIST_ITEM, "All Songs"))
    if unnamed:
        raise CheckFailed(f"{len(unnamed)} focusable controls have no name: {unnamed}")


def check_add_two_songs_to_a_playlist_by_keys(app):
    give_window_the_keys(app)
    tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "New Playlist")
    type_keys(app, "Return")
    wait_for("the New Playlist sheet", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Create"))
    type_keys(app, "R", "o", "a", "d", "Return")
    wait_for("the sheet to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Create"))
    do_action(wait_for_node(app, pyatspi.ROLE_LIST_ITEM, "Road"))
    tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Add songs from library")
    type_keys(app, "Return")
    sheet = wait_for("the Add Songs sheet", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    try:
        first = wait_for("a focused control in the sheet", lambda: focused_node(sheet))
        if first.getRole() != pyatspi.ROLE_LIST:
            raise CheckFailed(f"the sheet opens on the {first.getRoleName()} {first.name!r}, not its list")
        unnamed = unnamed_focusable(sheet)
        if unnamed:
            raise CheckFailed(f"{len(unnamed)} focusable controls of the sheet have no name: {unnamed}")
        type_keys(app, "space", "Down", "space")
        ticked = lambda: [item.name for item in find_all(first)
                          if item is not first and states(item).contains(pyatspi.STATE_CHECKED)]
        wait_for("two ticked songs", lambda: len(ticked()) == 2, 10)
        # The key pressed right after Return reaches the window: Tab moves
        # the focus on from the button that opened the sheet.
        type_keys(app, "Return", "Tab")
        wait_for("the sheet to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    finally:
        if sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Add"):
            type_keys(app, "Escape")
    frame = main_frame(app)
    moved_on = lambda: focused_node(frame) is not None and focused_node(frame).name != "Add songs from library"
    wait_for("the Tab pressed right after Return to reach the window", moved_on, 10)
    table = wait_for_node(app, pyatspi.ROLE_TABLE, None)
    wait_for("the playlist to hold the two songs", lambda: table.queryTable().nRows == 2, 10)
    do_action(wait_for_node(app, pyatspi.ROLE_LIST_ITEM, "All Songs"))


def check_folder_chooser_hands_the_keys_back(app):
    # Return accepts the folder while the path's completer shows its list;
    # the window has a focused control again after.
    folder = os.path.join(program_home(app), "more")
    os.makedirs(os.path.join(folder, "Coda"), exist_ok=True)
    write_tone(os.path.join(folder, "Coda", "Coda.wav"), 1)
    give_window_the_keys(app)
    type_keys(app, "ctrl+o")
    title = "Add Folder to Library"
    chooser = lambda: find(app, pyatspi.ROLE_DIALOG, title) or find(app, pyatspi.ROLE_FILE_CHOOSER, title)
    wait_for("the folder chooser", chooser)
    wait_for("the chooser's path field to have the focus",
             lambda: focused_node(chooser()) is not None and states(focused_node(chooser())).contains(pyatspi.STATE_EDITABLE))
    subprocess.run(["xdotool", "type", "--delay", "40", folder + "/Cod"],
                   env=dict(os.environ, DISPLAY=program_display(app)), check=True)
    time.sleep(1)  # the completer's list comes up
    type_keys(app, "a", "Return")
    wait_for("the chooser to close", lambda: not chooser())
    frame = main_frame(app)
    wait_for("the main window to be active again", lambda: states(frame).contains(pyatspi.STATE_ACTIVE), 10)
    before = wait_for("a focused control in the main window", lambda: focused_node(frame), 10)
    # The keys reach it: Tab moves the focus on.
    type_keys(app, "Tab")
    wait_for("Tab to move the focus on", lambda: focused_node(frame) not in (None, before), 10)
    # The folder's song lands before a later check counts the library's songs.
    wait_for("Coda in the library", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Play Coda", False), 30)


def check_folder_chooser_keeps_the_keys_after_its_alert(app):
    # Return on a folder that does not exist: the chooser's alert says so;
    # once it is closed, the chooser's path field has the keys again and
    # what is typed lands in it.
    give_window_the_keys(app)
    type_keys(app, "ctrl+o")
    title = "Add Folder to Library"
    chooser = lambda: find(app, pyatspi.ROLE_DIALOG, title) or find(app, pyatspi.ROLE_FILE_CHOOSER, title)
    wait_for("the folder chooser", chooser)
    field = lambda: focused_node(chooser()) if chooser() else None
    wait_for("the chooser's path field to have the focus",
             lambda: field() is not None and states(field()).contains(pyatspi.STATE_EDITABLE))
    try:
        missing = os.path.join(program_home(app), "Nowhere")
        subprocess.run(["xdotool", "type", "--delay", "40", missing],
                       env=dict(os.environ, DISPLAY=program_display(app)), check=True)
        type_keys(app, "Return")
        alert = "Folder Not Found"
        wait_for("the Folder Not Found alert", lambda: find(app, pyatspi.ROLE_DIALOG, alert))
        type_keys(app, "Return")
        wait_for("the alert to close", lambda: not find(app, pyatspi.ROLE_DIALOG, alert))
        wait_for("the chooser's path field to have the focus again",
                 lambda: field() is not None and states(field()).contains(pyatspi.STATE_EDITABLE), 10)
        type_keys(app, "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                  "BackSpace", "H", "e", "r", "e")
        wait_for("the typed text in the path field",
                 lambda: field() is not None and field().queryText().getText(0, -1).endswith(
                     os.sep + "Here"), 10)
    finally:
        if chooser():
            type_keys(app, "Escape")
    wait_for("the chooser to close", lambda: not chooser())


def focused_objects(root):
    """Every object under `root` that reports itself focused, showing or not."""
    found = []
    for node in walk(root):
        try:
            if states(node).contains(pyatspi.STATE_FOCUSED):
                found.append(node)
        except Exception:
            continue
    return found


def inside(node, control):
    for _ in range(60):
        node = node.parent
        if node is None:
            return False
        if node == control:
            return True
    return False


def check_focus_is_reported_once(app):
    # One control reports the focus, and at most the item the keys are on
    # inside it: a list the focus is not in (the sidebar's) has no focused
    # item, or a screen reader reads that list wherever the focus is.
    give_window_the_keys(app)
    frame = main_frame(app)

    def song_table():
        table = wait_for_node(app, pyatspi.ROLE_TABLE, None)
        table.queryComponent().grabFocus()
        return table

    for place, reach in (("the song table", song_table),
                         ("Settings", lambda: tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Settings"))):
        control = reach()
        wait_for(f"{place} to report the focus", lambda: states(control).contains(pyatspi.STATE_FOCUSED), 10)
        time.sleep(0.5)
        others = [f"{node.getRoleName()} {node.name!r}" for node in focused_objects(frame)
                  if node != control and not inside(node, control)]
        if others:
            raise CheckFailed(f"with the focus on {place}, these report focused too: {others}")
