"""The player bar's on/off buttons and the queue panel as a screen reader and
the keyboard meet them: checks that window_atspi_test.py runs after its own,
with its helpers."""

import os
import subprocess
import time

import pyatspi

from atspi_support import (
    POLL,
    CheckFailed,
    EventLog,
    do_action,
    find,
    find_all,
    give_window_the_keys,
    program_display,
    program_home,
    states,
    type_keys,
    wait_for,
    wait_for_node,
    write_tone,
)

TOGGLE_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)


def find_control(app, name):
    """A showing button of any kind named `name` ("Repeat": in any of its modes)."""
    names = ("Repeat Off", "Repeat All", "Repeat One") if name == "Repeat" else (name,)
    for node in find_all(app):
        try:
            if node.getRole() in TOGGLE_ROLES and node.name in names:
                return node
        except Exception:
            continue
    return None


def tab_to_control(app, name, limit=80):
    target = wait_for(f"a control named {name!r}", lambda: find_control(app, name))
    for _ in range(limit):
        if states(target).contains(pyatspi.STATE_FOCUSED):
            return target
        type_keys(app, "Tab")
        time.sleep(3 * POLL)
    raise CheckFailed(f"Tab never reached {name!r}")


def is_on(node):
    said = states(node)
    return said.contains(pyatspi.STATE_CHECKED) or said.contains(pyatspi.STATE_PRESSED)


def playing_now(app):
    """The titles the player shows, as labels (the bar's and the panel's)."""
    return sorted(node.name for node in find_all(app, pyatspi.ROLE_LABEL) if node.name in ("Aria", "Bolero", "Coda"))


def start_aria(app):
    give_window_the_keys(app)
    do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Play Aria"), "Press")
    wait_for("Aria to play", lambda: "Aria" in playing_now(app), 10)


def check_arrows_on_focused_buttons_keep_the_song(app):
    # Bolero comes next, so a bare Right that reached the window would show.
    start_aria(app)
    # In the row's order, so each Tab is a short one: the arrows on a button
    # move the focus to its neighbour and back.
    for name in ("Shuffle", "Pause", "Repeat"):
        tab_to_control(app, name)
        for key in ("Left", "Right"):
            before = playing_now(app)
            type_keys(app, key)
            time.sleep(1.5)  # a song change would show by now
            if playing_now(app) != before:
                raise CheckFailed(f"{key} on the focused {name!r} changed the song: {before} -> {playing_now(app)}")


def check_space_toggles_are_heard(app):
    give_window_the_keys(app)
    for name in ("Shuffle", "Repeat"):
        button = tab_to_control(app, name)
        log = EventLog("object:state-changed:checked", "object:state-changed:pressed",
                       "object:property-change:accessible-name")
        try:
            for _ in range(3 if name == "Repeat" else 2):
                was, said = is_on(button), button.name
                type_keys(app, "space")
                if name == "Repeat":
                    log.wait(f"Repeat to name its next mode after {said!r}", lambda: button.name != said)
                if name == "Shuffle" or said == "Repeat Off" or button.name == "Repeat Off":
                    log.wait(f"{name} to turn {'off' if was else 'on'}", lambda: is_on(button) != was)
            log.pump(0.5)
        finally:
            log.close()
        kinds = {kind for kind, source, *_ in log.events if source == button}
        if not kinds & {"object:state-changed:checked", "object:state-changed:pressed"}:
            raise CheckFailed(f"{name} sent no state-change event, only {sorted(kinds)}")
        if name == "Repeat" and "object:property-change:accessible-name" not in kinds:
            raise CheckFailed("Repeat's mode changes sent no name change")


def check_space_on_mute_says_its_new_name(app):
    # A screen reader speaks the name a name change carries: Qt's own event
    # carries none, and Space on Mute was heard as nothing but "space".
    if find_control(app, "Mute") is None:  # the bar shows it with a song
        start_aria(app)
    give_window_the_keys(app)
    button = tab_to_control(app, "Mute")
    log = EventLog("object:property-change:accessible-name")
    try:
        for now in ("Unmute", "Mute"):
            type_keys(app, "space")
            log.wait(f"Mute to be renamed {now!r}, the new name told",
                     lambda: any(source == button and data == now for _, source, data in log.carried))
    finally:
        log.close()


def queue_items(queue):
    return [queue.getChildAtIndex(i) for i in range(queue.childCount)]


