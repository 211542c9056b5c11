#!/usr/bin/python3
"""Walks the accessibility tree of a running program over AT-SPI, as a
screen reader sees it, and prints one line per shown object:

    <depth> <role> | <name> | text=<Text interface's text> | value=<Value>

Text and Value are printed only where the object offers those interfaces.
Usage: atspi-walk.py [--all] <application name> [seconds to wait for it]
(--all: hidden objects too).
The accessibility bus is the one the session bus names (org.a11y.Bus)."""

import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
VALUE = "org.a11y.atspi.Value"
PROPERTIES = "org.freedesktop.DBus.Properties"
STATE_SHOWING = 25  # ATSPI_STATE_SHOWING


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(str(address))


def node(bus, ref):
    return bus.get_object(str(ref[0]), str(ref[1]), introspect=False)


def prop(obj, interface, name):
    return obj.Get(interface, name, dbus_interface=PROPERTIES)


def showing(obj):
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    bits = 0
    for i, word in enumerate(states):
        bits |= int(word) << (32 * i)
    return bool(bits & (1 << STATE_SHOWING))


def describe(obj):
    role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
    name = str(prop(obj, ACCESSIBLE, "Name"))
    interfaces = [str(i) for i in obj.GetInterfaces(dbus_interface=ACCESSIBLE)]
    line = f"{role} | {name}"
    if TEXT in interfaces:
        line += " | text=" + str(obj.GetText(0, -1, dbus_interface=TEXT))
    if VALUE in interfaces:
        line += " | value=" + str(float(prop(obj, VALUE, "CurrentValue")))
    return line


def walk(bus, ref, depth, out, every, limit=20000):
    if len(out) >= limit:
        return
    obj = node(bus, ref)
    try:
        if depth > 0 and not every and not showing(obj):
            return
        out.append(f"{depth} {describe(obj)}")
        children = obj.GetChildren(dbus_interface=ACCESSIBLE)
    except dbus.exceptions.DBusException:
        return
    for child in children:
        walk(bus, child, depth + 1, out, every, limit)


def find_application(bus, wanted, seconds):
    root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    end = time.time() + seconds
    while True:
        try:
            for app in node(bus, root).GetChildren(dbus_interface=ACCESSIBLE):
                if str(prop(node(bus, app), ACCESSIBLE, "Name")) == wanted:
                    return app
        except dbus.exceptions.DBusException:
            pass
        if time.time() > end:
            return None
        time.sleep(0.2)


def main():
    args = sys.argv[1:]
    every = bool(args) and args[0] == "--all"
    if every:
        args = args[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    bus = a11y_bus()
    app = find_application(bus, args[0], float(args[1]) if len(args) > 1 else 20)
    if app is None:
        print(f"atspi-walk: no application \"{args[0]}\" on the accessibility bus", file=sys.stderr)
        return 1
    out = []
    walk(bus, app, 0, out, every)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
