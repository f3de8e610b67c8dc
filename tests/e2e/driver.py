"""Drives running programs through the desktop accessibility bus (AT-SPI), as a user does.

Controls are found by role and accessible name (the visible caption, or for an edit field the text
of its label); they are clicked with the mouse and typed into with the keyboard. Every wait polls
with a time-out; nothing sleeps for a fixed time.
"""

import os
import re
import subprocess
import time

import pyatspi
from gi.repository import Atspi, GLib

import keymap

# Seconds a find or wait gives the program before it fails.
TIMEOUT = float(os.environ.get("E2E_TIMEOUT", "30"))
POLL = 0.05

# Roles whose children are not walked unless one of these roles is searched: a table has a node
# per cell, and walking them for every button lookup is slow.
_CELL_ROLES = {"table cell", "table column header", "table row header"}

_CTRL_KEYCODE = 37  # Control_L in the keyboard map Xvfb starts with


class E2EError(AssertionError):
    """A wait that ran out, or a control that is not there."""


class NodeGone(RuntimeError):
    """A node that went away while it was read (a wait tries again)."""


def plain(text):
    """Text as read aloud: non-breaking spaces (Czech thousands separator) are spaces."""
    return (text or "").replace("\u00a0", " ").replace("\u202f", " ")


def wait_until(condition, what, timeout=None):
    """Polls condition() until it returns a true value and returns that value."""
    deadline = time.monotonic() + (TIMEOUT if timeout is None else timeout)
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except (GLib.Error, RuntimeError) as e:  # a node that went away while being read
            last_error = e
        if time.monotonic() > deadline:
            extra = f" (last error: {last_error})" if last_error else ""
            raise E2EError(f"time-out waiting for {what}{extra}")
        time.sleep(POLL)


def _name_matches(pattern, name):
    if pattern is None:
        return True
    name = plain(name)
    if isinstance(pattern, re.Pattern):
        return pattern.search(name) is not None
    if callable(pattern):
        return bool(pattern(name))
    return name.strip() == plain(pattern).strip()


def _describe(role, name):
    if name is None:
        return f"[{role}]"
    if isinstance(name, re.Pattern):
        return f"[{role}] /{name.pattern}/"
    return f"[{role}] {name!r}"


