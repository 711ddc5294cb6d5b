#!/usr/bin/env python3
"""A window to drag from, as a file manager's: a GTK 4 window titled "Drag source" whose whole area
can be dragged. It offers the files named on the command line as a file list, or with --text the
text that follows as a string. With --movable it offers a move besides a copy, as file managers do
(GTK takes Shift for the move), and prints how each drag ended: "ended: <action> delete=<bool>",
where delete=True is the target telling it to delete what was dragged.

Usage: drag_source.py [--movable] FILE...
   or: drag_source.py [--movable] --text TEXT
"""
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, Gio, GObject, Gtk  # noqa: E402


def provider_for(arguments):
    if arguments[0] == "--text":
        return Gdk.ContentProvider.new_for_value(GObject.Value(GObject.TYPE_STRING, arguments[1]))
    files = Gdk.FileList.new_from_list([Gio.File.new_for_path(path) for path in arguments])
    return Gdk.ContentProvider.new_for_value(GObject.Value(Gdk.FileList, files))


def main():
    arguments = sys.argv[1:]
    movable = arguments[:1] == ["--movable"]
    if movable:
        arguments = arguments[1:]
    provider = provider_for(arguments)
    application = Gtk.Application(flags=Gio.ApplicationFlags.NON_UNIQUE)

    def activate(app):
        window = Gtk.ApplicationWindow(application=app, title="Drag source")
        window.set_default_size(200, 150)
        label = Gtk.Label(label="Drag me")
        label.set_hexpand(True)
        label.set_vexpand(True)
        actions = Gdk.DragAction.COPY | (Gdk.DragAction.MOVE if movable else 0)
        source = Gtk.DragSource(actions=actions)
        source.connect("prepare", lambda *_: provider)
        source.connect(
            "drag-end",
            lambda _source, drag, delete: print(f"ended: {drag.get_selected_action()} delete={delete}", flush=True),
        )
        label.add_controller(source)
        window.set_child(label)
        window.present()

    application.connect("activate", activate)
    return application.run([sys.argv[0]])


if __name__ == "__main__":
    sys.exit(main())
