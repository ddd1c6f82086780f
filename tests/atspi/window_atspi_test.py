#!/usr/bin/python3
"""The real program window as a screen reader meets it: every check goes over
the AT-SPI bus (pyatspi), the way an assistive-technology client asks.

Run inside a private D-Bus session (run_atspi_test.sh starts it); the test
starts its own X display. Argument: the program to start. Exits 0 when every
check passed. KIVO_ATSPI_WRAPPER (for example "valgrind") runs the program
under that command, with longer waits for its start.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_support import (
    CheckFailed,
    EventLog,
    START_TIMEOUT,
    TIMEOUT,
    WRAPPER,
    do_action,
    end_with_parent,
    ending_with_us,
    find,
    find_all,
    find_application,
    focused_node,
    focused_row,
    give_window_the_keys,
    press_keys,
    seed_library,
    sheet_holding,
    start_display,
    start_window_manager,
    states,
    stop,
    tab_to,
    type_keys,
    unnamed_texts,
    wait_for,
    wait_for_node,
)
from keyboard_atspi_checks import (
    check_add_two_songs_to_a_playlist_by_keys,
    check_focus_is_reported_once,
    check_focusable_controls_have_names,
    check_folder_chooser_hands_the_keys_back,
    check_folder_chooser_keeps_the_keys_after_its_alert,
    check_window_takes_the_keys_at_start,
)
from table_atspi_checks import (
    check_focus_after_a_resort_names_the_rows_song,
    check_header_sorts_and_moves_by_keys,
    check_row_reads_every_column_and_its_place,
    sort_state,
)
from player_atspi_checks import PLAYER_CHECKS


def check_play_pause(app):
    # The first song plays through its row's button; then the player bar's
    # button, pressed as a screen reader does, pauses and resumes it.
    do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Play Aria"), "Press")
    button = wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Pause")
    do_action(button, "Press")
    wait_for("Play/Pause to pause", lambda: button.name == "Play", 10)
    do_action(button, "Press")
    wait_for("Play/Pause to resume", lambda: button.name == "Pause", 10)
    do_action(button, "Press")
    wait_for("Play/Pause to pause again", lambda: button.name == "Play", 10)


def check_seek_bar(app):
    bar = wait_for_node(app, pyatspi.ROLE_SLIDER, "Playback waveform")
    value = bar.queryValue()
    if not 39 <= value.maximumValue <= 41:
        raise CheckFailed(f"the seek bar spans {value.maximumValue} s, not the 40 s song")
    # Far enough from where it is that playing on could not reach it in the wait.
    start = value.currentValue
    target = start + 15 if start < 20 else start - 15
    value.currentValue = target
    wait_for(f"the seek bar to move to {target:.0f} s", lambda: target - 0.5 <= value.currentValue <= target + 2, 10)
    value.currentValue = -50
    wait_for("the seek bar to stay inside the song", lambda: 0 <= value.currentValue <= 2, 10)


def check_sort_state(app):
    artist = wait_for_node(app, pyatspi.ROLE_TABLE_COLUMN_HEADER, "Sort by Artist")
    title = find(app, pyatspi.ROLE_TABLE_COLUMN_HEADER, "Sort by Title")
    if sort_state(artist) != "Not selected":
        raise CheckFailed(f"an unsorted column reads {artist.description!r}")
    do_action(artist, "Press")
    wait_for("Artist to read Ascending", lambda: sort_state(artist) == "Ascending", 10)
    if title is None or sort_state(title) != "Not selected":
        raise CheckFailed("the title column does not read 'Not selected' once Artist sorts")
    do_action(artist, "Press")
    wait_for("Artist to read Descending", lambda: sort_state(artist) == "Descending", 10)


def check_sidebar(app):
    item = wait_for_node(app, pyatspi.ROLE_LIST_ITEM, "Recently Added")
    songs = find(app, pyatspi.ROLE_LIST_ITEM, "All Songs")
    if not states(item.parent).contains(pyatspi.STATE_FOCUSABLE):
        raise CheckFailed("the sidebar list cannot take the focus")
    if not states(item).contains(pyatspi.STATE_FOCUSABLE):
        raise CheckFailed("a sidebar destination is not focusable")
    if songs is None or not states(songs).contains(pyatspi.STATE_SELECTED):
        raise CheckFailed("the sidebar does not show 'All Songs' as its selection")

    def heading_shows(title):
        return any(
            node.getRole() != pyatspi.ROLE_LIST_ITEM for node in find_all(app, name=title)
        )

    do_action(item)
    wait_for("the content to show 'Recently Added'", lambda: heading_shows("Recently Added"), 10)
    wait_for(
        "'Recently Added' to be the selected destination",
        lambda: states(item).contains(pyatspi.STATE_SELECTED)
        and not states(songs).contains(pyatspi.STATE_SELECTED),
        10,
    )
    do_action(songs)
    wait_for("the content to show 'All Songs' again", lambda: heading_shows("All Songs"), 10)


def check_song_editor_names(app):
    # The edit button ends the row, past the right edge of a narrow window.
    edit = wait_for("the row's edit button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Edit Aria", False))
    do_action(edit, "Press")
    sheet = wait_for("the song editor", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Save"))
    unnamed = unnamed_texts(sheet)
    do_action(find(sheet, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Press")
    wait_for("the song editor to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Save"))
    if unnamed:
        raise CheckFailed(f"{len(unnamed)} editable texts have no name")


def check_shared_editor_names(app):
    # Both songs selected through the table, a row's edit opens the shared editor.
    table = wait_for_node(app, pyatspi.ROLE_TABLE, None)
    grid = table.queryTable()
    if (grid.nRows, grid.nColumns) != (2, 12):
        raise CheckFailed(f"the song table reports {grid.nRows} rows and {grid.nColumns} columns")
    for row in range(2):
        grid.addRowSelection(row)
    wait_for("two selected rows", lambda: list(grid.getSelectedRows()) == [0, 1], 10)
    do_action(find(app, pyatspi.ROLE_PUSH_BUTTON, "Edit Aria", False), "Press")
    close = "Close shared metadata editor"
    sheet = wait_for("the shared editor", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, close))
    unnamed = unnamed_texts(sheet)
    do_action(find(sheet, pyatspi.ROLE_PUSH_BUTTON, close), "Press")
    wait_for("the shared editor to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, close))
    if unnamed:
        raise CheckFailed(f"{len(unnamed)} editable texts have no name")


def check_plain_descriptions(app):
    marked = [
        f"{node.name!r}: {node.description!r}"
        for node in find_all(app, only_showing=False)
        if "<" in node.description and ">" in node.description
    ]
    if marked:
        raise CheckFailed("descriptions carry markup: " + "; ".join(marked[:5]))


def check_table_keys_name_the_song(app):
    table = wait_for_node(app, pyatspi.ROLE_TABLE, None)
    grid = table.queryTable()
    if not table.name:
        raise CheckFailed("the song table has no name")
    headers = [grid.getColumnHeader(c) for c in range(grid.nColumns)]
    if any(header is None or not header.name for header in headers):
        raise CheckFailed(f"{sum(h is None for h in headers)} of {len(headers)} column headers are missing")
    press_keys(app)  # the window, active, takes the focus it is given
    table.queryComponent().grabFocus()
    wait_for("the table to take the focus", lambda: states(table).contains(pyatspi.STATE_FOCUSED), 10)
    log = EventLog("object:state-changed:focused", "object:selection-changed", "object:state-changed:selected")
    songs = []
    try:
        for key in ("End", "Home", "Down", "Down"):
            press_keys(app, key)

            def names_the_selection():
                rows = list(grid.getSelectedRows())
                row = focused_row(table)
                return len(rows) == 1 and row is not None and row.name == table.getChildAtIndex(rows[0]).name

            log.wait(f"the focused row after {key} to be the selected song", names_the_selection)
            songs.append(focused_row(table).name)
        log.pump(0.5)
    finally:
        log.close()
    heard = [name for kind, source, name, on in log.events
             if kind.endswith("focused") and on and source.getRole() == pyatspi.ROLE_TABLE_ROW]
    if not set(songs) <= set(heard):
        raise CheckFailed(f"the keys went to {songs}, focus events named {heard}")
    if not any(kind in ("object:selection-changed", "object:state-changed:selected") for kind, *_ in log.events):
        raise CheckFailed("no selection-changed event while the keys moved the selection")


def check_quiet_while_playing(app):
    # Aria from its start (its row's button, pressed again if it plays), so
    # its 40 s play on through the listening whatever ran before.
    if find(app, pyatspi.ROLE_PUSH_BUTTON, "Pause Aria", False):
        do_action(find(app, pyatspi.ROLE_PUSH_BUTTON, "Pause Aria", False), "Press")
    do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Play Aria"), "Press")
    play = wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Pause", 10)
    # With the seek bar focused, where a screen reader speaks every value it is told of.
    seek_bar = wait_for_node(app, pyatspi.ROLE_SLIDER, "Playback waveform")
    position = seek_bar.queryValue()
    wait_for("Aria's time to move", lambda: 0 < position.currentValue < 20, 10)
    seek_bar.queryComponent().grabFocus()
    wait_for("the seek bar to take the focus", lambda: states(seek_bar).contains(pyatspi.STATE_FOCUSED), 10)
    log = EventLog("object:property-change:accessible-name", "object:property-change:accessible-value", "object:value-changed")
    try:
        start = position.currentValue
        log.pump(5)
        played = position.currentValue - start
    finally:
        log.close()
        do_action(play, "Press")
    # Else a seek bar that told every tick would pass unheard.
    if played < 2:
        raise CheckFailed(f"the song's time moved {played:.1f} s in 5 s of listening: nothing played")
    last = {}
    repeated = []
    for kind, source, name, _ in log.events:
        if kind.endswith("accessible-name"):
            if source in last and last[source] == name:
                repeated.append(name)
            last[source] = name
    if repeated:
        raise CheckFailed(f"{len(repeated)} unchanged names set again in 5 s of playback, e.g. {repeated[0]!r}")
    values = max(sum(kind == k for kind, *_ in log.events) for k in ("object:property-change:accessible-value", "object:value-changed"))
    if values > 10:
        raise CheckFailed(f"{values} value changes in 5 s of playback")
    # Playback moving the position is no change of the user's.
    ticks = sum(source == seek_bar for kind, source, *_ in log.events if "value" in kind)
    if ticks:
        raise CheckFailed(f"the focused seek bar told {ticks} value changes in 5 s of playback")


def check_new_playlist_field_named(app):
    do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "New Playlist"), "Press")
    sheet = wait_for("the New Playlist sheet", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Create"))
    fields = [node for node in find_all(sheet) if states(node).contains(pyatspi.STATE_EDITABLE)]
    names = [node.name for node in fields]
    do_action(find(sheet, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Press")
    wait_for("the sheet to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Create"))
    if not fields or not all(name.strip() for name in names):
        raise CheckFailed(f"the sheet's fields are named {names}")


def check_slider_keys(app):
    def moves(name, keys_and_expected):
        slider = wait_for_node(app, pyatspi.ROLE_SLIDER, name)
        if not states(slider).contains(pyatspi.STATE_FOCUSABLE):
            raise CheckFailed(f"{name} is not focusable")
        press_keys(app)
        slider.queryComponent().grabFocus()
        wait_for(f"{name} to take the focus", lambda: states(slider).contains(pyatspi.STATE_FOCUSED), 10)
        value = slider.queryValue()
        for key, expected in keys_and_expected:
            before = value.currentValue
            press_keys(app, key)
            want = expected(before, value.maximumValue)
            wait_for(f"{key} to move {name} from {before} to {want}",
                     lambda: abs(value.currentValue - want) <= 0.02 * value.maximumValue + 0.6, 10)

    # Paused, so the position stays where the keys put it; a song change would
    # put it back at the start instead of moving it on.
    moves("Playback waveform", [
        ("Home", lambda v, top: 0),
        ("Right", lambda v, top: v + 5),
        ("Right", lambda v, top: v + 5),
        ("Left", lambda v, top: v - 5),
        ("Page_Up", lambda v, top: v + 30),
        ("End", lambda v, top: top),
    ])
    moves("Volume", [
        ("End", lambda v, top: top),
        ("Left", lambda v, top: v - top / 20),
        ("Page_Down", lambda v, top: v - top / 5),
        ("Home", lambda v, top: 0),
        ("Right", lambda v, top: top / 20),
        ("End", lambda v, top: top),
    ])




def check_first_focus_on_the_table(app):
    # Run first: the window, once active, has its focus in the song table, so
    # the arrows and Space act on the songs at once.
    press_keys(app)
    focus = wait_for("a focused control", lambda: focused_node(app), TIMEOUT)
    if focus.getRole() != pyatspi.ROLE_TABLE:
        raise CheckFailed(f"the window starts with the focus on the {focus.getRoleName()} {focus.name!r}")


def check_space_presses_focused_shuffle(app):
    # Space on a focused button is the button's, not the window's Play/Pause.
    def play_pause_button():
        return find(app, pyatspi.ROLE_PUSH_BUTTON, "Play") or find(app, pyatspi.ROLE_PUSH_BUTTON, "Pause")

    give_window_the_keys(app)
    if play_pause_button() is None:
        do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Play Aria"), "Press")
    play_pause = wait_for("the Play/Pause button", play_pause_button)
    if play_pause.name == "Play":
        do_action(play_pause, "Press")
    wait_for("playback to go on", lambda: play_pause.name == "Pause", 10)
    shuffle = tab_to(app, pyatspi.ROLE_CHECK_BOX, "Shuffle")
    before = shuffle.description
    type_keys(app, "space")
    wait_for("Space to turn shuffle over", lambda: shuffle.description != before, 10)
    time.sleep(1)
    if play_pause.name != "Pause":
        raise CheckFailed("Space on Shuffle paused playback")


def check_return_opens_settings_on_a_control(app):
    tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Settings")
    type_keys(app, "Return")
    sheet = wait_for(
        "the settings sheet", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Close Settings")
    )
    first = wait_for("a focused control in the sheet", lambda: focused_node(sheet))
    said = (first.getRole(), first.getRoleName(), first.name)
    type_keys(app, "Escape")
    wait_for(
        "the settings sheet to close",
        lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Close Settings"),
    )
    if said[2] == "Close Settings" or said[0] == pyatspi.ROLE_SCROLL_PANE:
        raise CheckFailed(f"Settings opens on {said[1]} {said[2]!r}")


def check_sheet_opens_on_its_first_field(app):
    grid = wait_for_node(app, pyatspi.ROLE_TABLE, None).queryTable()
    for row in list(grid.getSelectedRows()):
        grid.removeRowSelection(row)
    edit = wait_for("the row's edit button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Edit Aria", False))
    do_action(edit, "Press")
    sheet = wait_for("the song editor", lambda: sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Save"))
    first = wait_for("a focused control in the editor", lambda: focused_node(sheet))
    said = (states(first).contains(pyatspi.STATE_EDITABLE), first.getRoleName(), first.name)
    type_keys(app, "Escape")
    wait_for("the song editor to close", lambda: not sheet_holding(app, pyatspi.ROLE_PUSH_BUTTON, "Save"))
    if not said[0]:
        raise CheckFailed(f"the editor opens on {said[1]} {said[2]!r}, not a field")


# Without a window manager: every check, in this order.
CHECKS = [
    check_window_takes_the_keys_at_start,
    check_first_focus_on_the_table,
    check_focus_is_reported_once,
    check_play_pause,
    check_seek_bar,
    check_sort_state,
    check_sidebar,
    check_song_editor_names,
    check_shared_editor_names,
    check_plain_descriptions,
    check_table_keys_name_the_song,
    check_quiet_while_playing,
    check_new_playlist_field_named,
    check_slider_keys,
    check_space_presses_focused_shuffle,
    check_return_opens_settings_on_a_control,
    check_sheet_opens_on_its_first_field,
    check_header_sorts_and_moves_by_keys,
    check_row_reads_every_column_and_its_place,
    check_focus_after_a_resort_names_the_rows_song,
    check_add_two_songs_to_a_playlist_by_keys,
    check_focusable_controls_have_names,
    check_folder_chooser_keeps_the_keys_after_its_alert,
    check_folder_chooser_hands_the_keys_back,
] + PLAYER_CHECKS

# Under a window manager: the keyboard alone, where the window manager, not
# the program, hands out the focus.
MANAGED_CHECKS = [
    check_window_takes_the_keys_at_start,
    check_first_focus_on_the_table,
    check_table_keys_name_the_song,
    check_space_presses_focused_shuffle,
    check_return_opens_settings_on_a_control,
    check_sheet_opens_on_its_first_field,
    check_add_two_songs_to_a_playlist_by_keys,
    check_folder_chooser_keeps_the_keys_after_its_alert,
    check_folder_chooser_hands_the_keys_back,
]

def main():
    end_with_parent()  # and with it the display, the window manager and the program
    arguments = sys.argv[1:]
    window_manager = None
    if arguments[:1] == ["--window-manager"]:
        window_manager, arguments = arguments[1], arguments[2:]
    program = arguments[0]
    checks = MANAGED_CHECKS if window_manager else CHECKS
    # A run of some checks only, while working on them: KIVO_ATSPI_CHECKS=folder_chooser
    # keeps those whose names hold that text, and the first (the start's).
    only = os.environ.get("KIVO_ATSPI_CHECKS")
    if only:
        checks = checks[:1] + [check for check in checks[1:] if only in check.__name__]
    display_server, display = start_display()
    try:
        manager = start_window_manager(window_manager, display) if window_manager else None
    except CheckFailed as error:
        stop(display_server)
        print(f"FAILED: {error}")
        return 1
    scratch = tempfile.mkdtemp(prefix="kivo-atspi.")
    home = os.path.join(scratch, "home")
    data_home = os.path.join(scratch, "data")
    seed_library(os.path.join(data_home, "TavrenMediaStudio"), os.path.join(home, "Music"))
    env = dict(os.environ)
    env.update(
        HOME=home,
        XDG_DATA_HOME=data_home,
        XDG_CONFIG_HOME=os.path.join(scratch, "config"),
        DISPLAY=display,
        QT_QPA_PLATFORM="xcb",
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
    )
    log = open(os.path.join(scratch, "program.log"), "w")
    process = subprocess.Popen(WRAPPER.split() + [program], env=env, stdout=log, stderr=subprocess.STDOUT,
                               preexec_fn=ending_with_us())
    failed = []
    try:
        def started():
            if process.poll() is not None:
                raise CheckFailed("the program exited at start-up")
            return find_application(process.pid)

        app = wait_for("the program on the accessibility bus", started, START_TIMEOUT)
        wait_for("the main window", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Play Aria"), START_TIMEOUT)
        for check in checks:
            try:
                check(app)
                print(f"ok: {check.__name__}")
            except Exception as error:
                failed.append(check.__name__)
                print(f"FAILED: {check.__name__}: {error!r}")
            if process.poll() is not None:
                failed.append("program exited")
                break
    except CheckFailed as error:
        failed.append("start")
        print(f"FAILED: {error}")
    finally:
        stop(process)
        if manager:
            stop(manager)
        stop(display_server)
        log.close()
        if failed:
            with open(os.path.join(scratch, "program.log")) as said:
                print("--- program output ---\n" + said.read()[-4000:])
        shutil.rmtree(scratch, ignore_errors=True)
    if not failed:
        print(f"all {len(checks)} checks passed" + (f" under {window_manager}" if window_manager else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