class Node:
    """One accessible object of a program: a window, a control, a cell."""

    def __init__(self, acc):
        self.acc = acc

    def __repr__(self):
        try:
            return f"<{self.role} {self.name!r}>"
        except Exception:  # noqa: BLE001 - a node that went away
            return "<gone>"

    def __eq__(self, other):
        return isinstance(other, Node) and self.acc == other.acc

    # --- what the node is ---------------------------------------------------------------------
    @property
    def role(self):
        return self.acc.getRoleName()

    @property
    def name(self):
        return plain(self.acc.name)

    @property
    def text(self):
        """The text of an edit field or label (the accessible name where there is no text)."""
        try:
            t = self.acc.queryText()
            return plain(t.getText(0, -1))
        except NotImplementedError:
            return self.name

    def _state(self, state):
        return self.acc.getState().contains(state)

    @property
    def showing(self):
        return self._state(pyatspi.STATE_SHOWING)

    @property
    def enabled(self):
        return self._state(pyatspi.STATE_ENABLED)

    @property
    def checked(self):
        return self._state(pyatspi.STATE_CHECKED)

    @property
    def focused(self):
        return self._state(pyatspi.STATE_FOCUSED)

    @property
    def selected(self):
        return self._state(pyatspi.STATE_SELECTED)

    def children(self):
        out = []
        for i in range(self.acc.childCount):
            c = self.acc.getChildAtIndex(i)
            if c is not None:
                out.append(Node(c))
        return out

    # --- finding ------------------------------------------------------------------------------
    def find_all(self, role=None, name=None, showing_only=False):
        """Every descendant with the role and name (exact text, compiled regex or predicate), in
        tree order."""
        walk_cells = role in _CELL_ROLES
        found = []
        stack = [self.acc.getChildAtIndex(i) for i in range(self.acc.childCount - 1, -1, -1)]
        while stack:
            acc = stack.pop()
            if acc is None:
                continue
            r = acc.getRoleName()
            if (role is None or r == role) and _name_matches(name, acc.name):
                if not showing_only or acc.getState().contains(pyatspi.STATE_SHOWING):
                    found.append(Node(acc))
            if r == "table" and not walk_cells:
                continue
            stack.extend(acc.getChildAtIndex(i) for i in range(acc.childCount - 1, -1, -1))
        return found

    def find(self, role, name=None, timeout=None, showing=True, index=0):
        """Waits for a descendant with the role and name; the index-th in tree order if several."""

        def look():
            nodes = self.find_all(role, name, showing_only=showing)
            return nodes[index] if len(nodes) > index else None

        return wait_until(look, f"{_describe(role, name)} in {self!r}", timeout)

    def has(self, role, name=None):
        return bool(self.find_all(role, name, showing_only=True))

    def wait_gone(self, role, name=None, timeout=None):
        wait_until(lambda: not self.has(role, name), f"{_describe(role, name)} to go", timeout)

    def wait_name(self, name, timeout=None):
        """Waits until this node's name matches (exact text, regex or predicate)."""
        wait_until(lambda: _name_matches(name, self.acc.name), f"{self!r} to be named {name!r}", timeout)
        return self

    # --- acting -------------------------------------------------------------------------------
    def extents(self):
        e = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def center(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def settled(self):
        """Waits until the control is shown, enabled and has stayed where it is for a tenth of a
        second: a window that has just opened is still being placed, and a click there would go
        astray."""
        seen = {}

        def still():
            if not (self.showing and self.enabled):
                return False
            now = self.extents()
            if now != seen.get("extents"):
                seen.update(extents=now, since=time.monotonic())
                return False
            return now[2] > 0 and now[3] > 0 and time.monotonic() - seen["since"] >= 0.1

        wait_until(still, f"{self!r} to be shown, enabled and in place")
        return self

    def click(self, double=False, ctrl=False):
        """A mouse click in the middle of the control, once it is settled; with Ctrl held when asked
        (adds a grid's row to the selection)."""
        x, y = self.settled().center()
        if ctrl:
            pyatspi.Registry.generateKeyboardEvent(_CTRL_KEYCODE, None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B1D if double else pyatspi.MOUSE_B1C)
        if ctrl:
            pyatspi.Registry.generateKeyboardEvent(_CTRL_KEYCODE, None, pyatspi.KEY_RELEASE)
        return self

    def context_menu(self, name=None):
        """A right-button click in the middle of the control, once it is settled; returns the popup
        menu it opens."""
        x, y = self.settled().center()
        watch_popups()
        pyatspi.Registry.generateMouseEvent(x, y, "b3c")
        return popup(name)

    def click_at(self, fx, fy):
        """A mouse click at a point given as fractions of the control's width and height, e.g. into
        an empty part of a window to give it the keyboard."""
        x, y, w, h = self.settled().extents()
        pyatspi.Registry.generateMouseEvent(x + int(w * fx), y + int(h * fy), pyatspi.MOUSE_B1C)
        return self

    def type(self, text, replace=True, enter=False):
        """Clicks into the field, selects its text (Ctrl+A) when replacing, and types. Letters
        beyond ASCII must have a key of their own (keymap.py); others are refused rather than
        typed as whatever the registry's spare key last held."""
        self.click()
        wait_until(lambda: self.focused, f"{self!r} to take the keyboard focus")
        type_keys(text, replace=replace, enter=enter)
        return self

    def set_text(self, text):
        """Replaces the field's text through the accessibility bus, as assistive input does. For
        date edits: typed keys land in whichever date section the cursor is in."""
        self.settled().acc.queryEditableText().setTextContents(text)
        return self

    def set_value(self, value):
        """Sets a spin box or slider through its value, without the keyboard."""
        self.acc.queryValue().currentValue = float(value)

    def table(self):
        return Table(self)


_popups = {"shown": []}


def _popup_shown(event):
    try:
        if event.detail1 and event.source.getRoleName() in ("popup menu", "menu"):
            _popups["shown"].append(event.source)
    except GLib.Error:  # shown and gone again before the event was read
        pass


# Registered before any program starts: a program sends only the events it knows to be listened
# to, and it may learn of a later listener only after the popup has opened.
pyatspi.Registry.registerEventListener(_popup_shown, "object:state-changed:showing")


def watch_popups():
    """Forgets the popup menus opened so far (see popup()); call it before the click that opens
    one. A context menu of a grid is a popup that no window of the tree holds."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass
    _popups["shown"].clear()


def popup(name=None, timeout=None):
    """Waits for a popup menu opened since watch_popups(), the newest with the name, still shown."""

    def newest():
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        for acc in reversed(_popups.get("shown", [])):
            node = Node(acc)
            if _name_matches(name, acc.name) and _alive(node):
                return node
        return None

    return wait_until(newest, f"a popup menu {_describe('popup menu', name)}", timeout)


_KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "BackSpace": 0xFF08, "Delete": 0xFFFF,
            "Home": 0xFF50, "End": 0xFF57, "F5": 0xFFC2, "Down": 0xFF54, "Up": 0xFF52}


def press_key(keysym_name):
    """Presses and releases one key named in _KEYSYMS ("Return", "Escape", "Tab", "Home", ...)."""
    pyatspi.Registry.generateKeyboardEvent(_KEYSYMS[keysym_name], None, pyatspi.KEY_SYM)


def type_keys(text, replace=False, enter=False):
    """Types into whatever has the keyboard focus (e.g. the editor a grid opened on a cell):
    Ctrl+A first when replacing, Return after when asked."""
    untypable = sorted({c for c in text or "" if ord(c) > 0x7E and c not in keymap.LETTERS})
    if untypable:
        raise E2EError(f"no key types {''.join(untypable)!r} (add it to keymap.LETTERS, or use set_text)")
    if replace:
        key_combo(_CTRL_KEYCODE, "a")
    if text:
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    if enter:
        press_key("Return")


def key_combo(modifier_keycode, key):
    pyatspi.Registry.generateKeyboardEvent(modifier_keycode, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(ord(key), None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(modifier_keycode, None, pyatspi.KEY_RELEASE)


class Table:
    """A grid: column titles from its header, cell texts by row and column."""

    def __init__(self, node):
        self.node = node
        self._t = node.acc.queryTable()

    @property
    def row_count(self):
        return self._t.nRows

    @property
    def column_count(self):
        return self._t.nColumns

    def columns(self):
        out = []
        for c in range(self._t.nColumns):
            h = self._t.getColumnHeader(c)
            out.append(plain(h.name).strip() if h is not None else "")
        return out

    def column_index(self, column):
        if isinstance(column, int):
            return column
        cols = self.columns()
        wanted = plain(column).strip()
        if wanted not in cols:
            raise E2EError(f"no column {column!r} in {cols}")
        return cols.index(wanted)

    def _cell(self, row, column):
        acc = self._t.getAccessibleAt(row, column)
        if acc is None:  # the grid changed while it was read; a wait reads it again
            raise NodeGone(f"cell {row}, {column} of {self.node!r} is gone")
        return acc

    def cell_node(self, row, column):
        return Node(self._cell(row, self.column_index(column)))

    def cell(self, row, column):
        return self.cell_node(row, column).name

    def column(self, column):
        c = self.column_index(column)
        return [plain(self._cell(r, c).name) for r in range(self._t.nRows)]

    def rows(self, columns=None):
        idx = [self.column_index(c) for c in columns] if columns else range(self._t.nColumns)
        return [[plain(self._cell(r, c).name) for c in idx] for r in range(self._t.nRows)]

    def row_where(self, column, value):
        values = self.column(column)
        if value not in values:
            raise E2EError(f"no row with {column!r} = {value!r} in {values}")
        return values.index(value)

    def selected_rows(self):
        """The rows selected (marked), in order."""
        return sorted(self._t.getSelectedRows())

    def current_row(self):
        """The row whose cells are selected (the list's current row), or -1."""
        rows = self._t.getSelectedRows()
        if rows:
            return rows[0]
        for r in range(self._t.nRows):
            if self._t.isRowSelected(r):
                return r
        return -1

    def click_row(self, row, column=0):
        self.cell_node(row, column).click()
        wait_until(lambda: self.current_row() == row, f"row {row} to become the current row")


def wait_column(table_node, column, expected, timeout=None):
    """Waits until a grid's column holds exactly the expected texts, and returns the Table."""
    holder = {}

    def check():
        t = Table(table_node)
        try:
            holder["last"] = t.column(column)
        except E2EError as e:  # the grid has no such column (yet)
            holder["last"] = str(e)
            return None
        return t if holder["last"] == list(expected) else None

    try:
        return wait_until(check, f"column {column!r} to read {list(expected)}", timeout)
    except E2EError as e:
        raise E2EError(f"{e}; it reads {holder.get('last')}") from None


class MessageBox:
    """A message box of a program: its caption, its text and its buttons."""

    def __init__(self, node):
        self.node = node

    @property
    def title(self):
        return self.node.name

    @property
    def text(self):
        return "\n".join(n.name for n in self.node.find_all("label") if n.name)

    @property
    def buttons(self):
        return [n.name for n in self.node.find_all("push button")]

    def answer(self, button):
        """Clicks the button and waits until the box has closed."""
        self.node.find("push button", button).click()
        wait_until(lambda: not _alive(self.node), f"the box {self.title!r} to close")


def _alive(node):
    try:
        return node.showing
    except Exception:  # noqa: BLE001 - the box object is gone
        return False


class App:
    """One running program as the accessibility bus sees it (found by process id)."""

    def __init__(self, process, name):
        self.process = process
        self.name = name
        self.node = wait_until(self._find, f"program {name} (pid {process.pid}) on the accessibility bus")

    def _find(self):
        if self.process.poll() is not None:
            raise E2EError(f"{self.name} ended with code {self.process.returncode} before its window appeared")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.get_process_id() == self.process.pid:
                # Read every property anew: names and children change as the program works.
                a.set_cache_mask(Atspi.Cache.NONE)
                return Node(a)
        return None

    def windows(self):
        return [n for n in self.node.children() if n.showing]

    def window(self, name=None, role=None, timeout=None):
        """Waits for a shown top-level window of the program."""

        def look():
            for w in self.windows():
                if (role is None or w.role == role) and _name_matches(name, w.acc.name):
                    return w
            return None

        return wait_until(look, f"window {_describe(role or 'window', name)} of {self.name}", timeout)

    def boxes(self):
        """The message boxes shown now (alerts, or dialogs holding only labels and buttons)."""
        return [MessageBox(w) for w in self.windows()
                if w.role == "alert" or (w.role == "dialog" and _looks_like_box(w))]

    def message_box(self, title=None, timeout=None):
        """Waits for a message box (an alert, or a dialog holding only labels and buttons)."""

        def look():
            for box in self.boxes():
                if _name_matches(title, box.node.acc.name):
                    return box
            return None

        return wait_until(look, f"a message box {title!r} of {self.name}" if title else "a message box", timeout)

    def menu(self, *path):
        """Clicks through the menu bar: menu("Konec", "Opravdu"). Each item is waited for until
        it is shown, that is until the menu above it has opened."""
        for label in path:
            self.node.find("menu item", label).click()
        return self

    def wait_exit(self, timeout=None):
        """Waits for the program to end and returns its exit code."""
        wait_until(lambda: self.process.poll() is not None, f"{self.name} to end", timeout)
        return self.process.returncode

    @property
    def running(self):
        return self.process.poll() is None

    def child_processes(self, name=None):
        """Process ids of the program's running children (optionally of one program file name)."""
        out = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2:].split()
            if fields[0] != "Z" and int(fields[1]) == self.process.pid and (name is None or comm == name):
                out.append(int(entry))
        return out


def _looks_like_box(window):
    kinds = {n.role for n in window.find_all()}
    return kinds <= {"label", "push button", "panel", "filler", "image", "icon"}


_CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box", "spin button", "text",
                  "password text", "table", "tree table", "list", "tree", "menu item", "page tab", "slider",
                  "link"}


