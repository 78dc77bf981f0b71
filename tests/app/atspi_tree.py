#!/usr/bin/python3
"""What a screen reader finds in a running program, read over AT-SPI.

    atspi_tree.py tree PID
        One line per object of the program's windows, indented two spaces a level:
            ROLE name="NAME"[ text="TEXT"][ rows=N][ checked][ focused][ disabled]
        `text` is the content of a label or text field that offers one over AT-SPI (Qt's
        labels speak through their name only, and a password field's content is never given
        out). A table's cells are left out: the line of the table says how many rows it has.
    atspi_tree.py extents PID ROLE NAME
        The screen rectangle "X Y WIDTH HEIGHT" of the first object with that role and name.

Exits with 1 when the program is not (yet) on the accessibility bus or the object is missing,
so a caller can poll. Needs the session's accessibility bus (at-spi2-core) and python3-gi with
gir1.2-atspi-2.0.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Roles whose text is read out as their content.
TEXT_ROLES = {"label", "text", "password text", "entry"}


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def text_of(accessible):
    if "Text" not in accessible.get_interfaces():
        return None
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def quoted(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def describe(accessible):
    role = accessible.get_role_name()
    line = role + " name=" + quoted(accessible.get_name() or "")
    if role in TEXT_ROLES:
        text = text_of(accessible)
        if text is not None:
            line += " text=" + quoted(text)
    if role == "table" and "Table" in accessible.get_interfaces():
        line += " rows=%d" % Atspi.Table.get_n_rows(accessible)
    states = accessible.get_state_set()
    if states.contains(Atspi.StateType.CHECKED):
        line += " checked"
    if states.contains(Atspi.StateType.FOCUSED):
        line += " focused"
    if not states.contains(Atspi.StateType.ENABLED):
        line += " disabled"
    return line


def walk(accessible, depth, visit):
    visit(accessible, depth)
    # A table's cells would be hundreds of objects for a list of many files.
    if accessible.get_role_name() == "table":
        return
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            walk(child, depth + 1, visit)


def print_tree(app):
    lines = []
    for index in range(app.get_child_count()):
        window = app.get_child_at_index(index)
        if window is not None:
            walk(window, 0, lambda node, depth: lines.append("  " * depth + describe(node)))
    if not lines:
        return 1
    print("\n".join(lines))
    return 0


def print_extents(app, role, name):
    found = []

    def visit(accessible, _depth):
        if not found and accessible.get_role_name() == role and accessible.get_name() == name:
            found.append(accessible)

    for index in range(app.get_child_count()):
        window = app.get_child_at_index(index)
        if window is not None:
            walk(window, 0, visit)
    if not found:
        return 1
    if "Component" not in found[0].get_interfaces():
        return 1
    rect = Atspi.Component.get_extents(found[0], Atspi.CoordType.SCREEN)
    print(rect.x, rect.y, rect.width, rect.height)
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "tree":
        command = lambda app: print_tree(app)
    elif len(argv) == 5 and argv[1] == "extents":
        command = lambda app: print_extents(app, argv[3], argv[4])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    app = application_of(int(argv[2]))
    if app is None:
        return 1
    try:
        return command(app)
    except GLib.Error as error:
        # The program changed or went away while it was being read.
        print("atspi_tree: " + error.message, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
