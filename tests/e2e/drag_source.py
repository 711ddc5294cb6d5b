#!/usr/bin/env python3
"""A window to drag from, as a file manager's: a GTK 4 window titled "Drag source" whose whole area
can be dragged. It offers the files named on the command line as files, or with --text the text
that follows as a string.

Usage: drag_source.py FILE...
   or: drag_source.py --text TEXT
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
    provider = provider_for(sys.argv[1:])
    application = Gtk.Application(flags=Gio.ApplicationFlags.NON_UNIQUE)

    def activate(app):
        window = Gtk.ApplicationWindow(application=app, title="Drag source")
        window.set_default_size(200, 150)
        label = Gtk.Label(label="Drag me")
        label.set_hexpand(True)
        label.set_vexpand(True)
        source = Gtk.DragSource(actions=Gdk.DragAction.COPY)
        source.connect("prepare", lambda *_: provider)
        label.add_controller(source)
        window.set_child(label)
        window.present()

    application.connect("activate", activate)
    return application.run([sys.argv[0]])


if __name__ == "__main__":
    sys.exit(main())
