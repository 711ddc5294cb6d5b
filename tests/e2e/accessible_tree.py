#!/usr/bin/python3
"""Prints what a desktop application shows, as its accessibility tree: one line per node, its depth,
role, name, text, states (focused, showing, checked, pressed, selected), its place on the screen
(x,y,width,height), its description and the names of the nodes it is labelled by, tab-separated.
Usage: accessible_tree.py APPLICATION-NAME
   or: accessible_tree.py --answer-ms PID
   or: accessible_tree.py --value APPLICATION-NAME NODE-NAME [NEW-VALUE]
The value form prints the Value interface of the first node of that name (current, minimum,
maximum, tab-separated, then its description), after setting it to NEW-VALUE when given.
   or: accessible_tree.py --name-changes APPLICATION-NAME SECONDS
The name-changes form reads the tree once, as a screen reader does, then prints "role<TAB>name" for
each name-change event the application sends, for that many seconds.
The second prints how many milliseconds the application of that process took to answer a first
question about itself and its window, which only a running main loop answers (up to a timeout of
two seconds)."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def text_of(node):
    try:
        text = node.get_text_iface()
        if text is not None:
            return text.get_text(0, text.get_character_count())
    except Exception:  # a node that goes away while it is read has no text
        return ""
    return ""


STATES = {
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.SHOWING: "showing",
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.PRESSED: "pressed",
    Atspi.StateType.SELECTED: "selected",
}


def states_of(node):
    try:
        states = node.get_state_set()
    except Exception:
        return ""
    return ",".join(word for state, word in STATES.items() if states.contains(state))


def place_of(node):
    try:
        box = node.get_extents(Atspi.CoordType.SCREEN)
        return f"{box.x},{box.y},{box.width},{box.height}"
    except Exception:
        return ""


def description_of(node):
    try:
        return (node.get_description() or "").replace("\n", " ").replace("\t", " ")
    except Exception:
        return ""


def labelled_by(node):
    """The names of the nodes a reader takes this one's name from, besides its own, "|"-separated."""
    try:
        names = []
        for relation in node.get_relation_set():
            if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
                continue
            for index in range(relation.get_n_targets()):
                target = relation.get_target(index)
                names.append((target.get_name() or target.get_role_name()) if target else "")
        return "|".join(names).replace("\t", " ")
    except Exception:
        return ""


def walk(node, depth, out):
    if node is None or depth > 40:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
    except Exception:
        return
    line = f"{depth}\t{role}\t{name}\t{text_of(node)}".replace("\n", " ")
    out.append(f"{line}\t{states_of(node)}\t{place_of(node)}\t{description_of(node)}\t{labelled_by(node)}")
    try:
        count = node.get_child_count()
    except Exception:
        return
    for index in range(count):
        try:
            walk(node.get_child_at_index(index), depth + 1, out)
        except Exception:
            continue


def answer_ms(pid):
    """The application is found by its process, which the bus knows: nothing is asked of it before
    the question that is timed, and this process has nothing of it cached."""
    Atspi.set_timeout(2000, 2000)
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_process_id() != pid:
            continue
        started = time.monotonic()
        try:
            application.get_name()
            window = application.get_child_at_index(0)
            if window is not None:
                window.get_extents(Atspi.CoordType.SCREEN)
        except Exception:  # timed out
            pass
        return round((time.monotonic() - started) * 1000)
    return -1


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.get_name() == name:
            return node
        count = node.get_child_count()
    except Exception:
        return None
    for index in range(count):
        try:
            found = find(node.get_child_at_index(index), name, depth + 1)
        except Exception:
            continue
        if found is not None:
            return found
    return None


def value(application_name, node_name, new_value):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application_name.lower() not in (application.get_name() or "").lower():
            continue
        node = find(application, node_name)
        if node is None:
            continue
        iface = node.get_value_iface()
        if iface is None:
            print("no value interface")
            return
        if new_value is not None:
            iface.set_current_value(float(new_value))
        print(f"{iface.get_current_value()}\t{iface.get_minimum_value()}\t{iface.get_maximum_value()}"
              f"\t{node.get_description() or ''}")
        return
    print("no such node")


def name_changes(application_name, seconds):
    from gi.repository import GLib

    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application_name.lower() in (application.get_name() or "").lower():
            walk(application, 0, [])

    def heard(event):
        try:
            print(f"{event.source.get_role_name()}\t{event.source.get_name() or ''}", flush=True)
        except Exception:  # the node went away
            pass

    listener = Atspi.EventListener.new(heard)
    listener.register("object:property-change:accessible-name")
    print("listening", flush=True)
    GLib.timeout_add_seconds(seconds, Atspi.event_quit)
    Atspi.event_main()


def main():
    words = " ".join(sys.argv[1:]).split()
    if len(sys.argv) == 4 and sys.argv[1] == "--name-changes":
        name_changes(sys.argv[2], int(sys.argv[3]))
        return
    if len(sys.argv) >= 4 and sys.argv[1] == "--value":
        value(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
        return
    if len(words) == 2 and words[0] == "--answer-ms":
        print(answer_ms(int(words[1])))
        return
    wanted = sys.argv[1] if len(sys.argv) > 1 else ""
    desktop = Atspi.get_desktop(0)
    out = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None:
            continue
        if wanted and wanted.lower() not in (application.get_name() or "").lower():
            continue
        walk(application, 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
