"""Gives every Czech letter a key of its own on the test display, before the accessibility bus
starts.

The accessibility registry types a character that no key produces by remapping one reserved key
for each such character in turn; a program that reads the key press before it has read the new
mapping gets the previous character ("Nový" came out as "Nová"). With a key of its own for each
letter the registry presses an existing key and the mapping never changes while a flow types.

Each key carries a lower-case letter and its capital (typed with Shift), as the registry's legacy
Latin-1/Latin-2 keysyms: it looks those up. Only keys without any symbol are used.
"""

import ctypes
import ctypes.util
import sys

LETTERS = "áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽäöüÄÖÜ"


def legacy_keysym(ch):
    if ord(ch) < 0x100:
        return ord(ch)  # Latin-1 keysyms are the code points
    return 0x100 + ch.encode("iso8859_2")[0]  # Latin-2 keysyms: 0x100 + the ISO 8859-2 byte


def pairs():
    """(lower, upper) keysym pairs, one key each."""
    return [(legacy_keysym(c), legacy_keysym(c.upper())) for c in LETTERS if c.islower()]


def main():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        print("keymap: cannot open the display", file=sys.stderr)
        return 1
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    per = ctypes.c_int()
    syms = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
    present = set()
    free = []
    for k in range(count):
        row = [syms[k * per.value + i] for i in range(per.value)]
        present.update(s for s in row if s)
        if not any(row):
            free.append(low.value + k)
    x11.XFree(syms)

    wanted = [p for p in pairs() if p[0] not in present]
    if len(wanted) > len(free):
        print(f"keymap: {len(wanted)} letters but only {len(free)} free keys", file=sys.stderr)
        return 1
    for keycode, (lower, upper) in zip(free, wanted):
        row = (ctypes.c_ulong * 2)(lower, upper)
        x11.XChangeKeyboardMapping(display, keycode, 2, row, 1)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