def import_third_song(app):
    """Coda, through the folder chooser by keys: the queue then has two songs
    to come after Aria. An earlier check may have brought a Coda in already."""
    if find(app, pyatspi.ROLE_PUSH_BUTTON, "Play Coda", False):
        return
    with open(f"/proc/{app.get_process_id()}/environ", "rb") as environ:
        home = dict(entry.split(b"=", 1) for entry in environ.read().split(b"\0") if b"=" in entry)[b"HOME"].decode()
    folder = os.path.join(home, "More")
    os.makedirs(folder, exist_ok=True)
    write_tone(os.path.join(folder, "Coda.wav"), 40)
    give_window_the_keys(app)
    type_keys(app, "ctrl+o")
    time.sleep(2)
    subprocess.run(["xdotool", "type", "--delay", "40", folder],
                   env=dict(os.environ, DISPLAY=program_display(app)), check=True)
    time.sleep(1)
    type_keys(app, "Return")
    wait_for("Coda in the library", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Play Coda", False), 30)


def open_queue(app):
    if find(app, pyatspi.ROLE_LIST, "Queue") is None:
        do_action(wait_for("the queue button", lambda: find_control(app, "Playback queue")), "Press")
    return wait_for_node(app, pyatspi.ROLE_LIST, "Queue")


def check_queue_counts_songs_and_moves_by_keys(app):
    import_third_song(app)
    start_aria(app)
    queue = open_queue(app)
    # What a screen reader counts as the list's items: its songs alone.
    items = queue_items(queue)
    songs = [item for item in items if item.name.split(",")[0].replace("Now playing: ", "") in ("Aria", "Bolero", "Coda")]
    if len(songs) != len(items):
        raise CheckFailed(f"the queue lists {len(items)} items for {len(songs)} songs: {[i.name for i in items]}")

    def upcoming():
        return [item.name.split(",")[0] for item in queue_items(queue)[1:3]]

    first = upcoming()
    if sorted(first) != ["Bolero", "Coda"]:
        raise CheckFailed(f"the queue starts {[i.name for i in queue_items(queue)]}")
    give_window_the_keys(app)
    queue.queryComponent().grabFocus()
    wait_for("the queue to take the focus", lambda: states(queue).contains(pyatspi.STATE_FOCUSED), 10)
    type_keys(app, "Home", "Down", "Down")
    wait_for("the second song to come to be the focused row",
             lambda: states(queue_items(queue)[2]).contains(pyatspi.STATE_FOCUSED), 10)
    # The row object a screen reader read: after the move it either names
    # the same song still or is no longer the list's row there.
    read = queue_items(queue)[2]
    read_name = read.name
    type_keys(app, "alt+Up")
    wait_for(f"Alt+Up to move {first[1]} before {first[0]}", lambda: upcoming() == first[::-1], 10)
    now = queue_items(queue)[2]
    if now == read and now.name != read_name:
        raise CheckFailed(f"the row read as {read_name!r} is the same object, now {now.name!r}")
    type_keys(app, "alt+Down")
    wait_for(f"Alt+Down to move {first[1]} back", lambda: upcoming() == first, 10)
    # A song change leaves the keys on the song they were on.
    type_keys(app, "Up")
    wait_for(f"the keys on {first[0]}",
             lambda: states(queue_items(queue)[1]).contains(pyatspi.STATE_FOCUSED), 10)
    type_keys(app, "ctrl+Right")
    wait_for(f"{first[0]} to play, the keys still on it",
             lambda: queue_items(queue)[0].name.startswith(f"Now playing: {first[0]}")
             and states(queue_items(queue)[0]).contains(pyatspi.STATE_FOCUSED), 10)
    type_keys(app, "Down")
    wait_for(f"Down to go on to {first[1]}",
             lambda: states(queue_items(queue)[1]).contains(pyatspi.STATE_FOCUSED)
             and queue_items(queue)[1].name.startswith(first[1]), 10)
    type_keys(app, "Escape")


def check_player_issue_is_announced(app):
    # A song that cannot be played: the bar's banner shows as a notification,
    # which a screen reader speaks with its labels' text, the focus unmoved.
    with open(os.path.join(program_home(app), "Music", "Bolero.wav"), "wb") as song:
        song.write(b"not a sound at all" * 64)
    log = EventLog("object:state-changed:showing")
    try:
        do_action(wait_for_node(app, pyatspi.ROLE_PUSH_BUTTON, "Play Bolero"), "Press")

        def notice_heard():
            for kind, source, _, shown in log.events:
                if shown and source.getRole() == pyatspi.ROLE_NOTIFICATION:
                    said = [node.name for node in find_all(source, pyatspi.ROLE_LABEL)]
                    if any("Bolero.wav" in text for text in said):
                        return said
            return None

        log.wait("the player's issue to show as a notification naming the song", notice_heard, 15)
    finally:
        log.close()


PLAYER_CHECKS = [
    check_arrows_on_focused_buttons_keep_the_song,
    check_space_toggles_are_heard,
    check_space_on_mute_says_its_new_name,
    check_queue_counts_songs_and_moves_by_keys,
    check_player_issue_is_announced,
]
