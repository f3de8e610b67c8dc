"""The main window as a user meets it: the order list of a year with its sums, one month of it, the
refresh after another workstation's change, the print of the list and the end of the program."""

import re
import unittest

import driver
from harness import MAIN_WINDOW, E2ETestCase

NUMBER = "číslo"
CARRIER = "dopravce"


class OrderListFlows(E2ETestCase):
    def sums(self, window):
        profit = window.find("push button", re.compile(r"CZK$")).name
        commission = window.find("label", re.compile(r"^Provize: ")).name
        return profit, commission

    def wait_sums(self, window, profit, commission):
        driver.wait_until(lambda: self.sums(window) == (profit, commission),
                          f"the sums {profit!r} and {commission!r}")

    def test_year_month_refresh_print_and_quit(self):
        window = self.open_main_window()
        grid = window.find("table", "objednávky")

        # The year kept in dorva.ini, newest order first, with the year's sums.
        driver.wait_column(grid, NUMBER, ["3", "2", "1"])
        self.wait_sums(window, "15 845 CZK", "Provize: 151")
        self.assertEqual(driver.unnamed_controls(window), [])

        # "pro měsíc" follows the current order's month; checking it narrows the list to that month.
        table = grid.table()
        table.click_row(table.row_where(NUMBER, "3"))
        month = window.find("check box", "pro měsíc 4")
        self.assertFalse(month.checked)
        month.click()
        table = driver.wait_column(grid, NUMBER, ["3"])
        self.wait_sums(window, "12 344 CZK", "Provize: 0")
        self.assertTrue(month.checked)

        # Another workstation adds an April order: the list shows it after "aktualizuj" only, and the
        # cursor stays on the order it was on.
        self.db.sql("INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, PROVIZE, ZISK) VALUES "
                    "(2025, 4, '202500004', '2025-04-20', 'Dopravce Pozdní', 10.00, 1000.40)")
        self.assertEqual(grid.table().column(NUMBER), ["3"])
        window.find("push button", "aktualizuj").click()
        table = driver.wait_column(grid, NUMBER, ["4", "3"])
        self.wait_sums(window, "13 345 CZK", "Provize: 10")
        driver.wait_until(lambda: grid.table().current_row() == 1, "the cursor to stay on order 3")

        # The print of the list: the print program writes the list of this selection.
        window.find("push button", "13 345 CZK").click()
        pdf = driver.wait_for_file(self.folder.preview_file("sest1.pdf"), complete=driver.pdf_complete)
        text = driver.pdf_text(pdf)
        for carrier in ("Dopravce Dubnový", "Dopravce Pozdní"):
            self.assertIn(carrier, text)
        for carrier in ("Dopravce Březnový", "Dopravce Loňský"):
            self.assertNotIn(carrier, text)
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")

        self.quit_main_window()

    def test_one_day_is_listed_and_its_date_ends_the_printed_title(self):
        window = self.open_main_window()
        grid = window.find("table", "objednávky")
        driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        window.find("check box", "pro den").click()
        window.find("spin button", "den").set_text("04.03.2025")
        driver.wait_column(grid, CARRIER, ["Dopravce Březnový s.r.o."])
        self.wait_sums(window, "1 500 CZK", "Provize: 100")

        window.find("push button", "1 500 CZK").click()
        text = self.folder.preview_text("sest1.pdf")
        self.assertIn(", datum: 4.3.2025", text)
        self.assertIn("Dopravce Březnový", text)
        self.assertNotIn("Dopravce Šťastný", text)
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")
        self.quit_main_window()

    def test_year_typed_is_listed_and_kept_for_the_next_start(self):
        window = self.open_main_window()
        grid = window.find("table", "objednávky")
        driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        window.find("spin button", "Rok").type("2024", enter=True)
        driver.wait_column(grid, CARRIER, ["Dopravce Loňský"])
        self.wait_sums(window, "400 CZK", "Provize: 7")
        self.quit_main_window()
        self.assertIn("RxSpinEdit1_Value=2024", self.folder.read_ini())

    def test_filter_by_a_cell_and_search_in_its_column(self):
        window = self.open_main_window()
        grid = window.find("table", "objednávky")
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        # The context menu of a cell: "Filtr" with the cell's value narrows the list to its orders.
        menu = table.cell_node(table.row_where(NUMBER, "2"), CARRIER).context_menu("třídění a filtr")
        self.assertEqual(driver.unnamed_controls(menu), [])
        menu.find("menu item", "Filtr").click()  # its submenu opens below the item
        menu.find("menu item", re.compile(r"^\s*dopravce\s+=\s+Dopravce Šťastný$")).click()
        driver.wait_column(grid, NUMBER, ["2"])
        self.wait_sums(window, "2 000 CZK", "Provize: 50")
        grid.table().cell_node(0, CARRIER).context_menu().find("menu item", "zobrazit filtr").click()
        box = self.app.message_box("Filtr")
        self.assertIn("Dopravce Šťastný", box.text)
        box.answer("OK")
        grid.table().cell_node(0, CARRIER).context_menu().find("menu item", "smazat celý filtr").click()
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        # "Vyhledat ve sloupci": the pick-list of the column's values, narrowed by a phrase; Enter
        # takes the row and the list moves to its order.
        menu = table.cell_node(table.row_where(NUMBER, "1"), CARRIER).context_menu()
        menu.find("menu item", "Vyhledat ve sloupci").click()
        picker = self.app.window(re.compile(r"vyhledat v\s+dopravce$"))
        self.assertEqual(driver.unnamed_controls(picker), [])
        picker.find("text", "Vyhledat frázi").type("dubn")
        driver.wait_column(picker.find("table", "seznam"), 0, ["Dopravce Dubnový"])
        driver.press_key("Return")
        driver.wait_until(lambda: grid.table().current_row() == 0, "the cursor on order 3")
        self.quit_main_window()

    def test_filter_contains_a_typed_text_with_wildcards_taken_as_characters(self):
        window = self.open_main_window()
        self.db.sql("UPDATE obj SET D_ADRESA = 'Dopravce 50% s_r_o' WHERE CISOBJ = 3")
        self.db.sql("UPDATE obj SET D_ADRESA = 'Dopravce 500 sxrxo' WHERE CISOBJ = 1")
        grid = window.find("table", "objednávky")
        window.find("push button", "aktualizuj").click()
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])
        menu = table.cell_node(table.row_where(NUMBER, "1"), CARRIER).context_menu("třídění a filtr")
        menu.find("menu item", "Filtr").click()
        menu.find("menu item", re.compile(r"^\s*dopravce obsahuje Dopravce 500 sxrxo…$")).click()
        ask = self.app.window("Filtr")
        self.assertEqual(driver.unnamed_controls(ask), [])
        ask.find("text", "dopravce obsahuje:").type("50%", enter=True)
        driver.wait_column(grid, NUMBER, ["3"])
        grid.table().cell_node(0, CARRIER).context_menu().find("menu item", "zobrazit filtr").click()
        box = self.app.message_box("Filtr")
        self.assertEqual(box.text.strip(), "dopravce obsahuje 50%")
        box.answer("OK")
        self.quit_main_window()

    def test_unreachable_database_is_told_in_a_box_and_the_window_opens_empty(self):
        self.db = self.database("e2e/orders.sql")
        self.folder = self.program_folder(self.db, password="not-the-password")
        app = self.app = self.start(self.folder, "dorva")
        box = app.message_box()
        self.assertIn("Access denied", box.text)
        self.assertEqual(box.buttons, ["OK"])
        box.answer("OK")

        window = app.window(MAIN_WINDOW)
        self.assertEqual(window.find("table", "objednávky").table().row_count, 0)
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