def unnamed_controls(node):
    """The shown controls below a window that have no accessible name (menu items also while their
    menu is closed), as "[role] at x,y" texts; grids' cells are not walked."""
    out = []

    def walk(acc, in_menu):
        for i in range(acc.childCount):
            c = acc.getChildAtIndex(i)
            if c is None:
                continue
            role = c.getRoleName()
            menu = in_menu or role in ("menu bar", "popup menu", "menu")
            if not menu and not c.getState().contains(pyatspi.STATE_SHOWING):
                continue
            if role in _CONTROL_ROLES and not plain(c.name).strip():
                x, y, _, _ = Node(c).extents()
                out.append(f"[{role}] at {x},{y}")
            if role not in ("table", "tree table", "list", "tree"):
                walk(c, menu)

    walk(node.acc, False)
    return out


def dump_tree(path):
    """Writes the accessible tree of every program on the bus into a text file."""
    lines = []

    def walk(acc, depth):
        try:
            role, name = acc.getRoleName(), plain(acc.name)
            states = acc.getState()
            flags = "".join(
                f for f, s in (("S", pyatspi.STATE_SHOWING), ("E", pyatspi.STATE_ENABLED),
                               ("F", pyatspi.STATE_FOCUSED), ("C", pyatspi.STATE_CHECKED))
                if states.contains(s))
            lines.append(f"{'  ' * depth}[{role}] {name!r} {flags}")
            n = acc.childCount
        except Exception as e:  # noqa: BLE001 - write what can be read
            lines.append(f"{'  ' * depth}<unreadable: {e}>")
            return
        if depth > 25:
            return
        limit = 60 if role == "table" else n
        for i in range(min(n, limit)):
            c = acc.getChildAtIndex(i)
            if c is not None:
                walk(c, depth + 1)
        if n > limit:
            lines.append(f"{'  ' * (depth + 1)}... {n - limit} more")

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None:
            lines.append(f"pid {a.get_process_id()}:")
            walk(a, 0)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def screenshot(path):
    """Saves the whole screen as a PNG (imagemagick) or else as an xwd dump; returns the file
    written, or None."""
    display = os.environ.get("DISPLAY", "")
    attempts = ((["import", "-display", display, "-window", "root", path], path),
                (["sh", "-c", 'xwd -root -silent -display "$0" > "$1"', display, path + ".xwd"], path + ".xwd"))
    for cmd, written in attempts:
        try:
            if subprocess.run(cmd, timeout=30, capture_output=True).returncode == 0:
                return written
        except (OSError, subprocess.TimeoutExpired):
            continue
    return None


def wait_for_file(path, timeout=None, complete=None):
    """Waits until the file exists, is not empty, and (when given) complete(path) holds."""

    def ready():
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            return False
        return complete(path) if complete else True

    wait_until(ready, f"file {path}", timeout)
    return path


def pdf_complete(path):
    with open(path, "rb") as f:
        f.seek(max(0, os.path.getsize(path) - 1024))
        return b"%%EOF" in f.read()


def pdf_text(path):
    """The text of a PDF as pdftotext lays it out (non-breaking spaces as spaces)."""
    out = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", path, "-"], capture_output=True, check=True,
                         timeout=60)
    return plain(out.stdout.decode("utf-8"))
