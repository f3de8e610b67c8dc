"""GPC bank statements for the flows: lines put together by field position (1-based), written in
Windows-1250 with CR LF as the banks write them."""


def _put(line, pos, text):
    line = line.ljust(pos - 1 + len(text))
    return line[:pos - 1] + text + line[pos - 1 + len(text):]


def header(account16, number3, ddmmyy):
    line = "074"
    for pos, text in ((4, account16), (20, "FIRMA S.R.O.".ljust(20)), (106, number3), (109, ddmmyy),
                      (115, "F" * 14)):
        line = _put(line, pos, text)
    return line


def item(vs10, amount12, name, ddmmyy, currency="203", kind="2"):
    """One item: the amount in haléře on 12 digits, kind "2" a credit."""
    line = "075"
    for pos, text in ((4, "0000001234567890"), (20, "0000000000987654"), (36, "0000000000042"),
                      (49, amount12), (61, kind), (62, vs10), (72, "00"), (74, "0800"), (78, "0308"),
                      (82, "0000000007"), (92, ddmmyy), (98, name.ljust(20)), (118, "00"), (120, currency),
                      (123, ddmmyy)):
        line = _put(line, pos, text)
    return line


def write(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1250"))
    return path
