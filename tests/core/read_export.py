#!/usr/bin/python3
"""Reads an exported XLSX (openpyxl) or CSV (the csv module) and prints its cells as JSON.

xlsx: {"sheet", "freeze", "filter", "widths": [..], "rows": [[cell]]} where a cell is
      null, {"s": text}, {"n": number, "f": number format}, {"d": "yyyy-mm-dd", "f": format}
      or {"formula": text, "f": format}.
csv:  {"bom": bool, "rows": [[text]]} decoded as UTF-8 or Windows-1250 (argument 3).
"""
import csv
import io
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def xlsx(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if v is None:
                cells.append(None)
            elif c.data_type == "f":
                cells.append({"formula": v, "f": c.number_format})
            elif c.is_date:
                cells.append({"d": v.date().isoformat(), "f": c.number_format})
            elif isinstance(v, (int, float)):
                cells.append({"n": v, "f": c.number_format})
            else:
                cells.append({"s": v})
        rows.append(cells)
    widths = [sheet.column_dimensions[get_column_letter(i + 1)].width for i in range(sheet.max_column)]
    return {"sheet": sheet.title, "freeze": sheet.freeze_panes, "filter": sheet.auto_filter.ref,
            "widths": widths, "rows": rows}


def csvfile(path, encoding):
    data = open(path, "rb").read()
    bom = data.startswith(b"\xef\xbb\xbf")
    text = data[3:].decode("utf-8") if bom else data.decode(encoding)
    return {"bom": bom, "rows": list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))}


if __name__ == "__main__":
    path, kind = sys.argv[1], sys.argv[2]
    out = xlsx(path) if kind == "xlsx" else csvfile(path, sys.argv[3] if len(sys.argv) > 3 else "utf-8")
    json.dump(out, sys.stdout, ensure_ascii=False)
