#!/usr/bin/python3
"""Keys and pointer motion in a GNOME Shell or mutter session, through
mutter's own remote-desktop interface on the session bus (the one a screen
sharing tool uses): what the tests of the Wayland path type and move there.

  mutter-input.py        (in the session, with its DBUS_SESSION_BUS_ADDRESS)

Reads commands from standard input, one a line, and answers each with "ok"
(or "error: ..."), after "ready" once the session has started:
  key CODE          a press and a release of the Linux key code CODE
  move DX DY        the pointer moved by DX, DY pixels
  button CODE       a press and a release of the Linux button code CODE
The remote-desktop session is mutter's as long as this process runs."""

import sys

from gi.repository import Gio, GLib

BUS = 'org.gnome.Mutter.RemoteDesktop'
PATH = '/org/gnome/Mutter/RemoteDesktop'
SESSION = 'org.gnome.Mutter.RemoteDesktop.Session'
KEY_LEFTSHIFT = 42


def call(bus, path, interface, method, arguments=None, reply=None):
    return bus.call_sync(BUS, path, interface, method, arguments, reply and GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 5000, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session = call(bus, PATH, BUS, 'CreateSession', None, '(o)').unpack()[0]
    call(bus, session, SESSION, 'Start')
    # mutter makes the session's keyboard and pointer on their first use:
    # a Shift and a move there and back make them now, so that clients
    # have bound them before the first command counts.
    for pressed in (True, False):
        call(bus, session, SESSION, 'NotifyKeyboardKeycode', GLib.Variant('(ub)', (KEY_LEFTSHIFT, pressed)))
    for step in (1.0, -1.0):
        call(bus, session, SESSION, 'NotifyPointerMotionRelative', GLib.Variant('(dd)', (step, 0.0)))
    print('ready', flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[:1] == ['key'] and len(words) == 2:
                for pressed in (True, False):
                    call(bus, session, SESSION, 'NotifyKeyboardKeycode', GLib.Variant('(ub)', (int(words[1]), pressed)))
            elif words[:1] == ['move'] and len(words) == 3:
                call(bus, session, SESSION, 'NotifyPointerMotionRelative',
                     GLib.Variant('(dd)', (float(words[1]), float(words[2]))))
            elif words[:1] == ['button'] and len(words) == 2:
                for pressed in (True, False):
                    call(bus, session, SESSION, 'NotifyPointerButton', GLib.Variant('(ib)', (int(words[1]), pressed)))
            else:
                raise ValueError(f'unknown command {line.strip()!r}')
            print('ok', flush=True)
        except (GLib.Error, ValueError) as error:
            print(f'error: {error}', flush=True)
    call(bus, session, SESSION, 'Stop')


if __name__ == '__main__':
    main()
