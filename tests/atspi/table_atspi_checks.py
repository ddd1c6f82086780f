"""The song table's header and rows as the keyboard and a screen reader meet
them: checks that window_atspi_test.py runs."""


import pyatspi

from atspi_support import (
    CheckFailed,
    EventLog,
    focused_in,
    focused_row,
    give_window_the_keys,
    states,
    type_keys,
    wait_for,
    wait_for_node,
)


def sort_state(header):
    return header.description.split(".")[0]


def focus_the_table(app):
    """The song table and its table interface, with the keyboard focus on it."""
    table = wait_for_node(app, pyatspi.ROLE_TABLE, None)
    give_window_the_keys(app)
    table.queryComponent().grabFocus()
    wait_for("the table to take the focus", lambda: states(table).contains(pyatspi.STATE_FOCUSED), 10)
    return table, table.queryTable()


def check_header_sorts_and_moves_by_keys(app):
    # Tab from the rows reaches the header; the arrows go between columns,
    # Space sorts, Alt+Right moves the column; the sort state reads as the
    # column header's description.
    table, grid = focus_the_table(app)
    type_keys(app, "Tab")
    first = wait_for("a focused column header", lambda: focused_in(app), 10)
    type_keys(app, "Right")
    artist = wait_for("Artist to have the focus", lambda: (lambda f: f if f and f.name == "Sort by Artist" else None)(focused_in(app)), 10)
    if "Alt+Left" not in artist.description:
        raise CheckFailed(f"the column header does not say its keys: {artist.description!r}")
    type_keys(app, "space")
    wait_for("Artist to read Ascending", lambda: sort_state(artist) == "Ascending", 10)
    type_keys(app, "alt+Right")

    def header_names():
        return [grid.getColumnHeader(c).name for c in range(grid.nColumns)]

    wait_for("Artist to move right of Album", lambda: header_names()[1:3] == ["Sort by Album", "Sort by Artist"], 10)
    if sort_state(artist) != "Ascending":
        raise CheckFailed(f"the moved column reads {artist.description!r}")
    # Back as it was: Artist in its place, sorted by title.
    type_keys(app, "alt+Left", "Home", "space")
    wait_for("the layout and sort back", lambda: header_names()[1] == "Sort by Artist" and sort_state(first) == "Ascending", 10)


def check_row_reads_every_column_and_its_place(app):
    # The current row is its columns' texts in order, second of two songs
    # (the header row not counted), and it is what Shift+Tab back from the
    # header lands on.
    table, grid = focus_the_table(app)
    type_keys(app, "Home", "Down")
    row = wait_for("the second row to have the focus", lambda: (lambda r: r if r and r.getIndexInParent() == 1 else None)(focused_row(table)), 10)
    texts = [grid.getAccessibleAt(1, c).name for c in range(grid.nColumns)]
    said = ", ".join(text for text in texts if text and text != "\u2014")
    if row.name != said or "Alpha" not in row.name:
        raise CheckFailed(f"the row reads {row.name!r}, its cells {said!r}")
    if (row.getIndexInParent(), table.childCount, grid.nRows) != (1, 2, 2):
        raise CheckFailed(f"the row is {row.getIndexInParent() + 1} of {table.childCount} ({grid.nRows} songs)")
    log = EventLog("object:state-changed:focused", "object:state-changed:selected", "object:selection-changed")
    try:
        type_keys(app, "Up")
        log.wait("the row left to say it is no longer selected",
                 lambda: any(kind.endswith("selected") and not on and source.getRole() == pyatspi.ROLE_TABLE_ROW
                             for kind, source, name, on in log.events))
        log.wait("the table to say its selection changed",
                 lambda: any(kind == "object:selection-changed" and source.getRole() == pyatspi.ROLE_TABLE
                             for kind, source, name, on in log.events))
        type_keys(app, "Tab")
        wait_for("the header to have the focus", lambda: focused_in(app), 10)
        del log.events[:]
        type_keys(app, "shift+Tab")
        log.wait("Shift+Tab back to name the current song",
                 lambda: [name for kind, source, name, on in log.events if on and kind.endswith("focused")][-1:]
                 == [table.getChildAtIndex(0).name])
    finally:
        log.close()


def listen_as_a_screen_reader(seconds):
    """Runs the AT-SPI client's own main loop for `seconds`, as a screen reader
    runs it: while it runs, the client keeps what it read of each object until
    the object says it changed."""
    from gi.repository import GLib

    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()


def check_focus_after_a_resort_names_the_rows_song(app):
    # A screen reader keeps what it read of a row. After a re-sort each row
    # holds another song, and the focus event that brings the keys back to
    # the rows names the song its row shows now, as a fresh read does.
    table, grid = focus_the_table(app)
    type_keys(app, "Home")
    wait_for("the first row to have the focus", lambda: (lambda r: r if r and r.getIndexInParent() == 0 else None)(focused_row(table)), 10)
    read = [table.getChildAtIndex(i).name for i in range(table.childCount)]
    title = None
    log = EventLog("object:state-changed:focused")
    try:
        type_keys(app, "Tab")
        wait_for("a focused column header", lambda: focused_in(app), 10)
        type_keys(app, "Home")
        title = wait_for("Title to have the focus", lambda: (lambda f: f if f and f.name == "Sort by Title" else None)(focused_in(app)), 10)
        was = sort_state(title)
        type_keys(app, "space")
        wait_for("Title to flip its order", lambda: sort_state(title) != was, 10)
        del log.events[:]
        type_keys(app, "shift+Tab")
        # Heard as a screen reader hears it: inside the client's own loop,
        # where it answers from what it read before unless told otherwise.
        listen_as_a_screen_reader(2)
        said = [name for kind, source, name, on in log.events
                if on and source.getRole() == pyatspi.ROLE_TABLE_ROW][-1:]
        table.clear_cache()
        shown = wait_for("a focused row", lambda: focused_row(table), 10).name
        if said != [shown]:
            raise CheckFailed(f"the focus event said {said!r}, the row shows {shown!r} (read before: {read!r})")
    finally:
        log.close()
        # Back to Title ascending, as the other checks expect.
        if title is not None and sort_state(title) != "Ascending":
            type_keys(app, "Tab", "Home", "space", "shift+Tab")
