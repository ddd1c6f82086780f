"""A screen reader's part for the window bench: an AT-SPI client registered
for the events Orca listens to, reading each event's object (name, role,
states, description) as a reader does, through calls the program answers on
its main thread. Prints "listening" once registered, and at its end how many
events it read. Runs with Debian's Python, which holds pyatspi."""

import signal
import sys

import pyatspi

KINDS = [
    "focus:",
    "object:state-changed",
    "object:property-change",
    "object:children-changed",
    "object:active-descendant-changed",
    "object:selection-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:value-changed",
    "object:visible-data-changed",
    "window:",
]

read = 0


def heard(event):
    global read
    read += 1
    try:
        source = event.source
        source.name
        source.getRole()
        source.getState()
        source.description
    except Exception:  # an object that went while it was read
        pass


def stop(*_):
    print(f"listener read {read} events", flush=True)
    sys.exit(0)


signal.signal(signal.SIGTERM, stop)
pyatspi.Registry.registerEventListener(heard, *KINDS)
print("listening", flush=True)
try:
    pyatspi.Registry.start()
finally:
    stop()
