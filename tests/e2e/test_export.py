"""The order list taken into a spreadsheet as a user does it: a filter set from the context menu,
Ctrl+E into an XLSX file and the context menu's "Export do CSV…" into a CSV file, both read back
(openpyxl, the csv module) and compared with the database."""

import csv
import datetime
import os
import re
import unittest
from decimal import Decimal

import openpyxl

import driver
from harness import E2ETestCase

NUMBER = "číslo"
CARRIER = "dopravce"


class ExportFlows(E2ETestCase):
    def save_as(self, caption, path):
        dialog = self.app.window(caption)
        dialog.find("text", re.compile(r"^(Název souboru|File name):?$")).type(path, enter=True)
        driver.wait_until(lambda: os.path.exists(path), f"the file {path}")

    def test_filtered_order_list_to_xlsx_and_csv(self):
        window = self.open_main_window()
        grid = window.find("table", "objednávky")
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])
        menu = table.cell_node(table.row_where(NUMBER, "2"), CARRIER).context_menu("třídění a filtr")
        menu.find("menu item", "Filtr").click()
        menu.find("menu item", re.compile(r"^\s*dopravce\s+<>\s+Dopravce Šťastný$")).click()
        table = driver.wait_column(grid, NUMBER, ["3", "1"])
        titles = [t.strip() for t in table.columns()]
        expected = self.db.sql(
            "SELECT CISOBJ, DATUM, D_ADRESA, NC, ZISK, P_ADRESA FROM obj "
            "WHERE rok = 2025 AND D_ADRESA <> 'Dopravce Šťastný' ORDER BY id DESC")
        self.assertEqual(len(expected), 2)
        folder = self.temp_folder()

        # Ctrl+E on the grid: the save dialog, an XLSX file of the listed orders.
        table.cell_node(0, CARRIER).click()
        driver.key_combo(driver._CTRL_KEYCODE, "e")
        xlsx = os.path.join(folder, "zakazky.xlsx")
        self.save_as("Export do Excelu", xlsx)
        sheet = openpyxl.load_workbook(xlsx).worksheets[0]
        rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual(list(rows[0]), titles)
        col = {t: i for i, t in enumerate(titles)}
        self.assertEqual(len(rows), 1 + len(expected) + 1)  # titles, orders, sums
        for got, want in zip(rows[1:], expected):
            cisobj, datum, carrier, nc, zisk, payer = want
            self.assertEqual(got[col[NUMBER]], cisobj)
            self.assertEqual(got[col["datum"]], datetime.datetime.fromisoformat(datum))
            self.assertEqual(got[col[CARRIER]], carrier)
            self.assertEqual(Decimal(str(got[col["NC"]])), Decimal(nc))
            self.assertEqual(Decimal(str(got[col["ZISK"]])), Decimal(zisk))
            self.assertEqual(got[col["plátce"]], payer)
        zisk_letter = openpyxl.utils.get_column_letter(col["ZISK"] + 1)
        self.assertEqual(rows[-1][col["ZISK"]], f"=SUM({zisk_letter}2:{zisk_letter}3)")
        self.assertEqual(sheet.freeze_panes, "A2")

        # The context menu's "Export do CSV…": UTF-8 with BOM, ";" and decimal comma.
        menu = grid.table().cell_node(0, CARRIER).context_menu()
        menu.find("menu item", "Export do CSV…").click()
        path = os.path.join(folder, "zakazky.csv")
        self.save_as("Export do CSV", path)
        data = open(path, "rb").read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        lines = list(csv.reader(data[3:].decode("utf-8").splitlines(), delimiter=";"))
        self.assertEqual(lines[0], titles)
        for got, want in zip(lines[1:], expected):
            cisobj, datum, carrier, nc, zisk, payer = want
            day = datetime.date.fromisoformat(datum)
            self.assertEqual(got[col["datum"]], f"{day.day}.{day.month}.{day.year}")
            self.assertEqual(got[col["ZISK"]], zisk.replace(".", ","))
            self.assertEqual(got[col[CARRIER]], carrier)
        self.assertEqual(len(lines), 1 + len(expected))
        self.assertEqual(self.app.boxes(), [])
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
